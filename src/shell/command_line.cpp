// The command line: see command_line.h.
#include "shell/command_line.h"

#include <optional>
#include <string_view>

#include "files/quoted.h"
#include "options/options.h"
#include "platform/platform.h"
#include "runs/game_version.h"

namespace {

// A window as large as 16384 pixels on a side is more than any desktop, and still a size that
// every window system accepts; the smallest is the smallest the window can be dragged to.
constexpr int MaximumSide = 16384;

// A decimal number of at most five digits, nothing else.
bool ReadSide(std::string_view text, int& side) {
  // Five digits are enough for 16384 and keep the sum at 99999 or less, so the int below cannot
  // overflow. Refusing empty text is what turns away "x768" and "1366x".
  if (text.empty() || text.size() > 5) return false;
  // Written before the text is known to be good: "12a" returns false with 12 left in side, so a
  // caller may use side only after true.
  side = 0;
  for (const char digit : text) {
    // Signs and spaces are refused here too, so a side read successfully is never negative.
    if (digit < '0' || digit > '9') return false;
    // Each digit shifts the earlier ones one decimal place: "768" gives 7, then 76, then 768.
    side = side * 10 + (digit - '0');
  }
  return true;
}

// WIDTHxHEIGHT, as the window's interior; "" when it will do, else why not.
std::string ReadWindowSize(std::string_view text, DisplayChoice& display) {
  const std::string quoted = Quoted(text);
  // The first 'x' splits the text. In "1366x768x2" the second half is "768x2", which ReadSide
  // refuses; a capital X is no separator.
  const size_t cross = text.find('x');
  int width = 0, height = 0;
  // The npos test must come first: npos + 1 wraps to 0, and the second substr would then take the
  // whole text as the height. The || stops before that.
  if (cross == std::string_view::npos || !ReadSide(text.substr(0, cross), width) ||
      !ReadSide(text.substr(cross + 1), height))
    return "bad window size " + quoted + ": give WIDTHxHEIGHT, for example 1366x768";
  // One short side is enough to refuse: 1366x100 fails on its height although the width is fine.
  if (width < MinimumWindowWidth || height < MinimumWindowHeight)
    return "window size " + quoted + " is too small: at least " +
           std::to_string(MinimumWindowWidth) + "x" + std::to_string(MinimumWindowHeight);
  if (width > MaximumSide || height > MaximumSide)
    return "window size " + quoted + " is too large: at most " + std::to_string(MaximumSide) +
           " on a side";
  // Stored only once both sides have passed every check, so a refused size leaves display as it
  // was. Given twice, the later --window replaces the earlier.
  display.windowWidth = width;
  display.windowHeight = height;
  return "";
}

// Builds on a fresh CommandLine, so options read before the refused one are dropped and the caller
// gets only the action and the reason. `why` comes without a full stop, since the hint about
// --help is added to its end.
CommandLine Refused(std::string why) {
  CommandLine line;
  line.action = CommandLine::Refuse;
  line.refusal = std::move(why) + " (tessarun --help lists the options)";
  return line;
}

// Where the game's files are looked for, as this system's installs lay them out.
std::string PlacesText() {
  // Both texts begin in the middle of a sentence: HelpText breaks off after "img/," and this
  // carries on with "sound/)". Reword the two together.
  const std::string installed = InstalledFilesFolder();
  if (installed.empty())
    return "sound/) in the working directory, then in the folder the program is in: a\n"
           "folder holding only map.csv and collision.csv plays that level with the game's\n"
           "own pictures and music.\n";
  return "sound/) in the working directory, then in the folder the program is in, then in\n" +
         installed +
         " beside that folder: a folder holding only map.csv and\n"
         "collision.csv plays that level with the installed pictures and music.\n";
}

// Where the runs are kept, where this system keeps them.
std::string RunsText() {
  const std::string folder = RunsFolder();
  // With no folder the whole paragraph drops out of the help. Otherwise the text ends in a blank
  // line, so that "Exit status" stands apart either way.
  if (folder.empty()) return "";
  return "Every game is kept as a run in " + folder +
         ":\nlast.run, and each level's best run (best-XXXXXXXXXXXX.run). tessarun-replay\n"
         "--verify RUN plays a run again and says how it ended.\n\n";
}

// For a message box, which would show a last newline as an empty line.
std::string WithoutLastNewline(std::string text) {
  // Takes off one newline at most; the emptiness test is needed because back() on an empty string
  // is undefined.
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // Starts at 1 to pass over the program's name. With no further arguments the loop does not run
  // and the defaults stand: Play, in a window that fits the desktop.
  for (int index = 1; index < argc; ++index) {
    // A null entry is read as "", since a string_view cannot be made from a null pointer.
    const std::string_view argument = argv[index] ? argv[index] : "";
    if (argument == "--fullscreen") {
      line.display.fullscreen = true;
      continue;
    }
    std::optional<std::string_view> value;
    if (ReadOptionValue(argc, argv, index, "--window", value)) {
      // Only a missing value is caught here; an empty one goes on to ReadWindowSize, which refuses
      // it for having no 'x'.
      if (!value) return Refused("--window needs a size, for example --window 1366x768");
      std::string why = ReadWindowSize(*value, line.display);
      if (!why.empty()) return Refused(std::move(why));
      continue;
    }
    if (ReadOptionValue(argc, argv, index, "--record", value)) {
      // An empty name is refused because "" in recordFile means no recording: let through, the
      // option would be silently ignored. The same holds for --watch and --level below.
      if (!value || value->empty())
        return Refused("--record needs a file, for example --record game.run");
      line.recordFile = std::string(*value);
      continue;
    }
    if (ReadOptionValue(argc, argv, index, "--watch", value)) {
      if (!value || value->empty())
        return Refused("--watch needs a run, for example --watch last.run");
      // Whether this clashes with --record or --level is checked only after the loop, so the order
      // of the options does not matter.
      line.watchFile = std::string(*value);
      continue;
    }
    if (ReadOptionValue(argc, argv, index, "--level", value)) {
      if (!value || value->empty())
        return Refused("--level needs a Tiled map, for example --level tiled/tessarun.tmx");
      line.levelFile = std::string(*value);
      continue;
    }
    // Whatever no branch above took ends the reading here, as a refusal, the help or the version.
    // So "--help --window 5" shows the help, while "--window 5 --help" is refused for its size.
    OtherArgument other = ReadOtherArgument(argument);
    if (other.kind == OtherArgument::Refused) return Refused(std::move(other.why));
    line.action =
        other.kind == OtherArgument::Help ? CommandLine::ShowHelp : CommandLine::ShowVersion;
    // Returning from inside the loop skips the checks on pairs below: --watch and --record
    // together with --help still show the help.
    return line;
  }
  // A watched run is not played, so there is no game to record.
  if (!line.watchFile.empty() && !line.recordFile.empty())
    return Refused("--watch and --record cannot go together: a watched run is not recorded");
  // A run names the CSV files it was played on; a Tiled map's runs are watched in the folder
  // `tessarun-level import` writes its files to.
  if (!line.watchFile.empty() && !line.levelFile.empty())
    return Refused("--watch and --level cannot go together: import the map and watch there");
  return line;
}

// The text is put together on the first call and kept in a static, so the pointer returned stays
// valid after the call and the folders named are those found at that time.
const char* HelpText() {
  static const std::string text =
      "Usage: tessarun [--fullscreen] [--window WIDTHxHEIGHT] [--record FILE]\n"
      "                [--level LEVEL.tmx]\n"
      "  or:  tessarun [--fullscreen] [--window WIDTHxHEIGHT] --watch RUN\n"
      "Run and jump through one level, shoot the creature for points, reach the goal at\n"
      "the right end. The game looks for each of its files (map.csv, collision.csv, img/,\n" +
      PlacesText() +
      "\n"
      "Options:\n"
      "  --fullscreen            start fullscreen\n"
      "  --window WIDTHxHEIGHT   start in a window of that inner size, e.g. 1366x768\n"
      "                          (at least 480x270; without it the window fits the desktop)\n"
      "  --record FILE           write each game's run to FILE too (the last game's\n"
      "                          when several); every run is kept in the runs folder\n"
      "  --level LEVEL.tmx       play the level of that Tiled map in place of map.csv\n"
      "                          and collision.csv\n"
      "  --watch RUN             play the run kept in RUN again, with the keys below\n"
      "  --help                  show this help and quit\n"
      "  --version               show the version and quit\n"
      "\n"
      "Keys (gamepad):\n"
      "  Enter (Start)              on the title: start a game; the keypad's Enter too\n"
      "  Right, Left (D-pad, stick) run; steer the shot\n"
      "  B (A, the south button)    jump\n"
      "  Space (X, the west button) fire; on the win and lose screens: back to the title,\n"
      "                             or, with Escape held, quit\n"
      "  Escape (Back)              in play: leave the game; still held a second later:\n"
      "                             quit. On the win and lose screens Escape alone does\n"
      "                             nothing: hold it and press Space to quit\n"
      "  F11, Alt+Enter             fullscreen, and back to the window\n"
      "Keys count by their place: B is the key where B lies on a US keyboard, whatever\n"
      "the layout prints on it. A gamepad may be plugged in at any time.\n"
      "\n"
      "Keys while watching a run (gamepad):\n"
      "  Space (X)                  pause, and go on\n"
      "  Right (D-pad right)        one frame on, while paused\n"
      "  Up, Down (D-pad up, down)  faster, slower: 1/4, 1/2, 1, 2, 4, 8, 16 times\n"
      "  PageUp, PageDown (left,    five seconds back, five seconds on\n"
      "    right shoulder)\n"
      "  Home (Y, the north button) back to the start\n"
      "  Escape (Back)              leave; at the run's end its picture stays till then\n"
      "A line over the picture shows the time, the frame and the speed.\n"
      "\n"
      "The window can be resized and maximised: the picture keeps its shape.\n"
      "\n"
      "Saving the level's files (map.csv, collision.csv, or the Tiled map) while the\n"
      "game runs shows the new level within a second: in play, play starts again on\n"
      "it; on the other screens the next game plays it. A save the game cannot use is\n"
      "shown on the screen as tessarun-level check names it, and the level before it\n"
      "plays on until a save mends it.\n"
      "\n" +
      RunsText() +
      "Exit status: 0 when the player has left the game, 1 when it cannot start (no\n"
      "display, a level file it cannot use at start, a run to watch that is damaged,\n"
      "of a newer format or of another level), 2 for an option it does not know.\n";
  return text.c_str();
}

const char* VersionText() {
  // Beginning with a std::string makes each + join text; the static keeps the returned pointer
  // valid as in HelpText.
  static const std::string text = std::string("tessarun ") + GameVersion() + "\n";
  return text.c_str();
}

// Tests only for Refuse and ShowVersion, and anything else gets the help. Play would therefore
// print the help too, so the caller has to sort it out first.
int AnswerCommandLine(const CommandLine& line) {
  if (line.action == CommandLine::Refuse) {
    // In a box the player cannot type --help after reading the refusal: the options follow.
    const std::string refusal = "tessarun: " + line.refusal;
    // The first text is the refusal alone, the second the refusal, a blank line and the help.
    ShowCommandLineText((refusal + "\n").c_str(), 1,
                        (refusal + "\n\n" + WithoutLastNewline(HelpText())).c_str());
    return 2;
  }
  const char* text = line.action == CommandLine::ShowVersion ? VersionText() : HelpText();
  // The temporary string lives until the end of this statement, so its c_str() holds for the whole
  // call.
  ShowCommandLineText(text, 0, WithoutLastNewline(text).c_str());
  return 0;
}
