// Verifying a run: see run_verify.h.
//
// The frames follow one another as the game's screens run them (shell/game.cpp): each frame is
// the frame of the screen whose number gameState holds, and after a frame that ends a game's
// screens the game looks at Escape once more, with the keys held then (the next frame's in a
// run), and Escape held there ends the program: the run's later frames are never played.
#include "runs/run_verify.h"

#include "play/play_fields.h"
#include "play/play_rules.h"
#include "play/play_state.h"
#include "runs/run_check.h"
#include "runs/run_recorder.h"

namespace {

// The first field of `state` that differs from the checkpoint, as the line says it.
std::string FirstDifference(const PlayRecord& state, const RunCheckpoint& checkpoint) {
  for (const PlayField field : AllPlayFields) {
    const int32_t got = state[field], said = checkpoint.state[field];
    if (got != said)
      return "differs at frame " + std::to_string(checkpoint.frame) + ": " + FieldName(field) +
             " is " + std::to_string(got) + ", the run says " + std::to_string(said);
  }
  return "";
}

}  // namespace

RunVerdict VerifyRun(const Run& run, const LevelName& level, const CollisionMap& ground) {
  if (std::string refusal = RunRefusal(run, level); !refusal.empty()) return {false, refusal, {}};

  // The game as a program that has just started, with what the games before the run's left
  // behind (its first checkpoint): the Reset frame stores the rest.
  ClearPlayState();
  RestorePlayState(run.checkpoints.front().state);
  gameState = Reset;

  int64_t frame = 0;
  int64_t playFrames = 0;
  size_t next = 0;  // the next checkpoint
  bool ended = false;
  bool escapeLook = false;  // the game looks at Escape before the next frame
  RunResult result;
  size_t keyRun = 0;
  int64_t inKeyRun = 0;
  while (keyRun < run.keys.size()) {
    const KeySet keys = run.keys[keyRun].keys;
    if (++inKeyRun == run.keys[keyRun].frames) ++keyRun, inKeyRun = 0;
    if (escapeLook && keys.Has(GameKey::Escape)) break;  // the program has ended
    const int32_t screen = gameState;
    RunFrameRules(ground, keys);
    ++frame;
    if (screen == Play) {
      ++playFrames;
      if (gameState != Play && !ended) {
        ended = true;
        result = {EndOfPlay(), score, hitPoint, playFrames};
      }
    }
    escapeLook = EscapeLookFollows(screen);
    if (next < run.checkpoints.size() && run.checkpoints[next].frame == frame) {
      std::string difference = FirstDifference(CapturePlayState(), run.checkpoints[next++]);
      if (!difference.empty()) return {false, std::move(difference), {}};
    }
  }
  if (next < run.checkpoints.size())
    return {false,
            "the game ended at frame " + std::to_string(frame) + ", the run goes on to " +
                std::to_string(run.checkpoints.back().frame),
            {}};
  if (!ended)
    return {false,
            "the game is still in play at the run's end, the run says " + RunResultText(run.result),
            {}};
  if (!(result == run.result))
    return {false, RunResultText(result) + ", but the run says " + RunResultText(run.result), {}};
  return {true, RunResultText(result), result};
}
