// Watching files for saves on Windows, with the folders' change notifications (platform.h:
// WatchFiles).
//
// A change notification says only that something in a folder changed (a file written, made,
// removed or renamed), not which file: any change in a watched file's folder counts, and the
// game reads its files to know whether they changed. Asking costs one wait with no time out.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

constexpr DWORD SaveChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

std::vector<HANDLE> folders;

void StopWatching() {
  for (HANDLE folder : folders) FindCloseChangeNotification(folder);
  folders.clear();
}

std::wstring Wide(const std::string& text) {
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 0) return L"";
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size) - 1);
  return wide;
}

}  // namespace

int WatchFiles(const char* const* paths, int count) {
  StopWatching();
  for (int i = 0; i < count; ++i) {
    const std::string path = paths[i];
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const HANDLE handle = FindFirstChangeNotificationW(Wide(folder).c_str(), FALSE, SaveChanges);
    if (handle == INVALID_HANDLE_VALUE) {
      StopWatching();
      return -1;
    }
    folders.push_back(handle);
  }
  return 0;
}

int WatchedFilesChanged() {
  bool changed = false;
  for (HANDLE folder : folders) {
    if (WaitForSingleObject(folder, 0) != WAIT_OBJECT_0) continue;
    changed = true;
    FindNextChangeNotification(folder);  // wait for the next change
  }
  return changed ? 1 : 0;
}
