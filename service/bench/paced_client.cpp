// A normal client at a fixed rate, for the hostile-load bench (not a test).
//
//   paced-client <port> <path> <token> [--rate R] [--seconds S] [--connections C]
//
// Sends R requests per second for S seconds over C keep-alive connections on a
// fixed schedule and prints the latency percentiles. Each latency is measured
// from when the request was due, so a stalled service cannot hide behind the
// schedule; a request not answered within 5 s counts as failed. Written in C++
// with one epoll loop so that the client's own pauses stay far below the
// service's.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kTimeout = std::chrono::seconds(5);

struct Options {
  int port = 0;
  std::string path;
  std::string token;
  double rate = 2000;
  double seconds = 10;
  int connections = 16;
};

struct Connection {
  int fd = -1;
  std::optional<Clock::time_point> due;  // set while a request is in flight
  std::string received;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: paced-client <port> <path> <token> [--rate R] [--seconds S] "
               "[--connections C]\n");
  std::exit(2);
}

Options parse(int argc, char** argv) {
  if (argc < 4) usage();
  Options options;
  options.port = std::atoi(argv[1]);
  options.path = argv[2];
  options.token = argv[3];
  for (int i = 4; i + 1 < argc; i += 2) {
    std::string_view name = argv[i];
    if (name == "--rate") {
      options.rate = std::atof(argv[i + 1]);
    } else if (name == "--seconds") {
      options.seconds = std::atof(argv[i + 1]);
    } else if (name == "--connections") {
      options.connections = std::atoi(argv[i + 1]);
    } else {
      usage();
    }
  }
  if (options.port <= 0 || options.rate <= 0 || options.seconds <= 0 || options.connections <= 0) usage();
  return options;
}

int open_connection(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // A blocking connect is fine: connections are opened before the schedule starts
  // or after a failure, which is already counted.
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Length of the first complete response in `data` and whether it was a 200,
// or nothing while it is still incomplete.
std::optional<std::pair<size_t, bool>> complete_response(const std::string& data) {
  size_t head_end = data.find("\r\n\r\n");
  if (head_end == std::string::npos) return std::nullopt;
  std::string_view head(data.data(), head_end);
  size_t length = 0;
  size_t at = 0;
  while (at < head.size()) {
    size_t end = head.find("\r\n", at);
    if (end == std::string_view::npos) end = head.size();
    std::string_view line = head.substr(at, end - at);
    constexpr std::string_view kName = "content-length:";
    if (line.size() > kName.size() && std::equal(kName.begin(), kName.end(), line.begin(), [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      length = std::strtoul(std::string(line.substr(kName.size())).c_str(), nullptr, 10);
    at = end + 2;
  }
  size_t total = head_end + 4 + length;
  if (data.size() < total) return std::nullopt;
  bool ok = head.size() >= 12 && head.substr(9, 3) == "200";
  return std::make_pair(total, ok);
}

class Client {
 public:
  explicit Client(const Options& options)
      : options_(options),
        request_("GET " + options.path + " HTTP/1.1\r\nHost: bench\r\nAuthorization: Bearer " + options.token +
                 "\r\n\r\n"),
        epoll_(epoll_create1(0)),
        timer_(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK)) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = kTimerTag;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, timer_, &event);
    connections_.resize(static_cast<size_t>(options.connections));
    for (size_t i = 0; i < connections_.size(); ++i) reopen(i);
  }

  void run() {
    const auto total = static_cast<size_t>(options_.rate * options_.seconds);
    const auto interval = std::chrono::duration<double>(1.0 / options_.rate);
    const auto start = Clock::now();
    size_t scheduled = 0;
    std::vector<epoll_event> events(64);
    while (scheduled < total || !waiting_.empty() || in_flight() > 0) {
      auto now = Clock::now();
      while (scheduled < total) {
        auto due = start + std::chrono::duration_cast<Clock::duration>(interval * scheduled);
        if (due > now) break;
        waiting_.push_back(due);
        ++scheduled;
      }
      expire(now);
      dispatch();
      if (scheduled < total)
        arm(start + std::chrono::duration_cast<Clock::duration>(interval * scheduled));
      else
        arm(now + std::chrono::milliseconds(50));
      int ready = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), -1);
      for (int i = 0; i < ready; ++i) {
        if (events[i].data.u64 == kTimerTag) {
          uint64_t expirations;
          [[maybe_unused]] auto n = read(timer_, &expirations, sizeof expirations);
          continue;
        }
        receive(static_cast<size_t>(events[i].data.u64));
      }
    }
    took_ = std::chrono::duration<double>(Clock::now() - start).count();
  }

  void report() {
    std::sort(latencies_.begin(), latencies_.end());
    auto percentile = [&](double p) {
      if (latencies_.empty()) return 0.0;
      size_t at = std::min(latencies_.size() - 1, static_cast<size_t>(p * latencies_.size()));
      return latencies_[at] * 1000;
    };
    std::printf(
        "normal client: %zu requests in %.1f s (%.0f/s, asked %.0f/s), %zu failed; "
        "p50 %.2f ms, p99 %.2f ms, max %.1f ms\n",
        latencies_.size(), took_, latencies_.size() / std::max(took_, 1e-9), options_.rate, failures_, percentile(0.50),
        percentile(0.99), latencies_.empty() ? 0.0 : latencies_.back() * 1000);
  }

 private:
  static constexpr uint64_t kTimerTag = ~uint64_t{0};

  size_t in_flight() const {
    return static_cast<size_t>(
        std::count_if(connections_.begin(), connections_.end(), [](const Connection& c) { return c.due.has_value(); }));
  }

  void arm(Clock::time_point at) {
    auto since = at.time_since_epoch();
    itimerspec spec{};
    auto secs = std::chrono::duration_cast<std::chrono::seconds>(since);
    spec.it_value.tv_sec = secs.count();
    spec.it_value.tv_nsec = std::chrono::duration_cast<std::chrono::nanoseconds>(since - secs).count();
    // steady_clock is CLOCK_MONOTONIC on Linux; a time already past fires at once.
    if (spec.it_value.tv_sec == 0 && spec.it_value.tv_nsec == 0) spec.it_value.tv_nsec = 1;
    timerfd_settime(timer_, TFD_TIMER_ABSTIME, &spec, nullptr);
  }

  void reopen(size_t index) {
    Connection& connection = connections_[index];
    if (connection.fd >= 0) close(connection.fd);
    connection = Connection{};
    connection.fd = open_connection(options_.port);
    if (connection.fd < 0) return;
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.u64 = index;
    epoll_ctl(epoll_, EPOLL_CTL_ADD, connection.fd, &event);
  }

  // A request waiting for a free connection, or in flight, for longer than the
  // time-out has failed; a connection that timed out is replaced.
  void expire(Clock::time_point now) {
    while (!waiting_.empty() && now - waiting_.front() > kTimeout) {
      waiting_.pop_front();
      ++failures_;
    }
    for (size_t i = 0; i < connections_.size(); ++i) {
      auto& connection = connections_[i];
      if (connection.due && now - *connection.due > kTimeout) {
        ++failures_;
        reopen(i);
      }
    }
  }

  void dispatch() {
    for (size_t i = 0; i < connections_.size() && !waiting_.empty(); ++i) {
      auto& connection = connections_[i];
      if (connection.due) continue;
      if (connection.fd < 0) reopen(i);
      if (connection.fd < 0) continue;
      // The request is a few hundred bytes: one send fills no socket buffer.
      if (send(connection.fd, request_.data(), request_.size(), MSG_NOSIGNAL) !=
          static_cast<ssize_t>(request_.size())) {
        reopen(i);
        continue;
      }
      connection.due = waiting_.front();
      waiting_.pop_front();
    }
  }

  void receive(size_t index) {
    auto& connection = connections_[index];
    char buffer[65536];
    ssize_t n = recv(connection.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) {
      if (connection.due) ++failures_;
      reopen(index);
      return;
    }
    connection.received.append(buffer, static_cast<size_t>(n));
    auto response = complete_response(connection.received);
    if (!response || !connection.due) return;
    latencies_.push_back(std::chrono::duration<double>(Clock::now() - *connection.due).count());
    if (!response->second) ++failures_;
    connection.received.erase(0, response->first);
    connection.due.reset();
    dispatch();
  }

  Options options_;
  std::string request_;
  int epoll_;
  int timer_;
  std::vector<Connection> connections_;
  std::deque<Clock::time_point> waiting_;
  std::vector<double> latencies_;
  size_t failures_ = 0;
  double took_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  Options options = parse(argc, argv);
  Client client(options);
  client.run();
  client.report();
  return 0;
}
