// The player's one shot, the enemy it is fired at, and what happens when the player touches the
// enemy. The enemy stands at one place on the screen while the level scrolls under it.
#pragma once

#include <cstdint>

// A shot flies 50 pixels a frame, left or right, and ends once past either edge of the screen.
constexpr int32_t ShotSpeed = 50;
constexpr int32_t ScreenWidth = 1920;

// Space held and no shot in flight: the shot leaves from the player's centre.
void ShotFire();
// Every frame: the arrow keys held set the shot's direction, the right arrow winning.
void ShotSteering(bool left, bool right);
// A shot in flight moves 50 pixels and ends once it is past the screen's edge.
void ShotFlight();
// A shot in flight that meets the enemy scores 100 and ends.
void HitTest();
// Every frame: touching the enemy costs 20 hit points, and the game is lost at 0.
void ContactTest();
