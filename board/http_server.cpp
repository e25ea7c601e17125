// The board's HTTP on Boost.Beast: see http_server.h.
#include "board/http_server.h"

#include <boost/asio/signal_set.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;

// Accepts connections and serves requests through asynchronous calls, each ending in a handler
// that starts the next step. Accept makes a Session for a socket; the session goes from ReadHeader
// to OnHeader to OnBody, hands the request to Api, and the reply leads through Send and Write back
// to ReadHeader, or to Close. Its handlers run on its own strand, so its fields need no lock,
// while the set of sessions and the stopping flag are shared under sessionsMutex. Listen must come
// before Run, which blocks until the io_context has no work left.
class Session;

struct HttpServer::State {
  // Held by reference, so the Api must outlive the server.
  Api& api;
  HttpLimits limits;
  net::io_context io;
  tcp::acceptor acceptor{io};
  std::mutex sessionsMutex;
  // Plain pointers that own nothing: a session adds itself in Start and takes itself out in its
  // destructor. Stop must turn one into a shared_ptr before using it outside the lock.
  std::set<Session*> sessions;
  bool stopping = false;  // under sessionsMutex

  State(Api& api, const HttpLimits& limits) : api(api), limits(limits) {}
  void Accept();
  void Stop();
};

// One connection: requests read and answered one after another.
class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(tcp::socket&& socket, HttpServer::State& server)
      : stream_(std::move(socket)), server_(server) {
    beast::error_code ignored;
    const tcp::endpoint peer = stream_.socket().remote_endpoint(ignored);
    address_ = peer.address().to_string();
  }

  // Kept apart from the constructor because shared_from_this works only once a shared_ptr owns the
  // object. From here on the pending handler holds that pointer, and the session is destroyed when
  // the last handler lets go of it.
  void Start() {
    {
      std::lock_guard lock(server_.sessionsMutex);
      server_.sessions.insert(this);
    }
    net::dispatch(stream_.get_executor(),
                  beast::bind_front_handler(&Session::ReadHeader, shared_from_this()));
  }

  ~Session() {
    std::lock_guard lock(server_.sessionsMutex);
    server_.sessions.erase(this);
  }

  // The server is stopping: a connection waiting for a request is closed now, one with a
  // request under way once it is answered.
  void Stop() {
    // Called from the thread that stops the server, so the work moves to the strand, where
    // stopping_ and waitingForRequest_ can be read and set without a lock.
    net::dispatch(stream_.get_executor(), [self = shared_from_this()] {
      self->stopping_ = true;
      if (self->waitingForRequest_) {
        beast::error_code ignored;
        self->stream_.socket().close(ignored);
      }
    });
  }

 private:
  void ReadHeader() {
    if (stopping_) return Shut();
    // A parser serves one message only, so each request gets a new one.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.headerBytes));
    // The body's limit is set once the routes have seen the headers, so that they count a
    // request too big as any other.
    parser_->body_limit(UINT64_MAX);
    // Bytes left in buffer_ are the start of a request the client sent early, so such a connection
    // does not count as idle.
    waitingForRequest_ = buffer_.size() == 0;
    stream_.expires_after(std::chrono::seconds(server_.limits.requestSeconds));
    http::async_read_header(stream_, buffer_, *parser_,
                            beast::bind_front_handler(&Session::OnHeader, shared_from_this()));
  }

  void OnHeader(beast::error_code error, std::size_t) {
    waitingForRequest_ = false;
    if (error == http::error::header_limit)
      return Refuse(431, "the request's headers are over 16 KiB");
    if (error) return ReadFailed(error);
    const auto& header = parser_->get();
    // Cleared first, so that no header of the previous request on this connection carries over
    // into this one.
    request_ = Request{};
    request_.method = std::string(header.method_string());
    request_.target = std::string(header.target());
    request_.address = address_;
    if (auto name = header.find("Tessarun-Name"); name != header.end())
      request_.name = std::string(name->value());
    if (auto field = header.find(http::field::authorization); field != header.end())
      request_.authorization = std::string(field->value());
    if (auto field = header.find("X-Forwarded-For"); field != header.end())
      request_.forwardedFor = std::string(field->value());
    if (auto field = header.find(http::field::if_none_match); field != header.end())
      request_.ifNoneMatch = std::string(field->value());
    if (auto length = parser_->content_length()) request_.contentLength = *length;
    keepAlive_ = header.keep_alive();
    // The routes may answer from the headers alone. If a body is still to come, the connection
    // must close after the answer, or the unread body would be parsed as the next request.
    if (std::optional<Response> early = server_.api.BeforeBody(request_))
      return Send(std::move(*early), !parser_->is_done());
    // Refuses on the announced length, before the body is read. A chunked body announces none, so
    // it is stopped by the parser's limit below, and OnBody gives the same answer.
    if (request_.contentLength && *request_.contentLength > server_.limits.bodyBytes)
      return Refuse(413, "the body is over 256 KiB: no run of the game is that long");
    parser_->body_limit(server_.limits.bodyBytes);
    http::async_read(stream_, buffer_, *parser_,
                     beast::bind_front_handler(&Session::OnBody, shared_from_this()));
  }

  void OnBody(beast::error_code error, std::size_t) {
    if (error == http::error::body_limit)
      return Refuse(413, "the body is over 256 KiB: no run of the game is that long");
    if (error) return ReadFailed(error);
    request_.body = std::move(parser_->get().body());
    parser_.reset();
    // No time limit while the board works on the answer; the work guard keeps the server
    // running until it is sent, even while stopping.
    stream_.expires_never();
    // The reply may be called on another thread, so it only posts to the strand, and Send runs
    // there. Holding self keeps the session alive until the answer comes, though no read or write
    // is pending meanwhile.
    auto reply = [self = shared_from_this(),
                  guard = net::make_work_guard(stream_.get_executor())](Response response) {
      net::post(self->stream_.get_executor(), [self, response = std::move(response)]() mutable {
        self->Send(std::move(response), false);
      });
    };
    server_.api.Handle(std::move(request_), std::move(reply));
  }

  // A request that cannot be read as HTTP: a client gone or out of time is closed; a bad one
  // is told why.
  void ReadFailed(beast::error_code error) {
    // These errors mean that the client left, stopped midway or ran out of time, so there is no
    // one to answer.
    if (error == http::error::end_of_stream || error == beast::error::timeout ||
        error == net::error::operation_aborted || error == net::error::connection_reset ||
        error == net::error::eof || error == http::error::partial_message)
      return Shut();
    Refuse(400, "the request is not HTTP/1.1 the board can read: " + error.message());
  }

  void Refuse(int status, const std::string& words) {
    // A refusal made here does not reach Api::Handle, so it is counted here.
    server_.api.Count(request_, status);
    Send(ErrorResponse(status, words), true);
  }

  void Send(Response response, bool close) {
    // Any one reason is enough to close: the caller's, the client not asking for keep-alive, or
    // the server stopping.
    close = close || !keepAlive_ || stopping_;
    const auto status = static_cast<http::status>(response.status);
    if (!response.file.empty()) {
      // The file is opened before any of the answer is sent, so a failure can still become a 404.
      // Its contents are then sent from disk and not loaded whole into a string.
      http::file_body::value_type file;
      beast::error_code error;
      file.open(response.file.c_str(), beast::file_mode::scan, error);
      if (!error) {
        auto message = std::make_shared<http::response<http::file_body>>();
        message->result(status);
        message->version(11);
        message->body() = std::move(file);
        Fill(*message, response, close);
        return Write(message, close);
      }
      return Send(ErrorResponse(404, "the file cannot be read"), close);
    }
    auto message = std::make_shared<http::response<http::string_body>>(status, 11);
    message->body() = std::move(response.body);
    Fill(*message, response, close);
    Write(message, close);
  }

  template <typename Message>
  void Fill(Message& message, const Response& response, bool close) {
    message.set(http::field::server, "tessarun-board");
    if (!response.contentType.empty()) message.set(http::field::content_type, response.contentType);
    // Set replaces a field of the same name, so a header given here overrides the content type
    // above, and a repeated name keeps its last value.
    for (const auto& [name, value] : response.headers) message.set(name, value);
    message.keep_alive(!close);
    // Works out Content-Length from the body, so the body must be in place before Fill is called.
    // 204 and 304 answers carry no body and are left without one.
    if (response.status != 204 && response.status != 304) message.prepare_payload();
  }

  template <typename Message>
  void Write(std::shared_ptr<Message> message, bool close) {
    stream_.expires_after(std::chrono::seconds(server_.limits.requestSeconds));
    // async_write keeps only a reference to the message, so the handler holds the shared_ptr until
    // the write ends. The next request is read only after that, which keeps answers in the order
    // of their requests.
    http::async_write(
        stream_, *message,
        [self = shared_from_this(), message, close](beast::error_code error, std::size_t) {
          if (error) return self->Shut();
          if (close) return self->Close();
          self->ReadHeader();
        });
  }

  // Closing after an answer: the sending side first, then what the client still sends (a body
  // the board did not read) is read and dropped for a moment, so that the client reads the
  // answer rather than a reset connection.
  void Close() {
    beast::error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (!stream_.socket().is_open() || drained_ > 0) return Shut();
    // Set once and not renewed by Drain, so the 2 seconds cover all the draining together, however
    // slowly the client sends.
    stream_.expires_after(std::chrono::seconds(2));
    Drain();
  }

  void Drain() {
    stream_.async_read_some(net::buffer(scratch_),
                            [self = shared_from_this()](beast::error_code error, std::size_t got) {
                              // The extra 1 makes each read count, however small: one-byte reads
                              // add 2 apiece, so they pass the 1 MiB limit after 524,289 reads.
                              self->drained_ += got + 1;
                              if (error || self->drained_ > 1024 * 1024) return self->Shut();
                              self->Drain();
                            });
  }

  void Shut() {
    beast::error_code ignored;
    stream_.socket().close(ignored);
  }

  beast::tcp_stream stream_;
  HttpServer::State& server_;
  std::string address_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Request request_;
  bool keepAlive_ = true;
  bool stopping_ = false;
  bool waitingForRequest_ = false;
  size_t drained_ = 0;
  char scratch_[4096];
};

void HttpServer::State::Accept() {
  // Gives each socket a strand of its own, so one connection's handlers never overlap while
  // different connections run on several threads at once.
  acceptor.async_accept(net::make_strand(io), [this](beast::error_code error, tcp::socket socket) {
    // Ends the chain of accepts once Stop has closed the acceptor, also when the retry timer below
    // fires after that.
    if (error == net::error::operation_aborted || !acceptor.is_open()) return;
    if (!error) {
      bool room;
      {
        std::lock_guard lock(sessionsMutex);
        // Start adds the session to the set before the next Accept, so the size read here already
        // includes the connection accepted before.
        room = !stopping && sessions.size() < static_cast<size_t>(limits.maxConnections);
      }
      if (room)
        std::make_shared<Session>(std::move(socket), *this)->Start();
      else
        socket.close(error);
    } else if (error == net::error::no_descriptors || error == net::error::no_buffer_space) {
      // Out of file descriptors: try again in a moment rather than spin.
      auto timer = std::make_shared<net::steady_timer>(io, std::chrono::milliseconds(100));
      // The handler holds the timer, which would otherwise be destroyed on return and its wait
      // cancelled.
      timer->async_wait([this, timer](beast::error_code) { Accept(); });
      return;
    }
    Accept();
  });
}

void HttpServer::State::Stop() {
  beast::error_code ignored;
  acceptor.close(ignored);
  // Sessions are gathered under the lock but stopped outside it: dropping the last pointer to one
  // runs its destructor, which takes the same mutex. A session already being destroyed gives no
  // shared_ptr and is passed over.
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(sessionsMutex);
    stopping = true;
    for (Session* session : sessions)
      if (auto held = session->weak_from_this().lock()) open.push_back(held);
  }
  for (const auto& session : open) session->Stop();
}

HttpServer::HttpServer(Api& api, const HttpLimits& limits)
    : state_(std::make_unique<State>(api, limits)) {}

HttpServer::~HttpServer() = default;

void HttpServer::Listen(const std::string& host, uint16_t port) {
  beast::error_code error;
  const net::ip::address address = net::ip::make_address(host, error);
  // An IPv6 address gets brackets to set it apart from the port: ::1 with port 8080 reads
  // [::1]:8080.
  const std::string where =
      (address.is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(port);
  if (error) throw std::runtime_error("cannot listen on " + where + ": " + error.message());
  const tcp::endpoint endpoint(address, port);
  tcp::acceptor& acceptor = state_->acceptor;
  auto fail = [&](const char* what) {
    throw std::runtime_error("cannot listen on " + where + ": " + what + ": " + error.message());
  };
  acceptor.open(endpoint.protocol(), error);
  if (error) fail("open");
  // Lets a restarted server bind while old connections on the port are still in TIME_WAIT. A
  // failure here is not fatal: bind overwrites the error.
  acceptor.set_option(net::socket_base::reuse_address(true), error);
  acceptor.bind(endpoint, error);
  if (error) fail("bind");
  acceptor.listen(net::socket_base::max_listen_connections, error);
  if (error) fail("listen");
}

// Needs Listen to have succeeded; local_endpoint throws on an acceptor that is not open.
uint16_t HttpServer::Port() const { return state_->acceptor.local_endpoint().port(); }

void HttpServer::Run(int threads) {
  State& state = *state_;
  net::signal_set signals(state.io, SIGINT, SIGTERM);
  signals.async_wait([&state](beast::error_code error, int) {
    if (!error) state.Stop();
  });
  state.Accept();
  std::vector<std::thread> others;
  // The calling thread serves too, so 4 threads means 3 started here; with 1 or less the caller
  // serves alone.
  for (int i = 1; i < threads; ++i) others.emplace_back([&state] { state.io.run(); });
  state.io.run();
  for (std::thread& thread : others) thread.join();
}
