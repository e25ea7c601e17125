// Watching a run (tessarun --watch) on the headless backend, its virtual clock and a player
// pressing keys between the frames: plain playback shows every frame once, in order, at 60 a
// second, and holds the end picture until Escape; the speeds; pause and one frame on; seeks
// back, on and to the start land on the frame asked for, with plain playback's picture there
// and after it; the run's refusals in tessarun-replay --verify's words.
#include "shell/watch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "runs/run_file.h"
#include "support/test_folder.h"
#include "tools/replay/replay.h"
#include "tools/replay/verify.h"

namespace {

// The level on which every run here is played: flat ground from row 23.
void WriteFlatLevel(const TestFolder& folder) {
  std::vector<std::string> rows = FlatLevel(23);
  folder.Write("collision.csv", CollisionCsv(rows));
  for (std::string& row : rows)
    for (char& cell : row) cell = cell == '#' ? '1' : '0';
  folder.Write("map.csv", MapCsv(rows));
}

// Plays `script` headless, recording it to `name` in the folder; the run's text.
std::string Record(const TestFolder& folder, const std::string& script, const std::string& name) {
  std::string error;
  const std::optional<ReplayScript> keys = ParseReplayScript(script, error);
  EXPECT_TRUE(keys) << error;
  ReplayWatch watch;
  watch.recordFile = (folder.path() / name).string();
  std::FILE* out = std::fopen("/dev/null", "w");
  RunReplay(*keys, out, watch);
  std::fclose(out);
  return ReadFile(folder.path() / name);
}

// A frame as the window showed it.
struct Shown {
  int64_t frame = 0;  // as the line over the picture says
  std::string line;   // the line itself
  uint64_t picture;   // a digest of every draw of the frame but the line's
  int millis;         // the real (virtual) clock when it was shown
  int sounds;         // sounds started so far
};

uint64_t Digest(const std::vector<headless::DrawCall>& draws, size_t count) {
  uint64_t digest = 14695981039346656037ull;
  auto mix = [&](uint64_t value) { digest = (digest ^ value) * 1099511628211ull; };
  for (size_t i = 0; i < count; ++i) {
    const headless::DrawCall& d = draws[i];
    for (int64_t value :
         {int64_t{d.kind}, int64_t{d.x1}, int64_t{d.y1}, int64_t{d.x2}, int64_t{d.y2},
          int64_t{d.image}, int64_t{d.transparent}, int64_t{d.mirror}, int64_t(d.scale * 1000),
          int64_t(d.angle * 1000), int64_t{d.textSize}, int64_t{d.color}})
      mix(static_cast<uint64_t>(value));
    for (char c : d.text) mix(static_cast<unsigned char>(c));
  }
  return digest;
}

// The player: taps keys, each once what it waits for has been shown, and keeps every frame the
// window showed. A tap holds the key from one look to the next: a look is a PumpMessages, where
// the keys reach the playback, before each frame and every refresh while it stands still.
class Player {
 public:
  using When = std::function<bool(const Player&)>;
  void Tap(int key, When when) { taps_.push_back({key, std::move(when)}); }

  // Taps `key` once frame `frame` has been shown.
  void TapAt(int key, int64_t frame) {
    Tap(key, [frame](const Player& p) { return p.Last().frame == frame; });
  }
  // Taps `key` after `looks` looks with nothing new shown and nothing tapped.
  void TapAfterStill(int key, int looks) {
    Tap(key, [looks](const Player& p) { return p.stillLooks_ >= looks; });
  }
  int StillLooks() const { return stillLooks_; }

  int Watch(const std::string& runFile) {
    headless::Reset();
    headless::SetRecording(true);
    headless::SetFrameEndHook([this] { Keep(); });
    headless::SetPumpHook([this] { Look(); });
    const int status = WatchRun({}, runFile);
    headless::SetFrameEndHook(nullptr);
    headless::SetPumpHook(nullptr);
    return status;
  }

  const std::vector<Shown>& shown() const { return shown_; }
  const Shown& Last() const { return shown_.back(); }
  // Whether every tap was made.
  bool AllTapped() const { return next_ == taps_.size(); }

 private:
  void Keep() {
    const std::vector<headless::DrawCall>& draws = headless::FrameDraws();
    // The line is drawn last, its shadow and then itself.
    EXPECT_GE(draws.size(), 2u);
    if (draws.size() < 2) return;
    const headless::DrawCall& line = draws.back();
    EXPECT_EQ(line.kind, headless::DrawCall::Text);
    Shown shown{0, line.text, Digest(draws, draws.size() - 2), GetMillis(), 0};
    static const std::regex frame("frame ([0-9]+)/");
    std::smatch match;
    if (std::regex_search(shown.line, match, frame)) shown.frame = std::stoll(match[1]);
    for (const headless::SoundEvent& event : headless::SoundEvents())
      shown.sounds += event.kind == headless::SoundEvent::Play;
    shown_.push_back(shown);
    stillLooks_ = 0;
  }

  void Look() {
    ++stillLooks_;
    if (held_) {
      headless::SetKeyDown(held_, false);
      held_ = 0;
      return;
    }
    if (next_ < taps_.size() && !shown_.empty() && taps_[next_].when(*this)) {
      held_ = taps_[next_++].key;
      headless::SetKeyDown(held_, true);
      stillLooks_ = 0;
    }
    // A player who has done all he came for and still watches: the window closes at last, so a
    // playback that never ends cannot hang the test.
    if (++looks_ > 200000) headless::CloseWindow();
  }

  struct Tapping {
    int key;
    When when;
  };
  std::vector<Tapping> taps_;
  size_t next_ = 0;
  int held_ = 0;
  int stillLooks_ = 0;
  int64_t looks_ = 0;
  std::vector<Shown> shown_;
};

class Watching : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFlatLevel(folder);
    // Standing for seven seconds, then running to the goal: long enough to seek in.
    const std::string text = Record(folder, "-\nEnter\n- *420\nRight *900\n", "won.run");
    RunProblem problem;
    const std::optional<::Run> run = ReadRun(text, problem);
    ASSERT_TRUE(run) << RunProblemText("won.run", problem);
    ASSERT_EQ(run->result.end, RunEnd::Won);
    frames = run->Frames();
    ASSERT_GT(frames, 700);
    // Plain playback, every frame at 1 time, left at the end.
    Player player;
    player.TapAfterStill(KeyEscape, 5);
    ASSERT_EQ(player.Watch("won.run"), 0);
    plain = player.shown();
  }

  // Plain playback's picture of frame `frame`.
  uint64_t PlainPicture(int64_t frame) const {
    return plain.at(static_cast<size_t>(frame - 1)).picture;
  }

  TestFolder folder;
  int64_t frames = 0;
  std::vector<Shown> plain;
};

TEST_F(Watching, PlainPlaybackShowsEveryFrameOnceAtSixtyASecondAndHoldsTheEnd) {
  ASSERT_EQ(static_cast<int64_t>(plain.size()), frames);
  for (size_t i = 0; i < plain.size(); ++i) {
    ASSERT_EQ(plain[i].frame, static_cast<int64_t>(i + 1)) << plain[i].line;
    if (i > 0) {
      const int between = plain[i].millis - plain[i - 1].millis;
      // One refresh a frame; before the end picture the game's own waits, 300 ms after play
      // and 300 more after the Lose screen it passes (the run was won).
      if (i + 1 == plain.size())
        EXPECT_TRUE(between == 600 + 16 || between == 600 + 17) << i << ": " << between;
      else
        EXPECT_TRUE(between == 16 || between == 17) << i << ": " << between;
    }
  }
  EXPECT_EQ(plain.front().line, "0:00.01  frame 1/" + std::to_string(frames) + "  1x");
  EXPECT_NE(plain.back().line.find("  end"), std::string::npos) << plain.back().line;
  // The title music, started once by the first frame.
  EXPECT_EQ(plain.back().sounds, 1);

  // At the end nothing more is shown, however long the player waits, until Escape.
  Player player;
  player.TapAfterStill(KeyEscape, 600);
  EXPECT_EQ(player.Watch("won.run"), 0);
  EXPECT_EQ(static_cast<int64_t>(player.shown().size()), frames);
  EXPECT_EQ(player.Last().picture, plain.back().picture);
  EXPECT_TRUE(player.AllTapped());
}

TEST_F(Watching, EscapeOrTheCloseButtonLeavesAtOnceWithStatusZero) {
  Player player;
  player.TapAt(KeyEscape, 100);
  EXPECT_EQ(player.Watch("won.run"), 0);
  EXPECT_EQ(player.Last().frame, 100);

  headless::Reset();
  headless::SetFrameEndHook([] {
    if (headless::PresentedFrames() == 50) headless::CloseWindow();
  });
  EXPECT_EQ(WatchRun({}, "won.run"), 0);
  headless::SetFrameEndHook(nullptr);
  EXPECT_EQ(headless::PresentedFrames(), 50);
}

// The run plays on the level as it was read: a save of the level's files meanwhile is not even
// watched for, or it would wake the window standing still without focus.
TEST_F(Watching, TheLevelsFilesAreNotWatchedMeanwhile) {
  headless::Reset();
  int changed = -1;
  headless::SetFrameEndHook([&] {
    const int64_t frame = headless::PresentedFrames();
    if (frame == 10) folder.Write("map.csv", ReadFile(folder.path() / "map.csv"));
    if (frame == 11) changed = WatchedFilesChanged();
    if (frame == 20) headless::CloseWindow();
  });
  EXPECT_EQ(WatchRun({}, "won.run"), 0);
  headless::SetFrameEndHook(nullptr);
  EXPECT_EQ(changed, 0);
}

struct SpeedCase {
  std::vector<int> keys;  // tapped one after another from the first frame
  std::string shown;      // as the line says it
  int64_t step;           // frames from one shown to the next
  int millis;             // milliseconds, at most, from one shown to the next
};

TEST_F(Watching, SpeedsFromAQuarterToSixteenTimes) {
  const SpeedCase cases[] = {
      {{KeyDown, KeyDown}, "1/4x", 1, 67},
      {{KeyDown, KeyDown, KeyDown}, "1/4x", 1, 67},  // no slower than a quarter
      {{KeyDown}, "1/2x", 1, 33},
      {{KeyUp, KeyDown}, "1x", 1, 17},
      {{KeyUp}, "2x", 2, 17},
      {{KeyUp, KeyUp}, "4x", 4, 17},
      {{KeyUp, KeyUp, KeyUp}, "8x", 8, 17},
      {{KeyUp, KeyUp, KeyUp, KeyUp}, "16x", 16, 17},
      {{KeyUp, KeyUp, KeyUp, KeyUp, KeyUp, KeyUp}, "16x", 16, 17},  // no faster than 16
  };
  for (const SpeedCase& c : cases) {
    SCOPED_TRACE(c.shown);
    Player player;
    for (int key : c.keys) player.Tap(key, [](const Player&) { return true; });
    player.Tap(KeyEscape, [end = frames](const Player& p) { return p.Last().frame == end; });
    EXPECT_EQ(player.Watch("won.run"), 0);
    const std::vector<Shown>& shown = player.shown();
    // From a frame past the taps, up to the end.
    size_t from = 0;
    while (from < shown.size() && shown[from].frame < 40) ++from;
    ASSERT_LT(from + 2, shown.size());
    for (size_t i = from + 1; i + 1 < shown.size(); ++i) {
      ASSERT_EQ(shown[i].frame - shown[i - 1].frame, c.step) << shown[i].line;
      ASSERT_LE(shown[i].millis - shown[i - 1].millis, c.millis) << shown[i].line;
      ASSERT_GE(shown[i].millis - shown[i - 1].millis, c.millis - 1) << shown[i].line;
      ASSERT_NE(shown[i].line.find("  " + c.shown), std::string::npos) << shown[i].line;
      // What a faster playback shows is what plain playback shows at that frame.
      ASSERT_EQ(shown[i].picture, PlainPicture(shown[i].frame)) << shown[i].line;
    }
    // Every speed shows the run's last frame, its end picture.
    EXPECT_EQ(player.Last().frame, frames);
  }
}

TEST_F(Watching, PauseHoldsTheFrameAndRightStepsOneFrameOn) {
  Player player;
  player.TapAt(KeySpace, 50);
  player.TapAfterStill(KeyRight, 60);  // a second paused, then one frame on
  player.TapAfterStill(KeyRight, 10);
  player.TapAfterStill(KeySpace, 10);  // and on again
  player.TapAt(KeyEscape, 60);
  EXPECT_EQ(player.Watch("won.run"), 0);
  ASSERT_TRUE(player.AllTapped());
  std::vector<int64_t> frames;
  std::vector<bool> paused;
  for (const Shown& shown : player.shown()) {
    frames.push_back(shown.frame);
    paused.push_back(shown.line.find("  paused") != std::string::npos);
    EXPECT_EQ(shown.picture, PlainPicture(shown.frame)) << shown.line;
  }
  // Frame 50 shown again to say it is paused; 51 and 52 one at a time; then on.
  std::vector<int64_t> wanted;
  for (int64_t f = 1; f <= 50; ++f) wanted.push_back(f);
  for (int64_t f : {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60}) wanted.push_back(f);
  EXPECT_EQ(frames, wanted);
  for (size_t i = 0; i < paused.size(); ++i) EXPECT_EQ(paused[i], i >= 50 && i <= 52) << i;
}

TEST_F(Watching, OneFrameOnFromTheLastFrameOfPlayShowsTheEndPicture) {
  // Between them the game passes the Lose screen, which runs no frame.
  Player player;
  player.TapAt(KeySpace, frames - 1);
  player.TapAfterStill(KeyRight, 10);
  player.TapAfterStill(KeyEscape, 10);
  EXPECT_EQ(player.Watch("won.run"), 0);
  ASSERT_TRUE(player.AllTapped());
  const std::vector<Shown>& shown = player.shown();
  ASSERT_GE(shown.size(), 3u);
  EXPECT_EQ(shown[shown.size() - 3].frame, frames - 1);
  EXPECT_EQ(shown[shown.size() - 2].frame, frames - 1);
  EXPECT_EQ(shown.back().frame, frames);
  EXPECT_EQ(shown.back().picture, plain.back().picture);
}

TEST_F(Watching, PausedAtSixteenTimesShowsTheFrameItStoppedOn) {
  Player player;
  for (int i = 0; i < 4; ++i) player.Tap(KeyUp, [](const Player&) { return true; });
  // Between two frames 16 times draws: a frame it ran unseen.
  player.Tap(KeySpace, [](const Player& p) { return p.Last().frame > 300 && p.StillLooks() == 5; });
  player.TapAfterStill(KeyEscape, 10);
  EXPECT_EQ(player.Watch("won.run"), 0);
  ASSERT_TRUE(player.AllTapped());
  const Shown& last = player.Last();
  ASSERT_NE(last.line.find("16x  paused"), std::string::npos) << last.line;
  // The frame the playback stopped on is drawn, though 16 times did not draw it.
  const Shown& before = player.shown()[player.shown().size() - 2];
  EXPECT_GT(last.frame, before.frame);
  EXPECT_LT(last.frame, before.frame + 16);
  EXPECT_EQ(last.picture, PlainPicture(last.frame));
}

struct SeekCase {
  const char* name;
  int64_t at;  // the frame shown when the key is tapped (-1: the last)
  int key;
  int64_t to;  // the frame the seek shows (-1: the last)
};

TEST_F(Watching, SeeksLandOnTheFrameWithPlainPlaybacksPictures) {
  const SeekCase cases[] = {
      {"five seconds back", 600, KeyPageUp, 300},
      {"five seconds on", 100, KeyPageDown, 400},
      {"back past the start", 100, KeyPageUp, 1},
      {"on past the end", 800, KeyPageDown, -1},
      {"back to the start", 600, KeyHome, 1},
      {"back from the end picture", -1, KeyPageUp, -300},
      {"to the start from the end picture", -1, KeyHome, 1},
  };
  for (const SeekCase& c : cases) {
    SCOPED_TRACE(c.name);
    const int64_t at = c.at == -1 ? frames : c.at;
    const int64_t to = c.to == -1 ? frames : c.to < 0 ? frames + c.to : c.to;
    Player player;
    player.TapAt(c.key, at);
    // A few frames after the seek, or a moment at the end.
    player.Tap(KeyEscape, [to, this](const Player& p) {
      return p.Last().frame >= std::min(to + 5, frames) && p.shown().size() > 1;
    });
    EXPECT_EQ(player.Watch("won.run"), 0);
    const std::vector<Shown>& shown = player.shown();
    size_t seek = 0;
    while (seek < shown.size() && shown[seek].frame != at) ++seek;
    ASSERT_LT(seek + 1, shown.size());
    // The seek shows its frame at once, nothing in between; the frames after it go on as in
    // plain playback, pictures and all (the clock did not drift).
    EXPECT_EQ(shown[seek + 1].frame, to);
    for (size_t i = seek + 1; i < shown.size(); ++i) {
      EXPECT_EQ(shown[i].frame, to + static_cast<int64_t>(i - seek - 1));
      EXPECT_EQ(shown[i].picture, PlainPicture(shown[i].frame)) << shown[i].line;
    }
    // No sound from the frames played unseen: only the title music, started again when
    // the seek shows the first frame.
    EXPECT_EQ(shown.back().sounds, to == 1 ? 2 : 1);
  }
}

TEST_F(Watching, SeekingFromAPauseStaysPaused) {
  Player player;
  player.TapAt(KeySpace, 200);
  player.TapAfterStill(KeyPageUp, 5);
  player.TapAfterStill(KeyEscape, 30);
  EXPECT_EQ(player.Watch("won.run"), 0);
  EXPECT_EQ(player.Last().frame, 1);  // 200 less 300: the start
  EXPECT_NE(player.Last().line.find("paused"), std::string::npos) << player.Last().line;
  EXPECT_EQ(player.Last().picture, PlainPicture(1));
}

TEST_F(Watching, AFrameShownOnItsOwnIsPlainPlaybacksPicture) {
  RunProblem problem;
  const std::optional<::Run> run = ReadRun(ReadFile(folder.path() / "won.run"), problem);
  ASSERT_TRUE(run);
  for (int64_t frame : {int64_t{1}, int64_t{500}, frames}) {
    headless::Reset();
    headless::SetRecording(true);
    const auto open = [] { return OpenLevel("", Level::IgnoreSaves); };
    const int status = StartGame({}, open, [&](Level& level) {
      ShowRunFrame(*run, level, frame);
      return 0;
    });
    EXPECT_EQ(status, 0);
    // That frame alone is drawn, as a seek there draws it.
    EXPECT_EQ(headless::PresentedFrames(), 1);
    const std::vector<headless::DrawCall>& draws = headless::FrameDraws();
    ASSERT_GE(draws.size(), 2u);
    EXPECT_EQ(Digest(draws, draws.size() - 2), PlainPicture(frame)) << frame;
    EXPECT_EQ(draws.back().text, WatchLine(frame, frames, 4, true));
  }
}

struct RefusalCase {
  const char* name;
  std::function<std::string(const std::string&)> damage;  // the run's text made so
};

TEST_F(Watching, RunsThatCannotBePlayedHereAreRefusedInVerifysWords) {
  const RefusalCase cases[] = {
      {"a damaged key line",
       [](std::string text) { return text.replace(text.find("\n- *"), 4, "\nRigth *"); }},
      {"a newer format", [](std::string text) { return text.replace(0, 17, "# tessarun run 2,"); }},
      {"another level",
       [](std::string text) {
         const size_t at = text.find("map.csv sha256 ") + 15;
         return text.replace(at, 4, "0000");
       }},
      {"a start no game leaves",
       [](std::string text) {
         const size_t at = text.find(" rightStep 0") + 11;
         return text.replace(at, 1, "600");
       }},
  };
  const std::string good = ReadFile(folder.path() / "won.run");
  for (const RefusalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.damage(good);
    ASSERT_NE(text, good);
    folder.Write("bad.run", text);
    bool verified = true;
    const std::string said = VerifyRunText("bad.run", text, verified);
    ASSERT_FALSE(verified);
    headless::Reset();
    EXPECT_EQ(WatchRun({}, "bad.run"), 1);
    EXPECT_EQ(headless::LastErrorMessage(), said);
    EXPECT_EQ(headless::LastErrorBoxText(), said);
    EXPECT_EQ(headless::PresentedFrames(), 0);
  }
  headless::Reset();
  EXPECT_EQ(WatchRun({}, "missing.run"), 1);
  EXPECT_EQ(headless::LastErrorMessage().rfind("missing.run: cannot open it: ", 0), 0u)
      << headless::LastErrorMessage();
  // A folder named as the run is no empty run.
  headless::Reset();
  EXPECT_EQ(WatchRun({}, "img"), 1);
  EXPECT_EQ(headless::LastErrorMessage(), "img: cannot read it: is a folder");
}

TEST(WatchLine, SaysTheTimeTheFrameAndTheSpeed) {
  struct Case {
    int64_t frame, frames;
    int quarters;
    bool paused;
    const char* line;
  };
  const Case cases[] = {
      {1, 3600, 4, false, "0:00.01  frame 1/3600  1x"},
      {740, 3600, 1, true, "0:12.33  frame 740/3600  1/4x  paused"},
      {3600, 3600, 64, false, "1:00.00  frame 3600/3600  16x  end"},
      {36000, 36000, 2, true, "10:00.00  frame 36000/36000  1/2x  end"},
  };
  for (const Case& c : cases) EXPECT_EQ(WatchLine(c.frame, c.frames, c.quarters, c.paused), c.line);
}

}  // namespace
