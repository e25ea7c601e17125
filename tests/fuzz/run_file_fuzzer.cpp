// libFuzzer target: any bytes as a run file. Under AddressSanitizer and
// UndefinedBehaviorSanitizer no input may crash the reader; and what it reads must hold
// together:
// - a refusal sits on a line and column counted from 1 and says something;
// - a run read has its first checkpoint at the title frame, checkpoints at most 60 frames
//   apart, the last at its last frame, and no more frames of play than it holds;
// - written back and read again, it is the same run, and its text does not change again.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "runs/run_file.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  RunProblem problem;
  const std::optional<Run> run = ReadRun(bytes, problem);
  if (!run) {
    Require(problem.line >= 1 && problem.column >= 1 && !problem.message.empty());
    return 0;
  }
  Require(!run->checkpoints.empty() && run->checkpoints.front().frame == FramesBeforePlay);
  for (size_t i = 1; i < run->checkpoints.size(); ++i)
    Require(run->checkpoints[i].frame > run->checkpoints[i - 1].frame &&
            run->checkpoints[i].frame - run->checkpoints[i - 1].frame <= FramesBetweenCheckpoints);
  Require(run->checkpoints.back().frame == run->Frames());
  Require(run->result.playFrames <= run->Frames() - FramesBeforePlay);

  const std::string text = WriteRun(*run);
  RunProblem again;
  const std::optional<Run> reread = ReadRun(text, again);
  Require(reread.has_value());
  Require(reread->Frames() == run->Frames() && reread->result == run->result);
  Require(reread->checkpoints.size() == run->checkpoints.size());
  for (size_t i = 0; i < run->checkpoints.size(); ++i)
    Require(reread->checkpoints[i].frame == run->checkpoints[i].frame &&
            reread->checkpoints[i].state == run->checkpoints[i].state);
  Require(WriteRun(*reread) == text);
  return 0;
}
