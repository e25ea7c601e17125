// tessarun-board: a server that plays every run it is sent again with the game's own rules and
// ranks the ones that hold (board/options.h for its command line, board/api.h for its API).
//
// Start-up, in order: the command line; the levels (the game's own, then each --level); the
// store, made or migrated; the admin key; then either --reverify, or the HTTP server, which
// prints its one line once it listens and serves until SIGTERM or SIGINT.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <fstream>
#include <thread>

#include "board/api.h"
#include "board/http_server.h"
#include "board/keys.h"
#include "board/levels.h"
#include "board/options.h"
#include "board/store.h"
#include "runs/run_verify.h"

namespace {

int Fail(const std::string& line) {
  std::fprintf(stderr, "tessarun-board: %s\n", line.c_str());
  return 1;
}

// Each connection is a file descriptor: the soft limit (often 1024) is raised to the hard one.
void RaiseOpenFiles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// The admin key: the first line of the file, without its line end.
bool ReadAdminKey(const std::string& file, std::string& key) {
  std::ifstream in(file);
  if (!in || !std::getline(in, key)) return false;
  while (!key.empty() && (key.back() == '\r' || key.back() == ' ')) key.pop_back();
  return !key.empty();
}

// --reverify: every run kept played again with this build.
int Reverify(Store& store, const BoardLevels& levels) {
  int64_t played = 0, unheld = 0, skipped = 0, after = 0;
  for (;;) {
    const std::vector<Store::KeptRun> runs = store.RunsAfter(after, 200);
    if (runs.empty()) break;
    for (const Store::KeptRun& kept : runs) {
      after = kept.id;
      const BoardLevel* level = levels.ByFiles(kept.mapSha256, kept.collisionSha256);
      if (!level) {
        ++skipped;
        continue;
      }
      RunProblem problem;
      const std::optional<Run> run = ReadRun(kept.bytes, problem);
      std::string line;
      bool held = false;
      if (!run) {
        line = std::to_string(problem.line) + ":" + std::to_string(problem.column) + ": " +
               problem.message;
      } else {
        const RunVerdict verdict = VerifyRun(*run, level->Name(), *level->ground);
        held = verdict.verified;
        line = verdict.text;
      }
      ++played;
      if (held) continue;
      store.MarkLegacy(kept.id);
      ++unheld;
      std::printf("run %lld: legacy: %s\n", static_cast<long long>(kept.id), line.c_str());
    }
  }
  std::printf("%lld run(s) played again, %lld no longer hold", static_cast<long long>(played),
              static_cast<long long>(unheld));
  if (skipped > 0)
    std::printf(", %lld of levels this board does not hold left as they were",
                static_cast<long long>(skipped));
  std::printf("\n");
  return std::fflush(stdout) == 0 && unheld == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  const std::optional<BoardOptions> parsed = ParseBoardOptions(argc, argv, status);
  if (!parsed) return status;
  const BoardOptions& options = *parsed;

  // A store on a full disk, or over a file size limit, fails its write; the board goes on.
  signal(SIGXFSZ, SIG_IGN);
  signal(SIGPIPE, SIG_IGN);

  BoardLevels levels;
  try {
    levels.Add(LoadGameLevel());
    for (const std::string& dir : options.levels) levels.Add(LoadLevelFolder(dir));
  } catch (const LevelRefused& refused) {
    return Fail(std::string("cannot hold a level: ") + refused.what());
  }

  std::unique_ptr<Store> store;
  try {
    store = Store::Open(options.db);
  } catch (const StoreError& error) {
    return Fail(error.what());
  }
  if (options.reverify) {
    try {
      return Reverify(*store, levels);
    } catch (const StoreError& error) {
      return Fail(error.what());
    }
  }

  std::string adminKeyHash;
  if (!options.adminKeyFile.empty()) {
    std::string key;
    if (!ReadAdminKey(options.adminKeyFile, key))
      return Fail("cannot read a key from " + options.adminKeyFile);
    adminKeyHash = KeyHash(key);
  }

  RaiseOpenFiles();
  const int threads = options.threads > 0
                          ? options.threads
                          : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  try {
    Api api(options, levels, adminKeyHash);
    HttpServer server(api,
                      {16 * 1024, MaxRunBytes, options.requestSeconds, options.maxConnections});
    server.Listen(options.host, options.port);
    const std::string host =
        options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::printf("tessarun-board: listening on http://%s:%u/ (%s)\n", host.c_str(),
                static_cast<unsigned>(server.Port()), store->Describe().c_str());
    std::fflush(stdout);
    store.reset();
    server.Run(threads);
  } catch (const std::runtime_error& error) {
    return Fail(error.what());
  }
  std::fprintf(stderr, "tessarun-board: stopped\n");
  return 0;
}
