// The board's routes: see api.h.
#include "board/api.h"

#include <arpa/inet.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/keys.h"
#include "board/names.h"
#include "board/ranking.h"
#include "files/sha256.h"
#include "runs/run_verify.h"

#ifndef TESSARUN_VERSION
#error "the build gives the version as TESSARUN_VERSION"
#endif

using nlohmann::json;

namespace {

Response Json(int status, const json& body) {
  Response response;
  response.status = status;
  // Every text in it is checked UTF-8 already; should one not be, it is mended, never thrown.
  response.body = body.dump(-1, ' ', false, json::error_handler_t::replace);
  return response;
}

Response Error(int status, const std::string& words) { return ErrorResponse(status, words); }

// The Content-Type is plain text unless the caller names another, as /metrics does. A run's bytes,
// the health check's "ok" and the empty body of a 204 all go out through here, while errors go out
// as JSON through Json.
Response Text(int status, std::string body, const char* type = "text/plain; charset=utf-8") {
  Response response;
  response.status = status;
  response.contentType = type;
  response.body = std::move(body);
  return response;
}

// The wait stands twice in the answer, in the words for a person and in Retry-After for a program.
// BeforeBody calls this only with a wait other than 0, since 0 from a limit's Take means the run
// may go on.
Response TooMany(int64_t seconds, const std::string& who) {
  Response response =
      Error(429, "too many runs from " + who + ": try again in " + std::to_string(seconds) + " s");
  response.headers.emplace_back("Retry-After", std::to_string(seconds));
  return response;
}

Response Busy() { return Error(503, "the board is too busy just now: try again in a moment"); }
Response StoreFailed() {
  Response response =
      Error(503, "the board cannot reach its store just now: try again in a moment");
  response.headers.emplace_back("Retry-After", "5");
  return response;
}

json ResultJson(const RunResult& result) {
  return {{"result", RunEndWords(result.end)},
          {"frames", result.playFrames},
          {"time", TimeText(result.playFrames)},
          {"score", result.score},
          {"hitPoints", result.hitPoints}};
}

// The result's fields are merged into the same object, not nested under one key. ResultJson's keys
// must therefore stay different from those set here, because update overwrites a key that is
// already there.
json EntryJson(const BoardEntry& entry) {
  json out = {{"rank", entry.rank}, {"name", entry.name}, {"run", entry.run}};
  out.update(ResultJson(entry.result));
  out["submitted"] = IsoTime(entry.submitted);
  return out;
}

json RunRowJson(const RunRow& run) {
  json out = {{"id", run.id}, {"name", run.name}, {"level", run.level}};
  out.update(ResultJson(run.result));
  out["submitted"] = IsoTime(run.submitted);
  out["gameVersion"] = run.gameVersion;
  out["verifiedBy"] = run.verifiedBy;
  out["removed"] = run.removed;
  out["legacy"] = run.legacy;
  return out;
}

json SentJson(const SentAnswer& answer) {
  return {{"id", answer.id},
          {"level", answer.level},
          {"result", RunEndWords(answer.result.end)},
          {"frames", answer.result.playFrames},
          {"score", answer.result.score},
          {"hitPoints", answer.result.hitPoints},
          {"rank", answer.rank},
          {"personalBest", answer.personalBest}};
}

// The answer to a run that the store's contents decide without keeping it.
Response CheckedAnswer(const SentAnswer& answer) {
  switch (answer.sent) {
    case Sent::AlreadyYours:
      return Json(200, SentJson(answer));
    case Sent::OthersRun:
      return Error(409, "this run was sent before under another name, whose run it is");
    case Sent::WrongKey:
      return Error(403,
                   "this name is taken: send its key (Authorization: Bearer KEY), as the "
                   "answer to its first run gave it");
    // Added and Unchecked do not come this far: Played answers Added itself, and SendRun sends an
    // Unchecked run on to be played.
    default:
      return Error(500, "the board lost its way with this run");
  }
}

// A query's parameter, as sent (still percent-encoded, '+' read as a space); nothing when absent.
std::optional<std::string> QueryValue(std::string_view query, std::string_view key) {
  while (!query.empty()) {
    // With no further '&' find gives npos, and the minimum makes this last pair run to the end of
    // the query.
    const size_t end = std::min(query.find('&'), query.size());
    const std::string_view pair = query.substr(0, end);
    const size_t equals = pair.find('=');
    // A key without '=' still counts as present: substr up to npos is the whole pair, and its
    // value is then empty. When a key is repeated, its first value is the one returned.
    if (pair.substr(0, equals) == key) {
      std::string value(equals == std::string_view::npos ? "" : pair.substr(equals + 1));
      for (char& c : value)
        if (c == '+') c = ' ';
      return value;
    }
    // Drops the pair and its '&': in "limit=5&offset=2" the '&' is at 7, so 8 characters go and
    // "offset=2" is left. After the last pair end + 1 is one past the size, and remove_prefix must
    // not be given more than there is.
    query.remove_prefix(std::min(end + 1, query.size()));
  }
  return std::nullopt;
}

// The whole text has to be the number: "12x" reads as 12 but stops before the end, and so fails. A
// number too large for int64_t fails through the error code. The value may be overwritten even
// when this returns false, as by 500 for a limit of at most 100, so callers must not use it then.
bool ParseNumber(std::string_view text, int64_t low, int64_t high, int64_t& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() &&
         value >= low && value <= high;
}

bool IsLevelId(std::string_view id) {
  if (id.size() != 12) return false;
  for (char c : id)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

// The address limits count: an IPv6 address by its /64, the block one client holds.
std::string LimitKey(const std::string& address) {
  unsigned char bytes[16];
  // Text that is not an IPv6 address, an IPv4 address among it, is its own key unchanged.
  if (inet_pton(AF_INET6, address.c_str(), bytes) != 1) return address;
  static const unsigned char mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  char text[INET6_ADDRSTRLEN];
  // An IPv4 address written in its IPv6-mapped form is turned back to plain IPv4, so a client has
  // one allowance whichever form its address arrives in. Without this, the step below would zero
  // the IPv4 part and put all such clients under a single key.
  if (std::equal(mapped, mapped + 12, bytes)) {
    inet_ntop(AF_INET, bytes + 12, text, sizeof text);
    return text;
  }
  // The last 8 of the 16 bytes are zeroed, which leaves the first 64 bits. Addresses that differ
  // only in their lower half then give the same text and share one allowance.
  std::fill(bytes + 8, bytes + 16, 0);
  inet_ntop(AF_INET6, bytes, text, sizeof text);
  return std::string(text) + "/64";
}

// A name as a JSON string for the log: quotes and control characters are escaped, so a name cannot
// break a log line in two.
std::string Quoted(const std::string& name) {
  return json(name).dump(-1, ' ', false, json::error_handler_t::replace);
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int64_t Now() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Response ErrorResponse(int status, const std::string& words) {
  return Json(status, {{"error", words}});
}

// One sent run on its way through the threads: a reader parses and checks it, a verifier plays it,
// and the committer's callback answers. Each stage holds it by shared_ptr and leaves it alone once
// it has handed it on, so it needs no lock. Each path must call reply once. The level is only
// pointed to, not owned.
struct Api::Sending {
  Request request;
  std::function<void(Response)> reply;
  std::string name, presentedKeyHash, sha256;
  std::optional<Run> run;
  const BoardLevel* level = nullptr;
};

Api::Api(const BoardOptions& options, const BoardLevels& levels, std::string adminKeyHash)
    : options_(options),
      levels_(levels),
      adminKeyHash_(std::move(adminKeyHash)),
      readsInline_(!IsPostgres(options.db)),
      addressLimit_(options.addressRunsPerMinute),
      nameLimit_(options.nameRunsPerMinute) {
  if (!options.site.empty()) site_ = std::make_unique<Site>(options.site);
  const int cores = options.threads > 0
                        ? options.threads
                        : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
  // Reads wait on the store (PostgreSQL over the network) more than they work: a few more
  // threads than cores.
  const int readerThreads = cores + 2;
  // One slot for each reader thread, chosen by the thread number a job is given, so no two threads
  // share a connection and no lock is needed. The slots must exist before the readers start. Each
  // is filled by the first job that needs it.
  readerStores_.resize(readerThreads);
  committer_ = std::make_unique<Committer>(options.db, metrics_);
  verifiers_ = std::make_unique<Workers>(cores, 4096);
  readers_ = std::make_unique<Workers>(readerThreads, 16384);
}

Api::~Api() = default;

// The address the limits count by. A proxy appends the address it saw to the end of the forwarded
// list, and what stands before may be whatever the client wrote, so only the last entry is taken:
// "a, b" gives "b". When the option is off, or the last entry is blank, the connection's own
// address is used.
std::string Api::ClientAddress(const Request& request) const {
  if (options_.forwardedFor && !request.forwardedFor.empty()) {
    std::string_view last = request.forwardedFor;
    if (const size_t comma = last.rfind(','); comma != std::string_view::npos)
      last.remove_prefix(comma + 1);
    while (!last.empty() && last.front() == ' ') last.remove_prefix(1);
    while (!last.empty() && last.back() == ' ') last.remove_suffix(1);
    if (!last.empty()) return std::string(last);
  }
  return request.address;
}

void Api::Count(const Request&, int status) { metrics_.Request(Route::Other, status); }

// Decides from the headers alone whether a sent run is refused before its body is read; nothing
// returned means go on. The address limit comes first, so requests refused for their size or name
// use up the address's allowance too. The name's limit is charged only once the name has been
// read.
std::optional<Response> Api::BeforeBody(const Request& request) {
  const std::string_view path =
      std::string_view(request.target)
          .substr(0, std::min(request.target.find('?'), request.target.size()));
  if (path != "/api/runs" || request.method != "POST") return std::nullopt;
  std::optional<Response> answer;
  if (const int64_t wait = addressLimit_.Take(LimitKey(ClientAddress(request))))
    answer = TooMany(wait, "this address");
  else if (request.contentLength && *request.contentLength > MaxRunBytes)
    answer = Error(413, "the run is over 256 KiB: no run of the game is that long");
  else if (!request.name)
    answer = Error(400,
                   "no name: send the player's name in the Tessarun-Name header, "
                   "percent-encoded UTF-8");
  else {
    std::string problem;
    const std::optional<std::string> name = ReadPlayerName(*request.name, problem);
    if (!name)
      answer = Error(400, problem);
    else if (const int64_t wait = nameLimit_.Take(*name))
      answer = TooMany(wait, "this name");
  }
  if (answer) metrics_.Request(Route::SendRun, answer->status);
  return answer;
}

// Runs the work on the given connection, opening it first if the slot is empty. A StoreError from
// either becomes a 503, and after a failed connect the slot stays empty, so the next call tries
// again. The time measured includes connecting and building the answer.
Response Api::ReadFrom(std::unique_ptr<Store>& store,
                       const std::function<Response(Store&)>& work) {
  const auto start = std::chrono::steady_clock::now();
  Response response;
  try {
    if (!store) store = Store::Connect(options_.db);
    response = work(*store);
  } catch (const StoreError& error) {
    std::fprintf(stderr, "tessarun-board: the store fails: %s\n", error.what());
    response = StoreFailed();
  }
  metrics_.Store(SecondsSince(start));
  return response;
}

void Api::Read(std::function<Response(Store&)> work, std::function<void(Response)> reply,
               const std::string& cacheKey) {
  if (readsInline_ && !cacheKey.empty()) {
    // The generation and the time are taken before the store is read. Should a run be committed
    // during the read, the answer is kept under the older generation and is not served again,
    // where a generation taken afterwards would pass old contents off as new.
    const uint64_t generation = committer_->Generation();
    const auto now = std::chrono::steady_clock::now();
    {
      std::lock_guard lock(cacheMutex_);
      auto found = cache_.find(cacheKey);
      if (found != cache_.end() && found->second.generation == generation &&
          now - found->second.read < std::chrono::seconds(1))
        return reply(found->second.response);
    }
    // Calls itself with an empty key, which skips the cache and does the read, and wraps the reply
    // so that the answer is kept on its way out.
    return Read(
        std::move(work),
        [this, cacheKey, generation, now, reply](Response response) {
          // Only good answers are kept, so a store failure is not repeated from the cache once the
          // store is back.
          if (response.status == 200) {
            std::lock_guard lock(cacheMutex_);
            // The keys are whole request targets, and a client can vary a query endlessly.
            // Emptying the cache at 10,000 entries bounds its memory, and costs only some repeated
            // reads.
            if (cache_.size() >= 10'000) cache_.clear();
            cache_[cacheKey] = {generation, now, response};
          }
          reply(std::move(response));
        },
        "");
  }
  if (readsInline_) {
    // A SQLite read is a few microseconds on a file no writer blocks (WAL): done on the
    // connection's own thread, it costs no hand-over between threads.
    thread_local std::unique_ptr<Store> store;
    return reply(ReadFrom(store, work));
  }
  // The job takes a copy of reply, because the original is still needed to answer Busy when the
  // readers do not take the job.
  auto job = [this, work = std::move(work), reply](int thread) {
    reply(ReadFrom(readerStores_[thread], work));
  };
  if (!readers_->Post(std::move(job))) reply(Busy());
}

void Api::Handle(Request request, std::function<void(Response)> reply) {
  const size_t question = std::min(request.target.find('?'), request.target.size());
  const std::string path = request.target.substr(0, question);
  // Without a '?' question is already the size, and question + 1 would make substr throw. The
  // minimum gives an empty query instead.
  const std::string query = request.target.substr(std::min(question + 1, request.target.size()));
  // A reference into request, so it must not be read once request has been moved to SendRun.
  const std::string& method = request.method;

  Route route = Route::Other;
  // Answers at once, counted under the route as it stands at the call. Each branch below therefore
  // sets route before it answers.
  auto answer = [this, &route, &reply](Response response) {
    metrics_.Request(route, response.status);
    reply(std::move(response));
  };
  // The reply, counted, for the threads that answer later.
  auto later = [this, &route, &reply] {
    // The route is copied here, since Handle and its locals may be gone when the reply comes from
    // another thread. A route set after later() has been called would not be counted.
    return [this, route, reply](Response response) {
      metrics_.Request(route, response.status);
      reply(std::move(response));
    };
  };
  auto notAllowed = [&](const char* allowed) {
    Response response = Error(405, method + " is not for " + path + ": " + allowed + " is");
    response.headers.emplace_back("Allow", allowed);
    answer(std::move(response));
  };

  if (path == "/api/runs") {
    route = Route::SendRun;
    if (method != "POST") return notAllowed("POST");
    // BeforeBody counted its own answers; this one is counted when it comes.
    return SendRun(std::move(request), later());
  }

  if (path.starts_with("/api/runs/")) {
    std::string_view rest = std::string_view(path).substr(std::strlen("/api/runs/"));
    // For "7/info" the ending is cut off and "7" is left to be read as the number.
    const bool info = rest.ends_with("/info");
    if (info) rest.remove_suffix(std::strlen("/info"));
    route = info ? Route::RunInfo : method == "DELETE" ? Route::DeleteRun : Route::Run;
    int64_t id = 0;
    if (!ParseNumber(rest, 1, INT64_MAX, id))
      return answer(Error(404, "no run " + std::string(rest) + ": runs are numbered from 1"));
    if (info) {
      if (method != "GET") return notAllowed("GET");
      return Read(
          [id](Store& store) {
            const std::optional<RunRow> run = store.Info(id);
            return run ? Json(200, RunRowJson(*run)) : Error(404, "no run " + std::to_string(id));
          },
          later());
    }
    if (method == "GET")
      return Read(
          [id](Store& store) {
            const std::optional<std::string> bytes = store.Bytes(id);
            return bytes ? Text(200, *bytes) : Error(404, "no run " + std::to_string(id));
          },
          later());
    if (method != "DELETE") return notAllowed("GET, DELETE");
    const std::optional<std::string_view> key = BearerKey(request.authorization);
    const std::string keyHash = key ? KeyHash(*key) : "";
    // Both hashes must be there: a request without a key, or a board without an admin key, gives
    // no admin rights.
    const bool admin =
        !keyHash.empty() && !adminKeyHash_.empty() && SameKeyHash(keyHash, adminKeyHash_);
    return Read(
        [this, id, keyHash, admin](Store& store) {
          switch (store.Remove(id, keyHash, admin)) {
            case Removal::Removed:
              // The removal went through a reader's connection, not through the committer, so the
              // committer has to be told. Cached answers are judged by its generation.
              committer_->Changed();
              std::fprintf(stderr, "tessarun-board: run %lld removed%s\n",
                           static_cast<long long>(id), admin ? " by the admin key" : "");
              return Text(204, "");
            case Removal::NoSuchRun:
              return Error(404, "no run " + std::to_string(id));
            case Removal::WrongKey:
              break;
          }
          return Error(403,
                       "only the key of the run's name, or the board's admin key, "
                       "removes a run");
        },
        later());
  }

  if (path == "/api/levels") {
    route = Route::Levels;
    if (method != "GET") return notAllowed("GET");
    return Read(
        [this](Store& store) {
          json levels = json::array();
          for (const BoardLevel& level : levels_.All()) {
            const LevelSummary summary = store.Summary(level.id);
            levels.push_back({{"id", level.id},
                              {"name", level.name},
                              {"runs", summary.runs},
                              {"players", summary.players},
                              {"best", summary.best ? EntryJson(*summary.best) : json(nullptr)}});
          }
          return Json(200, levels);
        },
        later(), request.target);
  }

  if (path.starts_with("/api/levels/")) {
    std::string_view rest = std::string_view(path).substr(std::strlen("/api/levels/"));
    // With no slash the whole rest is the id and what is empty, which is answered with the 404
    // below.
    const size_t slash = rest.find('/');
    const std::string id(rest.substr(0, slash));
    const std::string_view what = slash == std::string_view::npos ? "" : rest.substr(slash);
    route = what == "/legacy" ? Route::Legacy : Route::Board;
    if (what != "/board" && what != "/legacy")
      return answer(Error(404, "no such page: a level has /board and /legacy"));
    if (method != "GET") return notAllowed("GET");
    if (!IsLevelId(id) || !levels_.ById(id))
      return answer(Error(404, "this board holds no level " + id));
    int64_t limit = 20, offset = 0;
    if (const auto text = QueryValue(query, "limit"); text && !ParseNumber(*text, 1, 100, limit))
      return answer(Error(400, "limit takes a number from 1 to 100"));
    if (const auto text = QueryValue(query, "offset");
        text && !ParseNumber(*text, 0, 1'000'000'000'000, offset))
      return answer(Error(400, "offset takes a number from 0"));
    std::string name;
    // Only /board uses a name, to find that player's own entry for "you". On /legacy the parameter
    // is not looked at, so a bad name there is no error.
    if (const auto text = QueryValue(query, "name"); text && route == Route::Board) {
      std::string problem;
      const std::optional<std::string> read = ReadPlayerName(*text, problem);
      if (!read) return answer(Error(400, problem));
      name = *read;
    }
    if (route == Route::Legacy)
      return Read(
          [id, limit, offset](Store& store) {
            json runs = json::array();
            for (const RunRow& run : store.Legacy(id, limit, offset))
              runs.push_back(RunRowJson(run));
            return Json(200, {{"level", id}, {"runs", runs}});
          },
          later());
    return Read(
        [id, limit, offset, name](Store& store) {
          const BoardPage page = store.Board(id, limit, offset, name);
          json entries = json::array();
          for (const BoardEntry& entry : page.entries) entries.push_back(EntryJson(entry));
          return Json(200, {{"level", id},
                            {"total", page.total},
                            {"entries", entries},
                            {"you", page.you ? EntryJson(*page.you) : json(nullptr)}});
        },
        later(), request.target);
  }

  if (path == "/healthz") {
    route = Route::Health;
    if (method != "GET") return notAllowed("GET");
    return Read(
        [](Store& store) {
          // A failing Ping throws StoreError, which ReadFrom turns into a 503. No cache key is
          // given, so each check really reaches the store.
          store.Ping();
          return Text(200, "ok\n");
        },
        later());
  }
  if (path == "/metrics") {
    route = Route::Metrics;
    if (method != "GET") return notAllowed("GET");
    // The text is made before answer counts this request, so a scrape shows up in the figures only
    // from the next one on.
    return answer(Text(200, metrics_.Text(), "text/plain; version=0.0.4; charset=utf-8"));
  }
  if (path.starts_with("/api/")) return answer(Error(404, "no such API: " + path));

  route = Route::Site;
  if (!site_) return answer(Error(404, "nothing here: this board serves no site"));
  if (method != "GET") return notAllowed("GET");
  const std::optional<Site::File> file = site_->Find(path);
  if (!file) return answer(Error(404, "no such file: " + path));
  Response response;
  response.headers.emplace_back("ETag", file->etag);
  // no-cache lets a browser keep its copy but makes it ask each time. An unchanged file then costs
  // a 304 without a body, and a changed one is seen at once.
  response.headers.emplace_back("Cache-Control", "no-cache");
  if (request.ifNoneMatch == file->etag) {
    response.status = 304;
    response.contentType.clear();
    return answer(std::move(response));
  }
  response.contentType = file->contentType;
  response.file = file->path;
  answer(std::move(response));
}

void Api::SendRun(Request request, std::function<void(Response)> reply) {
  auto sending = std::make_shared<Sending>();
  sending->reply = std::move(reply);
  std::string problem;
  const std::optional<std::string> name =
      request.name ? ReadPlayerName(*request.name, problem) : std::nullopt;
  if (!name) return sending->reply(Error(400, request.name ? problem : "no name"));
  sending->name = *name;
  if (const auto key = BearerKey(request.authorization)) sending->presentedKeyHash = KeyHash(*key);
  // The body is hashed before the next line moves the request away.
  sending->sha256 = Sha256Hex(request.body);
  sending->request = std::move(request);

  // On a reader thread, the cheap checks in order of cost: parsing, length, level and ending, then
  // one question to the store. Only a run that passes them all takes a verifier's time to be
  // played.
  auto job = [this, sending](int thread) {
    RunProblem problem;
    sending->run = ReadRun(sending->request.body, problem);
    const Run* run = sending->run ? &*sending->run : nullptr;
    auto refuse = [&](int status, const std::string& words) {
      metrics_.RefusedUnplayed();
      sending->reply(Error(status, words));
    };
    if (!run)
      return refuse(422, std::to_string(problem.line) + ":" + std::to_string(problem.column) +
                             ": " + problem.message);
    if (run->Frames() > MaxBoardRunFrames)
      return refuse(413, "the run is " + std::to_string(run->Frames()) +
                             " frames long: the board plays runs of at most " +
                             std::to_string(MaxBoardRunFrames) + " frames (10 minutes)");
    // The level is found by the hashes of both its files, so a run made on an altered map or
    // collision file matches none.
    sending->level = levels_.ByFiles(run->mapSha256, run->collisionSha256);
    if (!sending->level)
      return refuse(404,
                    "this board does not hold the level the run was played on: map.csv is "
                    "sha256 " +
                        run->mapSha256 + ", collision.csv is sha256 " + run->collisionSha256);
    if (run->result.end == RunEnd::Left)
      return refuse(422, "the game was left with Escape, and such a game is never ranked");

    std::unique_ptr<Store>& store = readerStores_[thread];
    SentAnswer early;
    const auto start = std::chrono::steady_clock::now();
    try {
      if (!store) store = Store::Connect(options_.db);
      // Finds a run sent before or a wrong key without playing the run. Nothing is reserved by it:
      // two sendings of one run may both pass here, and the committer's answer in Played then
      // decides.
      early = store->Check(sending->name, sending->presentedKeyHash, sending->sha256);
    } catch (const StoreError& error) {
      std::fprintf(stderr, "tessarun-board: the store fails: %s\n", error.what());
      return sending->reply(StoreFailed());
    }
    metrics_.Store(SecondsSince(start));
    if (early.sent != Sent::Unchecked) return sending->reply(CheckedAnswer(early));
    if (!verifiers_->Post([this, sending](int) { Played(sending); })) sending->reply(Busy());
  };
  if (!readers_->Post(std::move(job))) sending->reply(Busy());
}

void Api::Played(std::shared_ptr<Sending> sending) {
  const Run& run = *sending->run;
  const auto start = std::chrono::steady_clock::now();
  const BoardLevel& level = *sending->level;
  const RunVerdict verdict = VerifyRun(run, level.Name(), *level.ground);
  metrics_.Verified(SecondsSince(start), verdict.verified);
  if (!verdict.verified) {
    std::fprintf(stderr, "tessarun-board: a run by %s refused: %s\n", Quoted(sending->name).c_str(),
                 verdict.text.c_str());
    return sending->reply(Error(422, verdict.text));
  }
  NewRun kept;
  kept.name = sending->name;
  kept.presentedKeyHash = sending->presentedKeyHash;
  // A key is made for every run, because only the committer learns whether the name is new. The
  // store is given its hash alone, and the key itself is sent back only when this run took the
  // name.
  std::string key = NewKey();
  kept.newKeyHash = KeyHash(key);
  kept.bytes = std::move(sending->request.body);
  kept.sha256 = sending->sha256;
  kept.level = sending->level->id;
  kept.mapSha256 = run.mapSha256;
  kept.collisionSha256 = run.collisionSha256;
  // The result kept is the one that playing the run gave, not the one the file states.
  kept.result = verdict.result;
  kept.gameVersion = run.gameVersion;
  kept.verifiedBy = TESSARUN_VERSION;
  kept.submitted = Now();
  // Frees the parsed run while the committer works. The reference run is dead from here on, so
  // whatever is needed from it has to be copied above.
  sending->run.reset();
  const std::string line = verdict.text;
  committer_->Add(std::move(kept), [sending, key = std::move(key), line](
                                       std::optional<SentAnswer> answer, const std::string&) {
    if (!answer) return sending->reply(StoreFailed());
    if (answer->sent == Sent::Added) {
      std::fprintf(stderr, "tessarun-board: run %lld by %s on %s: %s (rank %lld)\n",
                   static_cast<long long>(answer->id), Quoted(sending->name).c_str(),
                   answer->level.c_str(), line.c_str(), static_cast<long long>(answer->rank));
      json body = SentJson(*answer);
      if (answer->tookName) body["key"] = key;
      return sending->reply(Json(201, body));
    }
    // The same outcomes as the early check, reached when another sending got in between that check
    // and this commit.
    sending->reply(CheckedAnswer(*answer));
  });
}
