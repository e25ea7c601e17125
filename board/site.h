// The web build's site, served by the board too (--site DIR) so that one process is a whole
// deployment: files only, from that one folder, with the types browsers want (application/wasm
// lets the browser compile the game while it downloads) and an ETag, so that a browser asking
// again (the service worker after the first visit) is answered 304 for a file it has.
//
// A path is taken only when it names a regular file inside the folder: no "..", no hidden
// file, no link out of the folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class Site {
 public:
  // Throws std::runtime_error when `dir` is not a folder holding index.html.
  explicit Site(const std::string& dir);

  struct File {
    std::string path;
    const char* contentType;
    std::string etag;
  };
  // The file a request's path names ("/" and folders give their index.html), or nothing.
  std::optional<File> Find(std::string_view path) const;

 private:
  std::string root_;  // canonical
};
