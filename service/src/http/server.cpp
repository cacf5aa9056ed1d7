#include "http/server.hpp"

#include <malloc.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>

#include "http/body_spool.hpp"
#include "http/client_address.hpp"
#include "http/lanes.hpp"
#include "http/pipeline.hpp"
#include "http/target.hpp"

namespace brimhale::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using SteadyClock = std::chrono::steady_clock;
using Response = bhttp::response<bhttp::string_body>;

// A request body received into a BodySpool: in memory while short, else
// written to its file as it arrives.
struct SpooledBody {
  struct value_type {
    std::filesystem::path folder;  // set once the header is read; empty keeps it in memory
    std::shared_ptr<BodySpool> spool;
  };

  class reader {
   public:
    template <bool isRequest, class Fields>
    reader(bhttp::header<isRequest, Fields>&, value_type& body) : body_(body) {}

    void init(const boost::optional<std::uint64_t>& length, beast::error_code& ec) {
      ec = {};
      if (length && !spool().expect(static_cast<size_t>(*length))) ec = cannot_store();
    }
    template <class Buffers>
    size_t put(const Buffers& buffers, beast::error_code& ec) {
      ec = {};
      size_t n = 0;
      for (const auto b : beast::buffers_range_ref(buffers)) {
        if (!spool().append({static_cast<const char*>(b.data()), b.size()})) {
          ec = cannot_store();
          break;
        }
        n += b.size();
      }
      return n;
    }
    void finish(beast::error_code& ec) { ec = spool().finish() ? beast::error_code() : cannot_store(); }

   private:
    // A body the header already showed to be empty is finished without being begun.
    BodySpool& spool() {
      if (!body_.spool) body_.spool = std::make_shared<BodySpool>(body_.folder, kSpoolThreshold);
      return *body_.spool;
    }

    value_type& body_;
  };

  static beast::error_code cannot_store() {
    return boost::system::errc::make_error_code(boost::system::errc::io_error);
  }
};
using RequestParser = bhttp::request_parser<SpooledBody>;

// How long a stopping server waits for requests in flight.
constexpr auto kDrainLimit = std::chrono::milliseconds(1500);
// How long a refused body is read and dropped after the answer, so the
// client, still sending, reads the answer instead of a reset.
constexpr auto kLingerLimit = std::chrono::milliseconds(2000);
// Bodies this large leave heap behind; it is handed back once they are done.
constexpr size_t kTrimAfter = 1024 * 1024;

Reply too_large() {
  return Reply::error(413, "PAYLOAD_TOO_LARGE", "The request body is too large.");
}
Reply header_too_large() {
  return Reply::error(431, "HEADER_TOO_LARGE", "The request header is too large.");
}
Reply too_many_connections() {
  auto reply = Reply::error(429, "TOO_MANY_CONNECTIONS", "Too many connections from your address.");
  reply.headers.emplace_back("Retry-After", "1");
  return reply;
}

}  // namespace

struct Server::Impl {
  class Session;

  Impl(const Router& r, Cors c, ServerLimits l)
      : router(r),
        cors(std::move(c)),
        pipeline(router, cors),
        limits(std::move(l)),
        largest_body(limits.max_body),
        network_threads(limits.network_threads ? limits.network_threads
                                               : std::max(2u, std::thread::hardware_concurrency() / 2)),
        contexts(make_contexts(network_threads)),
        lanes({limits.handler_threads, limits.desk_threads, limits.report_threads, limits.upload_threads}),
        acceptor(*contexts.front()) {
    for (auto& c : contexts) guards.push_back(asio::make_work_guard(*c));
  }

  // Each network thread runs a context of its own, which its connections
  // live on: their reads and writes take no lock shared with the other
  // network threads, and need no strand.
  static std::vector<std::unique_ptr<asio::io_context>> make_contexts(unsigned n) {
    std::vector<std::unique_ptr<asio::io_context>> out;
    for (unsigned i = 0; i < n; ++i) out.push_back(std::make_unique<asio::io_context>(1));
    return out;
  }
  asio::io_context& next_context() { return *contexts[next.fetch_add(1, std::memory_order_relaxed) % contexts.size()]; }

  void accept();
  bool trusted(const std::string& peer) const {
    return std::find(limits.trusted_proxies.begin(), limits.trusted_proxies.end(), peer) !=
           limits.trusted_proxies.end();
  }
  // One more connection of `address`, unless it has its share already.
  bool take_address(const std::string& address) {
    std::lock_guard lock(addresses_mutex);
    auto& n = per_address[address];
    if (n >= limits.max_connections_per_address) return false;
    ++n;
    return true;
  }
  void release_address(const std::string& address) {
    std::lock_guard lock(addresses_mutex);
    if (const auto it = per_address.find(address); it != per_address.end() && --it->second == 0) per_address.erase(it);
  }
  void begin_shutdown();
  void drain(SteadyClock::time_point deadline);

  const Router& router;
  const Cors cors;
  const Pipeline pipeline;
  const ServerLimits limits;
  const size_t largest_body;
  const unsigned network_threads;

  std::mutex sessions_mutex;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  std::atomic<size_t> open{0};
  std::mutex addresses_mutex;
  std::unordered_map<std::string, size_t> per_address;
  std::atomic<bool> stopping{false};
  std::atomic<bool> running{false};
  bool bound = false;

  // The first also runs the acceptor and the drain timer.
  std::vector<std::unique_ptr<asio::io_context>> contexts;
  std::atomic<unsigned> next{0};
  // Destroyed, so joined, before the contexts: every answer handed back finds its context.
  Lanes lanes;
  tcp::acceptor acceptor;
  std::optional<asio::steady_timer> drain_timer;
  std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
};

// One connection. Everything it does runs on its network thread; the
// handler pool hands its answer back there.
class Server::Impl::Session : public std::enable_shared_from_this<Session> {
 public:
  // `counted` is the address the connection counts against, if any.
  Session(Impl& server, tcp::socket socket, std::string peer, std::string counted)
      : server_(server), stream_(std::move(socket)), peer_(std::move(peer)), counted_(std::move(counted)) {
    // Header and body go out in separate writes; without this each answer
    // waits for the peer's delayed ACK.
    boost::system::error_code ec;
    stream_.socket().set_option(tcp::no_delay(true), ec);
  }

  ~Session() {
    if (!counted_.empty()) server_.release_address(counted_);
    server_.open.fetch_sub(1);
    std::lock_guard lock(server_.sessions_mutex);
    server_.sessions.erase(this);
  }

  void start() {
    {
      std::lock_guard lock(server_.sessions_mutex);
      server_.sessions.emplace(this, weak_from_this());
    }
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->wait_for_request(); });
  }

  auto executor() { return stream_.get_executor(); }

  // On its network thread: close now unless a request is being read, handled or answered.
  void on_stop() {
    if (state_ == State::Idle || state_ == State::Header || state_ == State::Checking || state_ == State::Lingering) {
      close();
    }
  }

 private:
  // Checking: the header is in, its token's account is being looked up.
  enum class State { Idle, Header, Checking, Body, Busy, Lingering, Closed };

  void wait_for_request() {
    state_ = State::Idle;
    if (server_.stopping) return close();
    if (buffer_.size() > 0) return read_header();  // the next request came along with the last
    stream_.expires_after(server_.limits.idle_timeout);
    stream_.async_read_some(buffer_.prepare(1024), [self = shared_from_this()](beast::error_code ec, size_t n) {
      if (ec) return self->close();
      self->buffer_.commit(n);
      self->read_header();
    });
  }

  void read_header() {
    state_ = State::Header;
    start_ = SteadyClock::now();
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.header_limit));
    // Set once the route is known, so that a refused token comes before a refused length.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    stream_.expires_after(server_.limits.header_timeout);
    bhttp::async_read_header(stream_, buffer_, *parser_,
                             [self = shared_from_this()](beast::error_code ec, size_t) { self->on_header(ec); });
  }

  void on_header(beast::error_code ec) {
    if (ec == bhttp::error::body_limit) return refuse(too_large());
    if (ec == bhttp::error::header_limit) return refuse(header_too_large());
    if (ec) {
      // A closed or timed-out connection gets no answer; a garbled one does.
      if (ec == beast::error::timeout || ec == asio::error::eof || ec == bhttp::error::end_of_stream ||
          ec == asio::error::operation_aborted || ec == asio::error::connection_reset) {
        return close();
      }
      return refuse(unreadable_request());
    }
    auto& head = parser_->get();
    method_ = std::string(head.method_string());
    target_ = std::string(head.target());
    headers_.clear();
    for (const auto& field : head) headers_.emplace_back(std::string(field.name_string()), std::string(field.value()));
    if (!count_forwarded_client()) return refuse(too_many_connections());
    const auto route_method = method_ == "HEAD" ? std::string_view("GET") : std::string_view(method_);
    traits_ = server_.router.traits(route_method, path_of(target_));
    // Neither a refused token nor a refused length waits for the body.
    if (!parser_->is_done() && traits_.bearer) {
      const auto authorization = head[bhttp::field::authorization];
      if (auto refusal = server_.router.refuse_before_body({authorization.data(), authorization.size()})) {
        return refuse(std::move(*refusal));
      }
      if (traits_.body_limit > kSpoolThreshold) return check_account(std::string(authorization));
    }
    after_header();
  }

  // A body that may take disk space waits, unread, for the account behind
  // its token as well: one storage read, made on a handler thread.
  void check_account(std::string authorization) {
    state_ = State::Checking;
    server_.lanes.pool(Lane::Quick).post([self = shared_from_this(), authorization = std::move(authorization)] {
      auto refusal = self->server_.router.refuse_caller(authorization);
      asio::post(self->stream_.get_executor(), [self, refusal = std::move(refusal)]() mutable {
        if (self->state_ != State::Checking) return;  // closed meanwhile
        if (refusal) return self->refuse(std::move(*refusal));
        self->after_header();
      });
    });
  }

  void after_header() {
    auto& head = parser_->get();
    const auto limit = std::min(server_.largest_body, traits_.body_limit);
    if (const auto length = parser_->content_length(); length && *length > limit) return refuse(too_large());
    parser_->body_limit(limit);
    head.body().folder = server_.limits.spool_folder;
    if (parser_->is_done()) return dispatch();
    state_ = State::Body;
    if (beast::iequals(head[bhttp::field::expect], "100-continue")) {
      auto go_on = std::make_shared<bhttp::response<bhttp::empty_body>>(bhttp::status::continue_, head.version());
      stream_.expires_after(server_.limits.body_timeout);
      bhttp::async_write(stream_, *go_on, [self = shared_from_this(), go_on](beast::error_code ec, size_t) {
        if (ec) return self->close();
        self->read_body();
      });
      return;
    }
    read_body();
  }

  void read_body() {
    stream_.expires_after(server_.limits.body_timeout);
    bhttp::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec == bhttp::error::body_limit) return self->refuse(too_large());
      if (ec == SpooledBody::cannot_store()) {
        std::fputs("cannot store a request body in the spool folder\n", stderr);
        return self->refuse(Reply::internal());
      }
      if (ec == beast::error::timeout || ec == asio::error::eof || ec == bhttp::error::end_of_stream ||
          ec == asio::error::connection_reset) {
        return self->close();
      }
      if (ec) return self->refuse(unreadable_request());
      self->dispatch();
    });
  }

  // Behind a trusted proxy the connection counts against the client it
  // forwards, from its first request on (and moves along if that changes).
  bool count_forwarded_client() {
    if (!server_.trusted(peer_)) return true;
    const auto client = real_client(peer_, joined_values(headers_, "X-Forwarded-For"), server_.limits.trusted_proxies);
    if (client == counted_) return true;
    if (!counted_.empty()) server_.release_address(counted_);
    counted_.clear();
    if (!server_.take_address(client)) return false;
    counted_ = client;
    return true;
  }

  // The request goes to the handler pool of its lane; its answer comes back to the network thread.
  void dispatch() {
    state_ = State::Busy;
    stream_.expires_never();
    auto message = parser_->release();
    parser_.reset();
    keep_alive_ = message.keep_alive();
    head_ = method_ == "HEAD";
    Incoming in{method_, target_, std::move(headers_), {}, peer_};
    if (auto& spool = message.body().spool; spool && spool->on_disk()) {
      in.spooled = std::move(spool);
    } else if (spool) {
      in.body = std::string(spool->view());
    }
    auto req = std::make_shared<Request>(assemble_request(std::move(in), server_.limits.trusted_proxies));
    headers_.clear();
    const bool large = req->body.size() >= kTrimAfter;
    if (traits_.lane == Lane::Upload) {
      auto live = std::make_shared<Liveness>();
      live->stopping = &server_.stopping;
      req->liveness = live;
      watch_client(std::move(live));
    }
    server_.lanes.pool(traits_.lane).post([self = shared_from_this(), req, large] {
      auto reply = self->server_.pipeline.answer(*req, self->start_);
      req->body.clear();
      req->body.shrink_to_fit();
      req->files.clear();
      req->spooled.reset();
      if (large) ::malloc_trim(0);
      self->send(std::move(reply));
    });
  }

  // A request refused before it was handed on: answered, then the
  // connection is closed, since the rest of what was sent is not read.
  void refuse(Reply reply) {
    state_ = State::Busy;
    keep_alive_ = false;
    if (parser_) {
      const auto& head = parser_->get();
      Headers headers;
      for (const auto& field : head) headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
      const std::string method(head.method_string()), target(head.target());
      server_.pipeline.refused(reply, method, target, headers, start_);
    }
    parser_.reset();
    write(std::move(reply), true);
  }

  Response response(Reply reply, bool keep) const {
    Response res;
    res.result(static_cast<unsigned>(reply.status));
    res.version(11);
    res.set("X-Content-Type-Options", "nosniff");
    for (const auto& [k, v] : reply.headers) res.insert(k, v);
    if (!reply.content_type.empty()) {
      res.set(bhttp::field::content_type, reply.content_type);
      res.body() = std::move(reply.body);
    }
    res.keep_alive(keep);
    res.prepare_payload();
    // HEAD: the same header, the length of the body it would have had, no body.
    if (head_) res.body().clear();
    return res;
  }

  // An answer on its way out, with what an unfinished write still needs.
  struct Outgoing {
    std::string head;
    std::string body;
    size_t sent = 0;
    std::array<asio::const_buffer, 2> buffers() const { return {asio::buffer(head), asio::buffer(body)}; }
  };

  // On the handler pool. The answer leaves from here when the socket takes
  // all of it at once, as it nearly always does, instead of waiting for the
  // network thread to be woken first; that thread then only goes on to the
  // next request, or writes the rest. Nothing else touches the socket
  // meanwhile: a busy connection has no read or write pending.
  void send(Reply reply) {
    const bool keep = keep_alive_ && !server_.stopping;
    auto res = response(std::move(reply), keep);
    auto out = std::make_shared<Outgoing>();
    {
      bhttp::serializer<false, bhttp::string_body> sr(res);
      sr.split(true);
      beast::error_code ec;
      while (!ec && !sr.is_header_done()) {
        size_t n = 0;
        sr.next(ec, [&](beast::error_code&, const auto& buffers) {
          for (const auto b : beast::buffers_range_ref(buffers)) {
            out->head.append(static_cast<const char*>(b.data()), b.size());
          }
          n = beast::buffer_bytes(buffers);
        });
        sr.consume(n);
      }
    }
    out->body = std::move(res.body());
    const auto buffers = out->buffers();
    std::array<iovec, 2> iov{};
    for (size_t i = 0; i < buffers.size(); ++i) iov[i] = {const_cast<void*>(buffers[i].data()), buffers[i].size()};
    msghdr message{};
    message.msg_iov = iov.data();
    message.msg_iovlen = iov.size();
    const auto n = ::sendmsg(stream_.socket().native_handle(), &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    const bool failed = n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    out->sent = n > 0 ? static_cast<size_t>(n) : 0;
    asio::post(stream_.get_executor(), [self = shared_from_this(), out = std::move(out), keep, failed] {
      self->head_ = false;
      self->stop_watching();
      if (failed) return self->close();
      if (out->sent == out->head.size() + out->body.size()) return keep ? self->wait_for_request() : self->close();
      beast::buffers_suffix<std::array<asio::const_buffer, 2>> rest(out->buffers());
      rest.consume(out->sent);
      self->stream_.expires_after(self->server_.limits.body_timeout);
      asio::async_write(self->stream_, rest, [self, out, keep](beast::error_code ec, size_t) {
        if (ec || !keep) return self->close();
        self->wait_for_request();
      });
    });
  }

  // While a long request is handled: a client that closes its end (or whose
  // connection breaks) has gone, and its request's work is abandoned. Data
  // instead (a request sent ahead) leaves it wanted.
  void watch_client(std::shared_ptr<Liveness> live) {
    watching_ = true;
    stream_.socket().async_wait(tcp::socket::wait_read, [self = shared_from_this(), live](beast::error_code ec) {
      if (ec == asio::error::operation_aborted || self->state_ != State::Busy) return;
      char byte = 0;
      const auto n = ::recv(self->stream_.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (ec || n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        live->client_gone = true;
        return;
      }
      if (n < 0) return self->watch_client(live);
    });
  }
  void stop_watching() {
    if (!watching_) return;
    watching_ = false;
    beast::error_code ec;
    stream_.socket().cancel(ec);
  }

  // On the network thread, for answers the server gives itself.
  void write(Reply reply, bool linger) {
    const bool keep = keep_alive_ && !server_.stopping;
    auto res = std::make_shared<Response>(response(std::move(reply), keep));
    head_ = false;
    stream_.expires_after(server_.limits.body_timeout);
    bhttp::async_write(stream_, *res, [self = shared_from_this(), res, keep, linger](beast::error_code ec, size_t) {
      if (ec) return self->close();
      if (linger) return self->linger();
      if (!keep) return self->close();
      self->wait_for_request();
    });
  }

  void linger() {
    state_ = State::Lingering;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    stream_.expires_after(kLingerLimit);
    if (!discard_) discard_ = std::make_unique<std::array<char, 16 * 1024>>();
    stream_.async_read_some(asio::buffer(*discard_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->close();
      self->linger_more();
    });
  }

  void linger_more() {
    stream_.async_read_some(asio::buffer(*discard_), [self = shared_from_this()](beast::error_code ec, size_t) {
      if (ec) return self->close();
      self->linger_more();
    });
  }

  void close() {
    if (state_ == State::Closed) return;
    state_ = State::Closed;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<RequestParser> parser_;
  std::unique_ptr<std::array<char, 16 * 1024>> discard_;
  std::string peer_;
  std::string counted_;
  Headers headers_;
  RouteTraits traits_;
  std::string method_;
  std::string target_;
  SteadyClock::time_point start_{};
  State state_ = State::Idle;
  bool keep_alive_ = true;
  bool head_ = false;
  bool watching_ = false;
};

void Server::Impl::accept() {
  acceptor.async_accept(next_context(), [this](beast::error_code ec, tcp::socket socket) {
    if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
    if (!ec) {
      beast::error_code failed;
      const auto endpoint = socket.remote_endpoint(failed);
      auto peer = failed ? std::string() : endpoint.address().to_string();
      // A trusted proxy's connections count against the clients they carry, once their headers name them.
      auto counted = trusted(peer) ? std::string() : peer;
      // Over a cap a connection is closed at once rather than left to
      // wait in the queue for a turn it may never get.
      if (open.fetch_add(1) >= limits.max_connections || stopping) {
        open.fetch_sub(1);
        socket.close(failed);
      } else if (!counted.empty() && !take_address(counted)) {
        open.fetch_sub(1);
        socket.close(failed);
      } else {
        std::make_shared<Session>(*this, std::move(socket), std::move(peer), std::move(counted))->start();
      }
    }
    accept();
  });
}

void Server::Impl::begin_shutdown() {
  stopping = true;
  beast::error_code ec;
  acceptor.close(ec);
  std::vector<std::shared_ptr<Session>> live;
  {
    std::lock_guard lock(sessions_mutex);
    for (auto& [raw, weak] : sessions) {
      if (auto s = weak.lock()) live.push_back(std::move(s));
    }
  }
  for (auto& s : live) asio::post(s->executor(), [s] { s->on_stop(); });
  drain_timer.emplace(*contexts.front());
  drain(SteadyClock::now() + kDrainLimit);
}

void Server::Impl::drain(SteadyClock::time_point deadline) {
  if (open == 0 || SteadyClock::now() >= deadline) {
    guards.clear();
    for (auto& c : contexts) c->stop();
    return;
  }
  drain_timer->expires_after(std::chrono::milliseconds(5));
  drain_timer->async_wait([this, deadline](beast::error_code) { drain(deadline); });
}

Server::Server(const Router& router, Cors cors, ServerLimits limits)
    : impl_(std::make_unique<Impl>(router, std::move(cors), std::move(limits))) {}

Server::Server(const Router& router, Cors cors, size_t max_body_bytes)
    : Server(router, std::move(cors), [max_body_bytes] {
        ServerLimits limits;
        limits.max_body = max_body_bytes;
        return limits;
      }()) {}

Server::~Server() = default;

int Server::bind(const std::string& host, int port) {
  auto& a = impl_->acceptor;
  beast::error_code ec;
  auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, ec);
  if (ec) return -1;
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(port));
  a.open(endpoint.protocol(), ec);
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(endpoint, ec);
  // The kernel's own cap on the queue of connections not yet accepted.
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    a.close(ec);
    return -1;
  }
  impl_->bound = true;
  return a.local_endpoint().port();
}

bool Server::run() {
  if (!impl_->bound) return false;
  asio::dispatch(impl_->acceptor.get_executor(), [impl = impl_.get()] { impl->accept(); });
  std::vector<std::thread> threads;
  for (size_t i = 1; i < impl_->contexts.size(); ++i) threads.emplace_back([&c = *impl_->contexts[i]] { c.run(); });
  impl_->running = true;
  impl_->contexts.front()->run();
  for (auto& t : threads) t.join();
  return true;
}

void Server::stop() {
  asio::post(impl_->acceptor.get_executor(), [impl = impl_.get()] {
    if (!impl->stopping) impl->begin_shutdown();
  });
}

void Server::wait_until_ready() const {
  while (!impl_->running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace brimhale::http
