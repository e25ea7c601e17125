// tessarun-board's command line: see options.h.
#include "board/options.h"

#include <arpa/inet.h>

#include <charconv>

#include "tools/command_line.h"

// The raw string needs its own delimiter because the text holds a parenthesis followed by a quote,
// after board.sqlite, which would end a plain one. The defaults and limits are written out by
// hand: a change to BoardOptions, to the ranges in ParseBoardOptions or to the sizes main gives
// the server must be made here too.
const char* const BoardHelp = R"help(Usage: tessarun-board [OPTION]...
  or:  tessarun-board --reverify [--db DB] [--level DIR]...
Serves a board of Tessarun runs over HTTP: each run sent is played again with
the game's own rules and ranked on its level's board only when it holds.

When ready it prints one line, "tessarun-board: listening on
http://127.0.0.1:8080/ (board.sqlite)". SIGTERM or SIGINT stops it: it takes no
more connections, answers the requests under way and exits with status 0.

The API (JSON; every error is {"error": "..."}):
  POST /api/runs               a run file as the body; the player's name in the
                               header Tessarun-Name, percent-encoded UTF-8, and
                               once the name has a key, Authorization: Bearer
                               KEY. The first run under a free name takes it and
                               its answer holds the key, shown that once.
  GET /api/levels              the levels held, with their runs and best
  GET /api/levels/ID/board?limit=N&offset=M&name=NAME
                               a level's board, one entry per name
  GET /api/levels/ID/legacy    runs that no longer hold (after --reverify)
  GET /api/runs/ID             a run's bytes as sent; /info its row
  DELETE /api/runs/ID          with the run's name's key, or the admin key
  GET /healthz, GET /metrics   health, and Prometheus metrics

Options:
  --listen ADDR:PORT   listen there (default 127.0.0.1:8080; [::1]:8080 for
                       IPv6; port 0 takes any free port)
  --db PATH            keep the board in this SQLite file (default
                       board.sqlite in the working directory), made when
                       missing
  --db postgresql://USER@HOST:PORT/DB
                       keep it in PostgreSQL: any number of boards on one
                       database are one board
  --site DIR           also serve the game's web site from DIR (as
                       scripts/web.sh builds it in build-web/site)
  --level DIR          also hold the level in DIR: map.csv and collision.csv,
                       or one Tiled map (.tmx); may be given again. The game's
                       own level, found as the game finds it, is always held.
  --admin-key-file FILE
                       a file whose first line is a key that may remove any
                       run
  --reverify           play every stored run again with this build, mark those
                       that no longer hold as legacy (kept, shown apart), print
                       each one and a count, and exit
  --runs-per-minute N  requests to send runs a minute from one address
                       (default 30); more are answered 429
  --name-runs-per-minute N
                       the same for one name (default 30)
  --forwarded-for      take the client's address from the last
                       X-Forwarded-For entry (only behind a balancer that sets
                       it)
  --request-seconds N  the time a client has to send a request or take its
                       answer; an idle connection is closed after it
                       (default 30)
  --max-connections N  connections held at once (default 10000)
  --threads N          threads for connections and for playing runs again
                       (default: one per core)
  --help               show this help and quit
  --version            show the version and quit

Limits: a request's headers at most 16 KiB (431), a run at most 256 KiB (413)
and 36000 frames, ten minutes of play (413).

Exit status: 0 after SIGTERM or SIGINT (or --reverify when every run holds), 1
when the store cannot be opened, the address cannot be listened on or a level
cannot be read (one line saying which), 2 when the command line cannot be used.
With --reverify, 1 also when a run no longer holds.
)help";

namespace {

// Handed to Refuse and AnswerOtherArgument, so that both speak for the same program.
constexpr Tool Board{"tessarun-board", BoardHelp};

// Reads a whole decimal number from low to high. The value may be overwritten even when this gives
// false: "5000" against a high of 3600 is stored before it is refused, so a caller must drop it on
// failure.
bool Number(const char* text, int low, int high, int& value) {
  const std::string_view view = text;
  const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
  // The end must be reached, so "30x" is refused rather than read as 30. Empty text, a leading
  // space or '+', and a number too large for an int are refused too.
  return error == std::errc() && end == view.data() + view.size() && value >= low && value <= high;
}

// "ADDR:PORT", "[V6ADDR]:PORT".
bool Listen(std::string_view text, BoardOptions& options) {
  // The last colon is the one before the port, since an IPv6 address has colons of its own:
  // "[::1]:8080" splits into "[::1]" and "8080".
  const size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string host(text.substr(0, colon));
  // Brackets come off only as a pair, because inet_pton does not take them; main puts them back
  // around an IPv6 address when it prints the URL. The size test also keeps front() and back() off
  // an empty host.
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // Sixteen bytes hold an IPv6 address, the larger of the two kinds. The parsed form is dropped:
  // the calls only prove that the host is a numeric address, so a name such as localhost is
  // refused without a lookup.
  unsigned char address[16];
  if (inet_pton(AF_INET, host.c_str(), address) != 1 &&
      inet_pton(AF_INET6, host.c_str(), address) != 1)
    return false;
  int port = 0;
  if (!Number(std::string(text.substr(colon + 1)).c_str(), 0, 65535, port)) return false;
  // Written only once both halves have passed, so a refused argument leaves the host and port as
  // they were.
  options.host = host;
  options.port = static_cast<uint16_t>(port);
  return true;
}

}  // namespace

// Goes through the arguments once and stops at the first that is refused or answered. An option
// given twice keeps its last value, except --level, which adds to a list. Nothing is opened or
// looked up here; a missing file or folder shows only when main uses it.
std::optional<BoardOptions> ParseBoardOptions(int argc, char** argv, int& status) {
  BoardOptions options;
  for (int index = 1; index < argc; ++index) {
    // Made afresh for each argument, so that a value cannot carry over from the one before.
    std::optional<std::string_view> value;
    // Sets the exit status and gives nullopt, so that a branch can refuse and leave in one return
    // statement.
    auto needs = [&](const char* what) {
      status = Refuse(Board, std::string(argv[index]) + " needs " + what);
      return std::nullopt;
    };
    // Quotes the value, so it may be called only after the branch has made sure that there is one.
    auto wrong = [&](const char* option, const char* what) {
      status = Refuse(Board, std::string(option) + " takes " + what + ", not '" + std::string(*value) + "'");
      return std::nullopt;
    };
    // True means that the argument is this option; the value may still be absent, which each
    // branch tests before it reads it.
    if (ReadOptionValue(argc, argv, index, "--listen", value)) {
      if (!value) return needs("ADDR:PORT");
      if (!Listen(*value, options)) return wrong("--listen", "ADDR:PORT, as 127.0.0.1:8080");
    } else if (ReadOptionValue(argc, argv, index, "--db", value)) {
      if (!value || value->empty()) return needs("a SQLite file or a postgresql:// URI");
      // A file and a PostgreSQL URI are not told apart here; the text goes to Store::Open as
      // given.
      options.db = *value;
    } else if (ReadOptionValue(argc, argv, index, "--site", value)) {
      if (!value || value->empty()) return needs("the site's folder");
      options.site = *value;
    } else if (ReadOptionValue(argc, argv, index, "--level", value)) {
      if (!value || value->empty()) return needs("a level's folder");
      // Copied into a string the options own, in the order given, which is also the order in which
      // main adds the levels after the game's own.
      options.levels.emplace_back(*value);
    } else if (ReadOptionValue(argc, argv, index, "--admin-key-file", value)) {
      if (!value || value->empty()) return needs("a FILE");
      options.adminKeyFile = *value;
    } else if (std::string_view(argv[index]) == "--reverify") {
      // Only a flag: main acts on it after the whole line is read, so --db and --level may come
      // before or after it.
      options.reverify = true;
    } else if (std::string_view(argv[index]) == "--forwarded-for") {
      options.forwardedFor = true;
    } else if (ReadOptionValue(argc, argv, index, "--runs-per-minute", value)) {
      if (!value) return needs("a number");
      // Number reads up to the closing zero and not to the view's length, so the value must run to
      // the end of its argument.
      if (!Number(value->data(), 1, 1'000'000'000, options.addressRunsPerMinute))
        return wrong("--runs-per-minute", "a number from 1");
    } else if (ReadOptionValue(argc, argv, index, "--name-runs-per-minute", value)) {
      if (!value) return needs("a number");
      if (!Number(value->data(), 1, 1'000'000'000, options.nameRunsPerMinute))
        return wrong("--name-runs-per-minute", "a number from 1");
    } else if (ReadOptionValue(argc, argv, index, "--request-seconds", value)) {
      if (!value) return needs("a number");
      if (!Number(value->data(), 1, 3600, options.requestSeconds))
        return wrong("--request-seconds", "a number of seconds, 1 to 3600");
    } else if (ReadOptionValue(argc, argv, index, "--max-connections", value)) {
      if (!value) return needs("a number");
      if (!Number(value->data(), 1, 1'000'000, options.maxConnections))
        return wrong("--max-connections", "a number, 1 to 1000000");
    } else if (ReadOptionValue(argc, argv, index, "--threads", value)) {
      if (!value) return needs("a number");
      // Zero is refused here because it is the default's way of saying one per core, which main
      // works out.
      if (!Number(value->data(), 1, 256, options.threads))
        return wrong("--threads", "a number, 1 to 256");
    } else {
      // Everything not matched above ends the parse here, --help and --version included; the
      // status tells main whether that was a success.
      status = AnswerOtherArgument(Board, argv[index]);
      return std::nullopt;
    }
  }
  // The status is left untouched on this path; main reads it only when no options come back.
  return options;
}
