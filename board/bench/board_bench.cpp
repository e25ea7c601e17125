// tessarun-board-bench: what the board's load figures are measured with (docs/performance.md,
// "The board"; board/bench/board_bench.sh runs it all). A measurement tool, not a test.
//
//   tessarun-board-bench runs DIR COUNT [SEED]
//       writes COUNT genuine runs (board/bench/genuine_runs.h) of the level in the working
//       directory into DIR, as 1.run, 2.run, ...
//   tessarun-board-bench send URL DIR CLIENTS NAMES [ROUNDS]
//       sends every run in DIR to the board at URL (http://127.0.0.1:8080) over CLIENTS
//       kept-alive connections, each run under one of NAMES names (with its key once taken),
//       and prints the runs a second, the answers' p50 and p99, and the statuses; ROUNDS times
//       (a run sent again is answered 200 from the store, without being played: what the rest
//       of the way costs)
//   tessarun-board-bench fill DB COUNT NAMES [BATCH]
//       keeps COUNT genuine runs in the store DB through the store's own writing, as the
//       board's writer keeps them, spread over NAMES names: a store as full as a board's after
//       a long while, for the read figures (made in a minute, where sending them one by one
//       to be played again would take far longer); BATCH runs a commit (500), and the
//       store's own time: its durable commits a second
//   tessarun-board-bench idle URL COUNT SECONDS
//       opens COUNT connections to the board, sends nothing, holds them SECONDS, then closes
#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/bench/genuine_runs.h"
#include "board/keys.h"
#include "board/ranking.h"
#include "board/store.h"
#include "files/sha256.h"
#include "files/whole_file.h"
#include "stage/level.h"

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: tessarun-board-bench runs DIR COUNT [SEED]\n"
               "   or: tessarun-board-bench send URL DIR CLIENTS NAMES [ROUNDS]\n"
               "   or: tessarun-board-bench fill DB COUNT NAMES [BATCH]\n"
               "   or: tessarun-board-bench idle URL COUNT SECONDS\n");
  return 2;
}

int WriteRuns(const std::string& dir, int count, uint64_t seed) {
  const auto start = Clock::now();
  const std::vector<std::string> runs = GenuineRuns(".", count, seed);
  std::filesystem::create_directories(dir);
  for (size_t i = 0; i < runs.size(); ++i) {
    const std::string path = dir + "/" + std::to_string(i + 1) + ".run";
    FileError error;
    if (!WriteFileWhole(path, runs[i], error)) {
      std::fprintf(stderr, "%s: %s: %s\n", path.c_str(), error.failure.c_str(),
                   error.reason.c_str());
      return 1;
    }
  }
  std::printf("%d genuine runs written to %s in %.2f s\n", count, dir.c_str(),
              std::chrono::duration<double>(Clock::now() - start).count());
  return 0;
}

// "http://HOST:PORT" or "http://HOST:PORT/".
bool HostPort(std::string url, std::string& host, std::string& port) {
  if (!url.starts_with("http://")) return false;
  url = url.substr(7);
  if (const size_t slash = url.find('/'); slash != std::string::npos) url.resize(slash);
  const size_t colon = url.rfind(':');
  if (colon == std::string::npos) return false;
  host = url.substr(0, colon);
  port = url.substr(colon + 1);
  return true;
}

double Percentile(std::vector<double> values, double fraction) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<size_t>(fraction * values.size()))];
}

int Send(const std::string& url, const std::string& dir, int clients, int names, int rounds) {
  std::string host, port;
  if (!HostPort(url, host, port)) return Usage();
  std::vector<std::string> runs;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string bytes;
    FileError error;
    if (entry.path().extension() == ".run" && ReadWholeFile(entry.path().string(), bytes, error))
      runs.push_back(std::move(bytes));
  }
  std::mutex mutex;
  std::map<std::string, std::string> keys;  // name -> key, once taken
  std::atomic<bool> failed{false};
  for (int round = 1; round <= rounds; ++round) {
    std::map<int, int> statuses;
    std::vector<double> seconds;
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
      threads.emplace_back([&, c] {
        try {
          net::io_context io;
          tcp::resolver resolver(io);
          beast::tcp_stream stream(io);
          stream.connect(resolver.resolve(host, port));
          beast::flat_buffer buffer;
          for (size_t i = c; i < runs.size(); i += clients) {
            // Client c sends the runs i with i % clients == c, each under the name
            // i % names: with names a multiple of clients, each name is one client's, so a name's
            // first run (taking it) is answered before its next is sent, and a run goes under the
            // same name every round.
            const std::string name = "Bench " + std::to_string(i % std::max(clients, names));
            http::request<http::string_body> request(http::verb::post, "/api/runs", 11);
            request.set(http::field::host, host);
            request.set(http::field::content_type, "text/plain");
            std::string encoded;
            for (char ch : name) encoded += ch == ' ' ? std::string("%20") : std::string(1, ch);
            request.set("Tessarun-Name", encoded);
            {
              std::lock_guard lock(mutex);
              if (auto key = keys.find(name); key != keys.end())
                request.set(http::field::authorization, "Bearer " + key->second);
            }
            request.body() = runs[i];
            request.prepare_payload();
            const auto sent = Clock::now();
            http::write(stream, request);
            http::response<http::string_body> response;
            http::read(stream, buffer, response);
            const double took = std::chrono::duration<double>(Clock::now() - sent).count();
            std::lock_guard lock(mutex);
            seconds.push_back(took);
            ++statuses[response.result_int()];
            if (response.result_int() == 201) {
              const auto body = nlohmann::json::parse(response.body(), nullptr, false);
              if (body.contains("key")) keys[name] = body["key"];
            }
            if (!response.keep_alive()) {
              stream.close();
              stream.connect(resolver.resolve(host, port));
            }
          }
        } catch (const std::exception& error) {
          std::fprintf(stderr, "a client failed: %s\n", error.what());
          failed = true;
        }
      });
    for (std::thread& thread : threads) thread.join();
    const double total = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("%s%zu runs sent over %d connections in %.2f s: %.1f runs a second\n",
                round > 1 ? "again, each run as before: " : "", seconds.size(), clients, total,
                seconds.size() / total);
    std::printf("answer times: p50 %.1f ms, p99 %.1f ms, max %.1f ms\n",
                Percentile(seconds, 0.5) * 1e3, Percentile(seconds, 0.99) * 1e3,
                Percentile(seconds, 1.0) * 1e3);
    for (const auto& [status, count] : statuses) std::printf("status %d: %d\n", status, count);
    std::fflush(stdout);
  }
  return failed ? 1 : 0;
}

int Fill(const std::string& db, int count, int names, int batch) {
  std::string mapBytes, collisionBytes;
  FileError error;
  if (!ReadWholeFile("map.csv", mapBytes, error) ||
      !ReadWholeFile("collision.csv", collisionBytes, error))
    throw std::runtime_error(error.failure + ": " + error.reason);
  const std::string level = LevelSha256(mapBytes, collisionBytes).substr(0, 12);
  std::unique_ptr<Store> store = Store::Open(db);
  const auto start = Clock::now();
  int kept = 0, made = 0, commits = 0;
  double storing = 0;
  // Seeds of their own, so that no run is one the sending benchmark sent (seed 1), nor one of
  // another fill.
  for (uint64_t seed = 1'000'000 + static_cast<uint64_t>(count) * 7 + names; made < count; ++seed) {
    const std::vector<std::string> runs = GenuineRuns(".", std::min(count - made, 1000), seed);
    std::vector<NewRun> adds;
    for (const std::string& text : runs) {
      RunProblem problem;
      const std::optional<Run> run = ReadRun(text, problem);
      NewRun add;
      add.name = "Player " + std::to_string(made % names);
      add.presentedKeyHash = add.newKeyHash = KeyHash("key of " + add.name);
      add.bytes = text;
      add.sha256 = Sha256Hex(text);
      add.level = level;
      add.mapSha256 = run->mapSha256;
      add.collisionSha256 = run->collisionSha256;
      add.result = run->result;
      add.gameVersion = run->gameVersion;
      add.verifiedBy = "fill";
      add.submitted = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
      adds.push_back(std::move(add));
      ++made;
    }
    const auto storeStart = Clock::now();
    for (size_t at = 0; at < adds.size(); at += batch) {
      const std::vector<NewRun> some(adds.begin() + at,
                                     adds.begin() + std::min(adds.size(), at + batch));
      for (const SentAnswer& answer : store->Add(some)) kept += answer.sent == Sent::Added;
      ++commits;
    }
    storing += std::chrono::duration<double>(Clock::now() - storeStart).count();
  }
  std::printf(
      "%d runs kept over %d names in %.1f s; the store's part: %.2f s, %d commits of %d:"
      " %.0f runs a second, %.0f commits a second\n",
      kept, names, std::chrono::duration<double>(Clock::now() - start).count(), storing, commits,
      batch, kept / storing, commits / storing);
  return 0;
}

int Idle(const std::string& url, int count, int seconds) {
  std::string host, port;
  if (!HostPort(url, host, port)) return Usage();
  net::io_context io;
  tcp::resolver resolver(io);
  const auto endpoints = resolver.resolve(host, port);
  std::vector<tcp::socket> sockets;
  for (int i = 0; i < count; ++i) {
    tcp::socket socket(io);
    net::connect(socket, endpoints);
    sockets.push_back(std::move(socket));
  }
  std::printf("%d idle connections open\n", count);
  std::fflush(stdout);
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  try {
    if (args.size() >= 3 && args[0] == "runs")
      return WriteRuns(args[1], std::atoi(args[2].c_str()),
                       args.size() > 3 ? std::strtoull(args[3].c_str(), nullptr, 10) : 1);
    if ((args.size() == 5 || args.size() == 6) && args[0] == "send")
      return Send(args[1], args[2], std::atoi(args[3].c_str()), std::atoi(args[4].c_str()),
                  args.size() == 6 ? std::max(1, std::atoi(args[5].c_str())) : 1);
    if ((args.size() == 4 || args.size() == 5) && args[0] == "fill")
      return Fill(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()),
                  args.size() == 5 ? std::max(1, std::atoi(args[4].c_str())) : 500);
    if (args.size() == 4 && args[0] == "idle")
      return Idle(args[1], std::atoi(args[2].c_str()), std::atoi(args[3].c_str()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tessarun-board-bench: %s\n", error.what());
    return 1;
  }
  return Usage();
}
