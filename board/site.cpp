// The web build's site: see site.h.
#include "board/site.h"

#include <sys/stat.h>

#include <filesystem>
#include <stdexcept>

namespace {

// The extension is compared exactly, dot and case included; an unknown or empty one is sent as
// plain bytes.
const char* ContentType(const std::string& extension) {
  static const std::pair<const char*, const char*> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".wasm", "application/wasm"},
      {".data", "application/octet-stream"},
      {".png", "image/png"},
      {".mp3", "audio/mpeg"},
      {".ttf", "font/ttf"},
      {".txt", "text/plain; charset=utf-8"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
  };
  for (const auto& [ending, type] : types)
    if (extension == ending) return type;
  return "application/octet-stream";
}

int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Site::Site(const std::string& dir) {
  std::error_code error;
  // The root is made absolute and free of symbolic links once, so that Find can compare its own
  // resolved paths with it as text.
  const std::filesystem::path root = std::filesystem::canonical(dir, error);
  if (error || !std::filesystem::is_regular_file(root / "index.html", error))
    throw std::runtime_error("--site " + dir + ": not a folder holding index.html");
  root_ = root.string();
}

std::optional<Site::File> Site::Find(std::string_view path) const {
  if (path.empty() || path.front() != '/') return std::nullopt;
  // Each segment decoded on its own, so that an encoded '/' cannot join two.
  std::filesystem::path file = root_;
  size_t at = 1;
  // The path "/" gives one empty segment, which is skipped, leaving the root itself; doubled and
  // trailing slashes vanish the same way.
  while (at <= path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view raw = path.substr(at, end - at);
    std::string segment;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i] == '%') {
        if (i + 2 >= raw.size() || Hex(raw[i + 1]) < 0 || Hex(raw[i + 2]) < 0) return std::nullopt;
        segment += static_cast<char>(Hex(raw[i + 1]) * 16 + Hex(raw[i + 2]));
        i += 2;
      } else {
        segment += raw[i];
      }
    }
    if (!segment.empty()) {
      // Checked after decoding, so %2e%2e is refused like "..", along with every name that begins
      // with a dot. The length 3 is given because a zero byte would otherwise end the list, and a
      // zero in a name would cut the path short.
      if (segment.front() == '.' ||
          segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos)
        return std::nullopt;
      file /= segment;
    }
    at = end + 1;
  }
  std::error_code error;
  // A folder is answered with its index.html, or with nothing when it has none.
  if (std::filesystem::is_directory(file, error)) file /= "index.html";
  const std::filesystem::path real = std::filesystem::canonical(file, error);
  if (error) return std::nullopt;
  const std::string realText = real.string();
  // Symbolic links are resolved by now, so one that leads out of the root is refused. The next
  // character must be a slash because "/srv/site-old" also begins with "/srv/site".
  if (realText.compare(0, root_.size(), root_) != 0 ||
      (realText.size() > root_.size() && realText[root_.size()] != '/'))
    return std::nullopt;
  struct stat status;
  if (stat(realText.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  // Made from the size and the modification time, to the nanosecond, so the file need not be read
  // to tell whether it changed.
  const std::string etag = "\"" + std::to_string(status.st_size) + "-" +
                           std::to_string(status.st_mtim.tv_sec) + "." +
                           std::to_string(status.st_mtim.tv_nsec) + "\"";
  return File{realText, ContentType(real.extension().string()), etag};
}
