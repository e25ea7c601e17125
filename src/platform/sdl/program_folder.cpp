// Where the running program lies. SDL asks the system for it (the link /proc/self/exe on Linux,
// GetModuleFileNameW on Windows) and gives it as UTF-8 whatever the folder's name holds.
#include <SDL.h>

#include <string>

#include "platform/platform.h"

const char* ExecutableFolder() {
  static const std::string folder = [] {
    std::string found;
    if (char* base = SDL_GetBasePath()) {
      found = base;
      SDL_free(base);
    }
    // SDL ends the folder with a separator; the root alone keeps its own.
    while (found.size() > 1 && (found.back() == '/' || found.back() == '\\')) found.pop_back();
    return found;
  }();
  return folder.c_str();
}
