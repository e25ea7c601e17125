// What a message quotes of the text it refuses: at most a few dozen characters, so that a line
// of a megabyte still gives a message of one short line, and no byte that would steer a
// terminal (an escape, a carriage return) reaches it as it is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// At most this many bytes of the text are quoted; a longer text is cut at a character's start
// and ends in "...".
constexpr size_t QuotedBytes = 32;

// 'text' in single quotes: control bytes shown as \xNN, a text longer than QuotedBytes cut and
// followed by "..." inside the quotes: 'RightRightRightRightRightRightRi...'.
std::string Quoted(std::string_view text);
