// What is wrong with the level's files, shown over every frame of every screen while it lasts:
// a save the game could not read or refused, while the level before it plays on.
#pragma once

#include <string>

// Shows `text` ("" for nothing) from the next frame on, each of its lines ('\n') wrapped at a
// space to fit the screen. Changing it allocates; drawing it does not.
void SetLevelNotice(const std::string& text);
const std::string& LevelNotice();

// Draws the notice, if there is one, at the top left below the score, in yellow on a black
// shadow that keeps it legible over any picture. Every screen's frame calls it last.
void DrawLevelNotice();
