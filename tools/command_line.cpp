// The tools' common answers to their command line: see command_line.h.
#include "tools/command_line.h"

#include <cstdio>
#include <cstring>

#include "runs/game_version.h"
#include "tools/standard_output.h"

namespace {

// Answers an argument that a tool has no use for itself: help and version text go to standard
// output, and anything else goes to Refuse with the reason the argument reader gave.
int Print(const Tool& tool, const std::string& text) {
  std::fputs(text.c_str(), stdout);
  // The status depends on the close, and nothing more can be printed to standard output after it.
  return CloseStandardOutput(tool.program) ? 0 : 1;
}

}  // namespace

int AnswerOtherArgument(const Tool& tool, std::string_view argument) {
  const OtherArgument other = ReadOtherArgument(argument);
  switch (other.kind) {
    case OtherArgument::Help:
      return Print(tool, tool.help);
    case OtherArgument::Version:
      return Print(tool, std::string(tool.program) + " " + GameVersion() + "\n");
    case OtherArgument::Refused:
      break;
  }
  return Refuse(tool, other.why);
}

int Refuse(const Tool& tool, const std::string& why) {
  std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", tool.program, why.c_str(),
               tool.program);
  return BadCommandLine;
}
