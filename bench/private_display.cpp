// The private X display: see private_display.h.
#include "private_display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "child_process.h"

namespace bench {

namespace {

// Where the X server for a display listens: number 90 gives /tmp/.X11-unix/X90.
std::string SocketPath(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

// The socket's file alone does not prove that a server is listening, so a connection is made and
// closed at once.
bool TakesConnections(const std::string& path) {
  const int connection = socket(AF_UNIX, SOCK_STREAM, 0);
  if (connection < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  const bool connected =
      connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  close(connection);
  return connected;
}

std::string FindXvfb() {
  for (const char* candidate : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
    if (access(candidate, X_OK) == 0) return candidate;
  return "";
}

}  // namespace

PrivateDisplay::PrivateDisplay() {
  const std::string xvfb = FindXvfb();
  if (xvfb.empty()) return;
  // Another program may take the same free number at the same moment: then our Xvfb ends at
  // once, and the next number is tried.
  for (int number = 90; number < 190; ++number) {
    // Either file marks the number as taken, even if its server has since gone.
    if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
        access(SocketPath(number).c_str(), F_OK) == 0)
      continue;
    Launch launch;
    launch.program = xvfb;
    launch.arguments = {":" + std::to_string(number), "-screen", "0", "1920x1080x24",
                        "-nolisten", "tcp"};
    const pid_t pid = StartProcess(launch);
    if (pid <= 0) return;
    bool ended = false;
    // Up to 100 tries 50 ms apart give each server about 5 seconds.
    for (int tries = 0; tries < 100 && !ended; ++tries) {
      int status;
      // This call also reaps an ended child, so its pid must not be signalled afterwards; hence
      // the check before StopProcess below.
      ended = waitpid(pid, &status, WNOHANG) == pid;  // the number was taken after all
      // Asked only while our child runs, as another program's server on this number would answer
      // too.
      if (!ended && TakesConnections(SocketPath(number))) {
        pid_ = pid;
        name_ = ":" + std::to_string(number);
        return;
      }
      usleep(50'000);
    }
    // Running but never answering: stopped before the next number is tried, so only one server is
    // left.
    if (!ended) StopProcess(pid, true);
  }
  std::fprintf(stderr, "Xvfb did not start\n");
}

PrivateDisplay::~PrivateDisplay() { StopProcess(pid_, true); }

}  // namespace bench
