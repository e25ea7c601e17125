// Steady frames allocate nothing: the play frame mid-scroll, recorded as the game records every
// game (its keys, and a checkpoint of the play state every 60 frames), the title and the end
// screen, text included, and play with the level's files watched for saves, on the real SDL
// backend (SDL's dummy video and audio drivers: no display needed), with every malloc on the
// game's thread counted (bench/allocations.h). Frames are drawn whole but not handed over (the
// dummy driver's hand-over is nothing like a real one): tessarun-bench counts the hand-over too,
// in a real window. The window is 1366 x 768, so the frame is scaled into it, and one case
// presents whole frames, scaling included.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "allocations.h"
#include "platform/platform.h"
#include "platform/sdl/backend.h"
#include "play/play_state.h"
#include "play_scene.h"
#include "shell/level.h"
#include "shell/screens.h"

namespace {

class SteadyFrames : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(chdir(TESSARUN_ASSET_DIR), 0);
    SetWindowInterior(1366, 768);
    game = new bench::StartedGame;
    // The game's recorder, its room taken at start-up as the game takes it.
    recorder = new RunRecorder("test", std::string(64, '0'), std::string(64, '0'));
    ASSERT_TRUE(bench::StartGame(*game));
    tessarun::sdl::SetDrawOnly(true);
  }
  static void TearDownTestSuite() {
    tessarun::sdl::SetDrawOnly(false);
    EndPlatform();
    delete game;
    delete recorder;
  }
  void SetUp() override {
    if (!game || !game->level) GTEST_SKIP() << "the game did not start";
    // The end screens write their line at the text size the play frames set.
    PumpMessages();
    bench::RunMidScrollFrame(*game);
    recorder->Begin({});  // a game under way
  }

  static void RecordedPlayFrame() { bench::RunRecordedMidScrollFrame(*game, *recorder); }

  // Allocations on this thread over `frames` frames, each with its PumpMessages as in the game,
  // after some to settle: the first draw of a picture waits for its decoding, and a new line of
  // text is rendered once.
  template <typename Frame>
  static long AllocationsOver(int frames, Frame frame) {
    for (int i = 0; i < 30; ++i) {
      PumpMessages();
      frame();
    }
    bench::StartCounting();
    for (int i = 0; i < frames; ++i) {
      PumpMessages();
      frame();
    }
    const bench::AllocationCount count = bench::StopCounting();
    return count.ours + count.windowSystem;
  }

  static bench::StartedGame* game;
  static RunRecorder* recorder;
};

bench::StartedGame* SteadyFrames::game = nullptr;
RunRecorder* SteadyFrames::recorder = nullptr;

TEST_F(SteadyFrames, PlayFrameAllocatesNothing) {
  EXPECT_EQ(AllocationsOver(120, RecordedPlayFrame), 0);
}

TEST_F(SteadyFrames, TitleFrameAllocatesNothing) {
  EXPECT_EQ(AllocationsOver(120,
                            [] {
                              gameState = Title;
                              TitleFrame(game->player.Keys(), game->player);
                            }),
            0);
}

TEST_F(SteadyFrames, EndScreenFramesAllocateNothing) {
  EXPECT_EQ(AllocationsOver(60,
                            [] {
                              gameState = Lose;
                              LoseFrame(game->player.Keys(), game->player);
                            }),
            0);
  EXPECT_EQ(AllocationsOver(60,
                            [] {
                              gameState = Win;
                              WinFrame(game->player.Keys(), game->player);
                            }),
            0);
}

// The level's files watched as the game watches them, and a look for a save after every frame
// as the game makes it (at most every Level::LookMillis): frames at least 10 ms apart
// (a sleep lasts at least as long as asked), so that the 120 counted span 1.2 s and hold at
// least four looks whatever the frames cost.
TEST_F(SteadyFrames, PlayFramesWithTheLevelWatchedAllocateNothing) {
  Level level("", Level::FollowSaves);
  level.BuildMaps();
  const int start = GetMillis();
  EXPECT_EQ(AllocationsOver(120,
                            [&] {
                              RecordedPlayFrame();
                              level.LookForSave();
                              usleep(10000);
                            }),
            0);
  EXPECT_GE(GetMillis() - start, 4 * Level::LookMillis);
}

// Presented whole: the frame is scaled into the window and handed over (to the dummy driver,
// which shows nothing); 30 frames, paced at 60 a second.
TEST_F(SteadyFrames, ScaledPlayFramePresentedAllocatesNothing) {
  int width = 0, height = 0;
  SDL_GetWindowSize(tessarun::sdl::Window(), &width, &height);
  ASSERT_EQ(width, 1366);
  ASSERT_EQ(height, 768);
  tessarun::sdl::SetDrawOnly(false);
  const long allocations = AllocationsOver(30, RecordedPlayFrame);
  tessarun::sdl::SetDrawOnly(true);
  EXPECT_EQ(allocations, 0);
}

// The counter sees what a frame does allocate: a score line that changes is rendered anew.
TEST_F(SteadyFrames, AScoreThatChangesIsRenderedAgain) {
  const int32_t before = score;
  EXPECT_GT(AllocationsOver(10,
                            [] {
                              score += 100;
                              bench::RunMidScrollFrame(*game);
                            }),
            0);
  score = before;
}

}  // namespace
