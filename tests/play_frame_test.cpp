// What a play frame draws, in its order: the strip, every cell of the level at the scroll, the
// player, the enemy, the shot, the score line.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "files/assets.h"
#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "stage/tile_map.h"
#include "support/test_folder.h"
#include "tools/replay/replay.h"

namespace {

using headless::DrawCall;

// A level whose cells show tile (column + row) % 16, so that every cell is told apart.
std::vector<std::string> TilePattern() {
  std::vector<std::string> rows(LevelRows, std::string(LevelColumns, '0'));
  const char* hex = "0123456789abcdef";
  for (int row = 0; row < LevelRows; ++row)
    for (int column = 0; column < LevelColumns; ++column) rows[row][column] = hex[(column + row) % 16];
  return rows;
}

struct PlayFrame {
  std::vector<DrawCall> draws;
  int32_t playerX, playerY, scrollX, bgX, score, hitPoint, playerImage, enemyImage;
  bool facingLeft, shotActive;
  int32_t shotX, shotY;
};

// Runs a script and keeps what the chosen frames drew and the state they ended with.
std::map<int64_t, PlayFrame> Watch(const std::string& scriptText, std::vector<int64_t> frames) {
  std::string error;
  const auto script = ParseReplayScript(scriptText, error);
  EXPECT_TRUE(script) << error;
  std::map<int64_t, PlayFrame> kept;
  ReplayWatch watch;
  watch.recordDrawing = true;
  watch.onFrameEnd = [&](int64_t frame) {
    if (std::find(frames.begin(), frames.end(), frame) == frames.end()) return;
    kept[frame] = {headless::FrameDraws(), playerX, playerY, scrollX, bgX, score, hitPoint,
                   playerImage, enemyImage, playerFacingLeft, shotActive, shotX, shotY};
  };
  std::FILE* out = std::fopen("/dev/null", "w");
  RunReplay(*script, out, watch);
  std::fclose(out);
  return kept;
}

class PlayFrameDrawing : public testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("map.csv", MapCsv(TilePattern()));
    folder_.Write("collision.csv", CollisionCsv(FlatLevel(22)));
  }
  TestFolder folder_;
};

TEST_F(PlayFrameDrawing, DrawsEverythingInItsOrderAtEveryScroll) {
  // Frame 3 is the first play frame; right-arrow frame 50 (frame 52) is the first scroll;
  // frame 436 the last; in frame 440 the player faces left with a shot in flight.
  const auto frames = Watch("-\nEnter\nRight*434\n-\nLeft\nLeft Space\n-*2", {3, 52, 436, 439});
  ASSERT_EQ(frames.size(), 4u);
  for (const auto& [number, frame] : frames) {
    SCOPED_TRACE("frame " + std::to_string(number));
    const std::vector<DrawCall>& draws = frame.draws;
    const size_t cells = LevelColumns * LevelRows;
    ASSERT_EQ(draws.size(), 1 + 1 + cells + 2 + (frame.shotActive ? 1 : 0) + 2);
    EXPECT_EQ(draws[0].kind, DrawCall::Clear);
    EXPECT_EQ(draws[1], (DrawCall{.kind = DrawCall::Image, .x1 = frame.bgX, .y1 = 0,
                                  .image = stripImage, .transparent = false}));
    // Every cell, column by column, each column from the top, at the scroll.
    for (int column = 0; column < LevelColumns; ++column)
      for (int row = 0; row < LevelRows; ++row) {
        const DrawCall& cell = draws[2 + column * LevelRows + row];
        const int x = column * 40 + frame.scrollX;
        ASSERT_EQ(cell, (DrawCall{.kind = DrawCall::Stretched, .x1 = x, .y1 = row * 40,
                                  .x2 = x + 40, .y2 = row * 40 + 40,
                                  .image = tileImages[(column + row) % 16], .transparent = true}))
            << "cell " << column << ", " << row;
      }
    size_t next = 2 + cells;
    EXPECT_EQ(draws[next++], (DrawCall{.kind = DrawCall::Scaled, .x1 = frame.playerX,
                                       .y1 = frame.playerY, .image = frame.playerImage,
                                       .transparent = true, .mirror = frame.facingLeft,
                                       .scale = 2.0, .angle = 0.0}));
    EXPECT_EQ(draws[next++], (DrawCall{.kind = DrawCall::Scaled, .x1 = 1200, .y1 = 850,
                                       .image = frame.enemyImage, .transparent = true,
                                       .mirror = false, .scale = 2.0, .angle = 0.0}));
    if (frame.shotActive) {
      EXPECT_EQ(draws[next++], (DrawCall{.kind = DrawCall::Image, .x1 = frame.shotX,
                                         .y1 = frame.shotY, .image = shotImage,
                                         .transparent = true}));
    }
    EXPECT_EQ(draws[next++], (DrawCall{.kind = DrawCall::Text, .x1 = 0, .y1 = 0, .textSize = 30,
                                       .color = 0xFFFFFF,
                                       .text = "SCORE : " + std::to_string(frame.score)}));
    EXPECT_EQ(draws[next++], (DrawCall{.kind = DrawCall::Text, .x1 = 200, .y1 = 0, .textSize = 30,
                                       .color = 0xFF0000,
                                       .text = "HITPOINT : " + std::to_string(frame.hitPoint)}));
  }
  EXPECT_EQ(frames.at(3).scrollX, 0);
  EXPECT_EQ(frames.at(52).scrollX, -10);
  EXPECT_EQ(frames.at(52).bgX, -3);
  EXPECT_EQ(frames.at(436).scrollX, -3840);
  EXPECT_TRUE(frames.at(439).facingLeft);
  EXPECT_TRUE(frames.at(439).shotActive);
}

TEST_F(PlayFrameDrawing, PicturesFollowTheClockOfTheFrameBefore) {
  // At 60 frames a second the clock passes 150 ms every 9 frames: the pictures change together.
  std::vector<int64_t> numbers;
  for (int64_t frame = 3; frame <= 40; ++frame) numbers.push_back(frame);
  const auto frames = Watch("-\nEnter\n-*38", numbers);
  EXPECT_EQ(frames.at(3).playerImage, playerIdleImages[0]) << "the first frame uses index 0";
  EXPECT_EQ(frames.at(3).enemyImage, enemyImages[0]);
  for (int64_t frame = 4; frame <= 40; ++frame) {
    // The clock read at the end of the frame before: frame n - 1 had been presented n - 2 times.
    const int64_t millis = headless::StartMillis + (frame - 2) * 1000 / 60;
    EXPECT_EQ(frames.at(frame).playerImage, playerIdleImages[millis / 150 % 2]) << frame;
    EXPECT_EQ(frames.at(frame).enemyImage, enemyImages[millis / 150 % 4]) << frame;
  }
}

}  // namespace
