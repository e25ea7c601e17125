// Quoting refused text in messages: see quoted.h.
#include "files/quoted.h"

#include <cstdio>

std::string Quoted(std::string_view text) {
  const bool cut = text.size() > QuotedBytes + 3;  // "..." would be as long as what it hides
  size_t end = cut ? QuotedBytes : text.size();
  // Back to the start of a UTF-8 character: its continuation bytes are 10xxxxxx.
  while (cut && end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  std::string quoted = "'";
  for (const char c : text.substr(0, end)) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char shown[8];
      std::snprintf(shown, sizeof shown, "\\x%02X", byte);
      quoted += shown;
    } else {
      quoted += c;
    }
  }
  return quoted + (cut ? "...'" : "'");
}
