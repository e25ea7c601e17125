// Loading the game's pictures by name, and saying why one cannot be used: see game_pictures.h.
#include "files/game_pictures.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "files/game_files.h"
#include "files/utf8_path.h"
#include "files/whole_file.h"
#include "platform/platform.h"

namespace {

// Why the file at `path` gave no picture, from what the file system says of it; "" when there
// is no file at all, which GameFilePath has said already. The platform has read it and refused
// it, so a file that opens and is not empty is no picture it can decode.
std::string WhyUnreadable(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(PathFromUtf8(path), error)) return "";
  std::string bytes;
  FileError unread;
  if (!ReadWholeFile(path, bytes, unread)) return unread.reason;
  if (bytes.empty()) return "the file is empty";
  return "not a picture, or a damaged one";
}

void SayUnreadable(const char* name, const std::string& path) {
  const std::string why = WhyUnreadable(path);
  if (!why.empty()) SayTheGameGoesOnWithout(FoundFileMessage(name, path, "cannot read it", why));
}

}  // namespace

int LoadGamePicture(const char* name) {
  const std::string path = GameFilePath(name);
  const int image = LoadImage(path.c_str());
  if (image <= 0) SayUnreadable(name, path);
  return image;
}

int LoadGamePictureFrames(const char* name, int count, int across, int down, int frameWidth,
                          int frameHeight, int* handles) {
  const std::string path = GameFilePath(name);
  const int result =
      LoadImageFrames(path.c_str(), count, across, down, frameWidth, frameHeight, handles);
  if (result == -1) SayUnreadable(name, path);
  if (result == -2) {
    const std::string frames = std::to_string(count) + " frame" + (count == 1 ? "" : "s") + " of " +
                               std::to_string(frameWidth) + " x " + std::to_string(frameHeight);
    const std::string size = std::to_string(int64_t{across} * frameWidth) + " x " +
                             std::to_string(int64_t{down} * frameHeight);
    SayTheGameGoesOnWithout(FoundFileMessage(name, path, "cannot cut " + frames + " from it",
                                             "the picture is smaller than " + size));
  }
  return result;
}
