// Starting the game's own programs (the game, the replay tool, Xvfb) as child processes, and
// the monotonic clock the measurements share with them.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Nanoseconds on CLOCK_MONOTONIC: the same clock in every process.
int64_t NowNanoseconds();

struct Launch {
  std::string program;
  std::vector<std::string> arguments;  // after the program's name
  std::string folder;                  // working directory; "" for ours
  std::vector<std::string> environment;  // NAME=value, added to ours or replacing ours
  bool quiet = true;                   // standard output and error to /dev/null
  int keepOpen = -1;                   // a descriptor the child keeps, at the same number
};

// The child's process id, or -1 with the reason on stderr.
pid_t StartProcess(const Launch& launch);

struct Ended {
  bool exitedNormally = false;
  int exitCode = -1;
  double cpuSeconds = 0;  // user and system time of the child
};
Ended WaitForProcess(pid_t pid);
// Ends a child of ours and collects it: at once, or `gently` (SIGTERM, so that it can clean up).
void StopProcess(pid_t pid, bool gently = false);

}  // namespace bench
