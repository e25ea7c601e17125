// The private X display: see private_display.h.
#include "private_display.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "child_process.h"

namespace bench {

namespace {

std::string SocketPath(int number) { return "/tmp/.X11-unix/X" + std::to_string(number); }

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
  int number = 90;
  while (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0 ||
         access(SocketPath(number).c_str(), F_OK) == 0)
    ++number;
  name_ = ":" + std::to_string(number);
  Launch launch;
  launch.program = xvfb;
  launch.arguments = {name_, "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
  pid_ = StartProcess(launch);
  if (pid_ <= 0) return;
  for (int tries = 0; tries < 100; ++tries) {
    if (TakesConnections(SocketPath(number))) return;
    usleep(50'000);
  }
  std::fprintf(stderr, "Xvfb did not start on %s\n", name_.c_str());
  StopProcess(pid_, true);
  pid_ = -1;
}

PrivateDisplay::~PrivateDisplay() { StopProcess(pid_, true); }

}  // namespace bench
