// A level file the game cannot open or read: the game says which file and why, ends with
// status 1, and shows no frame.
#include <gtest/gtest.h>

#include "files/game_files.h"
#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "shell/game.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

struct Unusable {
  const char* file;
  bool folder;  // a folder stands where the file should be: it opens, but cannot be read
  const char* why;
};

TEST(LevelFiles, OneTheGameCannotUseEndsItBeforeTheFirstFrame) {
  const Unusable cases[] = {
      {"map.csv", false, ""},
      {"collision.csv", false, ""},
      {"map.csv", true, "cannot read it in %s: is a folder"},
      {"collision.csv", true, "cannot read it in %s: is a folder"},
  };
  for (const Unusable& c : cases) {
    TestFolder folder;
    fs::copy(ProjectFolder() / "map.csv", folder.path() / "map.csv");
    fs::copy(ProjectFolder() / "collision.csv", folder.path() / "collision.csv");
    folder.Remove(c.file);
    if (c.folder) fs::create_directory(folder.path() / c.file);

    char why[512];
    std::snprintf(why, sizeof why, c.why, folder.path().c_str());
    // A file found nowhere is named with every place the game looked in.
    const std::string message =
        c.folder ? std::string(c.file) + ": " + why : NotFoundMessage(ProgramGameFolders(), c.file);
    const std::string name = std::string(c.file) + (c.folder ? " a folder" : " missing");

    headless::Reset();
    headless::SetRecording(true);
    ClearPlayState();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(), 1) << name;
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + "\n") << name;
    EXPECT_EQ(headless::LastErrorMessage(), message) << name;
    EXPECT_EQ(headless::PresentedFrames(), 0) << name;
    EXPECT_TRUE(headless::SoundEvents().empty()) << name;
  }
}

}  // namespace
