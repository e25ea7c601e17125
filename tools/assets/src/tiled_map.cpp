// Writing the level as a Tiled map, as tiled_map.h describes.
#include "tiled_map.h"

#include "tile_sheet.h"

static_assert(TiledCollisionFirstGid == TiledTilesFirstGid + (SheetWidth / CellSize) * (SheetHeight / CellSize));

namespace {

std::string Layer(int id, const char* name, const char* attributes, const LevelGrid& level, bool collision) {
  std::string out = " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"" +
                    std::to_string(LevelColumns) + "\" height=\"" + std::to_string(LevelRows) + "\"" + attributes +
                    ">\n  <data encoding=\"csv\">\n";
  // Tiled's own layout of the CSV: one line per row, every value followed by a comma but the
  // last of the layer.
  for (int row = 0; row < LevelRows; ++row) {
    for (int column = 0; column < LevelColumns; ++column) {
      int gid = 0;
      if (collision)
        gid = level.solid[column][row] ? TiledCollisionFirstGid + 1 : 0;
      else
        gid = level.tile[column][row] == 0 ? 0 : TiledTilesFirstGid + level.tile[column][row];
      out += std::to_string(gid);
      if (row + 1 < LevelRows || column + 1 < LevelColumns) out += ',';
    }
    out += '\n';
  }
  return out + "</data>\n </layer>\n";
}

}  // namespace

std::string TiledMap(const LevelGrid& level) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" renderorder=\"right-down\" "
         "width=\"" +
         std::to_string(LevelColumns) + "\" height=\"" + std::to_string(LevelRows) + "\" tilewidth=\"" +
         std::to_string(CellSize) + "\" tileheight=\"" + std::to_string(CellSize) +
         "\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\">\n"
         " <tileset firstgid=\"" +
         std::to_string(TiledTilesFirstGid) +
         "\" source=\"tiles.tsx\"/>\n"
         " <tileset firstgid=\"" +
         std::to_string(TiledCollisionFirstGid) + "\" source=\"collision.tsx\"/>\n" +
         Layer(1, "map", "", level, false) +
         // Half seen through, so that the tiles show under the marks.
         Layer(2, "collision", " opacity=\"0.5\"", level, true) + "</map>\n";
}

std::string TiledTilesTileset() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"tiles\" tilewidth=\"40\" tileheight=\"40\" "
         "tilecount=\"" +
         std::to_string((SheetWidth / CellSize) * (SheetHeight / CellSize)) + "\" columns=\"" +
         std::to_string(SheetWidth / CellSize) + "\">\n <image source=\"../img/tiled.png\" width=\"" +
         std::to_string(SheetWidth) + "\" height=\"" + std::to_string(SheetHeight) + "\"/>\n</tileset>\n";
}

std::string TiledCollisionTileset() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<tileset version=\"1.8\" tiledversion=\"1.8.2\" name=\"collision\" tilewidth=\"40\" tileheight=\"40\" "
         "tilecount=\"2\" columns=\"2\">\n"
         " <image source=\"collision.png\" width=\"80\" height=\"40\"/>\n</tileset>\n";
}

Image MakeCollisionMarks() {
  Image marks(2 * CellSize, CellSize);
  // Open: a thin frame only, for the rare level maker who paints open cells on purpose.
  const Rgba open{255, 220, 60, 255};
  marks.FillRect(0, 0, CellSize, 2, open);
  marks.FillRect(0, CellSize - 2, CellSize, 2, open);
  marks.FillRect(0, 0, 2, CellSize, open);
  marks.FillRect(CellSize - 2, 0, 2, CellSize, open);
  // Solid: filled, with a darker frame so that neighbouring marks stay told apart; blue, which
  // the red ground and the bricks under it do not hide.
  const Rgba solid{30, 144, 255, 255}, edge{10, 50, 120, 255};
  marks.FillRect(CellSize, 0, CellSize, CellSize, edge);
  marks.FillRect(CellSize + 3, 3, CellSize - 6, CellSize - 6, solid);
  // A cross, so that the marks read without colour too.
  for (int i = 6; i < CellSize - 6; ++i) {
    marks.Set(CellSize + i, i, edge);
    marks.Set(CellSize + i, CellSize - 1 - i, edge);
  }
  return marks;
}
