// Replays as tests: every tests/replays/NAME.replay runs the game on its level and its output is
// checked against NAME.expected (the whole output) and/or NAME.expect (the values that matter).
//
// A replay names its level in a line "# level: NAME": tests/replays/levels/NAME.level, a picture
// of the level, 27 lines of 144 cells: '#' a solid cell showing tile 1, '.' an open cell showing
// tile 0. "# level: shipped" plays the game's own level.
//
// NAME.expect holds lines "FRAME: column=value ...", checked against that frame's line of the
// output, "frames: N" for the number of frame lines, and "last: TEXT" for the last line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "support/test_folder.h"
#include "tools/replay/replay.h"

namespace fs = std::filesystem;

namespace {

// Rooted at the TESSARUN_SOURCE_DIR macro, so the replays are read from the source tree and not
// copied beside the test program.
const fs::path ReplayFolder = fs::path(TESSARUN_SOURCE_DIR) / "tests" / "replays";

// Empty parts between separators are kept, but a separator at the very end adds none: "a\n\nb\n"
// gives "a", "" and "b", and an empty text gives no parts. A level of 27 lines so counts 27 with
// or without its last newline.
std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}

// Strips spaces and tabs only. A blank text returns early, since substr would throw on a start of
// npos.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Replays() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(ReplayFolder))
    if (entry.path().extension() == ".replay") names.push_back(entry.path().stem().string());
  // A directory is listed in no set order; sorting keeps the order of the tests the same
  // everywhere.
  std::sort(names.begin(), names.end());
  return names;
}

// Writes the replay's level into the folder.
void WriteLevel(const TestFolder& folder, const std::string& script) {
  const std::string marker = "# level: ";
  const size_t at = script.find(marker);
  ASSERT_NE(at, std::string::npos) << "the replay names no level";
  // With no newline after the marker, find gives npos and the count stays far larger than the
  // text, so substr takes all that is left.
  const std::string name = Trim(script.substr(at + marker.size(), script.find('\n', at) - at -
                                                                     marker.size()));
  if (name == "shipped") {
    fs::copy(ProjectFolder() / "map.csv", folder.path() / "map.csv");
    fs::copy(ProjectFolder() / "collision.csv", folder.path() / "collision.csv");
    return;
  }
  std::vector<std::string> rows = Split(ReadFile(ReplayFolder / "levels" / (name + ".level")), '\n');
  ASSERT_EQ(rows.size(), 27u) << name;
  // Two forms are needed: the copy becomes tile digits for the map, while the picture's own rows
  // go unchanged to CollisionCsv.
  std::vector<std::string> tiles = rows;
  for (std::string& row : tiles) {
    ASSERT_EQ(row.size(), 144u) << name;
    for (char& cell : row) cell = cell == '#' ? '1' : '0';
  }
  folder.Write("map.csv", MapCsv(tiles));
  folder.Write("collision.csv", CollisionCsv(rows));
}

// Checks the output against the lines of an .expect file.
void CheckExpectations(const std::string& output, const std::string& expectations) {
  const std::vector<std::string> lines = Split(output, '\n');
  const std::vector<std::string> header = Split(lines.at(0), '\t');
  int64_t frames = 0;
  for (const std::string& line : lines)
    if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) ++frames;

  int lineNumber = 0;
  for (const std::string& raw : Split(expectations, '\n')) {
    ++lineNumber;
    // Everything from '#' on is a comment, so an expected value cannot hold that character.
    const std::string expectation = Trim(raw.substr(0, raw.find('#')));
    if (expectation.empty()) continue;
    // The first colon splits the line, so the text after "last:" may hold colons of its own.
    const size_t colon = expectation.find(':');
    ASSERT_NE(colon, std::string::npos) << "line " << lineNumber << ": no colon";
    const std::string what = expectation.substr(0, colon);
    const std::string value = Trim(expectation.substr(colon + 1));
    if (what == "frames") {
      EXPECT_EQ(std::to_string(frames), value) << "frames";
    } else if (what == "last") {
      // Split already drops the final newline; this passes over one blank line at the end.
      std::string last = lines.back().empty() ? lines[lines.size() - 2] : lines.back();
      EXPECT_EQ(last, value) << "last line";
    } else {
      // Any other key must start with a number, or stoll throws and the test fails.
      const int64_t frame = std::stoll(what);
      ASSERT_TRUE(frame >= 1 && frame <= frames) << "there is no frame " << frame;
      const std::vector<std::string> fields = Split(lines.at(frame), '\t');
      for (const std::string& pair : Split(value, ' ')) {
        if (pair.empty()) continue;
        const size_t equals = pair.find('=');
        ASSERT_NE(equals, std::string::npos) << "line " << lineNumber << ": " << pair;
        const std::string column = pair.substr(0, equals);
        const auto found = std::find(header.begin(), header.end(), column);
        ASSERT_NE(found, header.end()) << "line " << lineNumber << ": no column " << column;
        // The column's place in the header picks the field: under a header "a b c", split at tabs,
        // "c=5" checks field 2. Values are compared as text, so "5" and "05" differ.
        EXPECT_EQ(fields.at(found - header.begin()), pair.substr(equals + 1))
            << "frame " << frame << ", " << column << " (expect line " << lineNumber << ")";
      }
    }
  }
}

class Replay : public testing::TestWithParam<std::string> {};

TEST_P(Replay, MatchesItsExpectations) {
  const fs::path base = ReplayFolder / GetParam();
  const std::string scriptText = ReadFile(base.string() + ".replay");
  TestFolder folder;
  WriteLevel(folder, scriptText);
  // An ASSERT inside WriteLevel leaves only that function, so the test has to stop itself before
  // playing without a level.
  if (HasFatalFailure()) return;

  std::string error;
  const auto script = ParseReplayScript(scriptText, error);
  ASSERT_TRUE(script) << error;
  char* buffer = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&buffer, &size);
  RunReplay(*script, out);
  // The stream's buffer and size are only sure to be up to date after a flush or close, so they
  // are read after this. The buffer is then ours to free.
  std::fclose(out);
  const std::string output(buffer, size);
  std::free(buffer);

  const fs::path expected = base.string() + ".expected";
  const fs::path expect = base.string() + ".expect";
  // Without this a replay with neither file would pass with nothing checked.
  ASSERT_TRUE(fs::exists(expected) || fs::exists(expect)) << "the replay has no expectations";
  if (fs::exists(expected)) {
    const std::vector<std::string> want = Split(ReadFile(expected), '\n');
    const std::vector<std::string> got = Split(output, '\n');
    // Running to the longer of the two makes missing and extra lines fail as "(nothing)".
    for (size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
      const std::string a = i < want.size() ? want[i] : "(nothing)";
      const std::string b = i < got.size() ? got[i] : "(nothing)";
      ASSERT_EQ(a, b) << "first difference on line " << i + 1 << " of " << expected.filename();
    }
  }
  if (fs::exists(expect)) CheckExpectations(output, ReadFile(expect));
}

// The file's stem becomes the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Replays, Replay, testing::ValuesIn(Replays()),
                         [](const auto& info) { return info.param; });

}  // namespace
