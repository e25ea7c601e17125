// Runs: SHA-256 against the standard test vectors, the run file's reader (a table of malformed
// runs with their line and column) and writer, the best-run rule, keeping runs in a folder, and
// games recorded headless and verified: as recorded, edited by hand, on another level, damaged.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <sstream>

#include "files/sha256.h"
#include "play/play_state.h"
#include "runs/best_run.h"
#include "runs/run_file.h"
#include "runs/run_keeping.h"
#include "support/test_folder.h"
#include "tools/replay/replay.h"
#include "tools/replay/verify.h"

namespace fs = std::filesystem;

namespace {

// --- SHA-256 ---------------------------------------------------------------------------------

TEST(Sha256, StandardTestVectors) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  EXPECT_EQ(
      Sha256Hex("abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmno"
                "pqklmnopqrlmnopqrsmnopqrstnopqrstu"),
      "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1");
}

TEST(Sha256, AMillionAsInPiecesOfAnySize) {
  // The message fed in pieces that cross the 64-byte blocks at every offset.
  Sha256 sha;
  const std::string as(1000, 'a');
  size_t fed = 0;
  for (size_t piece = 1; fed < 1'000'000; piece = piece % 97 + 1) {
    const size_t take = std::min(piece, 1'000'000 - fed);
    sha.Update(std::string_view(as).substr(0, take));
    fed += take;
  }
  EXPECT_EQ(Sha256Hex(sha.Finish()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(Sha256, LevelNameCoversBothFilesInOrder) {
  EXPECT_EQ(LevelSha256("ab", "c"), Sha256Hex("abc"));
  EXPECT_NE(LevelSha256("c", "ab"), LevelSha256("ab", "c"));
  EXPECT_EQ(BestRunName(LevelSha256("ab", "c")), "best-ba7816bf8f01.run");
}

// --- Reading and writing ---------------------------------------------------------------------

// A small run by hand: two frames before play, ten with Right, one with Escape.
std::string HandRun() {
  std::string start = "# at 2";
  for (const PlayField field : AllPlayFields)
    start += std::string(" ") + FieldName(field) +
             (field == PlayField::gameState ? " 2"
              : field == PlayField::playerX ? " 100"
                                            : " 0");
  return "# tessarun run 1, game 1.0.0\n"
         "# map.csv sha256 " +
         std::string(64, 'a') +
         "\n"
         "# collision.csv sha256 " +
         std::string(64, 'b') +
         "\n"
         "Enter *2\n" +
         start +
         "\n"
         "Right *10\n"
         "# at 12 playerX 200\n"
         "Escape\n"
         "# at 13 gameState 0\n"
         "# result left, score 0, hit points 0, frames 11\n";
}

// The run with its line `line` (from 1) replaced, or taken out.
std::string Edited(std::string text, int line, std::optional<std::string> replacement) {
  size_t start = 0;
  for (int i = 1; i < line; ++i) start = text.find('\n', start) + 1;
  const size_t end = text.find('\n', start);
  if (replacement) return text.replace(start, end - start, *replacement);
  return text.erase(start, end + 1 - start);
}

TEST(RunFile, HandRunReads) {
  RunProblem problem;
  const std::optional<::Run> run = ReadRun(HandRun(), problem);
  ASSERT_TRUE(run) << RunProblemText("hand.run", problem);
  EXPECT_EQ(run->gameVersion, "1.0.0");
  EXPECT_EQ(run->Frames(), 13);
  ASSERT_EQ(run->checkpoints.size(), 3u);
  EXPECT_EQ(run->checkpoints[1].frame, 12);
  // A checkpoint names only what changed: the rest carries on from the one before.
  EXPECT_EQ(run->checkpoints[1].state[PlayField::playerX], 200);
  EXPECT_EQ(run->checkpoints[2].state[PlayField::playerX], 200);
  EXPECT_EQ(run->checkpoints[2].state[PlayField::gameState], 0);
  EXPECT_EQ(run->result, (RunResult{RunEnd::Left, 0, 0, 11}));
  // Written back, byte for byte; Windows line ends and a byte-order mark read the same.
  EXPECT_EQ(WriteRun(*run), HandRun());
  std::string windows = "\xEF\xBB\xBF";
  for (char c : HandRun()) windows += c == '\n' ? std::string("\r\n") : std::string(1, c);
  const std::optional<::Run> again = ReadRun(windows, problem);
  ASSERT_TRUE(again) << RunProblemText("windows.run", problem);
  EXPECT_EQ(WriteRun(*again), HandRun());
}

struct Damage {
  int line;                         // the line replaced, 0 for the whole text
  std::optional<std::string> text;  // its new text, or nothing to take it out
  std::string where;                // "LINE:COLUMN"
  std::string message;              // what the refusal says, at its start
};

TEST(RunFile, DamagedRunsAreRefusedWithTheirLineAndColumn) {
  const std::string hex(64, 'c');
  const Damage cases[] = {
      {1, "# tessarun run 2, game 9.0", "1:16",
       "a run of format 2, newer than this game reads (format 1): a newer Tessarun wrote it"},
      {1, "# tessarun run 99999999999999999999, game 9", "1:16", "a run of a newer format"},
      {1, "# tessarun run x, game 1", "1:16", "the format version 'x' is not a number"},
      {1, "# tessarun run 0, game 1", "1:16", "there is no run format 0"},
      {1, "# a replay script", "1:1", "not a run: a run begins with '# tessarun run 1"},
      {1, "# tessarun run 1", "1:17", "the game's version is missing"},
      {1, "# tessarun run 1, game 1.0 beta", "1:27", "unexpected text ' beta'"},
      {2, "# map.csv sha256 abc", "2:18", "the SHA-256 of map.csv is to be 64 lower-case hex"},
      {2, "# map.csv sha256 " + std::string(64, 'A'), "2:18", "the SHA-256 of map.csv"},
      {3, "# map.csv sha256 " + hex, "3:1", "expected '# collision.csv sha256 '"},
      {4, "Enter Rigth *2", "4:7", "unknown key 'Rigth'"},
      {4, "Enter *0", "4:7", "repeat count '*0' is not a whole number of frames"},
      {4, "*2", "4:1", "no keys before the repeat count"},
      {4, "Enter *3", "4:7", "the first checkpoint is to follow frame 2"},
      {5, "# at 2 gameState 2", "5:19",
       "the first checkpoint names every field: playerX is missing"},
      {6, "Right *70", "6:7", "more than 60 frames after the checkpoint at frame 2"},
      {6, "Right *10 # fast", "6:11", "a comment after keys"},
      {6, "", "6:1", "a blank line"},
      {6, "# a note", "6:1", "unknown comment line"},
      {7, "# at 11 playerX 200", "7:6", "a checkpoint at frame 11 after key lines of 12 frames"},
      {7, "# at 12 playerX 2x", "7:17", "playerX's value '2x' is not a whole number"},
      {7, "# at 12 playerX 2147483648", "7:17", "playerX's value '2147483648' is not a whole"},
      {7, "# at 12 airborne 2", "7:18", "airborne's value '2' is not a whole number from 0 to 1"},
      {7, "# at 12 playerZ 1", "7:9", "unknown field 'playerZ'"},
      {7, "# at 12 playerX 200 playerX 3", "7:21", "field 'playerX' named twice"},
      {7, "# at 12 playerX", "7:16", "expected a space and the value of playerX"},
      {9, std::nullopt, "9:1", "no checkpoint at the run's last frame (13) before its result"},
      {10, "# result tied, score 0, hit points 0, frames 11", "10:10", "unknown result 'tied'"},
      {10, "# result left, score 0, hit points 0, frames 20", "10:46",
       "20 frames of play, but the run holds 11 after the title"},
      {10, "# result left, score x, hit points 0, frames 11", "10:22", "the score 'x' is not"},
      {10, "# result left, score 0, frames 11", "10:23", "expected ', hit points N'"},
      {10, std::nullopt, "10:1", "the file ends without the run's '# result' line"},
      {11, "Right", "11:1", "text after the result line"},
      {0, "", "1:1", "an empty file"},
      {0, "# tessarun run 1, game 1\n", "1:1", "the file ends within the run's first three"},
  };
  for (const Damage& damage : cases) {
    std::string text = HandRun();
    if (damage.line == 0)
      text = *damage.text;
    else if (damage.line == 11)
      text += *damage.text + "\n";
    else
      text = Edited(text, damage.line, damage.text);
    RunProblem problem;
    const std::optional<::Run> run = ReadRun(text, problem);
    EXPECT_FALSE(run) << "line " << damage.line << " as '" << damage.text.value_or("(none)")
                      << "' was read";
    if (run) continue;
    const std::string said = RunProblemText("a.run", problem);
    const std::string expected = "a.run:" + damage.where + ": " + damage.message;
    EXPECT_EQ(said.substr(0, expected.size()), expected) << said;
  }
}

// --- The best run -----------------------------------------------------------------------------

TEST(BestRun, Rule) {
  const RunResult won300in500{RunEnd::Won, 300, 80, 500};
  const RunResult won0in500{RunEnd::Won, 0, 100, 500};
  const RunResult won0in400{RunEnd::Won, 0, 100, 400};
  const RunResult fell200{RunEnd::LostByFalling, 200, 100, 900};
  const RunResult hit200longer{RunEnd::LostByHitPoints, 200, 0, 1200};
  const RunResult fell0{RunEnd::LostByFalling, 0, 100, 100};
  const RunResult left{RunEnd::Left, 900, 100, 50};
  struct Case {
    const RunResult* game;
    const RunResult* best;
    bool beats;
  } cases[] = {
      {&fell0, nullptr, true},  // the first game lost is kept, to be beaten
      {&left, nullptr, false},  // a game given up is never a best
      {&won0in500, &left, true},
      {&fell0, &won0in400, false},        // any win beats any loss...
      {&won0in500, &hit200longer, true},  // ...whatever its score
      {&won0in400, &won300in500, true},   // fewer frames
      {&won300in500, &won0in400, false},
      {&won300in500, &won0in500, true},  // equal frames: the higher score
      {&won0in500, &won300in500, false},
      {&won0in500, &won0in500, false},  // a tie keeps the older run
      {&fell200, &fell0, true},         // losses: the higher score
      {&fell0, &fell200, false},
      {&hit200longer, &fell200, true},  // equal scores: the one that lasted longer
      {&fell200, &hit200longer, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BeatsBest(*c.game, c.best), c.beats)
        << RunResultText(*c.game) << " against " << (c.best ? RunResultText(*c.best) : "none");
}

// --- Games recorded and verified --------------------------------------------------------------

// Plays `script` headless in the folder's level, recording to game.run; the run's text.
std::string Record(const TestFolder& folder, const std::string& script) {
  std::string error;
  const std::optional<ReplayScript> keys = ParseReplayScript(script, error);
  EXPECT_TRUE(keys) << error;
  ReplayWatch watch;
  watch.recordFile = (folder.path() / "game.run").string();
  std::FILE* out = std::fopen("/dev/null", "w");
  RunReplay(*keys, out, watch);
  std::fclose(out);
  return ReadFile(folder.path() / "game.run");
}

// The level's tiles: 1 where it is solid, 0 where it is open.
std::vector<std::string> Tiles(std::vector<std::string> rows) {
  for (std::string& row : rows)
    for (char& cell : row) cell = cell == '#' ? '1' : '0';
  return rows;
}

void WriteLevel(const TestFolder& folder, int groundRow) {
  folder.Write("map.csv", MapCsv(Tiles(FlatLevel(groundRow))));
  folder.Write("collision.csv", CollisionCsv(FlatLevel(groundRow)));
}

std::string Verify(const std::string& text, bool& verified) {
  return VerifyRunText("game.run", text, verified);
}

class RecordedGame : public ::testing::Test {
 protected:
  void SetUp() override { WriteLevel(folder, 23); }
  TestFolder folder;
};

TEST_F(RecordedGame, AWinVerifiesAndEndsWhereTheGameDid) {
  // Right held from the title: the hero runs to the goal on flat ground.
  const std::string text = Record(folder, "-\nEnter\nRight *700\n");
  RunProblem problem;
  const std::optional<::Run> run = ReadRun(text, problem);
  ASSERT_TRUE(run) << RunProblemText("game.run", problem) << "\n" << text;
  EXPECT_EQ(run->result.end, RunEnd::Won);
  EXPECT_EQ(run->result.hitPoints, run->checkpoints.back().state[PlayField::hitPoint]);
  // From the title frame to the frame the Win picture appears: two frames before play, the
  // play frames, one end frame.
  EXPECT_EQ(run->Frames(), run->result.playFrames + 3);
  EXPECT_EQ(run->checkpoints.back().state[PlayField::gameState], Win);
  for (size_t i = 1; i < run->checkpoints.size(); ++i)
    EXPECT_LE(run->checkpoints[i].frame - run->checkpoints[i - 1].frame, 60);
  // Small: a minute's game is a few kilobytes; this one is seven seconds.
  EXPECT_LT(text.size(), 2000u);
  EXPECT_EQ(WriteRun(*run), text);
  bool verified = false;
  EXPECT_EQ(Verify(text, verified), "game.run: " + RunResultText(run->result));
  EXPECT_TRUE(verified);
}

TEST_F(RecordedGame, ALossAndAGameLeftVerify) {
  WriteLevel(folder, 27);  // no ground: the hero falls
  bool verified = false;
  const std::string fell = Record(folder, "-\nEnter\n- *100\n");
  EXPECT_EQ(Verify(fell, verified).substr(0, 28), "game.run: lost by falling in");
  EXPECT_TRUE(verified);
  const std::string left = Record(folder, "-\nEnter\nRight *5\nEscape\n- *3\n");
  EXPECT_EQ(Verify(left, verified), "game.run: left in 6 frames (0.10 s), score 0, hit points 100");
  EXPECT_TRUE(verified);
}

// After a game, the game looks at Escape once more, and Escape held then ends the program: a run
// that goes on past that look with Escape held is refused for the frames the game never plays.
TEST_F(RecordedGame, EscapeHeldAtTheLookAfterAGameEndsItThere) {
  const std::string left = Record(folder, "-\nEnter\nRight *5\nEscape\n");
  // The game left at frame 8: the run goes on with Escape held, to a checkpoint at frame 13.
  const size_t result = left.find("# result ");
  ASSERT_NE(result, std::string::npos);
  const size_t checkpoint = left.rfind("# at 8 ", result);
  ASSERT_NE(checkpoint, std::string::npos) << left;
  const std::string longer = left.substr(0, result) + "Escape *5\n# at 13 gameState 0\n" +
                             left.substr(result);
  bool verified = true;
  EXPECT_EQ(Verify(longer, verified), "game.run: the game ended at frame 8, the run goes on to 13");
  EXPECT_FALSE(verified);
}

TEST_F(RecordedGame, ALaterGameOfASessionCarriesWhatTheGamesBeforeLeft) {
  // The first game leaves a shot in flight, fired into the air as the hero fell; the second
  // game (the one --record keeps) starts with it still flying.
  WriteLevel(folder, 27);
  const std::string text = Record(folder, "-\nEnter\nSpace\nRight *9\nSpace\n-\nEnter\n- *10\n");
  RunProblem problem;
  const std::optional<::Run> run = ReadRun(text, problem);
  ASSERT_TRUE(run) << RunProblemText("game.run", problem);
  EXPECT_EQ(run->checkpoints.front().state[PlayField::shotActive], 1);
  bool verified = false;
  EXPECT_EQ(Verify(text, verified), "game.run: " + RunResultText(run->result));
  EXPECT_TRUE(verified);
  // The replay tool plays a run as a script, from the same state: it ends where the run does.
  std::string error;
  const std::optional<ReplayScript> script = ParseReplayScript(text, error);
  ASSERT_TRUE(script) << error;
  ASSERT_TRUE(script->start);
  std::FILE* out = std::fopen("/dev/null", "w");
  RunReplay(*script, out);
  std::fclose(out);
  EXPECT_EQ(CapturePlayState(), run->checkpoints.back().state);
}

TEST_F(RecordedGame, AKeyLineEditedByHandFailsAtTheNextCheckpoint) {
  const std::string text = Record(folder, "-\nEnter\nRight *700\n");
  // The key line that ends at frame 180 (from 121), Right taken away.
  const size_t at = text.find("# at 120 ");
  ASSERT_NE(at, std::string::npos) << text;
  std::string edited = text;
  const size_t keyLine = text.find('\n', at) + 1;
  edited.replace(keyLine, text.find('\n', keyLine) - keyLine, "- *60");
  bool verified = true;
  const std::string said = Verify(edited, verified);
  EXPECT_EQ(said.substr(0, 36), "game.run: differs at frame 180: scro") << said;
  EXPECT_FALSE(verified);
}

TEST_F(RecordedGame, AnotherLevelIsRefused) {
  const std::string text = Record(folder, "-\nEnter\nRight *700\n");
  std::vector<std::string> changed = Tiles(FlatLevel(23));
  changed[10][5] = '2';  // a tile more in the sky: the same ground, another level
  const std::string before = Sha256Hex(MapCsv(Tiles(FlatLevel(23))));
  folder.Write("map.csv", MapCsv(changed));
  bool verified = true;
  EXPECT_EQ(Verify(text, verified), "game.run: played on another level: map.csv is sha256 " +
                                        before.substr(0, 12) + "..., this one is " +
                                        Sha256Hex(MapCsv(changed)).substr(0, 12) + "...");
  EXPECT_FALSE(verified);
}

// The run's text with fields of its first checkpoint set as given ("rightStep 600").
std::string WithFirstCheckpoint(std::string text, const std::vector<std::string>& fields) {
  const size_t line = text.find("# at 2 ");
  EXPECT_NE(line, std::string::npos) << text;
  const size_t end = text.find('\n', line);
  for (const std::string& field : fields) {
    const std::string name = field.substr(0, field.find(' ') + 1);
    const size_t at = text.find(" " + name, line) + 1;
    EXPECT_LT(at, end) << name;
    text.replace(at, text.find_first_of(" \n", at + name.size()) - at, field);
  }
  return text;
}

TEST_F(RecordedGame, AStartThatNoGameLeavesIsRefused) {
  const std::string honest = Record(folder, "-\nEnter\nRight *700\n");
  // A first step of 600 pixels scrolls the backdrop by the forged 2000 at once, past its end,
  // so the hero walks to the goal with the level standing still: recorded from that start, the
  // run holds together checkpoint by checkpoint and wins in under three seconds.
  const std::string forged =
      Record(folder, WithFirstCheckpoint(honest, {"rightStep 600", "bgStep 2000"}));
  RunProblem problem;
  const std::optional<::Run> fast = ReadRun(forged, problem);
  ASSERT_TRUE(fast) << RunProblemText("game.run", problem);
  const std::optional<::Run> real = ReadRun(honest, problem);
  ASSERT_TRUE(real);
  EXPECT_EQ(fast->result.end, RunEnd::Won);
  EXPECT_LT(fast->result.playFrames, 180);
  EXPECT_GT(real->result.playFrames, 400);
  bool verified = true;
  EXPECT_EQ(Verify(forged, verified),
            "game.run: its first checkpoint says rightStep 600, which no game leaves behind "
            "(0 or 10)");
  EXPECT_FALSE(verified);

  struct Case {
    std::string field;
    std::string said;
  };
  const Case cases[] = {
      {"leftStep 500", "leftStep 500, which no game leaves behind (0 or -10)"},
      {"mapStep 20", "mapStep 20, which no game leaves behind (0 or 10)"},
      {"bgStep 2000", "bgStep 2000, which no game leaves behind (0 or 3)"},
      {"shotVelocity 49", "shotVelocity 49, which no game leaves behind (-50 or 0 or 50)"},
      {"shotX 5000", "shotX 5000, which no game leaves behind (-50 to 1970)"},
      {"shotY -1000", "shotY -1000, which no game leaves behind (-139 to 1015)"},
  };
  for (const Case& c : cases) {
    verified = true;
    EXPECT_EQ(Verify(WithFirstCheckpoint(honest, {c.field}), verified),
              "game.run: its first checkpoint says " + c.said);
    EXPECT_FALSE(verified) << c.field;
  }
  // What a game does leave, a step taken and a shot in flight, is taken.
  const std::string left = Record(
      folder, WithFirstCheckpoint(honest, {"rightStep 10", "leftStep -10", "mapStep 10", "bgStep 3",
                                           "shotActive 1", "shotX 1900", "shotVelocity 50"}));
  const std::optional<::Run> later = ReadRun(left, problem);
  ASSERT_TRUE(later) << RunProblemText("game.run", problem);
  EXPECT_EQ(Verify(left, verified), "game.run: " + RunResultText(later->result));
  EXPECT_TRUE(verified);
}

// Games of random keys on the shipped level (pits, the creature, the goal), recorded by the
// game on the headless backend, each verify on the rules alone: the verifier plays the frames in
// the order the game's screens run them, the look at Escape after a game included. Several games
// a session, so later games start from what earlier ones left.
TEST(RandomGames, EachRecordedGameVerifiesOnTheRulesAlone) {
  TestFolder folder;
  fs::copy(ProjectFolder() / "map.csv", folder.path() / "map.csv");
  fs::copy(ProjectFolder() / "collision.csv", folder.path() / "collision.csv");
  uint64_t random = 20261218;
  auto below = [&](uint64_t n) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    return (random >> 33) % n;
  };
  int kept = 0;
  for (int game = 0; game < 40; ++game) {
    SCOPED_TRACE(game);
    std::string script = "-\nEnter\n";
    for (int stretch = 0; stretch < 120; ++stretch) {
      static const char* const Keys[] = {"Right", "Right B", "Right", "Right Space", "B",
                                         "Left",  "-",       "Space", "Enter",       "Left Right",
                                         "Escape"};
      const size_t key = below(stretch % 40 == 39 ? 11 : 10);  // Escape now and then
      script += std::string(Keys[key]) + " *" + std::to_string(1 + below(30)) + "\n";
    }
    std::filesystem::remove(folder.path() / "game.run");
    const std::string text = Record(folder, script);
    if (text.empty()) continue;  // the game was left before a run was kept
    ++kept;
    bool verified = false;
    const std::string said = Verify(text, verified);
    EXPECT_TRUE(verified) << said;
  }
  EXPECT_GE(kept, 25);
}

TEST_F(RecordedGame, ADamagedRunGivesItsLineAndColumn) {
  std::string text = Record(folder, "-\nEnter\nRight *700\n");
  text.replace(text.find("Right *58"), 9, "Right *5x");
  bool verified = true;
  const std::string said = Verify(text, verified);
  EXPECT_EQ(said.substr(0, 13), "game.run:6:7:") << said;
  EXPECT_NE(said.find("repeat count '*5x'"), std::string::npos) << said;
  EXPECT_FALSE(verified);
}

// --- Keeping runs ---------------------------------------------------------------------------

::Run RunOf(const RunResult& result) {
  RunProblem problem;
  ::Run run = *ReadRun(HandRun(), problem);
  run.result = result;
  run.result.playFrames = std::min<int64_t>(result.playFrames, 11);
  return run;
}

TEST(KeepingRuns, LastAndBestInTheFolder) {
  TestFolder folder;
  const RunKeeping keeping{(folder.path() / "runs" / "deeper").string(), ""};
  const std::string level = LevelSha256("map", "collision");
  const fs::path best = folder.path() / "runs" / "deeper" / BestRunName(level);
  const fs::path last = folder.path() / "runs" / "deeper" / "last.run";

  const ::Run lost = RunOf({RunEnd::LostByFalling, 0, 100, 11});
  KeepRun(lost, level, keeping);  // a missing folder is made
  EXPECT_EQ(ReadFile(last), WriteRun(lost));
  EXPECT_EQ(ReadFile(best), WriteRun(lost));

  const ::Run won = RunOf({RunEnd::Won, 100, 100, 10});
  KeepRun(won, level, keeping);
  EXPECT_EQ(ReadFile(best), WriteRun(won));

  const ::Run slower = RunOf({RunEnd::Won, 900, 100, 11});
  KeepRun(slower, level, keeping);
  EXPECT_EQ(ReadFile(last), WriteRun(slower));
  EXPECT_EQ(ReadFile(best), WriteRun(won));
  // Another level has its own best.
  KeepRun(slower, LevelSha256("other", "level"), keeping);
  EXPECT_EQ(
      ReadFile(folder.path() / "runs" / "deeper" / BestRunName(LevelSha256("other", "level"))),
      WriteRun(slower));
  EXPECT_EQ(ReadFile(best), WriteRun(won));
  // Nothing is left beside the runs.
  for (const auto& entry : fs::directory_iterator(folder.path() / "runs" / "deeper"))
    EXPECT_EQ(entry.path().extension(), ".run") << entry.path();
}

TEST(KeepingRuns, AFolderThatCannotBeWrittenCostsOneLine) {
  TestFolder folder;
  folder.Write("runs", "a file where the folder would be");
  const ::Run lost = RunOf({RunEnd::LostByFalling, 0, 100, 11});
  ::testing::internal::CaptureStderr();
  KeepRun(lost, LevelSha256("a", "b"), {(folder.path() / "runs" / "in").string(), ""});
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  EXPECT_EQ(said.substr(0, 31), "tessarun: cannot keep the run i") << said;
  EXPECT_EQ(ReadFile(folder.path() / "runs"), "a file where the folder would be");
}

// A runs folder that is there but takes nothing: read-only, or on a full disk. The game goes on
// with one line, and the runs kept before are left as they were, nothing beside them.
TEST(KeepingRuns, AFolderReadOnlyOrFullCostsOneLineAndKeepsWhatWasThere) {
  enum Fault { ReadOnly, Full };
  for (const Fault fault : {ReadOnly, Full}) {
    SCOPED_TRACE(fault == ReadOnly ? "read-only" : "full");
    TestFolder folder;
    const fs::path runs = folder.path() / "runs";
    fs::create_directories(runs);
    bool mounted = false;
    rlimit before{};
    if (fault == ReadOnly) {
      if (geteuid() != 0) {
        fs::permissions(runs, fs::perms::owner_read | fs::perms::owner_exec);
      } else if (mount("tmpfs", runs.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0) {
        // Root writes through any permission; a read-only file system stops it too.
        mounted = true;
      } else {
        GTEST_SKIP() << "run as root where no file system can be mounted read-only";
      }
    } else {
      folder.Write("runs/last.run", "the run kept before");
      // A disk that fills up as the run is written: the system refuses a file beyond 100
      // bytes (EFBIG where a full disk gives ENOSPC; the writer treats both alike).
      getrlimit(RLIMIT_FSIZE, &before);
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit small{100, before.rlim_max};
      setrlimit(RLIMIT_FSIZE, &small);
    }
    ::testing::internal::CaptureStderr();
    KeepRun(RunOf({RunEnd::Won, 100, 100, 10}), LevelSha256("a", "b"), {runs.string(), ""});
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (fault == Full) setrlimit(RLIMIT_FSIZE, &before);
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_EQ(said.substr(0, 31), "tessarun: cannot keep the run i") << said;
    EXPECT_NE(said.find("the game goes on"), std::string::npos) << said;
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(runs)) left.push_back(entry.path().filename());
    if (fault == Full) {
      EXPECT_EQ(left, std::vector<std::string>{"last.run"});
      EXPECT_EQ(ReadFile(runs / "last.run"), "the run kept before");
    } else {
      EXPECT_TRUE(left.empty());
    }
    if (mounted) umount(runs.c_str());
    fs::permissions(runs, fs::perms::owner_all);
  }
}

TEST(KeepingRuns, RecordFileWrittenWholeOverTheLast) {
  TestFolder folder;
  folder.Write("mine.run", "an older run");
  const ::Run won = RunOf({RunEnd::Won, 100, 100, 10});
  KeepRun(won, LevelSha256("a", "b"), {"", (folder.path() / "mine.run").string()});
  EXPECT_EQ(ReadFile(folder.path() / "mine.run"), WriteRun(won));
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u);
}

// Two windows of the game keep their runs in one folder: each adds its run to what the other
// kept, never puts back what it saw at its start.
TEST(KeepingRuns, TwoWindowsEachAddToWhatIsThere) {
  TestFolder folder;
  const RunKeeping first{(folder.path() / "runs").string(), ""};
  const RunKeeping second = first;
  const std::string level = LevelSha256("map", "collision");
  const fs::path best = folder.path() / "runs" / BestRunName(level);

  const ::Run won = RunOf({RunEnd::Won, 100, 100, 10});
  const ::Run lost = RunOf({RunEnd::LostByFalling, 900, 100, 11});
  KeepRun(lost, level, second);  // the second window's first game
  KeepRun(won, level, first);    // a win in the first window
  KeepRun(lost, level, second);  // then a loss in the second: the win stays the best
  EXPECT_EQ(ReadFile(best), WriteRun(won));
  EXPECT_EQ(ReadFile(folder.path() / "runs" / "last.run"), WriteRun(lost));
}

// --- The runs kept as fixtures ----------------------------------------------------------------

// tests/runs/LEVEL-NAME.run, recorded by the game in a window, verified on the level that names
// it: those won or lost pass, those edited or damaged by hand do not. (The same lines from every
// build: tests/robustness/determinism.sh.)
TEST(FixtureRuns, VerifyOnTheirLevels) {
  const fs::path runs = fs::path(TESSARUN_SOURCE_DIR) / "tests" / "runs";
  int seen = 0;
  for (const auto& entry : fs::directory_iterator(runs)) {
    const std::string name = entry.path().filename().string();
    TestFolder folder;
    WriteFixtureRunLevel(folder, name);
    bool verified = false;
    const std::string said = VerifyRunText(name, ReadFile(entry.path()), verified);
    const bool whole =
        name.find("-won") != std::string::npos || name.find("-lost") != std::string::npos;
    EXPECT_EQ(verified, whole) << said;
    ++seen;
  }
  EXPECT_GE(seen, 4);
}

}  // namespace
