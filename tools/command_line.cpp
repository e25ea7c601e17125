// The tools' common answers to their command line: see command_line.h.
#include "tools/command_line.h"

#include <cstdio>
#include <cstring>

#include "tools/standard_output.h"

#ifndef TESSARUN_VERSION
#error "the build gives the version as TESSARUN_VERSION"
#endif

namespace {

int Print(const Tool& tool, const std::string& text) {
  std::fputs(text.c_str(), stdout);
  return CloseStandardOutput(tool.program) ? 0 : 1;
}

}  // namespace

int AnswerOtherArgument(const Tool& tool, std::string_view argument) {
  if (argument == "--help" || argument == "-h") return Print(tool, tool.help);
  if (argument == "--version")
    return Print(tool, std::string(tool.program) + " " TESSARUN_VERSION "\n");
  if (IsOption(argument)) return Refuse(tool, "unknown option '" + std::string(argument) + "'");
  return Refuse(tool, "unexpected argument '" + std::string(argument) + "'");
}

int Refuse(const Tool& tool, const std::string& why) {
  std::fprintf(stderr, "%s: %s (%s --help lists the options)\n", tool.program, why.c_str(),
               tool.program);
  return BadCommandLine;
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

bool ReadOptionValue(int argc, char** argv, int& index, std::string_view name, const char*& value) {
  const std::string_view argument = argv[index];
  if (argument == name) {
    value = index + 1 < argc ? argv[++index] : nullptr;
    return true;
  }
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
    value = argv[index] + name.size() + 1;
    return true;
  }
  return false;
}
