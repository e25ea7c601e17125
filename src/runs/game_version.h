// The game's version, as every run names the game that played it ("1.0.0") and the programs
// answer --version.
#pragma once

const char* GameVersion();
