// Reading and writing key lines: see key_line.h.
#include "runs/key_line.h"

#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

#include "files/quoted.h"

// Turns key lines into KeyRun values and back. ReadKeyLine splits the line with Words, takes a
// repeat count off the end, then looks the other words up by KeyName; KeyLineText writes through
// the same names, so both directions share one spelling.
const char* KeyName(GameKey key) {
  switch (key) {
    case GameKey::Enter:
      return "Enter";
    case GameKey::Space:
      return "Space";
    case GameKey::Escape:
      return "Escape";
    case GameKey::Left:
      return "Left";
    case GameKey::Right:
      return "Right";
    case GameKey::B:
      return "B";
  }
  return "";
}

namespace {

// The casts matter: std::tolower is undefined for a negative char, which a byte above 0x7F can be.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The text points into the caller's line and must not outlive it.
struct Word {
  std::string_view text;
  int64_t column;
};

// Splits a line into words at spaces and tabs, and a "*N" glued to a word into a word of its own.
std::vector<Word> Words(std::string_view line) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    // A star ends a word unless it begins one, so "Right*26" gives "Right" at column 1 and "*26"
    // at column 6.
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && (i == start || line[i] != '*'))
      ++i;
    // Blanks at the line's end leave nothing to push, so a word has at least one character and
    // ReadKeyLine may call front() on it.
    if (i > start)
      words.push_back({line.substr(start, i - start), static_cast<int64_t>(start) + 1});
  }
  return words;
}

}  // namespace

std::string KeyNames(KeySet keys) {
  std::string names;
  for (const GameKey key : GameKeys)
    if (keys.Has(key)) names += std::string(names.empty() ? "" : " ") + KeyName(key);
  return names.empty() ? "-" : names;
}

std::string KeyLineText(const KeyRun& run) {
  std::string text = KeyNames(run.keys);
  if (run.frames != 1) text += " *" + std::to_string(run.frames);
  return text;
}

KeyLineProblem ReadKeyLine(std::string_view line, KeyRun& run) {
  std::vector<Word> words = Words(line);
  // A line without a count stands for one frame, which is why KeyLineText leaves out a count of 1.
  run = {{}, 1};
  int64_t countColumn = 1;
  if (!words.empty() && words.back().text.front() == '*') {
    const Word& word = words.back();
    countColumn = word.column;
    std::string_view count = word.text.substr(1);
    auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), run.frames);
    if (error == std::errc::result_out_of_range && end == count.data() + count.size() &&
        count.front() != '-')
      return {"repeat count " + Quoted(word.text) + " is too large (at most " +
                  std::to_string(std::numeric_limits<int64_t>::max()) + " frames)",
              word.column};
    // Catches "*" alone, "*3x", where reading stops early, and counts below 1 such as "*0".
    if (error != std::errc() || end != count.data() + count.size() || run.frames < 1)
      return {"repeat count " + Quoted(word.text) + " is not a whole number of frames",
              word.column};
    words.pop_back();
  }
  if (words.empty()) return {"no keys before the repeat count (use - for none)", countColumn};
  // Only a lone "-" means no keys; in "- Enter" it reaches the loop and is refused as an unknown
  // key.
  if (words.size() == 1 && words[0].text == "-") return {};
  for (const Word& word : words) {
    bool known = false;
    for (const GameKey key : GameKeys)
      if (SameName(word.text, KeyName(key))) {
        run.keys = run.keys.With(key);
        known = true;
      }
    if (!known)
      return {"unknown key " + Quoted(word.text) +
                  " (keys are Enter Space Escape Left Right B, or - for none)",
              word.column};
  }
  return {};
}
