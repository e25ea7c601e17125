// Bad picture and music files, one at a time: missing, empty, cut off halfway, not a picture or
// a sound at all, a folder in its place, or a file the game may not read. A file that fails to
// load leaves its handles as the platform gave them (-1) and draws or plays nothing; everything
// else goes on as with good files. The game starts, plays a whole game (title, play, the end
// screen, the Escape check) exactly as it does with good files, and ends with status 0. A
// picture it goes without is named on stderr with the reason, one line each time it is loaded.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <unordered_map>

#include "files/assets.h"
#include "files/game_files.h"
#include "platform/headless/headless.h"
#include "play/play_state.h"
#include "shell/game.h"
#include "stage/collision_map.h"
#include "stage/tile_map.h"
#include "support/test_folder.h"
#include "tools/replay/replay.h"
#include "tools/soak/soak.h"

namespace fs = std::filesystem;

namespace {

enum class Fault { Missing, Empty, Truncated, NotAFile, Folder, NoPermission };

const char* Name(Fault fault) {
  switch (fault) {
    case Fault::Missing:
      return "missing";
    case Fault::Empty:
      return "empty";
    case Fault::Truncated:
      return "truncated";
    case Fault::NotAFile:
      return "text";
    case Fault::Folder:
      return "folder";
    case Fault::NoPermission:
      return "unreadable";
  }
  return "";
}

// What stderr says of the file `name` with the fault, after "tessarun: ".
std::string Said(const std::string& name, Fault fault, const fs::path& folder) {
  const std::string in = name + ": cannot read it in " + folder.string() + ": ";
  switch (fault) {
    // Found nowhere: every place the game looked in is named.
    case Fault::Missing:
      return NotFoundMessage(ProgramGameFolders(), name);
    case Fault::Empty:
      return in + "the file is empty";
    case Fault::Truncated:
    case Fault::NotAFile:
      return in + "not a picture, or a damaged one";
    case Fault::Folder:
      return in + "is a folder";
    case Fault::NoPermission:
      return in + "Permission denied";
  }
  return "";
}

void PrintTo(Fault fault, std::ostream* os) { *os << Name(fault); }

// A file of the game and the handles its loading fills.
struct Asset {
  const char* file;
  std::vector<const int32_t*> handles;
};

template <size_t N>
std::vector<const int32_t*> All(const int32_t (&handles)[N]) {
  std::vector<const int32_t*> all;
  for (const int32_t& handle : handles) all.push_back(&handle);
  return all;
}

std::vector<const int32_t*> Tiles() {
  std::vector<const int32_t*> all = All(tileImages);
  all.push_back(&stripImage);
  return all;
}

void PrintTo(const Asset& asset, std::ostream* os) { *os << asset.file; }

const Asset Assets[] = {
    {"img/start.png", {&titleImage}},
    {"img/tiled.png", Tiles()},
    {"img/win.png", {&winImage}},
    {"img/loose.png", {&loseImage}},
    {"img/shot.png", {&shotImage}},
    {"img/player.png", All(playerIdleImages)},
    {"img/playerRun.png", All(playerRunImages)},
    {"img/playerDamaged.png", All(playerDamagedImages)},
    {"img/jump.png", All(playerJumpImages)},
    {"img/enemy.png", All(enemyImages)},
    {"img/enemyDamaged.png", All(enemyDamagedImages)},
    {"img/hit.png", All(hitImages)},
    {"sound/titleBgm.mp3", {&titleBgm}},
};

// A game folder with the shipped files, one of them spoilt.
void Spoil(const TestFolder& folder, const std::string& file, Fault fault) {
  const std::string bytes = ReadFile(folder.path() / file);
  switch (fault) {
    case Fault::Missing:
      folder.Remove(file);
      break;
    case Fault::Empty:
      folder.Write(file, "");
      break;
    case Fault::Truncated:
      folder.Write(file, bytes.substr(0, bytes.size() / 2));
      break;
    case Fault::NotAFile:
      folder.Write(file, "This is a note, not a picture or a sound.\n");
      break;
    case Fault::Folder:
      folder.Remove(file);
      fs::create_directory(folder.path() / file);
      break;
    case Fault::NoPermission:
      fs::permissions(folder.path() / file, fs::perms::none);
      break;
  }
}

void CopyShippedLevel(const TestFolder& folder) {
  fs::copy(ProjectFolder() / "map.csv", folder.path() / "map.csv");
  fs::copy(ProjectFolder() / "collision.csv", folder.path() / "collision.csv");
}

// A whole game as a player plays it: Enter on the title, the right arrow and Space (running and
// firing) until the game is won or lost, then Space on the end screen with Escape held, so that
// the Escape check ends the program. What happened is kept frame by frame.
struct WholeGame {
  struct Frame {
    int32_t screen;                 // the screen that drew it
    std::array<int32_t, 12> state;  // the play state at its end
    uint64_t drawn;                 // a digest of what it drew, see Digest
    bool operator==(const Frame&) const = default;
  };
  std::vector<Frame> frames;
  std::vector<int32_t> screens;  // the screens in the order they were shown
  std::vector<headless::SoundEvent::Kind> sounds;
  int exitCode = -1;
};

// A digest of a frame's draws, each draw by its kind, place and the file its picture came
// from. A picture of `unloaded` counts as no picture, as if that file had failed to load, so
// that a game with good files and one without that file give the same digest when the missing
// pictures are the only difference.
class Digester {
 public:
  explicit Digester(std::string unloaded) : unloaded_(std::move(unloaded)) {}

  uint64_t Digest(const std::vector<headless::DrawCall>& draws) {
    uint64_t hash = 1469598103934665603ull;
    for (const headless::DrawCall& draw : draws) {
      const int64_t numbers[] = {draw.kind,        draw.x1,        draw.y1,
                                 draw.x2,          draw.y2,        SourceOf(draw.image),
                                 draw.transparent, draw.mirror,    Bits(draw.scale),
                                 Bits(draw.angle), Text(draw.text)};
      for (int64_t n : numbers) hash = (hash ^ static_cast<uint64_t>(n)) * 1099511628211ull;
    }
    return hash;
  }

 private:
  static int64_t Bits(double value) {
    int64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
  }
  static int64_t Text(const std::string& text) {
    return static_cast<int64_t>(std::hash<std::string>()(text));
  }
  // The file a picture came from, as a number: 0 for no picture.
  int64_t SourceOf(int image) {
    auto [at, added] = sources_.try_emplace(image, 0);
    if (added) {
      const std::string source = headless::ImageSource(image);
      const bool gone = !unloaded_.empty() && source.rfind(unloaded_, 0) == 0;
      at->second = source.empty() || gone ? 0 : Text(source);
    }
    return at->second;
  }

  std::string unloaded_;
  std::unordered_map<int, int64_t> sources_;
};

WholeGame PlayWholeGame(const std::string& unloaded) {
  headless::Reset();
  ClearPlayState();
  headless::SetRecording(true);
  WholeGame game;
  Digester digester(unloaded);
  int32_t screen = Reset;
  auto hold = [](std::initializer_list<int> keys) {
    headless::ReleaseAllKeys();
    for (int key : keys) headless::SetKeyDown(key, true);
  };
  headless::SetFrameEndHook([&] {
    game.frames.push_back({screen,
                           {gameState, playerX, playerY, prevY, airborne, scrollX, bgX, shotActive,
                            shotX, shotY, score, hitPoint},
                           digester.Digest(headless::FrameDraws())});
    if (game.screens.empty() || game.screens.back() != screen) game.screens.push_back(screen);
    const bool leftEndScreen = (screen == Lose || screen == Win) && gameState == Reset;
    screen = gameState;
    if (game.frames.size() > 20000) headless::CloseWindow();  // a game that never ends
    switch (gameState) {
      case Title:
        hold({KeyEnter});
        break;
      case Play:
        hold({KeyRight, KeySpace});
        break;
      case Lose:
      case Win:
        hold({KeySpace});
        break;
      default:
        hold({});
        break;
    }
    if (leftEndScreen) hold({KeyEscape});  // held at the Escape check
  });
  game.exitCode = RunGame();
  headless::SetFrameEndHook(nullptr);
  headless::SetRecording(false);
  for (const headless::SoundEvent& event : headless::SoundEvents())
    game.sounds.push_back(event.kind);
  return game;
}

class BadAsset : public testing::TestWithParam<std::tuple<Asset, Fault>> {};

TEST_P(BadAsset, TheWholeGameIsPlayedAsWithGoodFiles) {
  const auto& [asset, fault] = GetParam();
  if (fault == Fault::NoPermission && geteuid() == 0)
    GTEST_SKIP() << "root reads a file whatever its permissions";
  TestFolder folder;
  CopyShippedLevel(folder);
  const WholeGame good = PlayWholeGame(asset.file);
  for (const int32_t* handle : asset.handles)
    ASSERT_GT(*handle, 0) << "the shipped " << asset.file << " does not load";

  Spoil(folder, asset.file, fault);
  testing::internal::CaptureStderr();
  const WholeGame bad = PlayWholeGame("");
  const std::string said = testing::internal::GetCapturedStderr();

  // The platform refuses what it cannot read; the headless backend does not decode music, so it
  // refuses only a music file that it cannot read a first byte of (the real game is tried under
  // Xvfb).
  const bool picture = std::string(asset.file).ends_with(".png");
  const bool refused = picture || fault == Fault::Missing || fault == Fault::Empty ||
                       fault == Fault::Folder || fault == Fault::NoPermission;

  // Every line names the file and why, in the shape of the line of a file found nowhere; the
  // music is named only when missing. (SDL_image's libpng has its own say about damaged data.)
  int lines = 0;
  std::istringstream saidLines(said);
  for (std::string line; std::getline(saidLines, line);) {
    if (line.starts_with("libpng ")) continue;
    EXPECT_EQ(line, "tessarun: " + Said(asset.file, fault, folder.path()) +
                        "; the game goes on without it");
    ++lines;
  }
  if (picture || fault == Fault::Missing)
    EXPECT_GE(lines, 1) << "nothing said of " << asset.file;
  else
    EXPECT_EQ(lines, 0);
  if (refused) {
    for (const int32_t* handle : asset.handles)
      if (handle == &hitImages[1])  // the two marks must differ: the ground keeps working
        EXPECT_EQ(*handle, -2);
      else
        EXPECT_EQ(*handle, -1) << "a handle of " << asset.file;
  }

  // A whole game: title, play, an end screen, then the Escape check ends the program.
  EXPECT_EQ(bad.exitCode, 0);
  ASSERT_EQ(bad.screens.size(), 4u);
  EXPECT_EQ(bad.screens[0], Reset);
  EXPECT_EQ(bad.screens[1], Title);
  EXPECT_EQ(bad.screens[2], Play);
  EXPECT_TRUE(bad.screens[3] == Lose || bad.screens[3] == Win) << bad.screens[3];

  // Frame by frame the same game, the same drawing but for the pictures of the spoilt file.
  ASSERT_EQ(bad.frames.size(), good.frames.size());
  for (size_t i = 0; i < good.frames.size(); ++i)
    ASSERT_EQ(bad.frames[i], good.frames[i]) << "frame " << i + 1;
  if (asset.handles[0] == &titleBgm && refused)
    EXPECT_TRUE(bad.sounds.empty());
  else
    EXPECT_EQ(bad.sounds, good.sounds);
}

INSTANTIATE_TEST_SUITE_P(EachFileEachFault, BadAsset,
                         testing::Combine(testing::ValuesIn(Assets),
                                          testing::Values(Fault::Missing, Fault::Empty,
                                                          Fault::Truncated, Fault::NotAFile,
                                                          Fault::Folder, Fault::NoPermission)),
                         [](const auto& info) {
                           std::string name =
                               fs::path(std::get<0>(info.param).file).stem().string() + "_" +
                               Name(std::get<1>(info.param));
                           return name;
                         });

// A sheet that is a good picture but too small for its frames: no frame is cut from it, and
// stderr names it with the size its frames need. The game goes on to its end.
TEST(SheetTooSmall, IsNamedWithTheSizeItsFramesNeed) {
  struct Case {
    const char* sheet;
    const char* smaller;  // a picture of the game put in its place
    std::vector<const int32_t*> handles;
    const char* said;
  };
  const Case cases[] = {
      {"img/player.png", "img/shot.png", All(playerIdleImages),
       "cannot cut 2 frames of 30 x 50 from it in FOLDER: the picture is smaller than 60 x 50"},
      {"img/jump.png", "img/player.png", All(playerJumpImages),
       "cannot cut 4 frames of 30 x 50 from it in FOLDER: the picture is smaller than 120 x 50"},
  };
  for (const Case& each : cases) {
    TestFolder folder;
    CopyShippedLevel(folder);
    fs::copy_file(folder.path() / each.smaller, folder.path() / each.sheet,
                  fs::copy_options::overwrite_existing);
    testing::internal::CaptureStderr();
    const WholeGame game = PlayWholeGame("");
    const std::string said = testing::internal::GetCapturedStderr();
    std::string wanted = each.said;
    wanted.replace(wanted.find("FOLDER"), 6, folder.path().string());
    EXPECT_EQ(said, "tessarun: " + std::string(each.sheet) + ": " + wanted +
                        "; the game goes on without it\n");
    for (const int32_t* handle : each.handles) EXPECT_EQ(*handle, -1) << each.sheet;
    EXPECT_EQ(game.exitCode, 0) << each.sheet;
    EXPECT_EQ(game.screens.size(), 4u) << each.sheet;
  }
}

// The marks of the ground come from img/hit.png, but are never drawn: without them the game
// marks its cells itself, and every game on the shipped level (wins, falls, losses by contact,
// Escape) goes exactly as with the file. Random games from the soak's player, replayed.
class BadHitMarks : public testing::TestWithParam<Fault> {};

TEST_P(BadHitMarks, GamesOnTheShippedLevelGoTheSameWay) {
  TestFolder folder;
  CopyShippedLevel(folder);

  char* keys = nullptr;
  size_t keysSize = 0;
  SoakOptions options;
  options.frames = 30000;
  options.seed = 7;
  options.keysOut = open_memstream(&keys, &keysSize);
  const SoakReport played = RunSoak(options);
  std::fclose(options.keysOut);
  const std::string keysText(keys, keysSize);
  std::free(keys);
  ASSERT_EQ(played.violation, "");
  // The games to compare include a win and a loss by falling.
  ASSERT_GT(played.won, 0);
  ASSERT_GT(played.lostByFalling, 0);

  std::string error;
  const auto script = ParseReplayScript(keysText, error);
  ASSERT_TRUE(script) << error;
  auto replay = [&] {
    char* buffer = nullptr;
    size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    RunReplay(*script, out);
    std::fclose(out);
    std::string output(buffer, size);
    std::free(buffer);
    return output;
  };
  const std::string good = replay();
  Spoil(folder, "img/hit.png", GetParam());
  const std::string bad = replay();
  EXPECT_EQ(hitImages[0], -1);
  EXPECT_EQ(hitImages[1], -2);
  EXPECT_TRUE(bad == good) << "the games differ with img/hit.png " << Name(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EachFault, BadHitMarks,
                         testing::Values(Fault::Missing, Fault::Empty, Fault::Truncated,
                                         Fault::NotAFile),
                         [](const auto& info) { return std::string(Name(info.param)); });

}  // namespace
