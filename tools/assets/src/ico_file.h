// Windows icon files (.ico) made of PNG pictures, each stored whole: Windows Vista and later
// read PNG entries at every size. The Windows programs carry tessarun.ico as their icon, so
// Explorer and the task bar show the game's art.
#pragma once

#include <string>
#include <vector>

// The .ico file holding the given PNG files (their bytes), in that order. Each must be a PNG of
// 1 to 256 pixels a side; anything else throws std::runtime_error.
std::string IcoFile(const std::vector<std::string>& pngs);
