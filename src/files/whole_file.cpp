// Reading and writing a file whole: see whole_file.h.
#include "files/whole_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

#include "files/utf8_path.h"

namespace fs = std::filesystem;

namespace {

std::string SystemReason(const char* otherwise) {
  return errno != 0 ? std::strerror(errno) : otherwise;
}

// A name beside `target` that no other writer picks: the target's name, 64 random bits and
// ".tmp". A writer that dies leaves it behind, never a half-written target.
fs::path BesideName(const fs::path& target) {
  std::random_device random;
  const uint64_t bits = uint64_t{random()} << 32 | random();
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(bits));
  fs::path beside = target;
  beside += suffix;
  return beside;
}

// Writes `bytes` into the file at `path` as it stands, made anew or emptied first.
bool WriteInPlace(const fs::path& path, std::string_view bytes, FileError& error) {
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) {
    error = {"cannot write it", SystemReason("it cannot be made")};
    return false;
  }
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  file.close();
  if (!file) {
    error = {"cannot write it", SystemReason("the write failed")};
    return false;
  }
  return true;
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes, FileError& error) {
  const fs::path file = PathFromUtf8(path);
  std::error_code ignored;
  // A folder opens on some systems and then fails to read; said in the player's words.
  if (fs::is_directory(file, ignored)) {
    error = {"cannot read it", "is a folder"};
    return false;
  }
  errno = 0;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = {"cannot open it", SystemReason("it cannot be opened")};
    return false;
  }
  // A failed read sets badbit on this stream (not on a stream it is copied into) and leaves
  // the system's reason in errno.
  std::string text;
  char buffer[1 << 16];
  errno = 0;
  do {
    in.read(buffer, sizeof buffer);
    text.append(buffer, static_cast<size_t>(in.gcount()));
  } while (in);
  if (in.bad()) {
    error = {"cannot read it", SystemReason("the read failed")};
    return false;
  }
  bytes = std::move(text);
  return true;
}

bool WriteFileWhole(const std::string& path, std::string_view bytes, FileError& error) {
  fs::path target = PathFromUtf8(path);
  std::error_code code;
  // A device or a pipe (/dev/full, /dev/stdout to a terminal or a pipe) is written as it
  // stands: it holds nothing a cut-off write could spoil, and a file renamed over it would take
  // its place.
  const fs::file_status status = fs::status(target, code);
  if (fs::exists(status) && !fs::is_regular_file(status) && !fs::is_directory(status))
    return WriteInPlace(target, bytes, error);
  // A link goes on naming the file it did, which is the one replaced; a link that names no file
  // yet is written through, as it stands.
  if (fs::is_symlink(fs::symlink_status(target, code))) {
    fs::path named = fs::canonical(target, code);
    if (code) return WriteInPlace(target, bytes, error);
    target = std::move(named);
  }
  const fs::path beside = BesideName(target);
  auto removeBeside = [&] {
    std::error_code ignored;
    fs::remove(beside, ignored);
  };
  if (!WriteInPlace(beside, bytes, error)) {
    removeBeside();
    return false;
  }
  fs::rename(beside, target, code);
  if (code) {
    error = {"cannot write it", code.message()};
    removeBeside();
    return false;
  }
  return true;
}
