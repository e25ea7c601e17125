// Reading a level from a Tiled map: the shipped map gives the shipped level byte for byte, what
// Tiled may write reads, and each map the level cannot come from is refused where it says so.
#include "stage/tiled_map.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

const fs::path Source = TESSARUN_SOURCE_DIR;

TEST(TiledMap, TheShippedMapGivesTheShippedLevelByteForByte) {
  const TiledLevel level = LoadTiledMap((Source / "tiled" / "tessarun.tmx").string());
  EXPECT_EQ(LevelFileText(level.map), FileText(Source / "map.csv"));
  EXPECT_EQ(LevelFileText(level.collision), FileText(Source / "collision.csv"));
}

// 27 lines of 144 values, as Tiled writes them: a comma after each but the layer's last. The
// first values are given, the others are 0.
std::string Cells(const std::vector<std::string>& first) {
  std::string text;
  for (int cell = 0; cell < LevelColumns * LevelRows; ++cell) {
    text += cell < static_cast<int>(first.size()) ? first[cell] : "0";
    if (cell + 1 < LevelColumns * LevelRows) text += ',';
    if ((cell + 1) % LevelColumns == 0) text += '\n';
  }
  return text;
}

// A small good map, line by line: the map on line 2, the tilesets on lines 3 and 4, the layer
// "map" on line 5, its data from line 7 (row 0: tiles 1, 15 and 0 given as gids 2, 16, 1; row 1
// begins with tile 4), "</data>" on line 34; the layer "collision" on line 36, its data from
// line 38 (solid, open, then empty cells), "</data>" on line 65.
const std::vector<std::string> MapCells = [] {
  std::vector<std::string> cells{"2", "16", "1"};
  cells.resize(LevelColumns, "0");
  cells.push_back("5");
  return cells;
}();
std::string GoodMap(const std::string& mapData = Cells(MapCells),
                    const std::string& collisionData = Cells({"3890", "3889"})) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<map version=\"1.8\" orientation=\"orthogonal\" width=\"144\" height=\"27\" "
         "tilewidth=\"40\" "
         "tileheight=\"40\" infinite=\"0\">\n"
         " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n"
         " <tileset firstgid=\"3889\" source=\"collision.tsx\"/>\n"
         " <layer id=\"1\" name=\"map\" width=\"144\" height=\"27\">\n"
         "  <data encoding=\"csv\">\n" +
         mapData +
         "</data>\n"
         " </layer>\n"
         " <layer id=\"2\" name=\"collision\" width=\"144\" height=\"27\">\n"
         "  <data encoding=\"csv\">\n" +
         collisionData +
         "</data>\n"
         " </layer>\n"
         "</map>\n";
}

// The text with the first `from` in it made `to`.
std::string Edit(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The problems kept, one a line, as LINE:COLUMN: message.
std::string Said(const TiledMapReading& reading) {
  std::string text;
  for (const LevelProblem& problem : reading.problems)
    text += std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
            problem.message + "\n";
  return text;
}

struct ReadCase {
  const char* name;
  std::string xml;
};

class TiledMapReads : public testing::TestWithParam<ReadCase> {};

// Each holds the good map's level: tiles 1, 15, 0 then 4 at the start of row 1; solid, then
// open cells.
TEST_P(TiledMapReads, AsTheLevel) {
  const TiledMapReading reading = ReadTiledMap(GetParam().xml);
  ASSERT_EQ(reading.problemCount, 0) << Said(reading);
  const TiledLevel& level = reading.level;
  EXPECT_EQ(level.map.cell[0][0], 1);
  EXPECT_EQ(level.map.cell[1][0], 15);
  EXPECT_EQ(level.map.cell[2][0], 0);
  EXPECT_EQ(level.map.cell[0][1], 4);
  EXPECT_EQ(level.collision.cell[0][0], 1);
  EXPECT_EQ(level.collision.cell[1][0], 0);
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row) {
      const bool given = row == 0 ? column < 2 : row == 1 && column == 0;
      if (!given) {
        EXPECT_EQ(level.map.cell[column][row], 0) << column << "," << row;
        EXPECT_EQ(level.collision.cell[column][row] == 1, column == 0 && row == 0);
      }
    }
}

const std::string Good = GoodMap();

INSTANTIATE_TEST_SUITE_P(
    WhatTiledWrites, TiledMapReads,
    testing::Values(
        ReadCase{"AsGenerated", Good},
        // Saved with "Embed tilesets": known by their names.
        ReadCase{
            "EmbeddedTilesets",
            Edit(Edit(Good, "<tileset firstgid=\"1\" source=\"tiles.tsx\"/>",
                      "<tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"40\" tileheight=\"40\" "
                      "tilecount=\"3888\" columns=\"144\">\n  <image source=\"../img/tiled.png\" "
                      "width=\"5760\" height=\"1080\"/>\n </tileset>"),
                 "source=\"collision.tsx\"/>", "name=\"collision\"></tileset>")},
        // A map saved in another folder names its tilesets by a path.
        ReadCase{"TilesetsInOtherFolders",
                 Edit(Edit(Good, "\"tiles.tsx\"", "\"../tessarun/tiled/tiles.tsx\""),
                      "\"collision.tsx\"", "\"C:\\Levels\\collision.tsx\"")},
        // The marks first, at gids 1 and 2; the tiles from 3.
        ReadCase{"TilesetsTheOtherWayRound",
                 [] {
                   std::vector<std::string> cells{"4", "18", "3"};
                   cells.resize(LevelColumns, "0");
                   cells.push_back("7");
                   return Edit(Edit(GoodMap(Cells(cells), Cells({"2", "1"})),
                                    "firstgid=\"1\" source=\"tiles.tsx\"",
                                    "firstgid=\"3\" source=\"tiles.tsx\""),
                               "firstgid=\"3889\"", "firstgid=\"1\"");
                 }()},
        ReadCase{"LayersInAGroup", Edit(Edit(Good, " <layer id=\"1\"",
                                             " <group id=\"3\" name=\"level\">\n <layer id=\"1\""),
                                        "</map>", "</group>\n</map>")},
        ReadCase{"OtherLayersBeside", Edit(Good, "</map>",
                                           " <objectgroup id=\"4\" name=\"notes\"><object id=\"1\" "
                                           "x=\"0\" y=\"0\"/></objectgroup>\n"
                                           " <layer id=\"5\" name=\"sketch\" width=\"10\" "
                                           "height=\"10\"><data encoding=\"base64\" "
                                           "compression=\"zlib\">eJw=</data></layer>\n</map>")},
        ReadCase{"WindowsLineEnds",
                 [] {
                   std::string text;
                   for (char c : Good) text += c == '\n' ? std::string("\r\n") : std::string(1, c);
                   return text;
                 }()},
        ReadCase{"SpacesAroundNumbers", Edit(Good, "2,16,1,", " 2 ,\t16, 1 ,")},
        ReadCase{"ByteOrderMark", "\xEF\xBB\xBF" + Good}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct RefusalCase {
  const char* name;
  std::string xml;
  int64_t line, column;
  const char* message;  // a part of the message
  int64_t count = 1;    // the problems the map has in all, the one above among them
};

class TiledMapRefuses : public testing::TestWithParam<RefusalCase> {};

TEST_P(TiledMapRefuses, SayingWhereAndWhy) {
  const RefusalCase& refusal = GetParam();
  const TiledMapReading reading = ReadTiledMap(refusal.xml);
  EXPECT_EQ(reading.problemCount, refusal.count) << Said(reading);
  const auto said = std::find_if(
      reading.problems.begin(), reading.problems.end(), [&](const LevelProblem& problem) {
        return problem.line == refusal.line && problem.column == refusal.column;
      });
  ASSERT_NE(said, reading.problems.end()) << Said(reading);
  EXPECT_NE(said->message.find(refusal.message), std::string::npos) << said->message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TiledMapRefuses,
    testing::Values(
        RefusalCase{"NotXml", "map.csv, not a map\n", 1, 1,
                    "not a Tiled map: no XML element in it"},
        // Broken off after the tilesets, the map never closed: at the file's last byte, the line
        // end after the second tileset.
        RefusalCase{"CutOff", Good.substr(0, Good.find(" <layer")), 4, 51, "broken XML"},
        // Two saves in one file: the first map is whole, and the file goes on after it.
        RefusalCase{"TwoMapsInOneFile", Good + Good, 68, 1,
                    "broken XML (junk after document element): a file holds one map, and its "
                    "map ends on line 67"},
        RefusalCase{"TextAfterTheMap", Good + "x\n", 68, 1, "junk after document element"},
        RefusalCase{"AttributeTwice",
                    Edit(Good, "width=\"144\" height=\"27\" tilewidth",
                         "width=\"144\" width=\"100\" height=\"27\" tilewidth"),
                    2, 57, "broken XML (duplicate attribute)"},
        RefusalCase{"UnknownEntity", Edit(Good, "name=\"map\"", "name=\"&map;\""), 5, 2,
                    "broken XML (undefined entity)"},
        RefusalCase{"ControlCharacter", Edit(Good, "</map>", "\x01</map>"), 67, 1,
                    "broken XML (not well-formed (invalid token))"},
        RefusalCase{"NotAMap", "<?xml version=\"1.0\"?>\n<tileset name=\"tiles\"/>\n", 2, 1,
                    "its first element is <tileset>, a map's is <map>"},
        RefusalCase{"Infinite", Edit(Good, "infinite=\"0\"", "infinite=\"1\""), 2, 100,
                    "infinite map"},
        RefusalCase{"Isometric", Edit(Good, "\"orthogonal\"", "\"isometric\""), 2, 20,
                    "the map is isometric; the level is orthogonal (Tiled's Map > Map Properties: "
                    "Orientation)"},
        RefusalCase{"NoOrientation", Edit(Good, "orientation=\"orthogonal\" ", ""), 2, 1,
                    "the map has no orientation; the level is orthogonal"},
        // What Tiled's New Map dialog offers.
        RefusalCase{
            "TilesOf32",
            Edit(Good, "tilewidth=\"40\" tileheight=\"40\"", "tilewidth=\"32\" tileheight=\"32\""),
            2, 69,
            "the map's tiles are 32 x 32 pixels; the game's are 40 x 40 (Tiled's Map > Map "
            "Properties: Tile Width, Tile Height)"},
        RefusalCase{"TilesTooLow", Edit(Good, "tileheight=\"40\"", "tileheight=\"20\""), 2, 84,
                    "the map's tiles are 40 x 20 pixels"},
        RefusalCase{"NoTileWidth", Edit(Good, "tilewidth=\"40\" ", ""), 2, 1,
                    "the map's tiles are ? x 40 pixels"},
        RefusalCase{"MapTooNarrow", Edit(Good, "width=\"144\"", "width=\"100\""), 2, 45,
                    "the map is 100 x 27 tiles; the level is 144 x 27"},
        RefusalCase{"LayerTooShort",
                    Edit(Good, "name=\"collision\" width=\"144\" height=\"27\"",
                         "name=\"collision\" width=\"144\" height=\"26\""),
                    36, 45, "layer 'collision' is 144 x 26 tiles"},
        RefusalCase{"LayerMissing", Edit(Good, "name=\"collision\"", "name=\"walls\""), 2, 1,
                    "no tile layer named 'collision'"},
        // The second 'map' is where 'collision' was: that one is missing.
        RefusalCase{"LayerTwice", Edit(Good, "name=\"collision\"", "name=\"map\""), 36, 2,
                    "a second tile layer named 'map' (the first is on line 5)", 2},
        RefusalCase{"Base64Zlib",
                    Edit(Good, "encoding=\"csv\">\n3890",
                         "encoding=\"base64\" compression=\"zlib\">\n3890"),
                    37, 9, "stored as base64, compressed with zlib; import reads CSV"},
        RefusalCase{"Base64", Edit(Good, "encoding=\"csv\"", "encoding=\"base64\""), 6, 9,
                    "layer 'map' is stored as base64 (uncompressed)"},
        RefusalCase{"XmlTiles", Edit(Good, "<data encoding=\"csv\">", "<data>"), 6, 3,
                    "stored as XML <tile> elements"},
        RefusalCase{"Chunks",
                    Edit(Good, "<data encoding=\"csv\">\n",
                         "<data encoding=\"csv\">\n<chunk x=\"0\" y=\"0\" width=\"16\" "
                         "height=\"16\">0</chunk>"),
                    7, 1, "<chunk> in the data of layer 'map'"},
        // Gid 2 and gid 1 (row 0's third cell) lie below the first tileset.
        RefusalCase{"TileFromNoTileset", Edit(Good, "firstgid=\"1\"", "firstgid=\"5\""), 7, 1,
                    "a tile from no tileset of the map (gid 2)", 2},
        // No tileset 'tiles', and each of the four tiles given is another tileset's.
        RefusalCase{"TilesetTheGameDoesNotKnow", Edit(Good, "tiles.tsx", "stones.tsx"), 7, 1,
                    "layer 'map' holds tile 1 of tileset 'stones'; it takes only the tiles of "
                    "tiles.tsx",
                    5},
        RefusalCase{"MarkInTheMapLayer", Edit(Good, "2,16,1,", "2,3890,1,"), 7, 3,
                    "layer 'map' holds mark 1 of tileset 'collision'; it takes only the tiles of "
                    "tiles.tsx"},
        RefusalCase{"TileInTheCollisionLayer", Edit(Good, "\n3890,", "\n2,"), 38, 1,
                    "layer 'collision' holds tile 1 of tileset 'tiles'; it takes only the marks of "
                    "collision.tsx"},
        RefusalCase{
            "BackdropTile", Edit(Good, "2,16,1,", "2,17,1,"), 7, 3,
            "tile 16 of tileset 'tiles' in layer 'map' is none of the game's: they are 0 to 15"},
        RefusalCase{"NoSuchMark", Edit(Good, "3890,3889", "3891,3889"), 38, 1,
                    "mark 2 of tileset 'collision' in layer 'collision' is none of the game's: "
                    "they are 0 to 1"},
        RefusalCase{"Flipped", Edit(Good, "2,16,1,", "2,2147483664,1,"), 7, 3,
                    "a flipped or rotated tile (gid 2147483664)"},
        RefusalCase{"TooLarge", Edit(Good, "2,16,1,", "2,99999999999,1,"), 7, 3,
                    "larger than any gid"},
        RefusalCase{"EmptyValue", Edit(Good, "2,16,1,", "2,,1,"), 7, 3,
                    "a comma with no tile number before it, in layer 'map'"},
        RefusalCase{"TwoNumbersNoComma", Edit(Good, "2,16,1,", "2 16,1,"), 7, 3,
                    "a tile number where a comma belongs"},
        RefusalCase{"StrayCharacter", Edit(Good, "2,16,1,", "2;16,1,"), 7, 2,
                    "';' in the data of layer 'map'"},
        RefusalCase{"CharacterReference", Edit(Good, "2,16,1,", "2,&#49;6,1,"), 7, 3,
                    "'&' in the data"},
        // Row 26 of the map layer: 143 values "0," then the last "0", on line 33.
        RefusalCase{"TrailingComma", Edit(Good, "0\n</data>", "0,\n</data>"), 33, 288,
                    "a comma with no tile number after it"},
        RefusalCase{"TooManyTiles", Edit(Good, "0\n</data>", "0,7\n</data>"), 33, 289,
                    "more tiles than 144 x 27 = 3888 in layer 'map'"},
        RefusalCase{"TooFewTiles", GoodMap("2,3\n"), 8, 1,
                    "layer 'map' has 2 tiles; the level has 144 x 27 = 3888"},
        RefusalCase{"TilesetWithoutFirstGid", Edit(Good, "firstgid=\"3889\" ", ""), 4, 2,
                    "a tileset without a firstgid"}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

// A map as Tiled 1.8's File > New saves it, with the New Map dialog as it comes: orthogonal,
// 100 x 100 tiles of 32 x 32 pixels, CSV, one tile layer "Tile Layer 1" with every cell empty,
// and no tileset.
std::string NewMap() {
  std::string cells;
  for (int cell = 0; cell < 100 * 100; ++cell) {
    cells += cell + 1 < 100 * 100 ? "0," : "0";
    if ((cell + 1) % 100 == 0) cells += '\n';
  }
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
         "renderorder=\"right-down\" width=\"100\" height=\"100\" tilewidth=\"32\" "
         "tileheight=\"32\" infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
         " <layer id=\"1\" name=\"Tile Layer 1\" width=\"100\" height=\"100\">\n"
         "  <data encoding=\"csv\">\n" +
         cells +
         "</data>\n"
         " </layer>\n"
         "</map>\n";
}

// The good map as a new map is before its tilesets are added: tiles of 32 pixels, no tileset,
// every cell empty.
std::string NewMapResized(const std::string& collisionName) {
  std::string xml = Edit(GoodMap(Cells({}), Cells({})), "tilewidth=\"40\" tileheight=\"40\"",
                         "tilewidth=\"32\" tileheight=\"32\"");
  xml = Edit(Edit(xml, " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n", ""),
             " <tileset firstgid=\"3889\" source=\"collision.tsx\"/>\n", "");
  return Edit(xml, "name=\"collision\"", "name=\"" + collisionName + "\"");
}

const std::string NoTiles =
    "the map has no tileset 'tiles', the tiles of layer 'map': add tiles.tsx, which lies beside "
    "the shipped map (tiled/tessarun.tmx), with Tiled's Map > Add External Tileset";
const std::string NoMarks =
    "the map has no tileset 'collision', the marks of layer 'collision': add collision.tsx, which "
    "lies beside the shipped map (tiled/tessarun.tmx), with Tiled's Map > Add External Tileset";
const std::string TilesOf32 =
    "the map's tiles are 32 x 32 pixels; the game's are 40 x 40 (Tiled's Map > Map Properties: "
    "Tile Width, Tile Height)";

struct AllAtOnceCase {
  const char* name;
  std::string xml;
  std::string said;  // every problem, one a line, LINE:COLUMN: message
};

class TiledMapProblems : public testing::TestWithParam<AllAtOnceCase> {};

TEST_P(TiledMapProblems, AreSaidAllAtOnceInFileOrder) {
  const TiledMapReading reading = ReadTiledMap(GetParam().xml);
  EXPECT_EQ(Said(reading), GetParam().said);
  EXPECT_EQ(reading.problemCount, static_cast<int64_t>(reading.problems.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Maps, TiledMapProblems,
    testing::Values(
        AllAtOnceCase{
            "NewMap", NewMap(),
            "2:1: " + NoTiles + "\n2:1: " + NoMarks +
                "\n2:1: no tile layer named 'map'; the level needs both, 'map' and 'collision': "
                "name a tile layer so in Tiled's Layers panel, or add one (Layer > New > Tile "
                "Layer)\n"
                "2:1: no tile layer named 'collision'; the level needs both, 'map' and "
                "'collision': name a tile layer so in Tiled's Layers panel, or add one (Layer > "
                "New > Tile Layer)\n"
                "2:91: the map is 100 x 100 tiles; the level is 144 x 27 (Tiled's Map > Resize "
                "Map)\n"
                "2:116: " +
                TilesOf32 + "\n"},
        // Resized, its layers named, and still not a level of the game's.
        AllAtOnceCase{"NewMapResized", NewMapResized("collision"),
                      "2:1: " + NoTiles + "\n2:1: " + NoMarks + "\n2:69: " + TilesOf32 + "\n"},
        AllAtOnceCase{"NewMapResizedLayerNamedInCapitals", NewMapResized("Collision"),
                      "2:1: " + NoTiles + "\n2:1: " + NoMarks + "\n2:69: " + TilesOf32 +
                          "\n34:2: no tile layer named 'collision', but one named 'Collision': "
                          "rename it 'collision' in Tiled's Layers panel (the level's layers are "
                          "named in lower case)\n"},
        // A layer named otherwise in case is read all the same: its cells' problems are said too.
        AllAtOnceCase{
            "CellsOfALayerNamedInCapitals",
            Edit(Edit(Good, "name=\"collision\"", "name=\"Collision\""), "\n3890,", "\n2,"),
            "36:2: no tile layer named 'collision', but one named 'Collision': rename "
            "it 'collision' in Tiled's Layers panel (the level's layers are named in "
            "lower case)\n"
            "38:1: layer 'collision' holds tile 1 of tileset 'tiles'; it takes only the marks "
            "of collision.tsx\n"},
        // A problem in each part of the map: the map, a cell, a layer.
        AllAtOnceCase{
            "OneInEachPart",
            Edit(Edit(Edit(Edit(Good, "\"orthogonal\"", "\"isometric\""), "width=\"144\"",
                           "width=\"100\""),
                      "2,16,1,", "2,2147483664,1,"),
                 "encoding=\"csv\">\n3890", "encoding=\"base64\">\n3890"),
            "2:20: the map is isometric; the level is orthogonal (Tiled's Map > Map Properties: "
            "Orientation)\n"
            "2:44: the map is 100 x 27 tiles; the level is 144 x 27 (Tiled's Map > Resize Map)\n"
            "7:3: a flipped or rotated tile (gid 2147483664) in layer 'map'; the game draws its "
            "tiles only as they are: place it unflipped\n"
            "37:9: layer 'collision' is stored as base64 (uncompressed); import reads CSV, Tiled's "
            "default: set Map > Map Properties > Tile Layer Format to CSV and save again\n"}),
    [](const testing::TestParamInfo<AllAtOnceCase>& info) { return std::string(info.param.name); });

// Groups in groups, as deep as a file can hold them: the layers are found all the same, and no
// depth of them runs the reader out of stack.
TEST(TiledMap, ReadsLayersInGroupsOfAnyDepth) {
  constexpr int Depth = 200000;
  std::string opened, closed;
  for (int i = 0; i < Depth; ++i) {
    opened += "<group>";
    closed += "</group>";
  }
  const std::string xml = Edit(Edit(Good, " <layer id=\"1\"", opened + "\n <layer id=\"1\""),
                               "</map>", closed + "\n</map>");
  const TiledMapReading reading = ReadTiledMap(xml);
  EXPECT_EQ(reading.problemCount, 0) << Said(reading);
  EXPECT_EQ(reading.level.map.cell[1][0], 15);
  EXPECT_EQ(reading.level.collision.cell[0][0], 1);
}

// A layer of problems: the first hundred are kept, in file order, and all are counted.
TEST(TiledMap, KeepsTheFirstHundredProblemsAndCountsThemAll) {
  const std::vector<std::string> flipped(LevelColumns * LevelRows, "2147483650");
  const TiledMapReading reading = ReadTiledMap(GoodMap(Cells(flipped)));
  EXPECT_EQ(reading.problemCount, LevelColumns * LevelRows);
  ASSERT_EQ(reading.problems.size(), TiledMapReading::MaxKeptProblems);
  // Row 0 of the layer, on line 7: each number and its comma take 11 bytes.
  for (size_t i = 0; i < reading.problems.size(); ++i) {
    EXPECT_EQ(reading.problems[i].line, 7) << i;
    EXPECT_EQ(reading.problems[i].column, 1 + 11 * static_cast<int64_t>(i)) << i;
  }
}

}  // namespace
