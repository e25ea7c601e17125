// SHA-256 (FIPS 180-4), for naming the level a run was played on. A small implementation of our
// own: the game is built for Linux, for Windows with mingw and for the browser with emscripten,
// and no Debian package gives a SHA-256 that all three builds can use without building a crypto
// library for each (OpenSSL and nettle would have to be cross-built for mingw and emscripten).
// It is checked against the standard test vectors (tests/runs_test.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

class Sha256 {
 public:
  Sha256();
  // Takes the next bytes of the message.
  void Update(std::string_view bytes);
  // The digest of everything taken; the object is spent afterwards.
  std::array<uint8_t, 32> Finish();

 private:
  void Block(const uint8_t* block);

  uint32_t state_[8];
  uint8_t buffer_[64];
  size_t buffered_ = 0;
  uint64_t length_ = 0;  // bytes taken
};

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(const std::array<uint8_t, 32>& digest);
// The hex digest of one message.
std::string Sha256Hex(std::string_view bytes);
