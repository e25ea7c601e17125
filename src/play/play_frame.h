// One frame of play: the game logic in its fixed order, then the drawing.
#pragma once

class TileMap;
class CollisionMap;

// The keys a frame of play reads, read once at its start.
struct PlayKeys {
  bool right = false;
  bool left = false;
  bool jump = false;   // B
  bool fire = false;   // Space
  bool leave = false;  // Escape
};

// The keys held now, from the platform.
PlayKeys HeldPlayKeys();

// The rules of one frame: everything the frame does to the play state, from the keys given,
// without the clock, the drawing or the platform. The pictures it chooses use the animation
// clock of the frame before. A program that plays the game itself (the level tool's solver)
// runs exactly these.
void RunPlayRules(const CollisionMap& collisionMap, const PlayKeys& keys);

void RunPlayFrame(const TileMap& tileMap, const CollisionMap& collisionMap);

// What a play frame draws of the play state as it stands: the strip, the level, the hero, the
// creature, the shot and the score line. RunPlayFrame ends with it; the game draws it again
// while it stands still without focus, when a save changes what it shows.
void DrawPlayPicture(const TileMap& tileMap);
