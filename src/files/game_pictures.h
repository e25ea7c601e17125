// Loading the game's pictures by the names the game gives them ("img/player.png"): each looked
// for where the game finds its files (game_files.h), and one that is there but cannot be used
// named on stderr in the shape of the line about a file found nowhere, so that a black title
// or an invisible hero always comes with its reason. After "tessarun: img/start.png: ",
//   cannot open it in A, B or C: No such file or directory      found nowhere (game_files.h)
//   cannot read it in A: Permission denied                      found in A, unreadable
//   cannot read it in A: not a picture, or a damaged one
//   cannot cut 2 frames of 30 x 50 from it in A: the picture is smaller than 60 x 50
// and then "; the game goes on without it". The game goes on without the picture: its handles
// are left as the platform gave them (-1), and drawing them draws nothing.
#pragma once

// As LoadImage, the file found by its name.
int LoadGamePicture(const char* name);
// As LoadImageFrames, the file found by its name.
int LoadGamePictureFrames(const char* name, int count, int across, int down, int frameWidth,
                          int frameHeight, int* handles);
