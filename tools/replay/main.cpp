// tessarun-replay SCRIPT: runs the game in the working directory (map.csv, collision.csv, img/,
// sound/) with its keys taken from SCRIPT, or from standard input for "-", and prints what
// happened frame by frame. The way to reproduce any game exactly.
// tessarun-replay --verify RUN...: plays each run again and says what became of it
// (tools/replay/verify.h).
// tessarun-replay --link RUN: prints the fragment of the page's address that plays RUN in the
// browser (tools/replay/run_link.h).
//
// Exit status: the game's own when it ended by itself, 0 when the script ran out first, 1 when
// the output cannot be written, 2 when the script cannot be read or the command line cannot be
// used.
#include <cstdio>
#include <string>
#include <string_view>

#include "files/whole_file.h"
#include "tools/command_line.h"
#include "tools/replay/replay.h"
#include "tools/replay/run_link.h"
#include "tools/replay/verify.h"
#include "tools/standard_output.h"

namespace {

// Also the manual page, tessarun-replay(1), made from it by help2man.
constexpr Tool Replay{"tessarun-replay", R"(Usage: tessarun-replay SCRIPT
  or:  tessarun-replay --verify RUN...
  or:  tessarun-replay --link RUN
Runs the game without a window in the working directory, which holds its files
(map.csv, collision.csv, img/, sound/), its keys taken from SCRIPT, or from
standard input for -, and prints what happened frame by frame.

A script holds one line per frame: the keys held (Enter, Space, Escape, Left,
Right, B), or - for none, and optionally *N for N frames alike; for example
"Right B *26" holds Right and B for 26 frames. A # begins a comment.

It prints a line naming the columns, then one line per frame with the game's
state at the frame's end, tab-separated: frame gameState playerX playerY prevY
airborne playerFacingLeft scrollX bgX shotActive shotX shotY shotVelocity score
hitPoint playerPicture enemyPicture. When the game ends by itself, a last line
"exit STATUS" gives the game's exit status.

A run, the file the game keeps of each game (last.run, best-*.run), is such a
script; played so, it starts from the state its first checkpoint holds.

Options:
  --verify RUN...  play each run again on the level of the working directory
                   and print one line per run: how it ended ("won in 1234
                   frames (20.57 s), score 300, hit points 80"), or the first
                   frame and field where the game differs from the run, or
                   that it was played on another level, or where the file is
                   damaged (FILE:LINE:COLUMN: message)
  --link RUN       print the end of the game page's address that plays RUN in
                   the browser: #run= and the run compressed (raw deflate, in
                   base64url); put it after the page's address, as in
                   https://example.org/tessarun/#run=...
  --help           show this help and quit
  --version        show the version and quit

Exit status: the game's own when it ended by itself, 0 when the script ran out
first, 1 when the output cannot be written, 2 when the script cannot be read or
the command line cannot be used. With --verify: 0 when every run verifies, 1
when one does not or cannot be read. With --link: 0, or 1 when the run cannot be
read or is damaged.
)"};

bool ReadAll(std::FILE* f, std::string& text) {
  char buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, got);
  return !std::ferror(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--verify") {
    for (int index = 2; index < argc; ++index)
      if (IsOption(argv[index])) return AnswerOtherArgument(Replay, argv[index]);
    if (argc == 2) return Refuse(Replay, "--verify needs the RUN files to verify");
    return VerifyRunsCommand(argc - 2, argv + 2);
  }
  if (argc >= 2 && std::string_view(argv[1]) == "--link") {
    for (int index = 2; index < argc; ++index)
      if (IsOption(argv[index])) return AnswerOtherArgument(Replay, argv[index]);
    if (argc != 3) return Refuse(Replay, "--link takes one RUN to make a link of");
    return RunLinkCommand(argv[2]);
  }
  const char* scriptFile = nullptr;
  for (int index = 1; index < argc; ++index) {
    const std::string_view argument = argv[index];
    if (!scriptFile && !IsOption(argument)) {
      scriptFile = argv[index];
      continue;
    }
    return AnswerOtherArgument(Replay, argument);
  }
  if (!scriptFile)
    return Refuse(Replay, "no SCRIPT to replay: give its file, or - for standard input");

  const std::string name = scriptFile;
  std::string text;
  if (name == "-") {
    if (!ReadAll(stdin, text)) {
      std::fprintf(stderr, "tessarun-replay: cannot read standard input\n");
      return 2;
    }
  } else if (FileError unread; !ReadWholeFile(name, text, unread)) {
    std::fprintf(stderr, "%s: %s: %s\n", name.c_str(), unread.failure.c_str(),
                 unread.reason.c_str());
    return 2;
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
