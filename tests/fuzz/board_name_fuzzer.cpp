// libFuzzer target: any bytes as the Tessarun-Name header a run is sent with, and as its
// Authorization header. Under AddressSanitizer and UndefinedBehaviorSanitizer no input may crash
// the board's reading of them; and what it takes must be a name:
// - a name taken is NFC already (checked again, it is the same bytes), of 1 to 24 characters,
//   with no space at either end and no control, format or direction-changing character;
// - the name percent-encoded again, as encodeURIComponent does, reads as the same name;
// - a refusal says why.
#include <utf8proc.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "board/keys.h"
#include "board/names.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

std::string PercentEncoded(std::string_view bytes) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const std::optional<std::string> name = ReadPlayerName(bytes, problem);
  if (!name) {
    Require(!problem.empty());
  } else {
    Require(!name->empty() && name->front() != ' ' && name->back() != ' ');
    std::string again;
    const std::optional<std::string> checked = CheckPlayerName(*name, again);
    Require(checked && *checked == *name);
    const std::optional<std::string> reread = ReadPlayerName(PercentEncoded(*name), again);
    Require(reread && *reread == *name);
    int characters = 0;
    const auto* text = reinterpret_cast<const utf8proc_uint8_t*>(name->data());
    for (utf8proc_ssize_t at = 0; at < static_cast<utf8proc_ssize_t>(name->size()); ++characters) {
      int32_t c = 0;
      const utf8proc_ssize_t length =
          utf8proc_iterate(text + at, static_cast<utf8proc_ssize_t>(name->size()) - at, &c);
      Require(length > 0);
      const utf8proc_category_t category = utf8proc_category(c);
      Require(category != UTF8PROC_CATEGORY_CC && category != UTF8PROC_CATEGORY_CF &&
              category != UTF8PROC_CATEGORY_ZL && category != UTF8PROC_CATEGORY_ZP);
      at += length;
    }
    Require(characters >= 1 && characters <= MaxNameCharacters);
  }
  if (const std::optional<std::string_view> key = BearerKey(bytes)) {
    Require(!key->empty() && key->front() != ' ');
    Require(SameKeyHash(KeyHash(*key), KeyHash(*key)));
  }
  return 0;
}
