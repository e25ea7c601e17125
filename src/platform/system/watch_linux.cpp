// Watching files for saves on Linux, with inotify (platform.h: WatchFiles).
//
// The folders are watched, not the files: an editor that writes beside a file and renames the
// new one over it (Tiled, most editors) replaces the file, and a watch on the old file would see
// only that it went away. Events of the folder are kept when they name a watched file.
//
// The save alarm (save_alarm.h) waits for the same events with poll, beside an eventfd that
// ends its wait.
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/system/save_alarm.h"

namespace {

// Written to (in place, or truncated and written), closed after writing, renamed over, made or
// removed: every way a save or an editor leaves its mark.
constexpr uint32_t SaveEvents =
    IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_MOVED_FROM;

struct WatchedFile {
  int folder;  // the folder's watch descriptor
  std::string name;
};

int notifications = -1;
std::vector<WatchedFile> watched;
// Room for many events at once; read again while there are more.
alignas(inotify_event) char events[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
// A change the alarm saw, not yet reported.
bool changeSeen = false;

std::thread alarmThread;
int alarmStop = -1;  // an eventfd, written to end the alarm's wait; made with the first alarm

// Reads every event waiting: whether one was of a watched file.
bool ReadEvents() {
  bool changed = false;
  for (;;) {
    const ssize_t got = read(notifications, events, sizeof events);
    if (got <= 0) break;  // EAGAIN: nothing more for now
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(events + at);
      // Events lost to a full queue may have been anyone's.
      if (event->mask & IN_Q_OVERFLOW) changed = true;
      if (event->len > 0)
        for (const WatchedFile& file : watched)
          if (file.folder == event->wd && std::strcmp(file.name.c_str(), event->name) == 0)
            changed = true;
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return changed;
}

// On the alarm's thread: true once a watched file has changed, false once the alarm is stopped.
bool WaitForChange() {
  pollfd waits[2] = {{notifications, POLLIN, 0}, {alarmStop, POLLIN, 0}};
  for (;;) {
    if (poll(waits, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (waits[1].revents != 0) return false;
    if (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    if (ReadEvents()) return true;
  }
}

void StopWatching() {
  StopSaveAlarm();
  if (notifications >= 0) close(notifications);
  notifications = -1;
  watched.clear();
}

}  // namespace

int WatchFiles(const char* const* paths, int count) {
  StopWatching();
  if (count <= 0) return 0;
  notifications = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (notifications < 0) return -1;
  for (int i = 0; i < count; ++i) {
    const std::string path = paths[i];
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // A folder watched twice gives the same descriptor again.
    const int descriptor = inotify_add_watch(notifications, folder.c_str(), SaveEvents);
    if (descriptor < 0 || name.empty()) {
      StopWatching();
      return -1;
    }
    watched.push_back({descriptor, name});
  }
  return 0;
}

int WatchedFilesChanged() {
  if (notifications < 0) return 0;
  const bool changed = ReadEvents() || changeSeen;
  changeSeen = false;
  return changed ? 1 : 0;
}

void StartSaveAlarm(void (*wake)()) {
  if (notifications < 0 || alarmThread.joinable()) return;
  if (alarmStop < 0) alarmStop = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (alarmStop < 0) return;
  alarmThread = std::thread([wake] {
    if (!WaitForChange()) return;
    changeSeen = true;
    wake();
  });
}

void StopSaveAlarm() {
  if (!alarmThread.joinable()) return;
  // An eventfd refuses a write only at its counter's limit, and the counter is read back to 0
  // after every alarm.
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t wrote = write(alarmStop, &one, sizeof one);
  alarmThread.join();
  uint64_t count;
  [[maybe_unused]] const ssize_t cleared = read(alarmStop, &count, sizeof count);
}
