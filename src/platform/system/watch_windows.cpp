// Watching files for saves on Windows, with the folders' change notifications (platform.h:
// WatchFiles).
//
// A change notification says only that something in a folder changed, not which file: another
// file there may be written all the time (a log, a recording). So once a folder's notification
// comes, the watched files in it are looked at (their last write time and size, which a save in
// place or renamed over changes, and whether they are there at all), and only a change of theirs
// counts. Asking costs one wait with no time out a folder.
//
// The save alarm (save_alarm.h) waits for the same notifications, beside an event that ends its
// wait.
#include <windows.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/system/save_alarm.h"

namespace {

constexpr DWORD SaveChanges =
    FILE_NOTIFY_CHANGE_FILE_NAME | FILE_NOTIFY_CHANGE_LAST_WRITE | FILE_NOTIFY_CHANGE_SIZE;

struct FileState {
  bool present = false;
  FILETIME written{};
  DWORD sizeHigh = 0, sizeLow = 0;

  bool operator==(const FileState& other) const {
    return present == other.present && written.dwLowDateTime == other.written.dwLowDateTime &&
           written.dwHighDateTime == other.written.dwHighDateTime && sizeHigh == other.sizeHigh &&
           sizeLow == other.sizeLow;
  }
};

struct WatchedFile {
  std::filesystem::path path;
  HANDLE folder;  // its folder's change notification
  FileState state;
};

std::vector<WatchedFile> watched;
// A change the alarm saw, not yet reported.
bool changeSeen = false;

std::thread alarmThread;
HANDLE alarmStop = nullptr;  // an event, set to end the alarm's wait; made with the first alarm

FileState StateOf(const std::filesystem::path& path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  FileState state;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return state;
  state.present = true;
  state.written = data.ftLastWriteTime;
  state.sizeHigh = data.nFileSizeHigh;
  state.sizeLow = data.nFileSizeLow;
  return state;
}

// Looks at the watched files of each folder whose notification has come, and waits for the
// folder's next: whether one of them changed.
bool LookAtNotifiedFiles() {
  bool changed = false;
  for (WatchedFile& file : watched) {
    if (WaitForSingleObject(file.folder, 0) != WAIT_OBJECT_0) continue;
    FindNextChangeNotification(file.folder);  // wait for the next change
    const FileState now = StateOf(file.path);
    if (!(now == file.state)) changed = true;
    file.state = now;
  }
  return changed;
}

// On the alarm's thread: true once a watched file has changed, false once the alarm is stopped.
bool WaitForChange() {
  std::vector<HANDLE> handles{alarmStop};
  for (const WatchedFile& file : watched) handles.push_back(file.folder);
  const DWORD count = static_cast<DWORD>(handles.size());
  for (;;) {
    const DWORD got = WaitForMultipleObjects(count, handles.data(), FALSE, INFINITE);
    if (got == WAIT_OBJECT_0 || got == WAIT_FAILED || got >= WAIT_OBJECT_0 + count) return false;
    if (LookAtNotifiedFiles()) return true;
  }
}

void StopWatching() {
  StopSaveAlarm();
  for (const WatchedFile& file : watched) FindCloseChangeNotification(file.folder);
  watched.clear();
}

}  // namespace

int WatchFiles(const char* const* paths, int count) {
  StopWatching();
  for (int i = 0; i < count; ++i) {
    // The path as UTF-8 text, made the system's wide characters by std::filesystem.
    const std::string text = paths[i];
    const std::filesystem::path path(std::u8string(text.begin(), text.end()));
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // A notification of its own for each file: a folder's is reset by the first to ask.
    const HANDLE handle = FindFirstChangeNotificationW(folder.c_str(), FALSE, SaveChanges);
    if (handle == INVALID_HANDLE_VALUE) {
      StopWatching();
      return -1;
    }
    watched.push_back({path, handle, StateOf(path)});
  }
  return 0;
}

int WatchedFilesChanged() {
  const bool changed = LookAtNotifiedFiles() || changeSeen;
  changeSeen = false;
  return changed ? 1 : 0;
}

void StartSaveAlarm(void (*wake)()) {
  if (watched.empty() || alarmThread.joinable()) return;
  if (!alarmStop) alarmStop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!alarmStop) return;
  alarmThread = std::thread([wake] {
    if (!WaitForChange()) return;
    changeSeen = true;
    wake();
  });
}

void StopSaveAlarm() {
  if (!alarmThread.joinable()) return;
  SetEvent(alarmStop);
  alarmThread.join();
  ResetEvent(alarmStop);  // ready for the next alarm
}
