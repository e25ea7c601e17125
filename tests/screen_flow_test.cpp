// The screens around play: Reset, Title, the end screens, the waits between them, the Escape
// check, and how the game ends.
#include <gtest/gtest.h>

#include <cstdio>
#include <numeric>

#include "files/assets.h"
#include "files/game_files.h"
#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "shell/game.h"
#include "support/test_folder.h"
#include "tools/replay/replay.h"

namespace headless {
void PrintTo(const DrawCall& call, std::ostream* os) {
  *os << "{kind " << call.kind << " at " << call.x1 << "," << call.y1 << " image " << call.image
      << " transparent " << call.transparent << " text \"" << call.text << "\"}";
}
}  // namespace headless

namespace {

using headless::DrawCall;

struct Frame {
  int32_t screen;               // the screen that drew it
  std::vector<DrawCall> draws;  // kept for the screens around play only
  int32_t gameState, scrollX;   // at its end
};

struct Game {
  std::vector<Frame> frames;  // frames[0] is frame 1
  ReplayResult result;
  const Frame& operator[](int64_t number) const { return frames.at(number - 1); }
};

class ScreenFlow : public testing::Test {
 protected:
  // Runs the game on a level with flat ground under the start, or with no ground at all.
  Game Run(const std::string& scriptText, bool ground = true,
           const std::function<void(int64_t)>& alsoAtFrameEnd = {}) {
    folder_.Write("map.csv", MapCsv(std::vector<std::string>(27, std::string(144, '0'))));
    folder_.Write("collision.csv", CollisionCsv(FlatLevel(ground ? 22 : 27)));
    std::string error;
    const auto script = ParseReplayScript(scriptText, error);
    EXPECT_TRUE(script) << error;
    Game game;
    int32_t screen = Reset;
    ReplayWatch watch;
    watch.recordDrawing = true;
    watch.onFrameEnd = [&](int64_t frame) {
      game.frames.push_back({screen,
                             screen == Play ? std::vector<DrawCall>() : headless::FrameDraws(),
                             gameState, scrollX});
      screen = gameState;
      if (alsoAtFrameEnd) alsoAtFrameEnd(frame);
    };
    std::FILE* out = std::fopen("/dev/null", "w");
    game.result = RunReplay(*script, out, watch);
    std::fclose(out);
    return game;
  }

  // The frames drawn by one screen, by number.
  static std::vector<int64_t> FramesOf(const Game& game, int32_t screen) {
    std::vector<int64_t> numbers;
    for (size_t i = 0; i < game.frames.size(); ++i)
      if (game.frames[i].screen == screen) numbers.push_back(static_cast<int64_t>(i) + 1);
    return numbers;
  }

  // Milliseconds waited after the given number of frames had been presented.
  static int WaitedAfter(int64_t frames) {
    int total = 0;
    for (const headless::WaitEvent& wait : headless::Waits())
      if (wait.frame == frames) total += wait.milliseconds;
    return total;
  }

  static DrawCall Picture(int image) {
    return {.kind = DrawCall::Image, .x1 = 0, .y1 = 0, .image = image, .transparent = false};
  }

  TestFolder folder_;
};

const DrawCall Clear{.kind = DrawCall::Clear};

TEST_F(ScreenFlow, StartsWithOneBlackFrameThatStartsTheMusicThenTheTitle) {
  const Game game = Run("-*4");
  ASSERT_EQ(game.frames.size(), 4u);
  EXPECT_EQ(game[1].draws, std::vector<DrawCall>{Clear});
  EXPECT_EQ(game[1].gameState, Title);
  for (int frame = 2; frame <= 4; ++frame) {
    EXPECT_EQ(game[frame].screen, Title);
    EXPECT_EQ(game[frame].draws, (std::vector<DrawCall>{Clear, Picture(titleImage)}));
  }
  ASSERT_EQ(headless::SoundEvents().size(), 1u) << "the music starts once and is not repeated";
  EXPECT_EQ(headless::SoundEvents()[0].kind, headless::SoundEvent::Play);
  EXPECT_EQ(headless::SoundEvents()[0].sound, titleBgm);
  EXPECT_EQ(headless::SoundEvents()[0].frame, 0);
  EXPECT_FALSE(game.result.gameEnded);
}

TEST_F(ScreenFlow, EnterStopsTheMusicAndStartsPlay) {
  const Game game = Run("-\nEscape Space B Left Right*5\nEnter\n-");
  EXPECT_EQ(FramesOf(game, Title), (std::vector<int64_t>{2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(game[7].gameState, Play);
  EXPECT_EQ(game[8].screen, Play);
  ASSERT_EQ(headless::SoundEvents().size(), 2u);
  EXPECT_EQ(headless::SoundEvents()[1].kind, headless::SoundEvent::Stop);
  EXPECT_EQ(headless::SoundEvents()[1].frame, 6) << "stopped in frame 7";
}

TEST_F(ScreenFlow, TitlePutsTheScrollBackAfterEveryFrame) {
  // A game that scrolls, left with Escape; then Reset, which leaves the scroll, and the title.
  const Game game = Run("-\nEnter\nRight*100\nEscape\n-\n-");
  const int64_t reset = FramesOf(game, Reset).back();
  EXPECT_LT(game[reset].scrollX, 0);
  EXPECT_EQ(game[reset + 1].screen, Title);
  EXPECT_EQ(game[reset + 1].scrollX, 0);
}

TEST_F(ScreenFlow, APlayerBelowTheLevelLosesWhateverKeysAreHeld) {
  // No ground at all: the player falls from the first frame of play. The game is lost in the
  // first frame that starts with the player at 980 or lower on the screen, and only then.
  for (const char* keys : {"-", "Left", "B", "Space", "Left B Space", "Right", "Right Left"}) {
    std::vector<int32_t> playerYs;
    const Game game = Run(std::string("-\nEnter\n") + keys + "*40", false,
                          [&](int64_t) { playerYs.push_back(playerY); });
    const std::vector<int64_t> play = FramesOf(game, Play);
    ASSERT_FALSE(play.empty()) << keys;
    const int64_t lost = play.back();
    EXPECT_EQ(game[lost].gameState, Lose) << keys;
    EXPECT_GE(playerYs.at(lost - 2), 980) << keys << ": the frame before had fallen out";
    for (int64_t frame : play) {
      if (frame == lost) continue;
      EXPECT_LT(playerYs.at(frame - 2), 980) << keys << ", frame " << frame;
    }
  }
}

struct EndScreen {
  const char* name;
  const char* script;
  bool ground;
  int32_t screen;
  const int32_t* picture;
};

TEST_F(ScreenFlow, EndScreensShowTheirPictureAndLineUntilSpace) {
  const EndScreen cases[] = {
      {"lose by falling", "-\nEnter\nRight*30\n-*3\nSpace\n-", false, Lose, &loseImage},
      {"win at the goal", "-\nEnter\nRight*560\n-*3\nSpace\n-", true, Win, &winImage},
  };
  for (const EndScreen& end : cases) {
    const Game game = Run(end.script, end.ground);
    const std::vector<int64_t> frames = FramesOf(game, end.screen);
    ASSERT_GE(frames.size(), 4u) << end.name;
    const DrawCall line{.kind = DrawCall::Text,
                        .x1 = 800,
                        .y1 = 1000,
                        .textSize = 30,
                        .color = 0x000000,
                        .text = "スペースキーでタイトルへ"};
    for (int64_t frame : frames)
      EXPECT_EQ(game[frame].draws, (std::vector<DrawCall>{Clear, Picture(*end.picture), line}))
          << end.name;
    EXPECT_EQ(game[frames.back()].gameState, Reset) << end.name << ": Space leaves";
    EXPECT_EQ(game[frames.back() + 1].screen, Reset) << end.name << ": then the title again";
  }
}

TEST_F(ScreenFlow, SpaceHeldWhenAnEndScreenShowsLeavesAfterOneFrame) {
  const Game game = Run("-\nEnter\nRight Space*600\n-");
  EXPECT_EQ(FramesOf(game, Win).size(), 1u);
}

struct Pause {
  const char* name;
  const char* script;
  bool ground;
  int beforeEndScreen, afterEndScreen;
};

TEST_F(ScreenFlow, PausesBetweenPlayAndTheEscapeCheck) {
  const Pause cases[] = {
      {"lose", "-\nEnter\nRight*30\nSpace\n-", false, 300, 600},
      {"win", "-\nEnter\nRight*560\nSpace\n-", true, 600, 300},
      {"escape", "-\nEnter\n-*3\nEscape\n-", true, 900, -1},
  };
  for (const Pause& pause : cases) {
    const Game game = Run(pause.script, pause.ground);
    const int64_t lastPlay = FramesOf(game, Play).back();
    EXPECT_EQ(WaitedAfter(lastPlay), pause.beforeEndScreen) << pause.name;
    if (pause.afterEndScreen < 0) continue;
    const int64_t lastEnd =
        lastPlay + static_cast<int64_t>(FramesOf(game, Lose).size() + FramesOf(game, Win).size());
    EXPECT_EQ(WaitedAfter(lastEnd), pause.afterEndScreen) << pause.name;
  }
}

TEST_F(ScreenFlow, EscapeHeldAtTheCheckEndsTheGame) {
  const Game game = Run("-\nEnter\n-\nEscape\nEscape\n-");
  EXPECT_TRUE(game.result.gameEnded);
  EXPECT_EQ(game.result.exitCode, 0);
  EXPECT_EQ(game.frames.size(), 4u);
}

TEST_F(ScreenFlow, EscapeNotHeldAtTheCheckGoesBackToReset) {
  const Game game = Run("-\nEnter\nEscape\n-\n-");
  EXPECT_EQ(game[4].screen, Reset);
  EXPECT_EQ(game[4].draws, std::vector<DrawCall>{Clear});
  EXPECT_EQ(game[5].screen, Title);
  EXPECT_EQ(headless::SoundEvents().back().kind, headless::SoundEvent::Play);
  EXPECT_FALSE(game.result.gameEnded);
}

TEST_F(ScreenFlow, EscapeOnTitleAndEndScreensDoesNothing) {
  const Game game = Run("-\nEscape*20\nEnter\nRight*549\nEscape*20\n-");
  EXPECT_EQ(FramesOf(game, Title).size(), 21u);
  EXPECT_EQ(FramesOf(game, Win).size(), 21u);
  EXPECT_FALSE(game.result.gameEnded);
}

// What quits from the win and lose screens: Escape alone does nothing there; Space leaves the
// screen, and Escape held at the check after the pause that follows (300 ms after Win, 600 ms
// after Lose) ends the game. A line's keys are held from the end of the frame before, so the line
// after the Space frame holds its keys through the pause and the check.
TEST_F(ScreenFlow, OnTheEndScreensSpaceWithEscapeHeldQuits) {
  enum Then { Stays, BackToTitle, Quits };
  struct Case {
    const char* name;
    const char* script;
    bool ground;
    int32_t screen;
    Then then;
  };
  const Case cases[] = {
      {"lose, Escape alone", "-\nEnter\nRight*30\nEscape*60\n-", false, Lose, Stays},
      {"lose, Space with Escape held", "-\nEnter\nRight*30\n-*3\nSpace Escape\nEscape\n-", false,
       Lose, Quits},
      {"lose, Space with Escape let go at once", "-\nEnter\nRight*30\n-*3\nSpace Escape\n-", false,
       Lose, BackToTitle},
      {"lose, Escape pressed in the pause after Space", "-\nEnter\nRight*30\n-*3\nSpace\nEscape\n-",
       false, Lose, Quits},
      {"win, Escape alone", "-\nEnter\nRight*560\nEscape*60\n-", true, Win, Stays},
      {"win, Space with Escape held", "-\nEnter\nRight*560\n-*3\nSpace Escape\nEscape\n-", true,
       Win, Quits},
      {"win, Space with Escape let go at once", "-\nEnter\nRight*560\n-*3\nSpace Escape\n-", true,
       Win, BackToTitle},
  };
  for (const Case& each : cases) {
    const Game game = Run(each.script, each.ground);
    const std::vector<int64_t> shown = FramesOf(game, each.screen);
    ASSERT_GE(shown.size(), 4u) << each.name;
    const int64_t last = static_cast<int64_t>(game.frames.size());
    EXPECT_EQ(game.result.gameEnded, each.then == Quits) << each.name;
    switch (each.then) {
      case Stays:
        EXPECT_EQ(shown.back(), last) << each.name << ": the end screen shows to the script's end";
        break;
      case BackToTitle:
        EXPECT_EQ(game[shown.back() + 1].screen, Reset) << each.name << ": the title again";
        break;
      case Quits:
        EXPECT_EQ(shown.back(), last) << each.name << ": no frame after the end screen's last";
        EXPECT_EQ(game.result.exitCode, 0) << each.name;
        break;
    }
  }
}

TEST_F(ScreenFlow, ClosingTheWindowEndsTheGameAtOnce) {
  struct Close {
    const char* name;
    const char* script;
    int64_t closeAfterFrame;  // the frame ends, then the window closes
    int waited;               // milliseconds waited in all
  };
  const Close cases[] = {
      {"on the title", "-*5", 3, 0},
      {"in play", "-\nEnter\n-*5", 4, 0},
      {"in the wait after play", "-\nEnter\nEscape\n-*5", 3, 0},
      {"on the lose screen", "-\nEnter\nRight*40", 30, 300},
      {"in the wait after the lose screen", "-\nEnter\nRight*30\nSpace\n-*5", 0, 300},
  };
  for (const Close& close : cases) {
    int64_t closeAt = close.closeAfterFrame;
    const Game game = Run(close.script, false, [&](int64_t frame) {
      if (frame == closeAt) headless::CloseWindow();
    });
    if (closeAt == 0) {  // the last frame of the lose screen
      closeAt = FramesOf(game, Lose).back();
      const Game again = Run(close.script, false, [&](int64_t frame) {
        if (frame == closeAt) headless::CloseWindow();
      });
      EXPECT_EQ(static_cast<int64_t>(again.frames.size()), closeAt) << close.name;
    } else {
      EXPECT_EQ(static_cast<int64_t>(game.frames.size()), closeAt) << close.name;
    }
    EXPECT_EQ(game.result.exitCode, 0) << close.name;
    int waited = 0;
    for (const headless::WaitEvent& wait : headless::Waits()) waited += wait.milliseconds;
    EXPECT_EQ(waited, close.waited) << close.name;
  }
}

TEST_F(ScreenFlow, NoWindowEndsWithStatusOne) {
  headless::Reset();
  headless::FailNextInit("no display to open a window on");
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunGame(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tessarun: cannot start: no display to open a window on\n");
  EXPECT_EQ(headless::PresentedFrames(), 0);
}

// On stderr a level file of the working directory is named as it was opened; in the message
// box, read by a player who may have started the game from a shortcut, by its whole path.
TEST_F(ScreenFlow, LevelFileTheGameCannotUseEndsWithStatusOne) {
  struct Bad {
    const char* name;
    const char* file;
    const char* bytes;  // nullptr: the file is missing
    std::string message;
    std::string box;
  };
  const std::string folder = folder_.path().string();
  // A file found nowhere is named with every place the game looked in.
  const std::string missing = NotFoundMessage(ProgramGameFolders(), "map.csv");
  const Bad cases[] = {
      {"missing map", "map.csv", nullptr, missing, missing},
      {"tile 16", "map.csv", "0,16\n", "map.csv:1:3: value 16 is outside 0 to 15",
       folder + "/map.csv:1:3: value 16 is outside 0 to 15"},
      {"collision 2", "collision.csv", "\n\n2\n", "collision.csv:3:1: value 2 is outside 0 to 1",
       folder + "/collision.csv:3:1: value 2 is outside 0 to 1"},
  };
  for (const Bad& bad : cases) {
    headless::Reset();
    ClearPlayState();
    folder_.Write("map.csv", "0\n");
    folder_.Write("collision.csv", "0\n");
    if (bad.bytes)
      folder_.Write(bad.file, bad.bytes);
    else
      folder_.Remove(bad.file);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(), 1) << bad.name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), bad.message + "\n") << bad.name;
    EXPECT_EQ(headless::LastErrorMessage(), bad.message) << bad.name;
    EXPECT_EQ(headless::LastErrorBoxText(), bad.box) << bad.name;
    EXPECT_EQ(headless::PresentedFrames(), 0) << bad.name;
  }
}

}  // namespace
