// Finding the game's files file by file: the working directory, then the program's folder, then
// where the system's installs put them (share/tessarun beside it on Linux; on Windows nowhere
// else); and the message that names every place looked in when a file is nowhere. The folders'
// names hold spaces and Japanese text, as players' folders do.
#include "files/game_files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "support/test_folder.h"

namespace fs = std::filesystem;

namespace {

fs::path Utf8Path(const std::string& text) {
  return fs::path(std::u8string(text.begin(), text.end()));
}
std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

void Touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "x";
}

// An install tree moved somewhere odd, and a level maker's folder as the working directory.
class GameFiles : public testing::Test {
 protected:
  void SetUp() override {
    prefix_ = folder_.path() / Utf8Path("遊び場 games/tessarun 1.0");
    program_ = prefix_ / "bin";
    share_ = prefix_ / "share" / "tessarun";
    maker_ = folder_.path() / Utf8Path("my level レベル");
    fs::create_directories(program_);
    fs::create_directories(maker_);
    fs::current_path(maker_);
  }
  void TearDown() override { fs::current_path(folder_.path()); }

  // As on Linux: installs put the game's files in share/tessarun beside bin/.
  std::vector<fs::path> Folders() const { return GameFolders(Utf8(program_), LinuxInstall); }

  static constexpr const char* LinuxInstall = "../share/tessarun";
  static constexpr const char* WindowsInstall = "";  // everything beside the program

  TestFolder folder_;  // also moves the working directory back when the test ends
  fs::path prefix_, program_, share_, maker_;
};

TEST_F(GameFiles, EachFileIsTakenFromTheFirstPlaceThatHasIt) {
  struct Case {
    const char* name;
    std::vector<fs::path> holders;  // the places that hold the file
    std::string expected;           // "" for found nowhere
  };
  // Found in the working directory the path is the name itself, so messages read as always.
  const fs::path program = program_, share = share_, maker = maker_;
  const Case cases[] = {
      {"map.csv", {maker, program, share}, "map.csv"},
      {"collision.csv", {maker, share}, "collision.csv"},
      {"img/start.png", {program, share}, Utf8(program / "img/start.png")},
      {"img/win.png", {share}, Utf8(share / "img/win.png")},
      {"sound/titleBgm.mp3", {share}, Utf8(share / "sound/titleBgm.mp3")},
      {"img/shot.png", {}, ""},
  };
  for (const Case& c : cases)
    for (const fs::path& holder : c.holders) Touch(holder / c.name);
  // A folder where a file should be is found: opening it then says what is wrong.
  fs::create_directories(share_ / "img/hit.png");

  const std::vector<fs::path> folders = Folders();
  for (const Case& c : cases) EXPECT_EQ(FindGameFile(folders, c.name), c.expected) << c.name;
  EXPECT_EQ(FindGameFile(folders, "img/hit.png"), Utf8(share_ / "img/hit.png"));
}

TEST_F(GameFiles, PlacesLookedInAreListedOnceEach) {
  const fs::path cwd = fs::current_path();
  // Not known, the program's folder adds nothing: the working directory alone (headless).
  EXPECT_EQ(GameFolders("", LinuxInstall), std::vector<fs::path>{fs::path()});
  EXPECT_EQ(Folders(), (std::vector<fs::path>{fs::path(), program_, share_}));
  // Started in its own folder, the program's folder is the working directory already.
  fs::current_path(program_);
  EXPECT_EQ(Folders(), (std::vector<fs::path>{fs::path(), share_}));
  // A program's folder given with a trailing separator is the same folder.
  EXPECT_EQ(GameFolders(Utf8(program_) + "/", LinuxInstall),
            (std::vector<fs::path>{fs::path(), share_}));
  fs::current_path(cwd);
}

// Each system's installs: Linux looks in share/tessarun beside the program's folder too;
// Windows, whose player's folder holds everything beside the program, in that folder alone.
TEST_F(GameFiles, PlacesLookedInFollowTheSystemsInstalls) {
  struct Case {
    const char* system;
    const char* installed;
    std::vector<fs::path> fromElsewhere;  // started from a level maker's folder
    std::vector<fs::path> fromItsFolder;  // started in the program's folder
  };
  const Case cases[] = {
      {"Linux", LinuxInstall, {fs::path(), program_, share_}, {fs::path(), share_}},
      {"Windows", WindowsInstall, {fs::path(), program_}, {fs::path()}},
  };
  for (const Case& c : cases) {
    fs::current_path(maker_);
    EXPECT_EQ(GameFolders(Utf8(program_), c.installed), c.fromElsewhere) << c.system;
    fs::current_path(program_);
    EXPECT_EQ(GameFolders(Utf8(program_), c.installed), c.fromItsFolder) << c.system;
  }
  fs::current_path(maker_);
}

TEST_F(GameFiles, AFileFoundNowhereNamesEveryPlaceLookedIn) {
  const std::string cwd = Utf8(fs::current_path());
  EXPECT_EQ(NotFoundMessage(Folders(), "map.csv"), "map.csv: cannot open it in " + cwd + ", " +
                                                       Utf8(program_) + " or " + Utf8(share_) +
                                                       ": No such file or directory");
  // Windows: no share\tessarun, which its player's folder never has.
  EXPECT_EQ(NotFoundMessage(GameFolders(Utf8(program_), WindowsInstall), "map.csv"),
            "map.csv: cannot open it in " + cwd + " or " + Utf8(program_) +
                ": No such file or directory");
  // The working directory alone reads as a level file that cannot be opened always has.
  EXPECT_EQ(NotFoundMessage(GameFolders("", WindowsInstall), "collision.csv"),
            "collision.csv: cannot open it in " + cwd + ": No such file or directory");
}

// The game's own look-up, in the places of this program (the test's): the working directory,
// the program's folder and share/tessarun beside it. A picture found nowhere is named on
// stderr with each place, and loads as a missing file.
TEST_F(GameFiles, TheGamesOwnLookUp) {
  const std::string places =
      Utf8(fs::current_path()) + ", " + ExecutableFolder() + " or " +
      Utf8(fs::path(ExecutableFolder()).parent_path() / "share" / "tessarun");
  Touch(maker_ / "map.csv");
  EXPECT_EQ(RequiredGameFilePath("map.csv"), "map.csv");
  try {
    RequiredGameFilePath("collision.csv");
    FAIL() << "collision.csv was found";
  } catch (const MissingGameFile& error) {
    EXPECT_EQ(std::string(error.what()),
              "collision.csv: cannot open it in " + places + ": No such file or directory");
  }
  testing::internal::CaptureStderr();
  EXPECT_EQ(GameFilePath("img/start.png"), "img/start.png");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tessarun: img/start.png: cannot open it in " + places +
                ": No such file or directory; the game goes on without it\n");
}

}  // namespace
