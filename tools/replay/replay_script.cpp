// Reading replay scripts.
#include "tools/replay/replay_script.h"

#include <cctype>
#include <charconv>
#include <limits>

#include "platform/platform.h"

const ReplayKey ReplayKeys[6] = {{"Enter", KeyEnter}, {"Space", KeySpace}, {"Escape", KeyEscape},
                                 {"Left", KeyLeft},   {"Right", KeyRight}, {"B", KeyB}};

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Splits a line into words at spaces and tabs, and a "*N" glued to a word into a word of its own.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && (i == start || line[i] != '*'))
      ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Reads one line into run; returns an error message, or "" when the line is good.
std::string ReadLine(std::string_view line, ReplayScript::Run& run) {
  std::vector<std::string_view> words = Words(line);
  run = {0, 1};
  if (!words.empty() && words.back().front() == '*') {
    std::string_view count = words.back().substr(1);
    auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), run.frames);
    if (error == std::errc::result_out_of_range && end == count.data() + count.size() &&
        count.front() != '-')
      return "repeat count '" + std::string(words.back()) + "' is too large (at most " +
             std::to_string(std::numeric_limits<int64_t>::max()) + " frames)";
    if (error != std::errc() || end != count.data() + count.size() || run.frames < 1)
      return "repeat count '" + std::string(words.back()) + "' is not a whole number of frames";
    words.pop_back();
  }
  if (words.empty()) return "no keys before the repeat count (use - for none)";
  if (words.size() == 1 && words[0] == "-") return "";
  for (std::string_view word : words) {
    bool known = false;
    for (int i = 0; i < 6; ++i)
      if (SameName(word, ReplayKeys[i].name)) {
        run.keys |= static_cast<uint8_t>(1u << i);
        known = true;
      }
    if (!known)
      return "unknown key '" + std::string(word) +
             "' (keys are Enter Space Escape Left Right B, or - for none)";
  }
  return "";
}

}  // namespace

std::string ReplayKeyNames(uint8_t keys) {
  std::string names;
  for (int i = 0; i < 6; ++i)
    if (keys & (1u << i)) names += std::string(names.empty() ? "" : " ") + ReplayKeys[i].name;
  return names.empty() ? "-" : names;
}

std::optional<ReplayScript> ParseReplayScript(std::string_view text, std::string& error) {
  // Editors on Windows begin a UTF-8 file with a byte-order mark; it is no part of the first line.
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  ReplayScript script;
  int64_t lineNumber = 0;
  while (!text.empty()) {
    ++lineNumber;
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
    ReplayScript::Run run;
    if (std::string message = ReadLine(line, run); !message.empty()) {
      error = std::to_string(lineNumber) + ": " + message;
      return std::nullopt;
    }
    script.runs.push_back(run);
  }
  return script;
}
