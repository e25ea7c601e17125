// Where the running program lies and where installs put the game's files, on Linux: the link
// /proc/self/exe names the program, and an install puts the programs in PREFIX/bin and the
// game's files in PREFIX/share/tessarun (cmake/install.cmake, the Debian package), so a moved
// tree still finds them. No window is needed for either: the tools and the board ask too.
#include <unistd.h>

#include <string>

#include "platform/platform.h"

const char* ExecutableFolder() {
  static const std::string folder = [] {
    std::string path(4096, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return std::string();
    path.resize(static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
  }();
  return folder.c_str();
}

const char* InstalledFilesFolder() { return "../share/tessarun"; }
