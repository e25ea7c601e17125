// Players' keys: see keys.h.
#include "board/keys.h"

#include <sys/random.h>

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "files/sha256.h"

// Makes players' keys, hashes them for keeping, compares the hashes and finds the key in a
// request's header. NewKey gathers 32 random bytes, looping because getrandom may give fewer than
// asked or be interrupted by a signal, and returns their SHA-256 in hex, not the bytes themselves.
// KeyHash hashes the key's text as given, so the same digits in another case are another key.
std::string NewKey() {
  std::array<uint8_t, 32> bytes;
  size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + got, bytes.size() - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(std::string("no random bytes from the system: ") +
                               std::strerror(errno));
    }
    got += static_cast<size_t>(n);
  }
  return Sha256Hex(bytes);
}

std::string KeyHash(std::string_view key) { return Sha256Hex(key); }

bool SameKeyHash(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // volatile: the compiler may not stop at the first difference.
  volatile unsigned char difference = 0;
  // Gathers the differing bits of every position: 'a' against 'b' leaves 3, and no later match
  // clears it.
  for (size_t i = 0; i < a.size(); ++i) difference = difference | (a[i] ^ b[i]);
  return difference == 0;
}

// The scheme matches in any case, so "bearer abc" gives "abc". The result points into
// `authorization` and must not outlive its text.
std::optional<std::string_view> BearerKey(std::string_view authorization) {
  constexpr std::string_view Scheme = "Bearer ";
  if (authorization.size() <= Scheme.size()) return std::nullopt;
  for (size_t i = 0; i < Scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(authorization[i])) !=
        std::tolower(static_cast<unsigned char>(Scheme[i])))
      return std::nullopt;
  std::string_view key = authorization.substr(Scheme.size());
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  if (key.empty()) return std::nullopt;
  return key;
}
