// Reading a command line, the game's and every tool's alike. Each program reads its arguments
// in order, its own options and operands first, and hands any other argument to OtherArgument:
// the first that asks for the help or the version, or that cannot be used, decides, in the
// words every program uses:
//
//   unknown option '--bogus'        unexpected argument 'extra'
//
// An option that takes a value is given as "NAME VALUE" or "NAME=VALUE". "-" alone is no
// option: it names standard input.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Whether an argument is an option: it begins with '-' and is more than "-".
bool IsOption(std::string_view argument);

// Reads argv[index] as the option `name` that takes a value. False when argv[index] is not that
// option. Otherwise `value` is the value, or nothing when none follows, and index is on the last
// argument read. The value points into argv and so ends where the argument ends.
bool ReadOptionValue(int argc, const char* const* argv, int& index, std::string_view name,
                     std::optional<std::string_view>& value);

// An argument the program has no use of itself: -h or --help asks for the help, --version for
// the version, and any other is refused, with why.
struct OtherArgument {
  enum Kind { Help, Version, Refused } kind;
  std::string why;  // for Refused: "unknown option '--bogus'", "unexpected argument 'extra'"
};
OtherArgument ReadOtherArgument(std::string_view argument);
