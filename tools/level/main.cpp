// tessarun-level: the level maker's tool, run in a folder that holds map.csv and collision.csv.
// It reads the level files exactly as the game does, and finds the tile sheet as the game finds
// its pictures: in that folder, or beside the tool as an install lays the game out.
//
//   tessarun-level check           every problem as FILE:LINE:COLUMN: message; status 0 when the
//                                  game would accept both files, 1 otherwise
//   tessarun-level dump            the grids as the game holds them after loading
//   tessarun-level render OUT.png  the whole level as one 5760 x 1080 picture, tiles over black
//   tessarun-level import LEVEL.tmx  map.csv and collision.csv written from a Tiled map
//   tessarun-level solve           whether the level can be won, and how (solve.h)
//
// Exit status: 0 for a good level, 1 when a level file or the Tiled map has problems or cannot
// be read or the output cannot be written, 2 for a command line it cannot use or an OUT that is
// a file render reads (map.csv, collision.csv, the tile sheet). solve has its own: see its help.
//
// The tool keeps its own main: SDL is not to replace it with one of its own (as on Windows).
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "files/game_files.h"
#include "files/quoted.h"
#include "files/sha256.h"
#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "stage/collision_map.h"
#include "stage/level_file.h"
#include "stage/tiled_map.h"
#include "tools/command_line.h"
#include "tools/level/solve.h"
#include "tools/standard_output.h"

namespace {

namespace fs = std::filesystem;

// Also the manual page, tessarun-level(1), made from it by help2man. The tile sheet's places
// are named as they hold on every system (an install on Windows has no share folder).
constexpr Tool Level{"tessarun-level", R"(Usage: tessarun-level check
  or:  tessarun-level dump
  or:  tessarun-level render OUT.png
  or:  tessarun-level import LEVEL.tmx
  or:  tessarun-level solve [--out FILE] [--seconds N] [--picture OUT.png]
Reads the level of the working directory, map.csv and collision.csv, the way the
game reads it, or makes it from a map of the Tiled editor.

Commands:
  check           print every problem of both files as FILE:LINE:COLUMN: message,
                  and nothing for a level the game accepts
  dump            print the grids as the game holds them after loading: a line
                  "map" and its 27 rows of 144 tile numbers (empty where a cell
                  has none), then a line "collision" and its 27 rows of 144 cells
                  (# solid, . open, _ none)
  render OUT.png  draw the whole level, 5760 x 1080 pixels, into the PNG file
                  OUT.png, its tiles over black, written whole or not at all
                  (a full disk leaves the OUT.png there was); it prints nothing
  import LEVEL.tmx
                  write map.csv and collision.csv into the working directory
                  from the Tiled map LEVEL.tmx, as the game's own are written;
                  it prints nothing. The map is orthogonal, 144 x 27 tiles of
                  40 x 40 pixels, and holds both of the game's tilesets: "tiles"
                  (tiles.tsx, the game's tile sheet: tile n of its top row is
                  map.csv's n, 0 to 15) and "collision" (collision.tsx: 0 open,
                  1 solid). Its tile layer "map" takes the tiles, and its tile
                  layer "collision" the marks, in Tiled's CSV layer format (its
                  default). An empty cell is tile 0, and open. A map the level
                  cannot come from (XML that is not well-formed, another
                  orientation, size or tile size, a tileset or a layer missing,
                  another layer format, a tile from another tileset or beyond
                  the game's, a flipped tile) is refused with every problem it
                  has, one a line as LEVEL.tmx:LINE:COLUMN: message (the first
                  100, then how many more), and neither file is written: both
                  are written whole or not at all. The shipped level's map is
                  tiled/tessarun.tmx.
  solve           find out whether the level can be won: play it without a
                  window, with the game's own rules, over every key a player can
                  hold in each frame (Left, Right, B and Space), from the first
                  frame of play. It prints one line. For the fastest win there
                  is (with the most score its steps allow):
                  winnable: won in 549 frames (9.15 s), score 300, hit points 80
                  and writes it as a run (route.run) that tessarun-replay
                  --verify checks and tessarun --watch shows. Once every state
                  play can reach has been seen without a win:
                  not winnable: no route past x = 2480 (map.csv column 62)
                  naming the farthest place the hero reached: the level x of
                  his centre in pixels, and its column counted from 0, as
                  Tiled counts them. A search that runs out of time or memory
                  first says so, with how far it got.
    --out FILE    write the route to FILE instead of route.run
    --seconds N   give the search N seconds (default 60; a fraction will do)
    --picture OUT.png
                  draw the level as render draws it, with the places the hero
                  reached marked in green and the farthest x in red, or, for a
                  winnable level, the route in yellow

render takes the tiles from img/tiled.png, found where the game finds its
pictures: in the working directory, then in the program's folder, then where an
install puts the game's files. So a folder holding only map.csv and
collision.csv is drawn with the installed tiles.

Options:
  --help     show this help and quit
  --version  show the version and quit

Exit status: 0 for a good level, 1 when a level file or the Tiled map has
problems or cannot be read or the output cannot be written, 2 when the command
line cannot be used or OUT.png is a file that render reads (map.csv,
collision.csv, the tile sheet).
solve: 0 winnable, 1 not winnable, 2 not known within the time or memory (or a
command line it cannot use), 3 when a level file has problems (said as check
says them, on stderr). Its answer is printed first, whatever follows; a route,
a picture or an answer that cannot be written (a full disk, a tile sheet not
found) is said on stderr after it, and the status is then 1, as for the other
commands.
)"};

// Prints the problems kept of a file, one a line as FILE:LINE:COLUMN: message, and how many
// more there are.
void PrintProblems(std::FILE* out, const char* file, const std::vector<LevelProblem>& problems,
                   int64_t problemCount) {
  for (const LevelProblem& problem : problems)
    std::fprintf(out, "%s:%lld:%lld: %s\n", file, static_cast<long long>(problem.line),
                 static_cast<long long>(problem.column), problem.message.c_str());
  const int64_t unlisted = problemCount - static_cast<int64_t>(problems.size());
  if (unlisted > 0)
    std::fprintf(out, "%s: and %lld more problems\n", file, static_cast<long long>(unlisted));
}

// Reads one file and prints its problems; gives its numbers when the game would accept it, and
// the bytes read in `bytes` when asked.
std::optional<LevelNumbers> Read(const LevelFileKind& file, std::FILE* problemsOut,
                                 std::string* bytes = nullptr) {
  try {
    LevelFileReader reader = ReadLevelFile(file.name, file.maxValue, bytes);
    PrintProblems(problemsOut, file.name, reader.problems(), reader.problemCount());
    if (reader.problemCount() > 0) return std::nullopt;
    return reader.numbers();
  } catch (const LevelFileError& error) {
    std::fprintf(problemsOut, "%s\n", error.what());
    return std::nullopt;
  }
}

int Check() {
  const bool mapGood = Read(MapLevelFile, stdout).has_value();
  const bool collisionGood = Read(CollisionLevelFile, stdout).has_value();
  return mapGood && collisionGood ? 0 : 1;
}

int Dump() {
  const auto map = Read(MapLevelFile, stderr);
  const auto collision = Read(CollisionLevelFile, stderr);
  if (!map || !collision) return 1;
  std::printf("map\n%s", LevelFileText(*map).c_str());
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

// Both name one file, whatever the names: "./map.csv", an absolute path, a link.
bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(PathFromUtf8(a), PathFromUtf8(b), error);
}

// The bytes of a file being made in memory, and where the next write goes.
struct Memory {
  std::string bytes;
  size_t at = 0;
};

Memory& MemoryOf(SDL_RWops* file) { return *static_cast<Memory*>(file->hidden.unknown.data1); }

Sint64 SDLCALL MemorySize(SDL_RWops* file) {
  return static_cast<Sint64>(MemoryOf(file).bytes.size());
}

Sint64 SDLCALL MemorySeek(SDL_RWops* file, Sint64 offset, int whence) {
  Memory& memory = MemoryOf(file);
  const Sint64 from = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(memory.at)
                                              : static_cast<Sint64>(memory.bytes.size());
  if (from + offset < 0) return SDL_SetError("seek before the start");
  memory.at = static_cast<size_t>(from + offset);
  return from + offset;
}

size_t SDLCALL MemoryRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

size_t SDLCALL MemoryWrite(SDL_RWops* file, const void* data, size_t size, size_t count) {
  Memory& memory = MemoryOf(file);
  const size_t length = size * count;
  if (memory.bytes.size() < memory.at + length) memory.bytes.resize(memory.at + length);
  std::memcpy(memory.bytes.data() + memory.at, data, length);
  memory.at += length;
  return count;
}

int SDLCALL MemoryClose(SDL_RWops* file) {
  SDL_FreeRW(file);
  return 0;
}

// The picture as PNG bytes. It is made in memory and written by SavePng, which checks every
// step: saved straight to a file, SDL_image does not say when its last bytes never reach the
// disk, and a full disk left a cut-off picture behind a status of 0.
bool EncodePng(SDL_Surface* picture, std::string& png) {
  Memory memory;
  SDL_RWops* file = SDL_AllocRW();
  if (!file) return false;
  file->type = SDL_RWOPS_UNKNOWN;
  file->hidden.unknown.data1 = &memory;
  file->size = MemorySize;
  file->seek = MemorySeek;
  file->read = MemoryRead;
  file->write = MemoryWrite;
  file->close = MemoryClose;
  if (IMG_SavePNG_RW(picture, file, 1) != 0) return false;
  png = std::move(memory.bytes);
  return true;
}

// Writes the bytes to the file named, whole or not at all; says why on stderr when it cannot.
bool WriteFile(const char* name, std::string_view bytes) {
  FileError error;
  if (WriteFileWhole(name, bytes, error)) return true;
  std::fprintf(stderr, "%s: %s: %s\n", name, error.failure.c_str(), error.reason.c_str());
  return false;
}

// OUT is where the picture goes, never a file the render reads: "render map.csv" would
// otherwise put a picture where the level was, without a word. `asked` is the command as given
// ("render OUT", "solve --out FILE"), `hint` what the operand is for.
bool WouldWriteOverItsFiles(const char* out, const std::string& sheet, const std::string& asked,
                            const char* hint) {
  for (const LevelFileKind& file : {MapLevelFile, CollisionLevelFile})
    if (SameFile(out, file.name)) {
      std::fprintf(stderr, "tessarun-level: %s would write over the level's %s; %s\n",
                   asked.c_str(), file.name, hint);
      return true;
    }
  if (!sheet.empty() && SameFile(out, sheet)) {
    std::fprintf(stderr, "tessarun-level: %s would write over the tile sheet %s; %s\n",
                 asked.c_str(), sheet.c_str(), hint);
    return true;
  }
  return false;
}

constexpr const char* PictureHint = "OUT is the PNG to write, e.g. level.png";

// The tiles are found as the game finds its pictures (files/game_files.h): in the working
// directory, then in the tool's folder and where this system's installs put the game's files,
// so that a level maker's folder holding only map.csv and collision.csv draws with the
// installed tiles.
constexpr const char* TileSheet = "img/tiled.png";

// The level's tiles over black, 5760 x 1080; null when the tile sheet cannot be had, said on
// stderr.
SDL_Surface* DrawLevel(const LevelNumbers& map, const std::vector<fs::path>& folders,
                       const std::string& sheetPath) {
  if (sheetPath.empty()) {
    std::fprintf(stderr, "%s\n", NotFoundMessage(folders, TileSheet).c_str());
    return nullptr;
  }
  SDL_Surface* sheet = IMG_Load(sheetPath.c_str());
  if (!sheet) {
    std::fprintf(stderr, "%s: cannot load it: %s\n", sheetPath.c_str(), IMG_GetError());
    return nullptr;
  }
  // Drawn as the game draws a tile: zero-alpha pixels left out, and in a sheet without alpha
  // its pure black pixels.
  if (sheet->format->Amask == 0)
    SDL_SetColorKey(sheet, SDL_TRUE, SDL_MapRGB(sheet->format, 0, 0, 0));
  SDL_Surface* level = SDL_CreateRGBSurfaceWithFormat(
      0, LevelColumns * CellSize, LevelRows * CellSize, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(level, nullptr, SDL_MapRGBA(level->format, 0, 0, 0, 255));
  for (int column = 0; column < LevelColumns; ++column)
    for (int row = 0; row < LevelRows; ++row) {
      const int n = map.cell[column][row];
      if (n == LevelNumbers::NoValue || (n + 1) * CellSize > sheet->w || CellSize > sheet->h)
        continue;
      SDL_Rect from{n * CellSize, 0, CellSize, CellSize};
      SDL_Rect to{column * CellSize, row * CellSize, CellSize, CellSize};
      SDL_BlitSurface(sheet, &from, level, &to);
    }
  SDL_FreeSurface(sheet);
  return level;
}

// The picture written to `out` as a PNG, whole or not at all (beside it first, then renamed
// over it, as runs are kept): a disk that fills up leaves the picture there was, not a cut-off
// one. False, said on stderr, when it cannot be.
bool SavePng(SDL_Surface* picture, const char* out) {
  std::string png;
  if (!EncodePng(picture, png)) {
    std::fprintf(stderr, "%s: cannot make the picture: %s\n", out, IMG_GetError());
    return false;
  }
  return WriteFile(out, png);
}

int Render(const char* out) {
  const std::vector<fs::path> folders = ProgramGameFolders();
  const std::string sheetPath = FindGameFile(folders, TileSheet);
  if (WouldWriteOverItsFiles(out, sheetPath, std::string("render ") + out, PictureHint)) return 2;
  const auto map = Read(MapLevelFile, stderr);
  if (!map) return 1;
  SDL_Surface* level = DrawLevel(*map, folders, sheetPath);
  if (!level) return 1;
  const bool saved = SavePng(level, out);
  SDL_FreeSurface(level);
  return saved ? 0 : 1;
}

// Both files come from the map, or neither does: each is written beside its place first, and
// only once both are whole do they take the old ones' places. Only the second of the two renames
// failing, which in one folder hardly happens, could leave a new map.csv beside an old
// collision.csv; it is said on stderr, with status 1.
int Import(const char* tmx) {
  TiledMapReading reading;
  try {
    reading = ReadTiledMapFile(tmx);
  } catch (const LevelFileError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  // Every problem at once, as check says a level file's.
  if (reading.problemCount > 0) {
    PrintProblems(stderr, tmx, reading.problems, reading.problemCount);
    return 1;
  }
  const TiledLevel& level = reading.level;
  struct Output {
    const char* name;
    std::string scratch;
    std::string text;
  };
  Output outputs[] = {
      {MapLevelFile.name, std::string(MapLevelFile.name) + ".import", LevelFileText(level.map)},
      {CollisionLevelFile.name, std::string(CollisionLevelFile.name) + ".import",
       LevelFileText(level.collision)}};
  const auto removeScratch = [&] {
    std::error_code ignored;
    for (const Output& output : outputs) fs::remove(PathFromUtf8(output.scratch), ignored);
  };
  for (const Output& output : outputs)
    if (!WriteFile(output.scratch.c_str(), output.text)) {
      removeScratch();
      return 1;
    }
  for (const Output& output : outputs) {
    std::error_code error;
    fs::rename(PathFromUtf8(output.scratch), PathFromUtf8(output.name), error);
    if (error) {
      std::fprintf(stderr, "%s: cannot write it: %s\n", output.name, error.message().c_str());
      removeScratch();
      return 1;
    }
  }
  return 0;
}

// solve's answers, as its help gives them. A file that cannot be written is 1, as for the
// other commands, whatever the answer: the answer line, printed first, still says it.
constexpr int Winnable = 0, NotWinnable = 1, NotKnown = 2, CannotSolve = 3, CannotWrite = 1;

struct SolveRequest {
  const char* out = "route.run";
  const char* picture = nullptr;
  SolveLimits limits;
  bool figures = false;
};

// One pixel of the picture made `share` (of 256) of the colour given.
void Tint(SDL_Surface* picture, int x, int y, uint32_t rgb, int share) {
  if (x < 0 || y < 0 || x >= picture->w || y >= picture->h) return;
  auto* pixel = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(picture->pixels) +
                                            static_cast<size_t>(y) * picture->pitch) +
                x;
  uint32_t mixed = 0xFF000000;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t was = (*pixel >> shift) & 0xFF, want = (rgb >> shift) & 0xFF;
    mixed |= ((was * (256 - share) + want * share) >> 8) << shift;
  }
  *pixel = mixed;
}

void TintBox(SDL_Surface* picture, int x, int y, int width, int height, uint32_t rgb, int share) {
  for (int row = y; row < y + height; ++row)
    for (int column = x; column < x + width; ++column) Tint(picture, column, row, rgb, share);
}

// The level as render draws it, and over it what the search found: the route in yellow where
// there is one, else the places the hero's centre reached in green and the farthest in red.
bool DrawSolution(const LevelNumbers& map, const SolveResult& result, const char* out) {
  const std::vector<fs::path> folders = ProgramGameFolders();
  SDL_Surface* level = DrawLevel(map, folders, FindGameFile(folders, TileSheet));
  if (!level) return false;
  if (result.answer == SolveAnswer::Winnable) {
    for (const LevelPlace& place : result.routePlaces)
      TintBox(level, place.x - 5, place.y - 5, 10, 10, 0xFFE000, 224);
  } else {
    for (int column = 0; column < ReachedColumns; ++column)
      for (int row = 0; row < ReachedRows; ++row)
        if (result.reached[size_t(column) * ReachedRows + row])
          TintBox(level, column * ReachedSquare, row * ReachedSquare, ReachedSquare, ReachedSquare,
                  0x20FF40, 144);
    TintBox(level, result.farthestX - 2, 0, 5, level->h, 0xFF2020, 208);
  }
  const bool saved = SavePng(level, out);
  SDL_FreeSurface(level);
  return saved;
}

int Solve(const SolveRequest& request) {
  const std::vector<fs::path> folders = ProgramGameFolders();
  const std::string sheetPath = FindGameFile(folders, TileSheet);
  if (WouldWriteOverItsFiles(request.out, sheetPath, std::string("solve --out ") + request.out,
                             "FILE is the run to write, e.g. route.run"))
    return BadCommandLine;
  if (request.picture &&
      WouldWriteOverItsFiles(request.picture, sheetPath,
                             std::string("solve --picture ") + request.picture, PictureHint))
    return BadCommandLine;
  // The route names the level by the bytes searched: a save during the search changes the
  // files, not the level the route was found on.
  std::string mapBytes, collisionBytes;
  const auto map = Read(MapLevelFile, stderr, &mapBytes);
  const auto collision = Read(CollisionLevelFile, stderr, &collisionBytes);
  if (!map || !collision) return CannotSolve;

  const CollisionMap ground(*collision);
  SolveResult result;
  std::optional<Run> run;
  try {
    result = SolveLevel(ground, request.limits);
    if (result.answer == SolveAnswer::Winnable)
      run = RouteRun(ground, result.route, Sha256Hex(mapBytes), Sha256Hex(collisionBytes));
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "tessarun-level: %s\n", error.what());
    return CannotSolve;
  }
  const std::string where = "x = " + std::to_string(result.farthestX) + " (map.csv column " +
                            std::to_string(result.farthestX / CellSize) + ")";
  int status = NotKnown;
  switch (result.answer) {
    case SolveAnswer::Winnable:
      std::printf("winnable: %s\n", RunResultText(run->result).c_str());
      status = Winnable;
      break;
    case SolveAnswer::NotWinnable:
      std::printf("not winnable: no route past %s\n", where.c_str());
      status = NotWinnable;
      break;
    case SolveAnswer::OutOfTime:
      std::printf("not known: the %g seconds ran out first, %lld states seen; farthest %s\n",
                  request.limits.seconds, static_cast<long long>(result.statesVisited),
                  where.c_str());
      break;
    case SolveAnswer::OutOfRoom:
      // The room is the search's own limit, kept below 1 GB, not the machine's memory.
      std::printf("not known: the room for %lld states (1 GB) ran out first; farthest %s\n",
                  static_cast<long long>(result.statesVisited), where.c_str());
      break;
  }
  if (request.figures)
    std::printf(
        "searched %lld states, %lld frames of play in %.3f s: %.2f million frames a "
        "second\n",
        static_cast<long long>(result.statesVisited),
        static_cast<long long>(result.framesSimulated), result.seconds,
        result.seconds > 0 ? result.framesSimulated / result.seconds / 1e6 : 0.0);
  // The answer stands before anything is written: what cannot be written is said after it.
  // Lost itself, it is said when standard output is closed, which takes the reason from errno.
  const bool answerLost = std::fflush(stdout) != 0;
  const int answerError = errno;
  if (run) {
    if (!WriteFile(request.out, WriteRun(*run))) status = CannotWrite;
  }
  if (request.picture && !DrawSolution(*map, result, request.picture)) status = CannotWrite;
  if (answerLost) errno = answerError;
  return status;
}

// N seconds: a positive decimal number, at most a day.
bool ReadSeconds(const char* text, double& seconds) {
  if (!text || !*text) return false;
  char* end = nullptr;
  errno = 0;
  seconds = std::strtod(text, &end);
  return errno == 0 && *end == '\0' && seconds > 0 && seconds <= 86400;
}

}  // namespace

int main(int argc, char** argv) {
  std::string_view command;
  const char* out = nullptr;
  SolveRequest solve;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (command == "solve") {
      std::optional<std::string_view> value;
      if (ReadOptionValue(argc, argv, index, "--out", value)) {
        if (!value || value->empty())
          return Refuse(Level, "--out needs FILE, the run to write, e.g. route.run");
        solve.out = value->data();
        continue;
      }
      if (ReadOptionValue(argc, argv, index, "--picture", value)) {
        if (!value || value->empty())
          return Refuse(Level, "--picture needs OUT.png, the picture to write, e.g. route.png");
        solve.picture = value->data();
        continue;
      }
      if (ReadOptionValue(argc, argv, index, "--seconds", value)) {
        if (!value || !ReadSeconds(value->data(), solve.limits.seconds))
          return Refuse(Level, std::string("--seconds needs a number of seconds above 0 and at "
                                           "most 86400, e.g. --seconds 60") +
                                   (value ? ", not " + Quoted(*value) : ""));
        continue;
      }
      if (argument == "--figures") {
        solve.figures = true;
        continue;
      }
    }
    if (IsOption(argument)) return AnswerOtherArgument(Level, argument);
    if (command.empty()) {
      if (argument != "check" && argument != "dump" && argument != "render" &&
          argument != "import" && argument != "solve")
        return Refuse(Level, "unknown command " + Quoted(argument) +
                                 ": give check, dump, render OUT.png, import LEVEL.tmx or solve");
      command = argument;
    } else if ((command == "render" || command == "import") && !out) {
      out = argv[index];
    } else {
      return AnswerOtherArgument(Level, argument);
    }
  }
  if (command.empty())
    return Refuse(Level, "no command: give check, dump, render OUT.png, import LEVEL.tmx or solve");
  if (command == "render" && !out)
    return Refuse(Level, "render needs OUT.png, the picture to write, e.g. level.png");
  if (command == "import" && !out)
    return Refuse(Level, "import needs LEVEL.tmx, the Tiled map to read, e.g. tiled/tessarun.tmx");

  const int status = command == "check"    ? Check()
                     : command == "dump"   ? Dump()
                     : command == "render" ? Render(out)
                     : command == "import" ? Import(out)
                                           : Solve(solve);
  // The problems, the grids and solve's answer are worth nothing unless they reached their file.
  if (!CloseStandardOutput("tessarun-level") && (status == 0 || command == "solve")) return 1;
  return status;
}
