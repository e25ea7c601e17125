// Closing standard output as the command-line tools must: output that never reached its file (a
// full disk, /dev/full) is a failure of the tool, said on stderr, never a success.
#pragma once

#include <cerrno>
#include <cstdio>
#include <cstring>

// Flushes and closes standard output. False, with one line on stderr ("PROGRAM: cannot write
// standard output: REASON"), when anything written to it was lost. Nothing may be written to
// standard output after it.
inline bool CloseStandardOutput(const char* program) {
  // A write that failed earlier left its reason in errno, unless the close fails too.
  const bool failedEarlier = std::ferror(stdout) != 0;
  const int earlierError = errno;
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  if (closed && !failedEarlier) return true;
  const int error = closed ? earlierError : errno;
  std::fprintf(stderr, "%s: cannot write standard output: %s\n", program,
               error != 0 ? std::strerror(error) : "a write failed");
  return false;
}
