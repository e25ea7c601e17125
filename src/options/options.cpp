// Reading a command line: see options.h.
#include "options/options.h"

#include "files/quoted.h"

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument.front() == '-'; }

bool ReadOptionValue(int argc, const char* const* argv, int& index, std::string_view name,
                     std::optional<std::string_view>& value) {
  // A string_view cannot be built from a null pointer, so a null entry reads as empty.
  const std::string_view argument = argv[index] ? argv[index] : "";
  value.reset();
  if (argument == name) {
    // The next argument is taken even when it starts with '-': "--size -5" gives "-5".
    if (index + 1 < argc && argv[index + 1]) value = argv[++index];
    return true;
  }
  // The size test keeps the index in range, and requiring '=' stops "--sizes=3" from matching
  // "--size". "--size=" gives an empty value, not a missing one.
  if (argument.size() > name.size() && argument.starts_with(name) && argument[name.size()] == '=') {
    value = argument.substr(name.size() + 1);
    return true;
  }
  return false;
}

OtherArgument ReadOtherArgument(std::string_view argument) {
  if (argument == "--help" || argument == "-h") return {OtherArgument::Help, ""};
  if (argument == "--version") return {OtherArgument::Version, ""};
  if (IsOption(argument)) return {OtherArgument::Refused, "unknown option " + Quoted(argument)};
  return {OtherArgument::Refused, "unexpected argument " + Quoted(argument)};
}
