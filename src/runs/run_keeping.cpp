// Keeping runs in the runs folder and the --record file: see run_keeping.h.
#include "runs/run_keeping.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "files/utf8_path.h"
#include "platform/platform.h"
#include "runs/best_run.h"

namespace fs = std::filesystem;

namespace {

// The result of the best run kept in `path`, if there is one that reads as a run.
std::optional<RunResult> KeptBest(const fs::path& path) {
  std::string text, why;
  if (!ReadWholeFile(Utf8(path), text, why)) return std::nullopt;
  RunProblem problem;
  // A best that no longer reads as a run (damaged by hand) is replaced by the next game.
  const std::optional<Run> best = ReadRun(text, problem);
  if (!best) return std::nullopt;
  return best->result;
}

// Writes `text` into the file at `path` as it stands; false and the reason in `why` when it
// cannot, `opened` false when it was not even opened (so nothing of it is there to remove).
bool WriteInPlace(const fs::path& path, std::string_view text, std::string& why, bool& opened) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  opened = static_cast<bool>(file);
  if (!opened) {
    why = std::strerror(errno);
    return false;
  }
  file.write(text.data(), static_cast<std::streamsize>(text.size()));
  file.close();
  if (!file) {
    why = errno ? std::strerror(errno) : "cannot write it";
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& why) {
  errno = 0;
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) {
    why = errno ? std::strerror(errno) : "cannot open it";
    return false;
  }
  std::ostringstream text;
  text << file.rdbuf();
  if (file.bad()) {
    why = "cannot read it";
    return false;
  }
  bytes = std::move(text).str();
  return true;
}

bool WriteFileWhole(const std::string& path, std::string_view text, std::string& why) {
  fs::path target = PathFromUtf8(path);
  bool opened = false;
  std::error_code error;
  // A device or a pipe (/dev/full, /dev/stdout to a terminal or a pipe) is written as it
  // stands: it holds nothing a cut-off write could spoil, and a file renamed over it would
  // take its place.
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
    return WriteInPlace(target, text, why, opened);
  // A link goes on naming the file it did, which is the one replaced; a link that names no
  // file yet is written through, as it stands.
  if (fs::is_symlink(fs::symlink_status(target, error))) {
    fs::path named = fs::canonical(target, error);
    if (error) return WriteInPlace(target, text, why, opened);
    target = std::move(named);
  }
  fs::path beside = target;
  beside += ".tmp";
  if (!WriteInPlace(beside, text, why, opened)) {
    std::error_code ignored;
    if (opened) fs::remove(beside, ignored);
    return false;
  }
  fs::rename(beside, target, error);
  if (error) {
    why = error.message();
    std::error_code ignored;
    fs::remove(beside, ignored);
    return false;
  }
  return true;
}

void KeepRun(const Run& run, const std::string& levelSha256, const RunKeeping& keeping) {
  if (keeping.folder.empty() && keeping.recordFile.empty()) return;
  const std::string text = WriteRun(run);
  std::string why;
  if (!keeping.folder.empty()) {
    const fs::path folder = PathFromUtf8(keeping.folder);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
      why = error.message();
    } else if (WriteFileWhole(Utf8(folder / "last.run"), text, why)) {
      const fs::path best = folder / BestRunName(levelSha256);
      const std::optional<RunResult> kept = KeptBest(best);
      if (BeatsBest(run.result, kept ? &*kept : nullptr)) WriteFileWhole(Utf8(best), text, why);
      RunsFolderWritten();
    }
    if (!why.empty())
      std::fprintf(stderr, "tessarun: cannot keep the run in %s: %s; the game goes on\n",
                   keeping.folder.c_str(), why.c_str());
  }
  if (!keeping.recordFile.empty() && !WriteFileWhole(keeping.recordFile, text, why))
    std::fprintf(stderr, "tessarun: cannot write the run to %s: %s; the game goes on\n",
                 keeping.recordFile.c_str(), why.c_str());
}
