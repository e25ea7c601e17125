// Where the running program lies and where installs put the game's files, on Windows: the
// module's own file name, as UTF-8 whatever the folder's name holds. The player's folder holds
// the programs and the game's files side by side, wherever it was unzipped: there is no other
// place an install puts them.
#include <windows.h>

#include <string>

#include "platform/platform.h"

const char* ExecutableFolder() {
  static const std::string folder = [] {
    std::wstring path(32768, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0 || length >= path.size()) return std::string();
    path.resize(length);
    path.resize(path.find_last_of(L"\\/"));
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), -1, utf8.data(), bytes, nullptr, nullptr);
    utf8.resize(static_cast<size_t>(bytes) - 1);
    return utf8;
  }();
  return folder.c_str();
}

const char* InstalledFilesFolder() { return ""; }
