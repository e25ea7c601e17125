// The board's routes: what each request is answered. The HTTP layer (board/http_server.h) hands
// over each request read whole and sends the answer back; everything between is here:
//
//   POST   /api/runs                     send a run (its bytes as the body)
//   GET    /api/levels                   the levels held
//   GET    /api/levels/ID/board          a level's board, paged, with one player's entry
//   GET    /api/levels/ID/legacy         a level's runs that no longer hold
//   GET    /api/runs/ID, /api/runs/ID/info   a run's bytes as sent, its row
//   DELETE /api/runs/ID                  a run off its board, with its key or the admin key
//   GET    /healthz, /metrics            health, Prometheus metrics
//   GET    anything else                 the site's files, with --site
//
// A run sent is read, checked against the store (its name's key, the same bytes sent before),
// played again on a worker thread, and kept by the committer; its answer comes when the commit
// holding it has returned. Reads of a PostgreSQL store run on worker threads too, so no request
// waits on the network or a run's play on the threads that hold the connections; reads of a
// SQLite file, a few microseconds that no writer blocks, run where the request was read.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "board/committer.h"
#include "board/levels.h"
#include "board/limits.h"
#include "board/metrics.h"
#include "board/options.h"
#include "board/site.h"
#include "board/workers.h"

// What the HTTP layer gives of a request.
struct Request {
  std::string method;               // "GET", "POST", ...
  std::string target;               // the path and query, as sent
  std::string address;              // the peer's address
  std::optional<std::string> name;  // Tessarun-Name
  std::string authorization;
  std::string forwardedFor;
  std::string ifNoneMatch;
  std::optional<uint64_t> contentLength;
  std::string body;
};

struct Response {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string file;  // a site file sent whole instead of body
};

// {"error": words}.
Response ErrorResponse(int status, const std::string& words);

// The largest run the board reads, and the most frames it plays.
constexpr size_t MaxRunBytes = 256 * 1024;
constexpr int64_t MaxBoardRunFrames = 36'000;

class Api {
 public:
  Api(const BoardOptions& options, const BoardLevels& levels, std::string adminKeyHash);
  ~Api();

  // Once the request's headers are read, before its body: an answer that needs no body (a run
  // too big, too many runs from an address or a name), or nothing.
  std::optional<Response> BeforeBody(const Request& request);
  // The answer to a request read whole, given to `reply` from whichever thread has it.
  void Handle(Request request, std::function<void(Response)> reply);
  // Counts an answer the HTTP layer gave itself (431, 400).
  void Count(const Request& request, int status);

  Metrics& metrics() { return metrics_; }

 private:
  struct Sending;
  void SendRun(Request request, std::function<void(Response)> reply);
  void Played(std::shared_ptr<Sending> sending);
  // One read on `store`, connected first when it is not yet: the store's failure answered 503.
  Response ReadFrom(std::unique_ptr<Store>& store, const std::function<Response(Store&)>& work);
  void Read(std::function<Response(Store&)> work, std::function<void(Response)> reply,
            const std::string& cacheKey = "");
  std::string ClientAddress(const Request& request) const;

  const BoardOptions& options_;
  const BoardLevels& levels_;
  const std::string adminKeyHash_;
  std::unique_ptr<Site> site_;
  const bool readsInline_;  // reads of a SQLite store on the connection's thread
  Metrics metrics_;
  RateLimit addressLimit_, nameLimit_;
  std::vector<std::unique_ptr<Store>> readerStores_;
  // The board's pages as last read from a SQLite store, which this process alone writes: good
  // until its next commit or removal, and for a second at most (a --reverify beside it).
  struct Cached {
    uint64_t generation;
    std::chrono::steady_clock::time_point read;
    Response response;
  };
  std::mutex cacheMutex_;
  std::unordered_map<std::string, Cached> cache_;
  // Declared last: ended first, each finishing its queue while the rest still stands.
  std::unique_ptr<Committer> committer_;
  std::unique_ptr<Workers> verifiers_, readers_;
};
