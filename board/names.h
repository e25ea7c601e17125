// Players' names, as a run's sender gives one in the Tessarun-Name header: percent-encoded UTF-8
// (what a page's encodeURIComponent makes, since a browser's fetch cannot send other bytes in a
// header), 1 to 24 characters once decoded. A name holds letters of any script (with the marks
// that write them), digits, spaces, '-', '_' and '.'; no control, format or direction-changing
// character, which could make one name look like another or turn the board's text around; no
// space at either end. Two names are the same name when their Unicode NFC forms are the same
// bytes, so a name is kept and compared in NFC.
#pragma once

#include <optional>
#include <string>
#include <string_view>

constexpr int MaxNameCharacters = 24;

// The name in `header` (the header's value as sent), in NFC; or nothing, and in `problem` why
// it cannot be a name, in words a player can act on.
std::optional<std::string> ReadPlayerName(std::string_view header, std::string& problem);

// The name's NFC form, as ReadPlayerName keeps it; nothing when `utf8` is not UTF-8 or not a
// name, with the reason in `problem`.
std::optional<std::string> CheckPlayerName(std::string_view utf8, std::string& problem);
