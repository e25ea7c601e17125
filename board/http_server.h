// The board's HTTP: Boost.Beast on Asio, a few threads holding every connection without a
// thread of its own, so that thousands of idle or slow clients cost memory, not threads. What
// it bounds, whoever the client is:
// - a request's headers: at most 16 KiB (431), a body at most the largest run (413, said from
//   Content-Length before the body is read);
// - time: a request must be sent whole, and its answer taken, within --request-seconds, and a
//   connection idle that long is closed;
// - connections: at most --max-connections at once; more are closed as they come.
// Each request read whole goes to the routes (board/api.h); its answer may come from another
// thread, and is sent on the connection's own strand.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "board/api.h"

struct HttpLimits {
  size_t headerBytes = 16 * 1024;
  size_t bodyBytes = MaxRunBytes;
  int requestSeconds = 30;
  int maxConnections = 10000;
};

class HttpServer {
 public:
  HttpServer(Api& api, const HttpLimits& limits);
  ~HttpServer();

  // Binds and listens. Throws std::runtime_error("cannot listen on ADDR:PORT: why").
  void Listen(const std::string& host, uint16_t port);
  // The port listened on (the one the system chose, for port 0).
  uint16_t Port() const;

  // Serves on `threads` threads until SIGTERM or SIGINT; then takes no more connections,
  // closes the idle ones, and returns once every request under way has been answered.
  void Run(int threads);

  // The server's workings, in http_server.cpp.
  struct State;

 private:
  std::unique_ptr<State> state_;
};
