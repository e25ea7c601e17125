// Keeping runs in the runs folder and the --record file: see run_keeping.h.
#include "runs/run_keeping.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "runs/best_run.h"

namespace fs = std::filesystem;

namespace {

// The result of the best run kept in `path`, if there is one that reads as a run.
std::optional<RunResult> KeptBest(const fs::path& path) {
  std::string text;
  FileError error;
  if (!ReadWholeFile(Utf8(path), text, error)) return std::nullopt;
  RunProblem problem;
  // A best that no longer reads as a run (damaged by hand) is replaced by the next game.
  const std::optional<Run> best = ReadRun(text, problem);
  if (!best) return std::nullopt;
  return best->result;
}

}  // namespace

bool KeepRun(const Run& run, const std::string& levelSha256, const RunKeeping& keeping) {
  if (keeping.folder.empty() && keeping.recordFile.empty()) return false;
  const std::string text = WriteRun(run);
  bool written = false;
  if (!keeping.folder.empty()) {
    const fs::path folder = PathFromUtf8(keeping.folder);
    std::error_code made;
    fs::create_directories(folder, made);
    FileError error;
    if (made) {
      error.reason = made.message();
    } else if (WriteFileWhole(Utf8(folder / "last.run"), text, error)) {
      written = true;
      // Read again now, not remembered from the start: another window of the game may have
      // kept a better one since.
      const fs::path best = folder / BestRunName(levelSha256);
      const std::optional<RunResult> kept = KeptBest(best);
      if (BeatsBest(run.result, kept ? &*kept : nullptr)) WriteFileWhole(Utf8(best), text, error);
    }
    if (!error.reason.empty())
      std::fprintf(stderr, "tessarun: cannot keep the run in %s: %s; the game goes on\n",
                   keeping.folder.c_str(), error.reason.c_str());
  }
  FileError error;
  if (!keeping.recordFile.empty() && !WriteFileWhole(keeping.recordFile, text, error))
    std::fprintf(stderr, "tessarun: cannot write the run to %s: %s; the game goes on\n",
                 keeping.recordFile.c_str(), error.reason.c_str());
  return written;
}
