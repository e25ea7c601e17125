// Files read and written whole: a read that fails says why (a folder, a read error after the
// file opened) instead of giving an empty file; writers of the same file at once never mix
// their bytes or leave anything beside it; and a message quotes only a little of what it
// refuses.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "files/quoted.h"
#include "files/whole_file.h"
#include "runs/key_line.h"
#include "runs/run_file.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(ReadWholeFile, SaysWhyItCannot) {
  TestFolder folder;
  folder.Write("run.run", std::string("a\0b", 3));
  fs::create_directory(folder.path() / "a folder");
  struct Case {
    std::string path;
    bool read;
    std::string failure, reason;
  };
  const Case cases[] = {
      {"run.run", true, "", ""},
      {"a folder", false, "cannot read it", "is a folder"},
      {".", false, "cannot read it", "is a folder"},
      {"nowhere.run", false, "cannot open it", std::strerror(ENOENT)},
      // Opens, then fails to read: the system's reason, not an empty file.
      {"/proc/self/mem", false, "cannot read it", std::strerror(EIO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    std::string bytes = "left alone on failure";
    FileError error;
    EXPECT_EQ(ReadWholeFile(c.path, bytes, error), c.read);
    EXPECT_EQ(error.failure, c.failure);
    EXPECT_EQ(error.reason, c.reason);
    EXPECT_EQ(bytes, c.read ? std::string("a\0b", 3) : "left alone on failure");
  }
}

// Two games (two windows, or the game and --record) writing one file at once: every write
// succeeds, a reader only ever sees one writer's whole bytes, and nothing is left beside it.
TEST(WriteFileWhole, WritersOfOneFileAtOnceNeverMix) {
  TestFolder folder;
  const std::string target = (folder.path() / "last.run").string();
  constexpr int Writes = 300;
  constexpr size_t Size = 64 * 1024;
  std::atomic<int> failedWrites = 0, mixedReads = 0, writersDone = 0;
  auto writer = [&](char fill) {
    const std::string bytes(Size, fill);
    for (int i = 0; i < Writes; ++i) {
      FileError error;
      if (!WriteFileWhole(target, bytes, error)) ++failedWrites;
    }
    ++writersDone;
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  while (writersDone < 2) {
    std::string bytes;
    FileError error;
    if (!ReadWholeFile(target, bytes, error)) continue;  // before the first rename
    if (bytes.size() != Size || bytes.find_first_not_of(bytes.front()) != std::string::npos)
      ++mixedReads;
  }
  a.join();
  b.join();
  EXPECT_EQ(failedWrites, 0);
  EXPECT_EQ(mixedReads, 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"last.run"});
}

TEST(WriteFileWhole, AFailedWriteLeavesTheFileAsItWas) {
  TestFolder folder;
  folder.Write("kept.run", "the run kept before");
  fs::create_directory(folder.path() / "a folder");
  FileError error;
  // A target that is a folder cannot be renamed over.
  EXPECT_FALSE(WriteFileWhole((folder.path() / "a folder").string(), "new", error));
  EXPECT_EQ(error.failure, "cannot write it");
  EXPECT_TRUE(fs::is_directory(folder.path() / "a folder"));
  // A folder that does not exist.
  EXPECT_FALSE(WriteFileWhole((folder.path() / "none" / "kept.run").string(), "new", error));
  EXPECT_EQ(ReadFile(folder.path() / "kept.run"), "the run kept before");
  size_t entries = 0;
  for (const auto& entry : fs::directory_iterator(folder.path()))
    entries += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(entries, 1u);
}

TEST(Quoted, AtMostAFewDozenCharacters) {
  struct Case {
    std::string text, quoted;
  };
  const Case cases[] = {
      {"", "''"},
      {"Rihgt", "'Rihgt'"},
      // Cutting would save nothing for a text a few bytes longer than the cut.
      {std::string(35, 'x'), "'" + std::string(35, 'x') + "'"},
      {std::string(1 << 20, 'R'), "'" + std::string(32, 'R') + "...'"},
      // Cut before a character that does not fit whole: "é" is two bytes.
      {std::string(31, 'x') + "\xC3\xA9" + std::string(10, 'x'),
       "'" + std::string(31, 'x') + "...'"},
      {"a\x1b[2Jb\r", "'a\\x1B[2Jb\\x0D'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quoted(c.text), c.quoted);
}

// A run refused for a key line of a megabyte says so in one short line.
TEST(Quoted, ARunRefusedForAHugeLineGivesAShortMessage) {
  const std::string huge = std::string(1 << 20, 'R');
  KeyRun keys;
  const KeyLineProblem problem = ReadKeyLine(huge, keys);
  EXPECT_EQ(problem.message,
            "unknown key '" + std::string(32, 'R') +
                "...' (keys are Enter Space Escape Left Right B, or - for none)");
  RunProblem runProblem;
  EXPECT_FALSE(ReadRun("# tessarun run 1, game " + huge + "\x01\n", runProblem));
  EXPECT_LT(runProblem.message.size(), 120u) << runProblem.message.substr(0, 200);
}

}  // namespace
