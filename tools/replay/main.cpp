// tessarun-replay SCRIPT: runs the game in the working directory (map.csv, collision.csv, img/,
// sound/) with its keys taken from SCRIPT, or from standard input for "-", and prints what
// happened frame by frame. The way to reproduce any game exactly.
//
// Exit status: the game's own when it ended by itself, 0 when the script ran out first, 1 when
// the output cannot be written, 2 when the script cannot be read.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/replay/replay.h"
#include "tools/replay/verify.h"
#include "tools/standard_output.h"

namespace {

bool ReadAll(std::FILE* f, std::string& text) {
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "--verify") == 0)
    return VerifyRunsCommand(argc - 2, argv + 2);
  if (argc != 2) {
    std::fprintf(stderr, "usage: tessarun-replay SCRIPT   (SCRIPT '-' reads standard input)\n");
    return 2;
  }
  const std::string name = argv[1];
  std::string text;
  if (name == "-") {
    if (!ReadAll(stdin, text)) {
      std::fprintf(stderr, "tessarun-replay: cannot read standard input\n");
      return 2;
    }
  } else {
    std::FILE* f = std::fopen(name.c_str(), "rb");
    if (!f || !ReadAll(f, text)) {
      std::fprintf(stderr, "tessarun-replay: cannot read %s: %s\n", name.c_str(),
                   std::strerror(errno));
      if (f) std::fclose(f);
      return 2;
    }
    std::fclose(f);
  }

  std::string error;
  const auto script = ParseReplayScript(text, error);
  if (!script) {
    std::fprintf(stderr, "%s:%s\n", name == "-" ? "<stdin>" : name.c_str(), error.c_str());
    return 2;
  }
  static char outputBuffer[1 << 16];
  std::setvbuf(stdout, outputBuffer, _IOFBF, sizeof outputBuffer);
  const ReplayResult result = RunReplay(*script, stdout);
  if (!CloseStandardOutput("tessarun-replay")) return 1;
  return result.gameEnded ? result.exitCode : 0;
}
