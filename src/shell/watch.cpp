// Watching a run: see watch.h. The game runs its own screens and frames (PlayGames) with the
// watching as their input (play/frame_input.h): the run's keys, a clock that counts the run's
// frames, and between the frames the player's keys, read from the platform, steering the
// playback. A seek ends the games being played, as leaving does, and plays them again from the
// start, unseen and unheard up to the frame it shows.
#include "shell/watch.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "files/assets.h"
#include "platform/platform.h"
#include "play/play_state.h"
#include "runs/key_line.h"
#include "runs/run_check.h"
#include "runs/run_file.h"
#include "shell/game.h"

namespace {

// The speeds in quarters of real time: 1/4, 1/2, 1, 2, 4, 8 and 16 times.
constexpr int SpeedQuarters[] = {1, 2, 4, 8, 16, 32, 64};
constexpr int SpeedCount = sizeof SpeedQuarters / sizeof SpeedQuarters[0];
constexpr int NormalSpeed = 2;
// PageUp and PageDown: five seconds of frames.
constexpr int64_t SeekFrames = 5 * 60;
// While standing still the player's keys are read once a refresh.
constexpr int RefreshMillis = 16;
// The clock the game sees: one 60 Hz refresh a frame and exactly the time waited, from 1, as
// the headless backend counts it, so a frame's pictures do not depend on how it is watched.
constexpr int64_t StartMillis = 1;

// The playback's keys. Each acts once when pressed; holding it does not repeat it.
constexpr int ControlKeys[] = {KeyEscape, KeySpace,  KeyRight,    KeyUp,
                               KeyDown,   KeyPageUp, KeyPageDown, KeyHome};
constexpr int ControlCount = sizeof ControlKeys / sizeof ControlKeys[0];

class Watching final : public FrameInput {
 public:
  explicit Watching(const Run& run) : start_(run.checkpoints.front().state) {
    keys_.reserve(static_cast<size_t>(run.Frames()));
    for (const KeyRun& keys : run.keys) keys_.insert(keys_.end(), keys.frames, keys.keys);
  }

  // Plays the run from its start, showing seekTo_ first; false once the player has left
  // (Escape, or the window closed), true for a seek, which plays it again.
  bool PlayFromStart(Level& level) {
    ClearPlayState();
    RestorePlayState(start_);
    gameState = Reset;
    played_ = waited_ = 0;
    restart_ = step_ = false;
    // A sound the frames before the seek did not stop would play on over those after it.
    StopSound(titleBgm);
    unseen_ = unheard_ = seekTo_ > 1;
    PlayGames(level, RunKeeping{}, *this);
    return restart_;
  }

  // Shows `frame`, paused, and ends the games being played once it stands still there.
  void ShowOnly(int64_t frame) {
    seekTo_ = std::clamp<int64_t>(frame, 1, Frames());
    paused_ = oneFrame_ = true;
  }

  bool NextFrame() override {
    const int64_t next = played_ + 1;
    if (next < seekTo_) return true;  // a seek's frames before the one it shows
    if (next == seekTo_) {
      // The seek ends when that frame is shown: a screen passed without a frame asks too.
      unseen_ = unheard_ = false;
      return true;
    }
    if (PumpMessages() != 0 || !ReadControls()) return false;
    while ((paused_ && !step_) || played_ >= Frames()) {
      // Standing still on a frame not drawn as the line now says (a pause at a speed that
      // skips frames, a speed changed): drawn again, by a seek to it.
      if (lastSeen_ != played_ || lineStale_) return Seek(played_);
      if (oneFrame_) return false;
      if (WaitMillis(RefreshMillis) != 0 || PumpMessages() != 0 || !ReadControls()) return false;
    }
    // At 2 times and more, only every 2nd (4th...) frame is drawn, and always the last.
    const int every = std::max(1, Quarters() / 4);
    unseen_ = !step_ && played_ % every != 0 && next != Frames();
    return true;
  }

  bool Wait(int milliseconds) override {
    if (played_ >= Frames()) return true;  // the run is over: nothing more to wait for
    waited_ += std::max(0, milliseconds);
    if (seekTo_ != 0) return true;
    return WaitMillis(std::max(0, milliseconds) * 4 / Quarters()) == 0;
  }

  KeySet Keys() override {
    if (played_ >= Frames()) return {};
    return keys_[static_cast<size_t>(played_)];
  }

  int Millis() override {
    const int64_t millis = StartMillis + played_ * 1000 / 60 + waited_;
    return static_cast<int>(millis % (int64_t{1} << 31));
  }

  bool Seen() const override { return !unseen_; }
  bool Heard() const override { return !unheard_; }

  void ShowFrame() override {
    ++played_;
    if (played_ >= seekTo_) seekTo_ = 0;
    if (unseen_) return;
    lastSeen_ = played_;
    // A step ends with the frame it shows: the screens ask for frames between them too, with no
    // frame run (the Lose screen passed on the way to Win), and such an ask does not use it up.
    lineStale_ = step_ = false;
    DrawLine();
    PresentFrame();
    // Slower than real time, the frame stays for more refreshes.
    if (Quarters() < 4) WaitMillis((4 / Quarters() - 1) * 1000 / 60);
  }

 private:
  int64_t Frames() const { return static_cast<int64_t>(keys_.size()); }
  int Quarters() const { return SpeedQuarters[speed_]; }

  // Ends the games being played; they are played again from the start to `frame`.
  bool Seek(int64_t frame) {
    seekTo_ = std::clamp<int64_t>(frame, 1, Frames());
    restart_ = true;
    return false;
  }

  // The keys pressed since the last look. False when the games being played are to end: the
  // player has left, or seeks.
  bool ReadControls() {
    for (int i = 0; i < ControlCount; ++i) {
      const bool down = IsKeyDown(ControlKeys[i]) != 0;
      const bool pressed = down && !held_[i];
      held_[i] = down;
      if (!pressed) continue;
      switch (ControlKeys[i]) {
        case KeyEscape:
          return false;
        case KeySpace:
          paused_ = !paused_;
          lineStale_ = true;
          break;
        case KeyRight:
          step_ = paused_ && played_ < Frames();
          break;
        case KeyUp:
        case KeyDown: {
          const int speed =
              std::clamp(speed_ + (ControlKeys[i] == KeyUp ? 1 : -1), 0, SpeedCount - 1);
          lineStale_ = lineStale_ || speed != speed_;
          speed_ = speed;
          break;
        }
        case KeyPageUp:
          Seek(played_ - SeekFrames);
          return false;
        case KeyPageDown:
          Seek(played_ + SeekFrames);
          return false;
        case KeyHome:
          Seek(1);
          return false;
        default:
          break;
      }
    }
    return true;
  }

  // Over the picture, right of the score and the hit points, white on a black shadow. Size 30
  // is the size every play frame sets, so the end screens' text, which sets none, keeps it.
  void DrawLine() {
    const std::string line = WatchLine(played_, Frames(), Quarters(), paused_);
    SetTextSize(30);
    for (const auto& [offset, color] :
         {std::pair{2, MakeColor(0, 0, 0)}, std::pair{0, MakeColor(255, 255, 255)}})
      // font_texts.txt: "%d:%d.%d  frame %d/%d  %d/%dx  paused  end"
      DrawText(1200 + offset, offset, line.c_str(), color);
  }

  std::vector<KeySet> keys_;  // each frame's
  PlayRecord start_;          // what the games before the run left behind
  int64_t played_ = 0;        // frames run since the start
  int64_t waited_ = 0;        // milliseconds the game waited since the start
  int64_t lastSeen_ = 0;      // the last frame drawn
  int64_t seekTo_ = 1;        // the frame a seek shows first; 0 when not seeking
  int speed_ = NormalSpeed;
  bool paused_ = false;
  bool step_ = false;       // one frame on while paused
  bool unseen_ = false;     // the frame being run is not drawn
  bool unheard_ = false;    // nor does it start a sound
  bool lineStale_ = false;  // the line drawn no longer says the speed or the pause
  bool restart_ = false;
  bool oneFrame_ = false;  // ShowOnly
  bool held_[ControlCount] = {};
};

// Plays the run with `watch` as the game's input, until the player leaves.
void PlayWatched(Watching& watch, Level& level) {
  while (watch.PlayFromStart(level)) {
  }
}

}  // namespace

void ShowRunFrame(const Run& run, Level& level, int64_t frame) {
  Watching watch(run);
  watch.ShowOnly(frame);
  PlayWatched(watch, level);
}

std::string WatchLine(int64_t frame, int64_t frames, int speedQuarters, bool paused) {
  const int64_t hundredths = frame * 100 / 60;
  char line[128];
  const std::string speed = speedQuarters >= 4 ? std::to_string(speedQuarters / 4) + "x"
                                               : "1/" + std::to_string(4 / speedQuarters) + "x";
  std::snprintf(line, sizeof line,
                "%" PRId64 ":%02" PRId64 ".%02" PRId64 "  frame %" PRId64 "/%" PRId64 "  %s%s",
                hundredths / 6000, hundredths / 100 % 60, hundredths % 100, frame, frames,
                speed.c_str(),
                frame >= frames ? "  end"
                : paused        ? "  paused"
                                : "");
  return line;
}

int WatchRun(const DisplayChoice& display, const std::string& runFile) {
  // The run is checked against the level before any window opens.
  std::unique_ptr<Level> level = OpenLevel("", Level::IgnoreSaves);
  if (!level) return 1;
  std::string refusal;
  const std::optional<Run> run = ReadPlayableRun(runFile, level->name(), refusal);
  if (!run) {
    ShowErrorMessage(refusal.c_str(), refusal.c_str());
    return 1;
  }
  return StartGame(
      display, [&] { return std::move(level); },
      [&](Level& level) {
        Watching watch(*run);
        PlayWatched(watch, level);
        return 0;
      });
}
