// Saves of the level while the game runs, on the headless backend: its virtual clock makes the
// looks for a save fall on the same frames every time, and the files are saved for real, so the
// platform's own watching sees them as it sees an editor's.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "files/sha256.h"
#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "runs/run_file.h"
#include "shell/game.h"
#include "stage/level_notice.h"
#include "stage/tile_map.h"
#include "support/test_folder.h"
#include "tools/replay/replay.h"
#include "tools/replay/verify.h"

namespace {

namespace fs = std::filesystem;

constexpr Color NoticeColor = MakeColor(255, 220, 0);
constexpr int64_t FramesInASecond = 60;

// The level the game starts on: ground from row 22, no tile drawn.
const std::string OldMap = MapCsv(std::vector<std::string>(27, std::string(144, '0')));
const std::string OldCollision = CollisionCsv(FlatLevel(22));

// A new level: tile 3 on the ground's top row, the ground one row higher.
std::string NewMap() {
  std::vector<std::string> rows(27, std::string(144, '0'));
  rows[21].assign(144, '3');
  return MapCsv(rows);
}
const std::string NewCollision = CollisionCsv(FlatLevel(21));

// What a frame showed, at its end.
struct Frame {
  int32_t screen;  // the screen that drew it
  int32_t gameState, playerX, scrollX, hitPoint;
  int32_t LevelX() const { return playerX - scrollX; }  // the hero's place in the level
  int tilesOfThree;    // cells drawn with tile 3
  std::string notice;  // the notice's lines, '\n' between them
  bool active = true;  // the window was active when it ended
  int millis = 0;      // the clock when it ended
  size_t sounds = 0;   // sounds played and stopped so far
};

struct Save {
  int64_t afterFrame;  // written at the end of this frame
  std::function<void(const TestFolder&)> write;
};

// The window loses the focus at the end of a frame, before that frame's saves, and has it back
// once the clock has gone on some milliseconds.
struct FocusLost {
  int64_t afterFrame = 0;  // 0: never
  int millis = 0;
};

class LevelReloadTest : public testing::Test {
 protected:
  // Plays `script` on the old level (or on the Tiled map `tiledMap` of the folder), making each
  // save at its frame, the window without focus as `focusLost` says.
  std::vector<Frame> PlayWithSaves(const std::string& scriptText, const std::vector<Save>& saves,
                                   const std::string& tiledMap = "",
                                   const std::string& recordFile = "", FocusLost focusLost = {}) {
    if (tiledMap.empty()) {
      folder_.Write("map.csv", OldMap);
      folder_.Write("collision.csv", OldCollision);
    }
    std::string error;
    const auto script = ParseReplayScript(scriptText, error);
    EXPECT_TRUE(script) << error;
    std::vector<Frame> frames;
    int32_t screen = Reset;
    ReplayWatch watch;
    watch.recordDrawing = true;
    watch.tiledMap = tiledMap;
    watch.recordFile = recordFile;
    watch.onFrameEnd = [&](int64_t number) {
      Frame frame{screen, gameState, playerX, scrollX, hitPoint, 0, ""};
      for (const headless::DrawCall& call : headless::FrameDraws()) {
        if (call.kind == headless::DrawCall::Stretched && call.image == tileImages[3])
          ++frame.tilesOfThree;
        if (call.kind == headless::DrawCall::Text && call.color == NoticeColor)
          frame.notice += (frame.notice.empty() ? "" : "\n") + call.text;
      }
      frame.active = WindowIsActive() != 0;
      frame.millis = GetMillis();
      frame.sounds = headless::SoundEvents().size();
      frames.push_back(frame);
      screen = gameState;
      if (number == focusLost.afterFrame) {
        headless::SetWindowActive(false);
        const int back = GetMillis() + focusLost.millis;
        headless::SetPumpHook([back] {
          if (GetMillis() >= back) headless::SetWindowActive(true);
        });
      }
      for (const Save& save : saves)
        if (save.afterFrame == number) save.write(folder_);
    };
    std::FILE* out = std::fopen("/dev/null", "w");
    RunReplay(*script, out, watch);
    std::fclose(out);
    return frames;
  }

  // The frame numbers (from 1) after which play started again: a play frame that follows a
  // play frame and ends with the hero back at the start. The frame itself drew the old level.
  static std::vector<int64_t> Restarts(const std::vector<Frame>& frames) {
    std::vector<int64_t> restarts;
    for (size_t i = 1; i < frames.size(); ++i)
      if (frames[i].screen == Play && frames[i - 1].screen == Play &&
          frames[i - 1].LevelX() > 110 && frames[i].playerX == 100 && frames[i].scrollX == 0)
        restarts.push_back(static_cast<int64_t>(i) + 1);
    return restarts;
  }

  static void WriteByRename(const TestFolder& folder, const std::string& name,
                            const std::string& bytes) {
    folder.Write(name + ".saving", bytes);
    fs::rename(folder.path() / (name + ".saving"), folder.path() / name);
  }

  TestFolder folder_;
};

// Enter on the title, then the hero runs right for the rest of the game.
const std::string RunRight = "-\nEnter\nRight*240\n";

struct InPlaySave {
  const char* name;
  std::vector<Save> saves;  // the last one puts the new level in place
};

TEST_F(LevelReloadTest, ASaveInPlayStartsPlayAgainOnTheNewLevelWithinASecond) {
  const InPlaySave cases[] = {
      {"written in place",
       {{60,
         [](const TestFolder& f) {
           f.Write("map.csv", NewMap());
           f.Write("collision.csv", NewCollision);
         }}}},
      {"written beside and renamed",
       {{60,
         [](const TestFolder& f) {
           WriteByRename(f, "map.csv", NewMap());
           WriteByRename(f, "collision.csv", NewCollision);
         }}}},
      // Truncated, then written some frames later: the empty files are refused, not played.
      {"truncated, then written",
       {{60,
         [](const TestFolder& f) {
           f.Write("map.csv", "");
           f.Write("collision.csv", "");
         }},
        {100,
         [](const TestFolder& f) {
           f.Write("map.csv", NewMap());
           f.Write("collision.csv", NewCollision);
         }}}},
  };
  for (const InPlaySave& c : cases) {
    const std::vector<Frame> frames = PlayWithSaves(RunRight, c.saves);
    const int64_t saved = c.saves.back().afterFrame;
    const std::vector<int64_t> restarts = Restarts(frames);
    ASSERT_EQ(restarts.size(), 1u) << c.name;
    EXPECT_GT(restarts[0], saved) << c.name;
    EXPECT_LE(restarts[0], saved + FramesInASecond) << c.name;
    for (int64_t number = 3; number <= static_cast<int64_t>(frames.size()); ++number) {
      const Frame& frame = frames[number - 1];
      ASSERT_EQ(frame.gameState, Play) << c.name << " frame " << number;
      // The old level draws no tile 3; the new one a whole row of them (every cell is passed to
      // the drawing, on the screen or not).
      EXPECT_EQ(frame.tilesOfThree, number > restarts[0] ? 144 : 0)
          << c.name << " frame " << number;
    }
    // Play began again from its start, with the hit points of a new game, and went on.
    EXPECT_EQ(frames[restarts[0] - 1].hitPoint, 100) << c.name;
    EXPECT_GT(frames.back().LevelX(), 100) << c.name;
    EXPECT_EQ(frames.back().screen, Play) << c.name;
  }
}

TEST_F(LevelReloadTest, ASaveOnTheTitleIsPlayedByTheNextGame) {
  const std::vector<Frame> frames =
      PlayWithSaves("-*120\nEnter\nRight*60\n",
                    {{10, [](const TestFolder& f) { f.Write("map.csv", NewMap()); }}});
  for (size_t i = 0; i < 120; ++i) EXPECT_EQ(frames[i].gameState, Title) << "frame " << i + 1;
  for (size_t i = 122; i < frames.size(); ++i) {
    ASSERT_EQ(frames[i].screen, Play) << "frame " << i + 1;
    EXPECT_EQ(frames[i].tilesOfThree, 144) << "frame " << i + 1;
  }
  EXPECT_TRUE(Restarts(frames).empty());
}

struct BrokenSave {
  const char* name;
  const char* file;
  std::string bytes;
  std::string notice;  // as `tessarun-level check` says it
};

TEST_F(LevelReloadTest, ABrokenSaveShowsItsProblemWhileTheOldLevelPlaysOnUntilASaveMendsIt) {
  std::string longLine(144 * 2 - 1, '0');
  for (size_t i = 1; i < longLine.size(); i += 2) longLine[i] = ',';
  const BrokenSave cases[] = {
      {"a value out of range", "collision.csv", "\n\n0,1,2\n",
       "collision.csv:3:5: value 2 is outside 0 to 1"},
      {"several problems", "map.csv", "16\n0,99\n",
       "map.csv:1:1: value 16 is outside 0 to 15 (and 1 more problem; tessarun-level check lists "
       "them)"},
      {"a line too long", "map.csv", longLine + ",7\n",
       "map.csv:1:289: value 145 of its line, but the level has only 144 columns"},
      {"an empty file", "collision.csv", "",
       "collision.csv: the file is empty; waiting for the save to be written"},
  };
  for (const BrokenSave& c : cases) {
    const std::string file = c.file, bytes = c.bytes;
    const std::vector<Frame> frames = PlayWithSaves(
        "-\nEnter\nRight*300\n", {{60, [&](const TestFolder& f) { f.Write(file, bytes); }},
                                  {180, [](const TestFolder& f) {
                                     f.Write("map.csv", NewMap());
                                     f.Write("collision.csv", NewCollision);
                                   }}});
    // Shown within a second of the save, and on every frame after it until the mending save.
    int64_t shown = 0, cleared = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
      if (!shown && !frames[i].notice.empty()) shown = static_cast<int64_t>(i) + 1;
      if (shown && !cleared && frames[i].notice.empty()) cleared = static_cast<int64_t>(i) + 1;
    }
    ASSERT_GT(shown, 60) << c.name;
    EXPECT_LE(shown, 60 + FramesInASecond) << c.name;
    EXPECT_EQ(frames[shown - 1].notice, c.notice) << c.name;
    ASSERT_GT(cleared, 180) << c.name;
    EXPECT_LE(cleared, 180 + FramesInASecond) << c.name;
    for (int64_t n = shown; n < cleared; ++n) {
      EXPECT_EQ(frames[n - 1].notice, c.notice) << c.name << " frame " << n;
      EXPECT_EQ(frames[n - 1].tilesOfThree, 0) << c.name << " frame " << n;
    }
    // The old level played on under the notice, and the mending save started play again.
    const std::vector<int64_t> restarts = Restarts(frames);
    ASSERT_EQ(restarts.size(), 1u) << c.name;
    EXPECT_EQ(restarts[0] + 1, cleared) << c.name;
    EXPECT_GT(frames[restarts[0] - 2].LevelX(), frames[shown - 1].LevelX()) << c.name;
  }
}

TEST_F(LevelReloadTest, ASaveOfTheSameLevelChangesNothing) {
  const std::vector<Frame> frames = PlayWithSaves(
      RunRight, {{60, [](const TestFolder& f) { WriteByRename(f, "map.csv", OldMap); }}});
  EXPECT_TRUE(Restarts(frames).empty());
  for (const Frame& frame : frames) EXPECT_EQ(frame.notice, "");
}

TEST_F(LevelReloadTest, AnotherFileOfTheFolderChangesNothing) {
  const std::vector<Frame> frames = PlayWithSaves(
      RunRight, {{60, [](const TestFolder& f) { f.Write("notes.txt", "ground too low"); }},
                 {61, [](const TestFolder& f) { f.Write("map.csv~", NewMap()); }}});
  EXPECT_TRUE(Restarts(frames).empty());
  for (const Frame& frame : frames) EXPECT_EQ(frame.tilesOfThree, 0);
}

// A save made while another window has the focus, as a level maker's editor has: the game
// stands still, and shows what the save changed, once, drawn from where it stood. No frame runs
// (the keys held meanwhile do nothing, no sound starts or stops), and when the focus is back the
// frames go on from there.
struct SaveWithoutFocus {
  const char* name;
  std::string script;  // the keys after frame 30 are held while the window has no focus
  std::function<void(const TestFolder&)> write;  // at the end of frame 30, the focus gone
  // What the one frame shown without focus must be; none must be shown when it is empty.
  std::function<void(const Frame& before, const Frame& shown)> check;
};

TEST_F(LevelReloadTest, ASaveWithoutFocusIsShownOnceWhileTheGameStandsStill) {
  constexpr int64_t Lost = 30;
  constexpr int Still = 3000;  // the focus is back after this long
  const std::string outOfRange = "collision.csv:3:5: value 2 is outside 0 to 1";
  const SaveWithoutFocus cases[] = {
      {"a broken save on the title, Enter held", "-*30\nEnter*60\n",
       [](const TestFolder& f) { f.Write("collision.csv", "\n\n0,1,2\n"); },
       [&](const Frame&, const Frame& shown) {
         EXPECT_EQ(shown.gameState, Title);
         EXPECT_EQ(shown.notice, outOfRange);
       }},
      {"a new level in play, Right held", "-\nEnter\nRight*120\n",
       [](const TestFolder& f) {
         WriteByRename(f, "map.csv", NewMap());
         WriteByRename(f, "collision.csv", NewCollision);
       },
       [](const Frame& before, const Frame& shown) {
         EXPECT_GT(before.LevelX(), 200);
         // Play from its start on the new level, as it would begin: not a step taken.
         EXPECT_EQ(shown.gameState, Play);
         EXPECT_EQ(shown.tilesOfThree, 144);
         EXPECT_EQ(shown.playerX, 100);
         EXPECT_EQ(shown.scrollX, 0);
         EXPECT_EQ(shown.hitPoint, 100);
         EXPECT_EQ(shown.notice, "");
       }},
      {"a broken save in play, Right held", "-\nEnter\nRight*120\n",
       [](const TestFolder& f) { f.Write("collision.csv", "\n\n0,1,2\n"); },
       [&](const Frame& before, const Frame& shown) {
         // The notice over play where it stood.
         EXPECT_EQ(shown.gameState, Play);
         EXPECT_EQ(shown.LevelX(), before.LevelX());
         EXPECT_EQ(shown.tilesOfThree, 0);
         EXPECT_EQ(shown.notice, outOfRange);
       }},
      {"the same level saved again", "-*30\nEnter*60\n",
       [](const TestFolder& f) { WriteByRename(f, "map.csv", OldMap); }, nullptr},
  };
  for (const SaveWithoutFocus& c : cases) {
    const std::vector<Frame> frames =
        PlayWithSaves(c.script, {{Lost, c.write}}, "", "", {Lost, Still});
    ASSERT_GT(frames.size(), static_cast<size_t>(Lost + 10)) << c.name;
    const Frame& before = frames[Lost - 1];
    std::vector<Frame> still;
    size_t back = Lost;
    while (back < frames.size() && !frames[back].active) still.push_back(frames[back++]);
    ASSERT_LE(still.size(), 1u) << c.name << ": frames ran without focus";
    ASSERT_LT(back + 1, frames.size()) << c.name;
    if (!c.check) {
      EXPECT_TRUE(still.empty()) << c.name << ": a frame was drawn for a save that changed nothing";
    } else {
      ASSERT_EQ(still.size(), 1u) << c.name;
      c.check(before, still[0]);
      EXPECT_LE(still[0].millis - before.millis, 1000) << c.name << ": shown too late";
      EXPECT_EQ(still[0].sounds, before.sounds) << c.name;
    }
    // The focus back, the frames go on from the picture shown: the keys held are read again.
    const Frame& shown = still.empty() ? before : still.back();
    const Frame& next = frames[back];
    EXPECT_GE(next.millis - before.millis, Still) << c.name;
    if (shown.gameState == Title) {
      EXPECT_EQ(next.gameState, Play) << c.name << ": Enter does not start the game";
    } else {
      EXPECT_GT(next.LevelX(), shown.LevelX()) << c.name << ": play does not go on";
      EXPECT_LE(next.LevelX(), shown.LevelX() + 10) << c.name << ": play did not go on from there";
      EXPECT_EQ(next.tilesOfThree, shown.tilesOfThree) << c.name;
    }
  }
}

// A Tiled map of the two grids, with its tilesets in their own files, as Tiled saves one.
std::string TiledMap(const std::string& mapCsv, const std::string& collisionCsv) {
  auto layer = [](int id, const char* name, const std::string& csv, int firstGid) {
    std::string data;
    size_t start = 0;
    while (start < csv.size()) {
      const size_t end = csv.find('\n', start);
      if (end == std::string::npos) break;
      std::string row = csv.substr(start, end - start);
      std::string gids;
      size_t at = 0;
      while (at <= row.size()) {
        size_t comma = row.find(',', at);
        if (comma == std::string::npos) comma = row.size();
        const int n = std::stoi(row.substr(at, comma - at));
        if (!gids.empty()) gids += ',';
        gids += std::to_string(n == 0 ? 0 : n + firstGid);
        at = comma + 1;
      }
      data += gids + (end + 1 < csv.size() ? ",\n" : "\n");
      start = end + 1;
    }
    return " <layer id=\"" + std::to_string(id) + "\" name=\"" + name +
           "\" width=\"144\" height=\"27\">\n  <data encoding=\"csv\">\n" + data +
           "</data>\n </layer>\n";
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"orthogonal\" "
         "renderorder=\"right-down\" width=\"144\" height=\"27\" tilewidth=\"40\" "
         "tileheight=\"40\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\">\n"
         " <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n"
         " <tileset firstgid=\"3889\" source=\"collision.tsx\"/>\n" +
         layer(1, "map", mapCsv, 1) + layer(2, "collision", collisionCsv, 3889) + "</map>\n";
}

TEST_F(LevelReloadTest, ASaveOfTheTiledMapIsPlayedAndAHalfWrittenOneIsRefusedUntilItIsWhole) {
  folder_.Write("level.tmx", TiledMap(OldMap, OldCollision));
  const std::string whole = TiledMap(NewMap(), NewCollision);
  const std::vector<Frame> frames = PlayWithSaves(
      "-\nEnter\nRight*300\n",
      {{60, [&](const TestFolder& f) { f.Write("level.tmx", whole.substr(0, 4000)); }},
       {150, [&](const TestFolder& f) { f.Write("level.tmx", whole); }}},
      "level.tmx");
  int64_t shown = 0;
  for (size_t i = 0; i < frames.size() && !shown; ++i)
    if (!frames[i].notice.empty()) shown = static_cast<int64_t>(i) + 1;
  ASSERT_GT(shown, 60);
  EXPECT_LE(shown, 60 + FramesInASecond);
  // Cut in the middle of the map layer: the XML ends there.
  EXPECT_EQ(frames[shown - 1].notice.rfind("level.tmx:", 0), 0u) << frames[shown - 1].notice;
  EXPECT_NE(frames[shown - 1].notice.find("broken XML"), std::string::npos)
      << frames[shown - 1].notice;
  const std::vector<int64_t> restarts = Restarts(frames);
  ASSERT_EQ(restarts.size(), 1u);
  EXPECT_GT(restarts[0], 150);
  EXPECT_LE(restarts[0], 150 + FramesInASecond);
  EXPECT_NE(frames[restarts[0] - 1].notice, "");
  EXPECT_EQ(frames[restarts[0]].notice, "");
  EXPECT_EQ(frames[restarts[0] - 1].tilesOfThree, 0);
  EXPECT_EQ(frames[restarts[0]].tilesOfThree, 144);
}

// A Tiled map the game cannot use at start ends it as a level file does, in the words of
// `tessarun-level import`, before any frame.
TEST_F(LevelReloadTest, ATiledMapTheGameCannotUseEndsItWithStatusOne) {
  struct Bad {
    const char* name;
    std::string bytes;  // "" for no file
    std::string message;
  };
  std::string tall = TiledMap(OldMap, OldCollision);
  const size_t height = tall.find("height=\"27\"");
  tall.replace(height, 11, "height=\"30\"");
  // Where the map's height is, as a column of its line (the second).
  const std::string heightColumn = std::to_string(height - tall.find('\n'));
  // Empty, without its tilesets and with tiles of 32 pixels, as a new map of Tiled's is: the
  // first of its three problems, and where the others are listed.
  std::string fresh = TiledMap(OldMap, OldMap);
  for (const std::string line : {" <tileset firstgid=\"1\" source=\"tiles.tsx\"/>\n",
                                 " <tileset firstgid=\"3889\" source=\"collision.tsx\"/>\n"})
    fresh.erase(fresh.find(line), line.size());
  const std::string tiles = "tilewidth=\"40\" tileheight=\"40\"";
  fresh.replace(fresh.find(tiles), tiles.size(), "tilewidth=\"32\" tileheight=\"32\"");
  const std::string folder = folder_.path().string();
  const Bad cases[] = {
      {"missing", "", "level.tmx: cannot open it in " + folder + ": No such file or directory"},
      {"not XML", "map.csv\n", "level.tmx:1:1: not a Tiled map: no XML element in it"},
      {"too tall", tall,
       "level.tmx:2:" + heightColumn +
           ": the map is 144 x 30 tiles; the level is 144 x 27 (Tiled's Map > Resize Map)"},
      {"new", fresh,
       "level.tmx:2:1: the map has no tileset 'tiles', the tiles of layer 'map': add tiles.tsx, "
       "which lies beside the shipped map (tiled/tessarun.tmx), with Tiled's Map > Add External "
       "Tileset (and 2 more problems; tessarun-level import level.tmx lists them)"},
  };
  for (const Bad& bad : cases) {
    headless::Reset();
    ClearPlayState();
    folder_.Remove("level.tmx");
    if (!bad.bytes.empty()) folder_.Write("level.tmx", bad.bytes);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame({}, "", "level.tmx"), 1) << bad.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), bad.message + "\n") << bad.name;
    EXPECT_EQ(headless::LastErrorBoxText().rfind(folder + "/level.tmx", 0), 0u) << bad.name;
    EXPECT_EQ(headless::PresentedFrames(), 0) << bad.name;
  }
}

// The game begun again on the new level is a run of that level: kept under its name, and it
// plays the same game again in a folder holding the new level.
TEST_F(LevelReloadTest, TheGameBegunAgainIsARunOfTheNewLevel) {
  // The new level has no ground: the hero falls out of it and the game is lost.
  const std::string noGround = CollisionCsv(FlatLevel(27));
  const fs::path runFile = folder_.path() / "game.run";
  const std::vector<Frame> frames =
      PlayWithSaves("-\nEnter\nRight*200\n-*80\n",
                    {{60, [&](const TestFolder& f) { f.Write("collision.csv", noGround); }}}, "",
                    runFile.string());
  ASSERT_EQ(Restarts(frames).size(), 1u);
  std::string text = ReadFile(runFile);
  RunProblem problem;
  const std::optional<::Run> run = ReadRun(text, problem);
  ASSERT_TRUE(run) << text;
  EXPECT_EQ(run->mapSha256, Sha256Hex(OldMap));
  EXPECT_EQ(run->collisionSha256, Sha256Hex(noGround));
  EXPECT_EQ(run->result.end, RunEnd::LostByFalling);
  bool verified = false;
  const std::string line = VerifyRunText("game.run", text, verified);
  EXPECT_TRUE(verified) << line;
}

}  // namespace

namespace {

// The notice's lines, as the frame draws them (yellow; a black shadow under each).
std::vector<std::string> NoticeLines(const std::string& text) {
  headless::Reset();
  headless::SetRecording(true);
  InitPlatform();
  SetLevelNotice(text);
  DrawLevelNotice();
  PresentFrame();
  PumpMessages();
  std::vector<std::string> lines;
  for (const headless::DrawCall& call : headless::FrameDraws())
    if (call.kind == headless::DrawCall::Text && call.color == NoticeColor)
      lines.push_back(call.text);
  SetLevelNotice("");
  return lines;
}

struct Wrapped {
  const char* name;
  std::string text;
  std::vector<std::string> lines;
};

// 124 half-width characters fit the screen's width at the notice's size, a CJK character
// taking two; a line is broken at its last space that fits, or where none does, between two
// characters.
TEST(LevelNotice, LinesAreWrappedToFitTheScreen) {
  std::string words = "word";
  for (int i = 1; i < 30; ++i) words += " word";  // 149 characters: 25 words fill 124
  std::string kana;
  for (int i = 0; i < 70; ++i) kana += "あ";
  std::string kanaFirst, kanaRest;
  for (int i = 0; i < 62; ++i) kanaFirst += "あ";
  for (int i = 0; i < 8; ++i) kanaRest += "あ";
  const Wrapped cases[] = {
      {"short",
       "map.csv:1:3: value 16 is outside 0 to 15",
       {"map.csv:1:3: value 16 is outside 0 to 15"}},
      {"two files", "map.csv: a\ncollision.csv: b", {"map.csv: a", "collision.csv: b"}},
      {"at the last space that fits", words, {words.substr(0, 124), words.substr(125)}},
      {"no space", std::string(130, 'x'), {std::string(124, 'x'), std::string(6, 'x')}},
      {"full-width", kana, {kanaFirst, kanaRest}},
      {"nothing", "", {}},
  };
  for (const Wrapped& c : cases) EXPECT_EQ(NoticeLines(c.text), c.lines) << c.name;
}

}  // namespace
