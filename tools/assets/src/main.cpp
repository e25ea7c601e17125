// tessarun-assets: makes all of Tessarun's pictures, its level files and its title music (as
// a WAV file, which generate.sh encodes to MP3) from the text sources in tools/assets.
//
//   tessarun-assets SOURCES OUT WAV [--route REPLAY]
//
// SOURCES is tools/assets, OUT the folder the game runs from (img/, map.csv, collision.csv
// are written there, the level as a Tiled map in tiled/, the installed icons in
// packaging/linux/icons/hicolor/ and the web page's in packaging/web/), WAV where the music
// goes. --route also writes a replay script that wins the level with the fewest jumps. The level is checked first; a broken rule stops everything
// with a message and status 1.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap_font.h"
#include "icon.h"
#include "ico_file.h"
#include "level_layout.h"
#include "level_rules.h"
#include "level_sim.h"
#include "pixel_art.h"
#include "png_file.h"
#include "score.h"
#include "screens.h"
#include "synth.h"
#include "tile_sheet.h"
#include "tiled_map.h"
#include "wav_file.h"

namespace {

// The size the game cuts each sheet into: frames across, frame width and height.
struct SheetSize {
  const char* path;
  int frames, width, height;
};
constexpr SheetSize SheetSizes[] = {
    {"img/player.png", 2, 30, 50},  {"img/playerRun.png", 4, 30, 50},     {"img/jump.png", 4, 30, 50},
    {"img/playerDamaged.png", 2, 30, 50}, {"img/enemy.png", 4, 30, 30},   {"img/enemyDamaged.png", 2, 30, 30},
    {"img/shot.png", 1, 40, 30},    {"img/hit.png", 2, 40, 40},           {"img/tiled.png", 16, 40, 40},
};

void CheckSize(const std::string& path, const Image& image) {
  for (const SheetSize& size : SheetSizes)
    if (path == size.path) {
      if (image.width() != size.frames * size.width || image.height() != size.height)
        throw std::runtime_error(path + " is " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                                 ", the game cuts it into " + std::to_string(size.frames) + " frames of " +
                                 std::to_string(size.width) + "x" + std::to_string(size.height));
      return;
    }
  throw std::runtime_error(path + " is not a picture the game loads");
}

bool Opaque(const Image& image) {
  for (const Rgba& p : image.pixels())
    if (p.a != 255) return false;
  return true;
}

int Run(const std::string& sources, const std::string& out, const std::string& wavPath, const std::string& routePath) {
  PixelArt art;
  for (const char* name : {"hero", "enemy", "shot", "tiles", "marks", "icon"})
    art.Load(ReadSourceFile(sources + "/art/" + name + ".txt"));
  const auto sheets = art.LoadSheets(ReadSourceFile(sources + "/art/sheets.txt"));

  std::vector<std::string> tileNames;
  LevelFacts facts;
  for (const SheetEntry& sheet : sheets) {
    const Image image = art.RenderSheet(sheet);
    CheckSize(sheet.path, image);
    if (sheet.path == "img/tiled.png") {
      tileNames = sheet.frames;
      for (size_t i = 0; i < sheet.frames.size(); ++i) {
        facts.opaqueTile.push_back(Opaque(image.Cropped(static_cast<int>(i) * 40, 0, 40, 40)));
        if (sheet.frames[i] == "tile-goal-flag") facts.flagTile = static_cast<int>(i);
      }
      // The tile row must be fully transparent where the first tile, the empty cell, is.
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
          if (image.At(x, y).a != 0) throw std::runtime_error(sheet.where + ": tile 0 must be empty, it fills every open cell");
      SavePng(MakeTiledSheet(image), out + "/" + sheet.path);
    } else {
      SavePng(image, out + "/" + sheet.path);
    }
  }
  if (tileNames.size() != 16) throw std::runtime_error("the sheet list needs img/tiled.png with 16 tiles");

  const BitmapFont font(ReadSourceFile(sources + "/art/font.txt"));
  SavePng(MakeTitleScreen(font, art), out + "/img/start.png");
  SavePng(MakeWinScreen(font, art), out + "/img/win.png");
  SavePng(MakeLoseScreen(font, art), out + "/img/loose.png");
  SavePng(MakeIcon(art, WindowIconSize), out + "/img/icon.png");
  std::vector<std::string> iconPngs;
  for (int size : IconSizes) {
    const std::string folder = out + "/packaging/linux/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
    std::filesystem::create_directories(folder);
    SavePng(MakeIcon(art, size), folder + "/tessarun.png");
    iconPngs.push_back(ReadBinaryFile(folder + "/tessarun.png"));
  }
  std::filesystem::create_directories(out + "/packaging/web");
  for (int size : WebIconSizes) SavePng(MakeIcon(art, size), out + "/packaging/web/icon-" + std::to_string(size) + ".png");
  std::filesystem::create_directories(out + "/packaging/windows");
  WriteFile(out + "/packaging/windows/tessarun.ico", IcoFile(iconPngs));

  const LevelGrid level = BuildLevel(ReadSourceFile(sources + "/level/layout.txt"),
                                     ReadSourceFile(sources + "/level/legend.txt"), tileNames);
  const auto problems = CheckLevel(level, facts);
  for (const auto& problem : problems) std::fprintf(stderr, "level: %s\n", problem.c_str());
  if (!problems.empty()) return 1;
  WriteFile(out + "/map.csv", MapCsv(level));
  WriteFile(out + "/collision.csv", CollisionCsv(level));
  // The same level for the Tiled editor, beside its tilesets; in a folder of its own, as the
  // game reads none of it.
  std::filesystem::create_directories(out + "/tiled");
  WriteFile(out + "/tiled/tessarun.tmx", TiledMap(level));
  WriteFile(out + "/tiled/tiles.tsx", TiledTilesTileset());
  WriteFile(out + "/tiled/collision.tsx", TiledCollisionTileset());
  SavePng(MakeCollisionMarks(), out + "/tiled/collision.png");
  if (!routePath.empty()) {
    const auto route = FindWinningRoute(level);
    WriteFile(routePath, "# Wins the level from the title: Enter, then the right arrow held all the way, with\n"
                         "# B pressed for one frame at each jump.\n" +
                             RouteAsReplay(*route, FramesToGoal));
  }

  const Score score = ReadScore(ReadSourceFile(sources + "/music/title.txt"));
  const StereoSamples music = Synthesize(score, 1.5);
  SaveWav(music, wavPath);
  std::printf("tessarun-assets: pictures and level written to %s, %.1f s of music to %s\n", out.c_str(),
              music.Seconds(), wavPath.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string routePath;
  if (argc == 6 && std::string(argv[4]) == "--route") routePath = argv[5];
  else if (argc != 4) {
    std::fprintf(stderr, "usage: tessarun-assets SOURCES OUT WAV [--route REPLAY]\n");
    return 2;
  }
  try {
    return Run(argv[1], argv[2], argv[3], routePath);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tessarun-assets: %s\n", error.what());
    return 1;
  }
}
