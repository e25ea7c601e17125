// Paths and text meet only as UTF-8, whatever the system's narrow code page: std::filesystem
// would read a plain std::string in the code page on Windows, and a folder's name may be in any
// script. Inline, so that a reader compiled on its own (the fuzzers) needs nothing else.
#pragma once

#include <filesystem>
#include <string>

inline std::filesystem::path PathFromUtf8(const std::string& text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}
