// What every command-line tool answers before its own work, as the game answers it (see
// src/shell/command_line.h): --help and --version on standard output with status 0, and an
// argument it cannot use refused with one line on standard error and status 2,
//
//   PROGRAM: unknown option '--bogus' (PROGRAM --help lists the options)
//
// Each tool reads its arguments with the game's own reader (src/options/options.h), its own
// options and operands first, and hands any other argument to AnswerOtherArgument: the first
// that asks for help or the version, or that cannot be used, decides.
#pragma once

#include <string>
#include <string_view>

#include "options/options.h"

struct Tool {
  const char* program;  // as it is called, e.g. "tessarun-level"
  const char* help;     // the whole text of --help, ending in a newline; its manual page is
                        // made from it (cmake/install.cmake)
};

// The exit status of a command line that cannot be used.
constexpr int BadCommandLine = 2;

// For an argument the tool has no use of itself: --help (or -h) prints the help, --version
// "PROGRAM VERSION" with the version of the whole project (both status 0, or 1 when they cannot
// be written); any other is refused as an unknown option or an unexpected argument. Gives the
// exit status.
int AnswerOtherArgument(const Tool& tool, std::string_view argument);

// Says on stderr why the command line is refused, as one line; BadCommandLine.
int Refuse(const Tool& tool, const std::string& why);
