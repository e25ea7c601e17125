// Child processes: see child_process.h.
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

extern char** environ;

namespace bench {

int64_t NowNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Widened to 64 bits before multiplying: 2 s and 5 ns give 2000000005.
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

pid_t StartProcess(const Launch& launch) {
  // Everything the child needs is made before fork: after it, only exec-safe calls.
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable = *entry;
    const std::string name = variable.substr(0, variable.find('='));
    bool replaced = false;
    // Whole names are compared, so a wanted PATH=x drops our PATH but keeps PATHS. Dropping ours
    // leaves no second entry of that name for the child to find first.
    for (const std::string& wanted : launch.environment)
      if (wanted.substr(0, wanted.find('=')) == name) replaced = true;
    if (!replaced) environment.push_back(variable);
  }
  environment.insert(environment.end(), launch.environment.begin(), launch.environment.end());
  std::vector<char*> envp;
  // These pointers lead into the strings' own buffers, so environment must not grow or change from
  // here until execve.
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  std::vector<std::string> arguments{launch.program};
  arguments.insert(arguments.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid < 0) {
    std::fprintf(stderr, "cannot start %s: %s\n", launch.program.c_str(), std::strerror(errno));
    return -1;
  }
  if (pid == 0) {
    if (launch.quiet) {
      const int nowhere = open("/dev/null", O_WRONLY);
      dup2(nowhere, 1);
      dup2(nowhere, 2);
    }
    // Clears close-on-exec in the child alone, so the descriptor outlives execve.
    if (launch.keepOpen >= 0) fcntl(launch.keepOpen, F_SETFD, 0);
    // _exit skips the exit handlers and buffered output copied from the parent by fork. The parent
    // sees 127 as the exit code.
    if (!launch.folder.empty() && chdir(launch.folder.c_str()) != 0) _exit(127);
    // execve does not search PATH, and a relative program path is resolved after the chdir, from
    // launch.folder.
    execve(launch.program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  return pid;
}

Ended WaitForProcess(pid_t pid) {
  int status = 0;
  rusage usage{};
  // A signal can interrupt the wait before the child has ended, so it is repeated.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  Ended ended;
  ended.exitedNormally = WIFEXITED(status);
  // A child killed by a signal has no exit code and keeps -1.
  ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ended.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 +
                     usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
  return ended;
}

void StopProcess(pid_t pid, bool gently) {
  // StartProcess gives -1 on failure, and kill would take 0 or -1 as a whole group of processes.
  if (pid <= 0) return;
  kill(pid, gently ? SIGTERM : SIGKILL);
  WaitForProcess(pid);
}

}  // namespace bench
