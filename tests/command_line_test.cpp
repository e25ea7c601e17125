// The command line: what each argument asks for, and the one line that refuses a bad one.
#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"

namespace {

CommandLine Parse(std::vector<const char*> arguments) {
  arguments.insert(arguments.begin(), "tessarun");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

struct Accepted {
  std::vector<const char*> arguments;
  CommandLine::Action action;
  bool fullscreen;
  int width, height;
};

// The options that name a file: each takes it as "NAME FILE" or "NAME=FILE".
TEST(CommandLine, RecordAndLevelTakeTheFileNamed) {
  struct FileOption {
    const char* name;
    std::string CommandLine::*file;
  };
  for (const FileOption option : {FileOption{"--record", &CommandLine::recordFile},
                                  FileOption{"--level", &CommandLine::levelFile}}) {
    SCOPED_TRACE(option.name);
    const std::string joined = std::string(option.name) + "=a b.f";
    EXPECT_EQ(Parse({option.name, "game.f"}).*option.file, "game.f");
    EXPECT_EQ(Parse({joined.c_str()}).*option.file, "a b.f");
    // The last one given stands; a file named like an option is still a file.
    EXPECT_EQ(Parse({option.name, "a.f", option.name, "--help"}).*option.file, "--help");
    EXPECT_EQ(Parse({}).*option.file, "");
  }
  // Each its own.
  const CommandLine both = Parse({"--level", "a.tmx", "--record", "a.run"});
  EXPECT_EQ(both.levelFile, "a.tmx");
  EXPECT_EQ(both.recordFile, "a.run");
}

TEST(CommandLine, WatchTakesTheRunNamed) {
  EXPECT_EQ(Parse({"--watch", "last.run"}).watchFile, "last.run");
  EXPECT_EQ(Parse({"--watch=a b.run", "--fullscreen"}).watchFile, "a b.run");
  EXPECT_TRUE(Parse({"--watch=a.run", "--fullscreen"}).display.fullscreen);
  EXPECT_EQ(Parse({"--window", "800x600", "--watch", "a.run"}).display.windowWidth, 800);
  EXPECT_EQ(Parse({"--watch", "a.run", "--watch", "b.run"}).watchFile, "b.run");
  EXPECT_EQ(Parse({}).watchFile, "");
  EXPECT_EQ(Parse({"--watch", "a.run"}).action, CommandLine::Play);
}

TEST(CommandLine, Accepted) {
  const Accepted cases[] = {
      {{}, CommandLine::Play, false, 0, 0},
      {{"--fullscreen"}, CommandLine::Play, true, 0, 0},
      {{"--window", "1366x768"}, CommandLine::Play, false, 1366, 768},
      {{"--window=1000x700"}, CommandLine::Play, false, 1000, 700},
      {{"--window", "480x270"}, CommandLine::Play, false, 480, 270},
      {{"--window", "16384x16384"}, CommandLine::Play, false, 16384, 16384},
      // Both: fullscreen at start, and that window when the player leaves fullscreen.
      {{"--fullscreen", "--window", "1280x720"}, CommandLine::Play, true, 1280, 720},
      // The last size given stands.
      {{"--window", "800x600", "--window", "1024x576"}, CommandLine::Play, false, 1024, 576},
      {{"--help"}, CommandLine::ShowHelp, false, 0, 0},
      {{"-h"}, CommandLine::ShowHelp, false, 0, 0},
      {{"--version"}, CommandLine::ShowVersion, false, 0, 0},
      {{"--record", "game.run"}, CommandLine::Play, false, 0, 0},
      {{"--record=runs/game.run", "--fullscreen"}, CommandLine::Play, true, 0, 0},
      // Help asked for before a bad argument is read is help.
      {{"--help", "--bogus"}, CommandLine::ShowHelp, false, 0, 0},
  };
  for (const Accepted& test : cases) {
    std::string joined;
    for (const char* argument : test.arguments) joined += std::string(argument) + " ";
    SCOPED_TRACE(joined);
    const CommandLine line = Parse(test.arguments);
    EXPECT_EQ(line.action, test.action) << line.refusal;
    EXPECT_EQ(line.display.fullscreen, test.fullscreen);
    EXPECT_EQ(line.display.windowWidth, test.width);
    EXPECT_EQ(line.display.windowHeight, test.height);
  }
}

struct Refused {
  std::vector<const char*> arguments;
  const char* refusal;  // how the line refusing it begins
};

TEST(CommandLine, RefusedWithOneLineNamingTheArgument) {
  const Refused cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"-f"}, "unknown option '-f'"},
      {{"--fullscreen", "--windowed"}, "unknown option '--windowed'"},
      {{"level.csv"}, "unexpected argument 'level.csv'"},
      {{"--window"}, "--window needs a size"},
      {{"--record"}, "--record needs a file"},
      {{"--record="}, "--record needs a file"},
      {{"--watch"}, "--watch needs a run"},
      {{"--watch="}, "--watch needs a run"},
      // A watched run is not played, so nothing is recorded.
      {{"--watch", "a.run", "--record", "b.run"}, "--watch and --record cannot go together"},
      {{"--record", "b.run", "--watch=a.run"}, "--watch and --record cannot go together"},
      {{"--level"}, "--level needs a Tiled map"},
      {{"--level="}, "--level needs a Tiled map"},
      {{"--watch", "a.run", "--level", "a.tmx"}, "--watch and --level cannot go together"},
      {{"--window", "1366"}, "bad window size '1366'"},
      {{"--window", "1366x"}, "bad window size '1366x'"},
      {{"--window", "x768"}, "bad window size 'x768'"},
      {{"--window", "1366X768"}, "bad window size '1366X768'"},
      {{"--window", "-1366x768"}, "bad window size '-1366x768'"},
      {{"--window", "1366x768x2"}, "bad window size '1366x768x2'"},
      {{"--window", " 1366x768"}, "bad window size ' 1366x768'"},
      {{"--window", "99999999999x768"}, "bad window size '99999999999x768'"},
      {{"--window="}, "bad window size ''"},
      {{"--window", "479x270"}, "window size '479x270' is too small: at least 480x270"},
      {{"--window", "640x100"}, "window size '640x100' is too small"},
      {{"--window", "16385x768"}, "window size '16385x768' is too large"},
      {{"--window", "0x0"}, "window size '0x0' is too small"},
  };
  for (const Refused& test : cases) {
    std::string joined;
    for (const char* argument : test.arguments) joined += std::string(argument) + " ";
    SCOPED_TRACE(joined);
    const CommandLine line = Parse(test.arguments);
    EXPECT_EQ(line.action, CommandLine::Refuse);
    EXPECT_EQ(line.refusal.rfind(test.refusal, 0), 0u) << line.refusal;
    EXPECT_EQ(line.refusal.find('\n'), std::string::npos) << "one line only";
  }
}

TEST(CommandLine, HelpNamesEveryOptionAndKey) {
  const std::string help = HelpText();
  for (const char* word :
       {"--fullscreen", "--window WIDTHxHEIGHT", "--record FILE", "--level LEVEL.tmx", "--help",
        "--version", "Enter", "Right, Left", "B ", "Space", "Escape", "F11, Alt+Enter",
        "keypad's Enter", "(Start)", "(D-pad, stick)", "(A, the south button)",
        "(X, the west button)", "(Back)", "where B lies on a US keyboard"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  // Watching a run: the option, and each key with its pad button.
  const char* watching[] = {"--watch RUN",
                            "Keys while watching a run (gamepad):",
                            "Space (X)",
                            "Right (D-pad right)",
                            "Up, Down (D-pad up, down)  faster, slower: 1/4, 1/2, 1, 2, 4, 8, 16",
                            "PageUp, PageDown (left,    five seconds back, five seconds on",
                            "right shoulder)",
                            "Home (Y, the north button) back to the start",
                            "Escape (Back)              leave"};
  for (const char* words : watching) EXPECT_NE(help.find(words), std::string::npos) << words;
  EXPECT_EQ(std::string(VersionText()).rfind("tessarun ", 0), 0u);
}

// What the player is told and the exit status: the console gets the help, the version or the
// one line of the refusal; a message box (where there is no console) the same, a refusal with
// the help after it, since the player cannot ask for it there.
TEST(CommandLine, AnsweredOnTheConsoleOrInABox) {
  // Both end in a newline, which a box would show as an empty last line.
  const std::string help = HelpText(), version = VersionText();
  ASSERT_EQ(help.back(), '\n');
  ASSERT_EQ(version.back(), '\n');
  const std::string helpBox = help.substr(0, help.size() - 1);
  const std::string refusal =
      "tessarun: bad window size '1280*720': give WIDTHxHEIGHT, for example 1366x768 "
      "(tessarun --help lists the options)";
  struct Case {
    std::vector<const char*> arguments;
    int status;
    bool isError;
    std::string text;
    std::string box;
  };
  const Case cases[] = {
      {{"--help"}, 0, false, help, helpBox},
      {{"--version"}, 0, false, version, version.substr(0, version.size() - 1)},
      {{"--window", "1280*720"}, 2, true, refusal + "\n", refusal + "\n\n" + helpBox},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    headless::Reset();
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(AnswerCommandLine(Parse(c.arguments)), c.status);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.isError ? err : out, c.text);
    EXPECT_EQ(c.isError ? out : err, "");
    const headless::CommandLineText& shown = headless::LastCommandLineText();
    EXPECT_EQ(shown.isError, c.isError);
    EXPECT_EQ(shown.text, c.text);
    EXPECT_EQ(shown.boxText, c.box);
  }
}

// The help names the places the game looks in on this system: on Linux share/tessarun beside
// the program's folder too.
TEST(CommandLine, HelpNamesThePlacesLookedIn) {
  const std::string help = HelpText();
  EXPECT_NE(help.find("in the working directory, then in the folder the program is in, then in\n"
                      "../share/tessarun beside that folder"),
            std::string::npos)
      << help;
}

}  // namespace
