// Players' keys. The first run under a free name takes the name, and its answer holds the key:
// 256 bits from the system's random source, shown that once as 64 hex digits. The board keeps
// only the key's SHA-256 and compares hashes in constant time, so neither its store nor its
// timing gives a key away. Keys are never logged.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// A new key: 64 lower-case hex digits of getrandom's bytes. Throws std::runtime_error when the
// system gives no random bytes.
std::string NewKey();

// What the board keeps of a key: its SHA-256, as 64 lower-case hex digits.
std::string KeyHash(std::string_view key);

// Whether two hashes are the same, in a time that does not depend on where they differ.
bool SameKeyHash(std::string_view a, std::string_view b);

// The key of an Authorization header, "Bearer KEY"; nothing when the header is not of that form.
std::optional<std::string_view> BearerKey(std::string_view authorization);
