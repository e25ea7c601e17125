// The Tiled map reader in the browser, which has no pugixml to read XML with: the page plays the
// level it was built with and takes no command line, so no map ever reaches these; were one to,
// it is refused in words rather than misread.
#include "stage/tiled_map.h"

namespace {
constexpr const char* NotHere = "the game in the browser reads no Tiled map: import it with "
                                "tessarun-level import and build the page with its level";
}

TiledMapReading ReadTiledMap(std::string_view) {
  TiledMapReading reading;
  reading.problems.push_back({1, 1, NotHere});
  reading.problemCount = 1;
  return reading;
}

TiledMapReading ReadTiledMapFile(const std::string& file) {
  throw LevelFileError(file, "cannot read it", NotHere);
}

TiledLevel LoadTiledMap(const std::string& file) {
  throw LevelFileError(file, "cannot read it", NotHere);
}
