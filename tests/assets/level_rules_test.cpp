// The level rules: a good small level passes, each broken rule is reported, and the shipped
// layout passes as it stands.
#include <gtest/gtest.h>

#include <functional>

#include "level_rules.h"
#include "level_test_support.h"
#include "pixel_art.h"

namespace {

// Agrees with what MakeLevel draws: number 15, the one opaque tile here, along row 0, and number
// 14 as the flag. Change either side alone and the good level stops passing.
LevelFacts Facts() {
  LevelFacts facts;
  facts.opaqueTile.assign(16, false);
  facts.opaqueTile[15] = true;
  facts.flagTile = 14;
  return facts;
}

// A start meadow on row 22, a pit of four, more meadow, then row 23 to the goal.
LevelGrid GoodLevel() { return MakeLevel({{0, 29, 22}, {34, 59, 22}, {60, 143, 23}}); }

// Matches part of a message and ignores the other problems, since one broken level may break
// several rules at once.
bool Mentions(const std::vector<std::string>& problems, const std::string& words) {
  for (const auto& p : problems)
    if (p.find(words) != std::string::npos) return true;
  return false;
}

// Compared with an empty list, rather than asked whether it is empty, so that a failure prints the
// problems found.
TEST(LevelRules, AGoodLevelHasNoProblems) {
  EXPECT_EQ(CheckLevel(GoodLevel(), Facts()), std::vector<std::string>{});
}

TEST(LevelRules, EachBrokenRuleIsReported) {
  struct Case {
    const char* what;
    std::function<LevelGrid()> make;
    const char* reported;
  };
  // Each case alters the good level, whose pit is columns 30 to 33. Starting the second stretch at
  // 32 leaves a pit of two (30 and 31), at 39 one of nine. With the last stretch ending at 136,
  // column 140 has no ground, so MakeLevel sets no flag there either.
  const Case cases[] = {
      {"no pit", [] { return MakeLevel({{0, 59, 22}, {60, 143, 23}}); }, "the level has no pit"},
      {"a pit of two", [] { return MakeLevel({{0, 29, 22}, {32, 59, 22}, {60, 143, 23}}); }, "narrower than 3 cells"},
      {"start ground too low", [] { return MakeLevel({{0, 29, 24}, {34, 59, 22}, {60, 143, 23}}); }, "the start needs ground"},
      {"a block over the start", [] {
         LevelGrid level = GoodLevel();
         AddPlatform(level, 2, 3, 20);
         return level;
       }, "the start needs open cells"},
      {"ground in the bottom row", [] {
         LevelGrid level = GoodLevel();
         // Column 31 lies inside the pit and row 26 is the last of the 27; the column index comes
         // first.
         level.solid[31][26] = true;
         return level;
       }, "ground top in row 26"},
      {"no row-23 stretch", [] { return MakeLevel({{0, 29, 22}, {34, 143, 22}}); }, "no stretch of 10 columns"},
      {"no flag", [] {
         LevelGrid level = GoodLevel();
         // The ground at column 140 starts on row 23, so MakeLevel put the flag one row above it,
         // on 22.
         level.tile[140][22] = 0;
         return level;
       }, "no goal flag"},
      {"a see-through top row", [] {
         LevelGrid level = GoodLevel();
         level.tile[70][0] = 0;
         return level;
       }, "row 0 must be opaque"},
      {"a pit too wide to jump", [] { return MakeLevel({{0, 29, 22}, {39, 59, 22}, {60, 143, 23}}); }, "cannot be reached"},
      {"a pit that catches a runner lower down", [] { return MakeLevel({{0, 29, 22}, {33, 59, 25}, {60, 143, 23}}); },
       "does not end the game"},
      {"no ground under the goal", [] { return MakeLevel({{0, 29, 22}, {34, 59, 22}, {60, 136, 23}}); },
       "no ground under the goal"},
  };
  for (const Case& c : cases) EXPECT_TRUE(Mentions(CheckLevel(c.make(), Facts()), c.reported)) << c.what;
}

TEST(LevelRules, FindPitsGivesEachRunOfBottomlessColumns) {
  // The gaps between the stretches are columns 10 to 12 and 21 to 25; a pit's first and last are
  // both inside it.
  const LevelGrid level = MakeLevel({{0, 9, 22}, {13, 20, 22}, {26, 143, 23}});
  const auto pits = FindPits(level);
  ASSERT_EQ(pits.size(), 2u);
  EXPECT_EQ(pits[0].first, 10);
  EXPECT_EQ(pits[0].last, 12);
  EXPECT_EQ(pits[1].first, 21);
  EXPECT_EQ(pits[1].last, 25);
}

TEST(LevelRules, TheShippedLayoutPasses) {
  const std::string dir = TESSARUN_ASSETS_DIR;
  PixelArt art;
  for (const char* name : {"hero", "enemy", "shot", "tiles", "marks"}) art.Load(ReadSourceFile(dir + "/art/" + name + ".txt"));
  std::vector<std::string> tileNames;
  LevelFacts facts;
  for (const SheetEntry& sheet : art.LoadSheets(ReadSourceFile(dir + "/art/sheets.txt")))
    if (sheet.path == "img/tiled.png") {
      tileNames = sheet.frames;
      // A tile's number is its place in the sheet's frame list, so opaqueTile must be filled in
      // that order. A single pixel with alpha below 255 makes a tile not opaque.
      for (size_t i = 0; i < tileNames.size(); ++i) {
        const Image tile = art.Render(tileNames[i]);
        bool opaque = true;
        for (const Rgba& p : tile.pixels()) opaque = opaque && p.a == 255;
        facts.opaqueTile.push_back(opaque);
        if (tileNames[i] == "tile-goal-flag") facts.flagTile = static_cast<int>(i);
      }
    }
  const LevelGrid level = BuildLevel(ReadSourceFile(dir + "/level/layout.txt"), ReadSourceFile(dir + "/level/legend.txt"), tileNames);
  EXPECT_EQ(CheckLevel(level, facts), std::vector<std::string>{});
  // Written as the game reads it: 27 lines of 144 values, each line ended.
  for (const std::string& csv : {MapCsv(level), CollisionCsv(level)}) {
    int lines = 0, commas = 0;
    for (char ch : csv) lines += ch == '\n', commas += ch == ',';
    EXPECT_EQ(lines, 27);
    // 144 values need 143 commas, so a comma at a line's end would fail here.
    EXPECT_EQ(commas, 27 * 143);
    EXPECT_EQ(csv.back(), '\n');
  }
}

}  // namespace
