// One frame of play: the game logic in its fixed order, then the drawing.
#pragma once

class TileMap;
class CollisionMap;

void RunPlayFrame(const TileMap& tileMap, const CollisionMap& collisionMap);
