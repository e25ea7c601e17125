// Recording a game as a run: see run_recorder.h.
#include "runs/run_recorder.h"

namespace {

// Room for four hours of play with a checkpoint every second, and a change of keys in every
// frame for the first 18 minutes of it (most games change keys a few times a second): about
// 1.7 MB, taken once.
constexpr size_t KeptCheckpoints = 4 * 60 * 60 + 2;
constexpr size_t KeptKeyRuns = 1 << 16;

}  // namespace

// A frame may find the player fallen and out of hit points at once: the hit points name it.
RunEnd EndOfPlay() {
  if (gameState == Win) return RunEnd::Won;
  if (gameState == Lose) return hitPoint <= 0 ? RunEnd::LostByHitPoints : RunEnd::LostByFalling;
  return RunEnd::Left;
}

RunRecorder::RunRecorder(std::string gameVersion, std::string mapSha256,
                         std::string collisionSha256) {
  run_.gameVersion = std::move(gameVersion);
  run_.mapSha256 = std::move(mapSha256);
  run_.collisionSha256 = std::move(collisionSha256);
  run_.keys.reserve(KeptKeyRuns);
  run_.checkpoints.reserve(KeptCheckpoints);
}

void RunRecorder::SetLevel(std::string mapSha256, std::string collisionSha256) {
  run_.mapSha256 = std::move(mapSha256);
  run_.collisionSha256 = std::move(collisionSha256);
}

void RunRecorder::RestartPlay() { Begin(keys_.With(GameKey::Enter)); }

void RunRecorder::Begin(KeySet titleKeys) {
  run_.keys.clear();
  run_.checkpoints.clear();
  recording_ = true;
  awaitingEnd_ = done_ = outgrown_ = false;
  frames_ = 0;
  // The Reset frame reads no key; the run gives it the title frame's, which the replay tool
  // holds from the game's start.
  Append(titleKeys);
  Append(titleKeys);
  Checkpoint();
}

void RunRecorder::Append(KeySet keys) {
  ++frames_;
  if (!run_.keys.empty() && run_.keys.back().keys == keys)
    ++run_.keys.back().frames;
  else if (run_.keys.size() < run_.keys.capacity())
    run_.keys.push_back({keys, 1});
  else
    outgrown_ = true;
}

void RunRecorder::Checkpoint() {
  if (!run_.checkpoints.empty() && run_.checkpoints.back().frame == frames_) return;
  if (run_.checkpoints.size() < run_.checkpoints.capacity())
    run_.checkpoints.push_back({frames_, CapturePlayState()});
  else
    outgrown_ = true;
}

void RunRecorder::AfterFrame(GameState screen) {
  if (screen == Title) {
    if (gameState == Play) Begin(keys_);
    return;
  }
  if (!recording_) return;
  if (screen == Play && !awaitingEnd_) {
    Append(keys_);
    if (frames_ % FramesBetweenCheckpoints == 0 || gameState != Play) Checkpoint();
    if (gameState != Play) {
      run_.result = {EndOfPlay(), score, hitPoint, frames_ - FramesBeforePlay};
      if (run_.result.end == RunEnd::Left)
        recording_ = false, done_ = true;
      else
        awaitingEnd_ = true;
    }
    return;
  }
  if (awaitingEnd_ && (screen == Lose || screen == Win)) {
    Append(keys_);
    Checkpoint();
    recording_ = awaitingEnd_ = false;
    done_ = true;
  }
}

void RunRecorder::FinishWithoutEndPicture() {
  if (!awaitingEnd_) return;
  recording_ = awaitingEnd_ = false;
  done_ = true;
}

std::optional<Run> RunRecorder::Take(std::string& why) {
  if (!done_) return std::nullopt;
  done_ = false;
  if (outgrown_ || frames_ > MaxRunFrames) {
    why = "the game was too long to keep as a run";
    return std::nullopt;
  }
  return run_;
}
