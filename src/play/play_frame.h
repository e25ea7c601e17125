// One frame of play: the rules (play/play_rules.h), then the animation clock and the drawing.
#pragma once

#include "play/frame_input.h"
#include "play/keys.h"

class TileMap;
class CollisionMap;

// Runs the rules with the frame's keys, reads the animation clock from `input` after them, so
// that every picture chosen in a frame uses the clock of the frame before, draws the frame when
// it is seen and shows it.
void RunPlayFrame(const TileMap& tileMap, const CollisionMap& collisionMap, KeySet keys,
                  FrameInput& input);

// What a play frame draws of the play state as it stands: the strip, the level, the hero, the
// creature, the shot and the score line. RunPlayFrame draws it; the game draws it again while
// it stands still without focus, when a save changes what it shows.
void DrawPlayPicture(const TileMap& tileMap);
