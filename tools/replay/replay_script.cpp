// Reading replay scripts.
#include "tools/replay/replay_script.h"

#include "runs/run_file.h"

// Tells two kinds of input apart by their opening text: a run file goes whole to ReadRun and
// brings a start state, anything else is split into lines for ReadKeyLine and leaves start empty.
// The first bad line discards the whole script.
std::optional<ReplayScript> ParseReplayScript(std::string_view text, std::string& error) {
  // Editors on Windows begin a UTF-8 file with a byte-order mark; it is no part of the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ReplayScript script;
  if (text.starts_with("# tessarun run")) {
    RunProblem problem;
    std::optional<Run> run = ReadRun(text, problem);
    if (!run) {
      error = std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
              problem.message;
      return std::nullopt;
    }
    script.runs = std::move(run->keys);
    script.start = run->checkpoints.front().state;
    return script;
  }
  int64_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a closing newline the rest becomes empty, which ends the loop after this line.
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    ReplayScript::Run run;
    if (KeyLineProblem problem = ReadKeyLine(line, run); !problem.message.empty()) {
      error = std::to_string(lineNumber) + ": " + problem.message;
      return std::nullopt;
    }
    script.runs.push_back(run);
  }
  return script;
}
