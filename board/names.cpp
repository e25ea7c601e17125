// Players' names: see names.h. Unicode's tables (categories, NFC) come from utf8proc.
#include "board/names.h"

#include <utf8proc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Gives -1 for anything but a hex digit, which ReadPlayerName also uses to mark an escape that is
// cut short.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "U+202E", as a character is named where it cannot be shown.
std::string CodePointName(int32_t c) {
  // The longest code point, U+10FFFF, takes eight characters and the closing zero.
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

bool IsNameCharacter(int32_t c, bool first) {
  // Of all spaces and punctuation only these four pass; a no-break space, for one, falls to the
  // default below and is refused.
  if (c == ' ' || c == '-' || c == '_' || c == '.') return true;
  switch (utf8proc_category(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_ND:
      return true;
    // Marks write many scripts' letters (Devanagari's vowel signs, say), but only after one.
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
      return !first;
    default:
      return false;
  }
}

}  // namespace

// Undoes the percent-encoding alone, then leaves every rule about names to CheckPlayerName.
// Positions in its messages count the header's bytes from 1.
std::optional<std::string> ReadPlayerName(std::string_view header, std::string& problem) {
  std::string bytes;
  bytes.reserve(header.size());
  for (size_t i = 0; i < header.size(); ++i) {
    const unsigned char c = header[i];
    if (c == '%') {
      // Both digits must lie inside the header. In "a%4" the '%' is at 1 and 1 + 2 is not below 3,
      // so the escape is refused as broken at byte 2.
      const bool whole = i + 2 < header.size();
      const int high = whole ? HexDigit(header[i + 1]) : -1;
      const int low = whole ? HexDigit(header[i + 2]) : -1;
      if (high < 0 || low < 0) {
        problem = "the name's percent-encoding is broken at byte " + std::to_string(i + 1) +
                  ": '%' must come before two hex digits";
        return std::nullopt;
      }
      // An escape gives one byte, not one character: %C3%A9 adds two bytes that only together are
      // an é. That they form UTF-8 is checked once the whole name is decoded.
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else if (c >= 0x20 && c < 0x7f) {
      bytes += static_cast<char>(c);
    } else {
      problem = "the name is not percent-encoded at byte " + std::to_string(i + 1) +
                ": send it as encodeURIComponent makes it";
      return std::nullopt;
    }
  }
  return CheckPlayerName(bytes, problem);
}

std::optional<std::string> CheckPlayerName(std::string_view utf8, std::string& problem) {
  const auto* text = reinterpret_cast<const utf8proc_uint8_t*>(utf8.data());
  const auto size = static_cast<utf8proc_ssize_t>(utf8.size());
  // Each character on its own first: utf8proc's NFC would take a zero byte for the end.
  for (utf8proc_ssize_t at = 0; at < size;) {
    int32_t c = 0;
    // The length is the number of bytes this character took, and is negative when they are not
    // valid UTF-8. Stopping on zero as well keeps the loop from standing still.
    const utf8proc_ssize_t length = utf8proc_iterate(text + at, size - at, &c);
    if (length <= 0) {
      problem = "the name is not UTF-8 (byte " + std::to_string(at + 1) + " once decoded)";
      return std::nullopt;
    }
    if (!IsNameCharacter(c, at == 0)) {
      problem = "the name holds " + CodePointName(c) +
                ", which a name cannot: names hold letters, digits, spaces, '-', '_' and '.'";
      return std::nullopt;
    }
    at += length;
  }
  utf8proc_uint8_t* composed = nullptr;
  // Composes the name, so that e followed by U+0301 becomes the single character U+00E9 and both
  // spellings give the same bytes. The result is in memory from malloc, which the caller must
  // free, hence the owner on the next line.
  const utf8proc_ssize_t composedSize = utf8proc_map(
      text, size, &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
  const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owned(composed, &std::free);
  if (composedSize < 0) {
    problem = std::string("the name cannot be read: ") + utf8proc_errmsg(composedSize);
    return std::nullopt;
  }
  std::string name(reinterpret_cast<const char*>(composed), static_cast<size_t>(composedSize));

  // Characters are counted after composing, as code points and not bytes: e with U+0301 counts as
  // one. The text is utf8proc's own output, so the lengths here need no check.
  int characters = 0;
  for (utf8proc_ssize_t at = 0; at < composedSize; ++characters) {
    int32_t c = 0;
    at += utf8proc_iterate(composed + at, composedSize - at, &c);
  }
  if (characters == 0) {
    problem =
        "the name is empty: a name holds 1 to " + std::to_string(MaxNameCharacters) + " characters";
    return std::nullopt;
  }
  if (characters > MaxNameCharacters) {
    problem = "the name is " + std::to_string(characters) + " characters long: a name holds 1 to " +
              std::to_string(MaxNameCharacters);
    return std::nullopt;
  }
  // The empty name was refused above, so front() and back() exist. Comparing bytes is enough, as
  // no byte of a longer UTF-8 character equals a space.
  if (name.front() == ' ' || name.back() == ' ') {
    problem = name.front() == ' ' ? "the name begins with a space" : "the name ends with a space";
    return std::nullopt;
  }
  return name;
}
