// Finding the game's files, file by file: see game_files.h.
#include "files/game_files.h"

#include <cstdio>
#include <system_error>

#include "files/utf8_path.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// A place as the player should read it: absolute, the working directory by its name.
fs::path Shown(const fs::path& folder) {
  std::error_code error;
  const fs::path absolute = fs::absolute(folder.empty() ? fs::path(".") : folder, error);
  return error ? folder : absolute.lexically_normal();
}

bool SamePlace(const fs::path& a, const fs::path& b) {
  std::error_code error;
  if (fs::equivalent(Shown(a), Shown(b), error)) return true;
  return Shown(a) == Shown(b);
}

// "A", "A or B", "A, B or C".
std::string Listed(const std::vector<fs::path>& folders) {
  std::string text;
  for (size_t i = 0; i < folders.size(); ++i) {
    if (i > 0) text += i + 1 == folders.size() ? " or " : ", ";
    std::string shown = Utf8(Shown(folders[i]));
    // The working directory shows without the separator that lexically_normal leaves.
    if (shown.size() > 1 && (shown.back() == '/' || shown.back() == '\\')) shown.pop_back();
    text += shown;
  }
  return text;
}

}  // namespace

std::vector<fs::path> GameFolders(const std::string& programFolder,
                                  const std::string& installedFolder) {
  std::vector<fs::path> folders{fs::path()};
  if (programFolder.empty()) return folders;
  const fs::path program = PathFromUtf8(programFolder);
  std::vector<fs::path> places{program};
  if (!installedFolder.empty())
    places.push_back((program / PathFromUtf8(installedFolder)).lexically_normal());
  for (const fs::path& place : places) {
    bool seen = false;
    for (const fs::path& folder : folders) seen = seen || SamePlace(folder, place);
    if (!seen) folders.push_back(place);
  }
  return folders;
}

std::string FindGameFile(const std::vector<fs::path>& folders, const std::string& name) {
  const fs::path relative = PathFromUtf8(name);
  for (const fs::path& folder : folders) {
    std::error_code error;
    // Whatever stands there counts, a folder or a file it may not read included: opening it
    // then says what is wrong, rather than a search that quietly passes it by.
    if (fs::exists(folder / relative, error))
      return folder.empty() ? name : Utf8(folder / relative);
  }
  return "";
}

std::string NotFoundMessage(const std::vector<fs::path>& folders, const std::string& name) {
  return name + ": cannot open it in " + Listed(folders) + ": No such file or directory";
}

std::string FoundFileMessage(const std::string& name, const std::string& path,
                             const std::string& failure, const std::string& reason) {
  // The folder is what is left of the path without the name's own parts.
  fs::path folder = PathFromUtf8(path);
  const fs::path parts = PathFromUtf8(name);
  for (auto part = parts.begin(); part != parts.end(); ++part) folder = folder.parent_path();
  return name + ": " + failure + " in " + Listed({folder}) + ": " + reason;
}

void SayTheGameGoesOnWithout(const std::string& message) {
  std::fprintf(stderr, "tessarun: %s; the game goes on without it\n", message.c_str());
}

std::vector<fs::path> ProgramGameFolders() {
  return GameFolders(ExecutableFolder(), InstalledFilesFolder());
}

std::string GameFilePath(const char* name) {
  const std::vector<fs::path> folders = ProgramGameFolders();
  std::string path = FindGameFile(folders, name);
  if (!path.empty()) return path;
  SayTheGameGoesOnWithout(NotFoundMessage(folders, name));
  return name;
}

std::string RequiredGameFilePath(const char* name) {
  const std::vector<fs::path> folders = ProgramGameFolders();
  std::string path = FindGameFile(folders, name);
  if (path.empty()) throw MissingGameFile(NotFoundMessage(folders, name));
  return path;
}
