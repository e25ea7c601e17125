// Verifying runs: see verify.h.
#include "tools/replay/verify.h"

#include <optional>
#include <stdexcept>

#include "files/whole_file.h"
#include "runs/run_check.h"
#include "runs/run_file.h"
#include "runs/run_verify.h"
#include "tools/standard_output.h"

namespace {

// The level of the working directory, found as the game finds it; or nothing, and why.
std::optional<VerifyingLevel> OpenLevel(std::string& why) {
  // A missing or malformed level comes back as an empty optional instead of an exception, so
  // callers test the result and print `why`, which is set on this path alone.
  try {
    const LevelFiles files = LoadLevel(FindLevel(""));
    return VerifyingLevel{files.Name(), CollisionMap(files.collision)};
  } catch (const std::runtime_error& error) {  // MissingGameFile, LevelFileError
    why = error.what();
    return std::nullopt;
  }
}

}  // namespace

std::string VerifyRunText(const std::string& name, std::string_view text,
                          const VerifyingLevel& level, bool& verified) {
  // Cleared first so that the early return for text that does not parse leaves false, whatever the
  // caller passed in.
  verified = false;
  RunProblem problem;
  const std::optional<Run> run = ReadRun(text, problem);
  if (!run) return RunProblemText(name, problem);
  const RunVerdict verdict = VerifyRun(*run, level.name, level.ground);
  verified = verdict.verified;
  return name + ": " + verdict.text;
}

std::string VerifyRunText(const std::string& name, std::string_view text, bool& verified) {
  verified = false;
  std::string why;
  // Loads the level on every call; VerifyRuns loads it once and uses the other overload for each
  // run.
  const std::optional<VerifyingLevel> level = OpenLevel(why);
  if (!level) return name + ": " + why;
  return VerifyRunText(name, text, *level, verified);
}

int VerifyRuns(int count, const char* const* names, std::FILE* out) {
  std::string why;
  // Without a level no run can be judged, so nothing goes to `out` and the reason goes to stderr.
  const std::optional<VerifyingLevel> level = OpenLevel(why);
  if (!level) {
    std::fprintf(stderr, "tessarun-replay: %s\n", why.c_str());
    return 1;
  }
  int status = 0;
  for (int i = 0; i < count; ++i) {
    const std::string name = names[i];
    std::string text, line;
    FileError error;
    // Stays false when the file cannot be read, so an unreadable run sets the status to 1 as well.
    bool verified = false;
    if (!ReadWholeFile(name, text, error))
      line = UnreadableRunText(name, error);
    else
      line = VerifyRunText(name, text, *level, verified);
    std::fprintf(out, "%s\n", line.c_str());
    // A failure does not stop the loop: a good, a bad and a good run print three lines and return
    // 1.
    if (!verified) status = 1;
  }
  return status;
}

int VerifyRunsCommand(int count, const char* const* names) {
  if (count < 1) {
    std::fprintf(stderr, "usage: tessarun-replay --verify RUN...\n");
    return 2;
  }
  const int status = VerifyRuns(count, names, stdout);
  // Comes after the last line is written; a failed close turns even a status of 0 into 1.
  if (!CloseStandardOutput("tessarun-replay")) return 1;
  return status;
}
