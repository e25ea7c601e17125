// The soak run: random keys in, checks after every frame, a tally of the games.
#include "tools/soak/soak.h"

#include <algorithm>
#include <chrono>

#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "shell/game.h"
#include "stage/level_file.h"
#include "tools/replay/replay.h"
#include "tools/soak/memory_use.h"
#include "tools/soak/play_bounds.h"
#include "tools/soak/random_keys.h"

namespace {

// Writes keys frame by frame as replay script lines, a line per run of equal keys.
class ScriptWriter {
 public:
  explicit ScriptWriter(std::FILE* out) : out_(out) {}
  ~ScriptWriter() { Flush(); }
  void Add(KeySet keys) {
    if (!out_) return;
    if (count_ > 0 && keys != keys_) Flush();
    keys_ = keys;
    ++count_;
  }

 private:
  void Flush() {
    if (!out_ || count_ == 0) return;
    std::string line = KeyNames(keys_);
    if (count_ > 1) line += " *" + std::to_string(count_);
    std::fprintf(out_, "%s\n", line.c_str());
    count_ = 0;
  }

  std::FILE* out_;
  KeySet keys_;
  int64_t count_ = 0;
};

// Where the ground is, for the random player to see the end of it coming: the level's
// collision.csv as the game reads it, every cell open when it cannot be read (the game itself
// then says what is wrong).
class Ground {
 public:
  Ground() {
    try {
      const LevelNumbers level =
          LoadLevelFile(CollisionLevelFile.name, CollisionLevelFile.maxValue);
      for (int column = 0; column < LevelColumns; ++column)
        for (int row = 0; row < LevelRows; ++row)
          solid_[column][row] = level.cell[column][row] == 1;
    } catch (const LevelFileError&) {
    }
  }

  // The player stands on ground that ends within its next step: one more step right and the
  // cells under both its edges are open.
  bool PlayerAtEdge() const {
    if (airborne) return false;
    const int32_t nextLeft = playerX - 30 - scrollX + 10;
    const int32_t nextRight = playerX + 30 - scrollX + 10;
    const int32_t footRow = (playerY + 50) / 40;
    return !Solid(nextLeft / 40, footRow) && !Solid(nextRight / 40, footRow);
  }

 private:
  bool Solid(int32_t column, int32_t row) const {
    return column >= 0 && column < LevelColumns && row >= 0 && row < LevelRows &&
           solid_[column][row];
  }
  bool solid_[LevelColumns][LevelRows] = {};
};

}  // namespace

SoakReport RunSoak(const SoakOptions& options) {
  headless::Reset();
  ClearPlayState();
  SoakReport report;
  RandomKeys keys(options.seed);
  ScriptWriter script(options.keysOut);
  const Ground ground;
  const auto start = std::chrono::steady_clock::now();
  auto elapsed = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };

  auto holdNextKeys = [&] {
    // The player touches the enemy at one place only, 10 past its centre, and at the heights
    // where their pictures overlap.
    const bool atEnemy = playerX == enemyX + 10 && playerY > enemyY - 80 && playerY < enemyY + 80;
    const bool atEdge = gameState == Play && ground.PlayerAtEdge();
    const KeySet held = keys.Next(gameState, atEnemy, atEdge);
    HoldReplayKeys(held);
    script.Add(held);
  };
  if (options.frames <= 0)
    headless::CloseWindow();
  else
    holdNextKeys();

  int32_t screen = Reset;  // the screen of the frame that has just ended
  int64_t gameFrames = 0;
  headless::SetFrameEndHook([&] {
    ++report.frames;
    if (std::string problem = CheckPlayState(screen); !problem.empty()) {
      report.violation = problem;
      report.violationFrame = report.frames;
      headless::CloseWindow();
      return;
    }
    report.highestPlayerY = std::min(report.highestPlayerY, playerY);
    report.lowestPlayerY = std::max(report.lowestPlayerY, playerY);
    report.bestScore = std::max(report.bestScore, score);

    if (screen == Reset) ++report.titles;  // a Reset frame always leads to the title
    if (screen == Play) {
      ++gameFrames;
      if (gameState != Play) {
        ++report.games;
        if (gameState == Win) ++report.won;
        if (gameState == Lose) ++(hitPoint <= 0 ? report.lostByContact : report.lostByFalling);
        if (gameState == Reset) ++report.leftWithEscape;
        report.longestGame = std::max(report.longestGame, gameFrames);
        gameFrames = 0;
        if (report.games == 1) {
          report.peakKiBAfterFirstGame = PeakResidentKiB();
          report.heapKiBAfterFirstGame = HeapInUseKiB();
        }
      }
    }
    screen = gameState;

    if (options.progress && options.progressEvery > 0 &&
        report.frames % options.progressEvery == 0) {
      report.seconds = elapsed();
      report.peakKiB = PeakResidentKiB();
      report.heapKiB = HeapInUseKiB();
      options.progress(report);
    }
    if (report.frames >= options.frames)
      headless::CloseWindow();
    else
      holdNextKeys();
  });

  report.exitCode = RunGame();
  headless::SetFrameEndHook(nullptr);
  report.seconds = elapsed();
  report.peakKiB = PeakResidentKiB();
  report.heapKiB = HeapInUseKiB();
  // The soak never holds Escape at the Escape check, so the game ends only when it is closed.
  if (report.violation.empty() && (report.exitCode != 0 || report.frames < options.frames)) {
    report.violation =
        "the game ended by itself, with exit status " + std::to_string(report.exitCode);
    report.violationFrame = report.frames;
  }
  return report;
}
