// The rules alone, linked with no backend at all (this program links none: were anything here to
// call the platform's window, pictures or sound, it would not link): the level read from its
// files, the game's runs verified on the rules, and each thread playing a game of its own, so
// that runs verify the same whether one thread verifies them or several at once, as the board
// does.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "runs/run_file.h"
#include "runs/run_verify.h"
#include "stage/collision_map.h"
#include "stage/level.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

// A fixture run of tests/runs/, and the level it names (LEVEL-NAME.run).
struct FixtureRun {
  std::string name;
  std::string text;
  LevelName level;
  CollisionMap ground;
};

std::vector<FixtureRun> FixtureRuns() {
  std::vector<FixtureRun> runs;
  for (const auto& entry : fs::directory_iterator(fs::path(TESSARUN_SOURCE_DIR) / "tests/runs")) {
    const std::string name = entry.path().filename().string();
    TestFolder folder;
    WriteFixtureRunLevel(folder, name);
    const LevelFiles files = LoadLevel(FindLevel(""));
    runs.push_back({name, ReadFile(entry.path()), files.Name(), CollisionMap(files.collision)});
  }
  return runs;
}

std::string VerdictOf(const FixtureRun& fixture) {
  RunProblem problem;
  const std::optional<Run> run = ReadRun(fixture.text, problem);
  if (!run) return RunProblemText(fixture.name, problem);
  const RunVerdict verdict = VerifyRun(*run, fixture.level, fixture.ground);
  return (verdict.verified ? "verified: " : "refused: ") + verdict.text;
}

TEST(RulesAlone, TheFixtureRunsVerifyAsRecordedAndNotAsEdited) {
  const std::vector<FixtureRun> runs = FixtureRuns();
  ASSERT_GE(runs.size(), 4u);
  for (const FixtureRun& fixture : runs) {
    const bool whole = fixture.name.find("-won") != std::string::npos ||
                       fixture.name.find("-lost") != std::string::npos;
    const std::string said = VerdictOf(fixture);
    EXPECT_EQ(said.starts_with("verified: "), whole) << fixture.name << ": " << said;
    if (whole) {
      RunProblem problem;
      EXPECT_EQ(said, "verified: " + RunResultText(ReadRun(fixture.text, problem)->result));
    }
  }
}

TEST(RulesAlone, RunsVerifyTheSameOnSeveralThreadsAtOnce) {
  const std::vector<FixtureRun> runs = FixtureRuns();
  std::vector<std::string> alone;
  for (const FixtureRun& fixture : runs) alone.push_back(VerdictOf(fixture));
  constexpr int Threads = 4, Rounds = 25;
  std::vector<std::vector<std::string>> said(Threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < Threads; ++t)
    threads.emplace_back([&, t] {
      // Each thread takes the runs in an order of its own, so that their games interleave.
      for (int round = 0; round < Rounds; ++round)
        for (size_t i = 0; i < runs.size(); ++i)
          said[t].push_back(VerdictOf(runs[(i + t) % runs.size()]));
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < Threads; ++t)
    for (size_t k = 0; k < said[t].size(); ++k)
      EXPECT_EQ(said[t][k], alone[(k % runs.size() + t) % runs.size()]) << "thread " << t;
}

}  // namespace
