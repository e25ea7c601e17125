// tessarun-level: the level maker's tool, run in a folder that holds map.csv, collision.csv and
// img/. It reads the level files exactly as the game does.
//
//   tessarun-level check           every problem as FILE:LINE:COLUMN: message; status 0 when the
//                                  game would accept both files, 1 otherwise
//   tessarun-level dump            the grids as the game holds them after loading
//   tessarun-level render OUT.png  the whole level as one 5760 x 1080 picture, tiles over black
// The tool keeps its own main: SDL is not to replace it with one of its own (as on Windows).
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "stage/level_file.h"

namespace {

constexpr int TileSize = 40;

struct LevelFile {
  const char* name;
  int maxValue;
};
constexpr LevelFile MapFile{"map.csv", 15};
constexpr LevelFile CollisionFile{"collision.csv", 1};

// Reads one file and prints its problems; gives its numbers when the game would accept it.
std::optional<LevelNumbers> Read(const LevelFile& file, std::FILE* problemsOut) {
  try {
    LevelFileReader reader = ReadLevelFile(file.name, file.maxValue);
    for (const LevelProblem& problem : reader.problems())
      std::fprintf(problemsOut, "%s:%lld:%lld: %s\n", file.name,
                   static_cast<long long>(problem.line), static_cast<long long>(problem.column),
                   problem.message.c_str());
    const int64_t unlisted = reader.problemCount() - static_cast<int64_t>(reader.problems().size());
    if (unlisted > 0)
      std::fprintf(problemsOut, "%s: and %lld more problems\n", file.name,
                   static_cast<long long>(unlisted));
    if (reader.problemCount() > 0) return std::nullopt;
    return reader.numbers();
  } catch (const LevelFileError& error) {
    std::fprintf(problemsOut, "%s\n", error.what());
    return std::nullopt;
  }
}

int Check() {
  const bool mapGood = Read(MapFile, stdout).has_value();
  const bool collisionGood = Read(CollisionFile, stdout).has_value();
  return mapGood && collisionGood ? 0 : 1;
}

int Dump() {
  const auto map = Read(MapFile, stderr);
  const auto collision = Read(CollisionFile, stderr);
  if (!map || !collision) return 1;
  std::printf("map\n");
  for (int row = 0; row < LevelRows; ++row) {
    for (int column = 0; column < LevelColumns; ++column) {
      if (column > 0) std::putchar(',');
      if (int n = map->cell[column][row]; n != LevelNumbers::NoValue) std::printf("%d", n);
    }
    std::putchar('\n');
  }
  std::printf("collision\n");
  for (int row = 0; row < LevelRows; ++row) {
    for (int column = 0; column < LevelColumns; ++column) {
      const int n = collision->cell[column][row];
      std::putchar(n == 1 ? '#' : n == 0 ? '.' : '_');
    }
    std::putchar('\n');
  }
  return 0;
}

int Render(const char* out) {
  const auto map = Read(MapFile, stderr);
  if (!map) return 1;
  SDL_Surface* sheet = IMG_Load("img/tiled.png");
  if (!sheet) {
    std::fprintf(stderr, "img/tiled.png: cannot load it: %s\n", IMG_GetError());
    return 1;
  }
  // Drawn as the game draws a tile: zero-alpha pixels left out, and in a sheet without alpha
  // its pure black pixels.
  if (sheet->format->Amask == 0) SDL_SetColorKey(sheet, SDL_TRUE, SDL_MapRGB(sheet->format, 0, 0, 0));
  SDL_Surface* level = SDL_CreateRGBSurfaceWithFormat(0, LevelColumns * TileSize,
                                                      LevelRows * TileSize, 32,
                                                      SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(level, nullptr, SDL_MapRGBA(level->format, 0, 0, 0, 255));
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row) {
      const int n = map->cell[column][row];
      if (n == LevelNumbers::NoValue || (n + 1) * TileSize > sheet->w || TileSize > sheet->h)
        continue;
      SDL_Rect from{n * TileSize, 0, TileSize, TileSize};
      SDL_Rect to{column * TileSize, row * TileSize, TileSize, TileSize};
      SDL_BlitSurface(sheet, &from, level, &to);
    }
  const bool saved = IMG_SavePNG(level, out) == 0;
  if (!saved) std::fprintf(stderr, "%s: cannot write it: %s\n", out, IMG_GetError());
  SDL_FreeSurface(level);
  SDL_FreeSurface(sheet);
  return saved ? 0 : 1;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tessarun-level check | dump | render OUT.png\n"
               "run it in the folder that holds map.csv, collision.csv and img/\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "check") == 0) return Check();
  if (argc == 2 && std::strcmp(argv[1], "dump") == 0) return Dump();
  if (argc == 3 && std::strcmp(argv[1], "render") == 0) return Render(argv[2]);
  return Usage();
}
