// shell-bench: prints the shell's start-up, asset-serving and bridge figures,
// each beside its bare floor measured in the same run.
//   1. each embedded asset served through the path mapping (brotli decode
//      included), beside a raw decode of the same bytes;
//   2. process start to the sign-in page's first paint, ours beside a bare
//      webview window loading the same files from a plain custom scheme;
//   3. the bridge's round trip over 1,000 sequential calls, timed here in C++,
//      beside a bare reply handler under the same page script, in rounds
//      that take turns, on two cores of their own.
#include <brotli/decode.h>
#include <fcntl.h>
#include <httplib.h>
#include <malloc.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core_groups.hpp"
#include "app/page_channels.hpp"
#include "app/plugin_store.hpp"
#include "app/resource_table.hpp"
#include "app/shell_identity.hpp"
#include "bare_round_trip.hpp"
#include "bridge/bridge.hpp"
#include "bridge/page_script.hpp"
#include "context/generated_context.hpp"
#include "scheme/asset_response.hpp"
#include "shell_process.hpp"

namespace brimhale {
namespace {

using Clock = std::chrono::steady_clock;
using Micros = std::chrono::duration<double, std::micro>;

struct Spread {
  double median = 0;
  double p99 = 0;
};

Spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto at = [&](double fraction) {
    auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
  };
  return {at(0.5), at(0.99)};
}

// The floor of serving: one decode of the stored bytes into a fresh buffer
// of the known size, nothing else.
double raw_decode_micros(const StoredAsset& stored) {
  auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(stored.decoded_size);
  std::size_t size = stored.decoded_size;
  auto start = Clock::now();
  auto result = BrotliDecoderDecompress(stored.stored_bytes.size(), stored.stored_bytes.data(), &size, buffer.get());
  double micros = Micros(Clock::now() - start).count();
  if (result != BROTLI_DECODER_RESULT_SUCCESS)
    std::printf("  raw decode of %.*s failed\n", static_cast<int>(stored.key.size()), stored.key.data());
  return micros;
}

void asset_serving(const AssetSource& assets) {
  constexpr int kRuns = 200;
  // Every large block a fresh mapping, freed at once: each decode, ours and
  // the raw one, writes into pages it has not touched, as a request of the
  // page does, whatever the other left behind.
  mallopt(M_MMAP_THRESHOLD, 64 * 1024);
  std::printf("Serving each asset (path mapping + brotli decode) beside a raw decode, %d runs each, interleaved\n",
              kRuns);
  for (const auto& stored : assets.list_assets()) {
    std::vector<double> served_times;
    std::vector<double> raw_times;
    std::size_t served = 0;
    for (int run = 0; run < kRuns; ++run) {
      {
        auto start = Clock::now();
        auto answer = respond_to_asset_path(assets, stored.key);
        served_times.push_back(Micros(Clock::now() - start).count());
        served = answer ? answer->body.size() : 0;
      }
      // Ours is freed before the raw decode, as the raw one is before ours:
      // with one of them still held, the other would find the heap in
      // another state (fresh pages or reused ones) and time that instead.
      raw_times.push_back(raw_decode_micros(stored));
    }
    auto ours = spread_of(served_times);
    auto raw = spread_of(raw_times);
    std::printf("  %-32.*s %8zu B stored -> %8zu B   median %8.1f us (raw %8.1f us, ratio %.2f)   p99 %8.1f us\n",
                static_cast<int>(stored.key.size()), stored.key.data(), stored.stored_bytes.size(), served, ours.median,
                raw.median, raw.median > 0 ? ours.median / raw.median : 0.0, ours.p99);
  }
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);  // the allocator's own starting value
}

// Waits for the bench page's "painted" report.
class PaintReports {
 public:
  PaintReports() {
    server_.Post("/painted", [this](const httplib::Request&, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        painted_ = Clock::now();
      }
      changed_.notify_all();
      response.set_content("", "text/plain");
    });
    // A run right after another finds the port still held by connections in
    // TIME_WAIT, and the shells it starts must not inherit the socket. No
    // SO_REUSEPORT: a second bench listening at once would be handed half of
    // this one's reports.
    server_.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
      fcntl(sock, F_SETFD, FD_CLOEXEC);
    });
    if (!server_.bind_to_port("127.0.0.1", BRIMHALE_BENCH_REPORT_PORT)) {
      std::fprintf(stderr, "shell-bench: port %d is taken\n", BRIMHALE_BENCH_REPORT_PORT);
      std::exit(1);
    }
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~PaintReports() {
    server_.stop();
    thread_.join();
  }

  void reset() {
    std::lock_guard lock(mutex_);
    painted_.reset();
  }
  std::optional<Clock::time_point> wait(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [this] { return painted_.has_value(); });
    return painted_;
  }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<Clock::time_point> painted_;
};

std::optional<double> time_to_paint(PaintReports& reports, const std::string& executable,
                                    const std::vector<std::string>& arguments, testing::TestHome& home) {
  reports.reset();
  auto start = Clock::now();
  testing::ShellProcess process(executable, home, "bench", arguments);
  auto painted = reports.wait(std::chrono::seconds(30));
  process.terminate(std::chrono::seconds(5));
  if (!painted) return std::nullopt;
  return std::chrono::duration<double, std::milli>(*painted - start).count();
}

void cold_start() {
  constexpr int kRuns = 7;
  PaintReports reports;
  std::vector<double> ours;
  std::vector<double> bare;
  for (int run = 0; run < kRuns; ++run) {
    testing::TestHome ours_home("bench-ours");
    testing::TestHome bare_home("bench-bare");
    if (auto ms = time_to_paint(reports, BRIMHALE_SHELL_BENCH, {}, ours_home)) ours.push_back(*ms);
    if (auto ms =
            time_to_paint(reports, BRIMHALE_BARE_WEBVIEW, {BRIMHALE_BENCH_PAGE, bare_home.root().string()}, bare_home))
      bare.push_back(*ms);
  }
  std::printf("Process start to the sign-in page's first paint (fresh profile each run)\n");
  auto show = [](const char* label, const std::vector<double>& values) {
    std::printf("  %-34s", label);
    if (values.empty()) {
      std::printf(" no run painted\n");
      return 0.0;
    }
    auto spread = spread_of(values);
    std::printf(" median %7.1f ms over %zu runs  [", spread.median, values.size());
    for (double value : values) std::printf(" %.0f", value);
    std::printf(" ]\n");
    return spread.median;
  };
  double ours_median = show("brimhale-os (console + probe)", ours);
  double bare_median = show("bare webview, plain custom scheme", bare);
  if (ours_median > 0 && bare_median > 0)
    std::printf("  ratio ours / bare                   %.2f\n", ours_median / bare_median);
}

// The calls before the measured ones let the page's script settle into
// its compiled form in both runs.
constexpr std::size_t kWarmUpCalls = 200;
constexpr std::size_t kMeasuredCalls = 1000;
constexpr std::size_t kRounds = 4;

// Each call waits for the last one's answer; the final, different call
// ends the run once every measured call has been answered.
std::string round_trip_page(std::size_t calls) {
  return "<!doctype html><html><body><script>\n(async () => {\n  for (let i = 0; i < " + std::to_string(calls) +
         "; i++) await window.desktopBridge.invoke(\"plugin:app|name\");\n"
         "  await window.desktopBridge.invoke(\"plugin:app|version\");\n})();\n</script></body></html>";
}

// Arrival to next arrival, in milliseconds, for the measured calls.
std::vector<double> trips_of(const std::vector<Clock::time_point>& arrivals) {
  std::vector<double> trips;
  for (std::size_t i = kWarmUpCalls; i + 1 < arrivals.size() && i < kWarmUpCalls + kMeasuredCalls; ++i)
    trips.push_back(Micros(arrivals[i + 1] - arrivals[i]).count() / 1000.0);
  return trips;
}

// One run of ours: a fresh platform, bridge and webview (and so a fresh
// web process, as the bare run has), answering the page's calls until the
// last has arrived.
std::vector<Clock::time_point> our_round_trip(const GeneratedContext& context, const std::string& page,
                                              std::size_t messages) {
  std::vector<Clock::time_point> arrivals;
  auto created = platform::create_platform();
  if (!created) {
    std::printf("Bridge round trip: %s\n", created.error().c_str());
    return arrivals;
  }
  auto platform = created.take();
  app::ResourceTable resources;
  app::PageChannels channels(*platform);
  app::PluginStore store;
  for (auto& group : app::core_groups()) store.add(std::move(group));
  (void)store.initialize_all({context, *platform, resources, channels});
  auto key = bridge::BridgeKey::generate();
  bridge::Bridge bridge(key, context.access_control, store, *platform,
                        bridge::BridgeSettings{std::string(app::kOrigin), "main"});
  platform->register_scheme(std::string(app::kScheme), [&page](std::string_view) {
    return std::optional<platform::SchemeResponse>(platform::SchemeResponse{
        ByteBuffer::copy_of(std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size())), "text/html"});
  });
  auto forward = bridge.handler();
  auto timed = [&](platform::ScriptMessage message, std::unique_ptr<platform::Reply> reply) {
    arrivals.push_back(Clock::now());
    if (arrivals.size() == messages) platform->exit(0);
    forward(std::move(message), std::move(reply));
  };
  testing::TestHome home("bench-bridge");
  platform::WindowOptions window;
  window.label = "main";
  window.title = "bridge bench";
  platform::WebViewOptions webview{
      .scheme = std::string(app::kScheme),
      .start_url = std::string(app::kOrigin) + "/",
      .page_script =
          bridge::page_script(key.hex(), platform->channel_script(app::kChannelName), SecuritySettings{}.pattern),
      .page_script_origin = std::string(app::kOrigin),
      .channel_name = std::string(app::kChannelName),
      .data_directory = (home.root() / "data").string(),
      .cache_directory = (home.root() / "cache").string()};
  platform->run([&] {
    if (auto opened = platform->open_window(window, webview, timed); !opened) {
      std::printf("Bridge round trip: %s\n", opened.error().c_str());
      platform->exit(1);
    }
  });
  return arrivals;
}

// Two cores for this process and the web processes it starts (they
// inherit the mask): a round trip is a hand-over between processes, and
// how long a hand-over to an idle core takes varies far more from one run
// to the next than anything either side does. Both sides get the same two.
std::string keep_to_two_cores() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return "all cores";
  cpu_set_t two;
  CPU_ZERO(&two);
  std::string names;
  for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    CPU_SET(cpu, &two);
    names += (taken++ ? "," : "") + std::to_string(cpu);
  }
  if (CPU_COUNT(&two) < 2 || sched_setaffinity(0, sizeof two, &two) != 0) return "all cores";
  return "cores " + names;
}

void bridge_round_trip() {
  const std::string cores = keep_to_two_cores();
  GeneratedContext context = build_generated_context(embedded_asset_table());
  // One call more than the trips measured, then the final call.
  const std::size_t calls = kWarmUpCalls + kMeasuredCalls + 1;
  const std::size_t messages = calls + 1;
  const std::string page = round_trip_page(calls);
  // The floor: the same page script posting straight to a handler in the
  // page's own world, without our relay through the channel's world; the
  // call and its answer cross as texts, as ours do.
  const std::string direct_channel =
      "((handler) => (message) => handler.postMessage(JSON.stringify(message)).then((answer) => JSON.parse(answer)))"
      "(window.webkit.messageHandlers[" +
      nlohmann::json(std::string(app::kChannelName)).dump() + "])";
  const std::string bare_script =
      bridge::page_script(bridge::BridgeKey::generate().hex(), direct_channel, SecuritySettings{}.pattern);
  std::printf(
      "Bridge round trip, %zu sequential calls of plugin:app|name after %zu to warm up (arrival to next "
      "arrival), %zu rounds of each, ours and bare taking turns to go first, on %s\n",
      kMeasuredCalls, kWarmUpCalls, kRounds, cores.c_str());
  std::fflush(stdout);
  std::vector<double> ours_trips;
  std::vector<double> bare_trips;
  for (std::size_t round = 0; round < kRounds; ++round) {
    // A web process's speed drifts from one start to the next; taking
    // turns puts that drift on both sides.
    std::vector<double> ours;
    std::vector<double> bare;
    auto run_ours = [&] { ours = trips_of(our_round_trip(context, page, messages)); };
    auto run_bare = [&] {
      testing::TestHome bare_home("bench-bridge-bare");
      bare = trips_of(bench::bare_round_trip(page, bare_script, std::string(app::kChannelName), messages,
                                             bare_home.root().string()));
    };
    if (round % 2 == 0) {
      run_bare();
      run_ours();
    } else {
      run_ours();
      run_bare();
    }
    if (ours.size() < kMeasuredCalls || bare.size() < kMeasuredCalls) {
      std::printf("Bridge round trip: a page stopped before its last call\n");
      return;
    }
    auto o = spread_of(ours);
    auto b = spread_of(bare);
    std::printf("  round %zu: ours median %.3f ms p99 %.3f ms, bare median %.3f ms p99 %.3f ms (%.2f / %.2f)\n",
                round + 1, o.median, o.p99, b.median, b.p99, o.median / b.median, o.p99 / b.p99);
    std::fflush(stdout);
    ours_trips.insert(ours_trips.end(), ours.begin(), ours.end());
    bare_trips.insert(bare_trips.end(), bare.begin(), bare.end());
  }
  auto ours = spread_of(ours_trips);
  auto bare = spread_of(bare_trips);
  std::printf("  ours, all rounds          median %.3f ms   p99 %.3f ms\n", ours.median, ours.p99);
  std::printf("  bare reply handler        median %.3f ms   p99 %.3f ms\n", bare.median, bare.p99);
  std::printf("  ratio ours / bare         median %.2f        p99 %.2f\n", ours.median / bare.median,
              ours.p99 / bare.p99);
}

}  // namespace
}  // namespace brimhale

// With a section name ("assets", "start", "bridge") runs only that section.
int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    // Run on a private X server with a window manager.
    char* wrapped[] = {const_cast<char*>(BRIMHALE_DISPLAY_WRAPPER), argv[0], argc > 1 ? argv[1] : nullptr, nullptr};
    execv(BRIMHALE_DISPLAY_WRAPPER, wrapped);
    std::perror("shell-bench: cannot start the display wrapper");
    return 1;
  }
  const std::string only = argc > 1 ? argv[1] : "";
  auto wanted = [&](const char* section) { return only.empty() || only == section; };
  if (wanted("assets")) {
    brimhale::GeneratedContext context = brimhale::build_generated_context(brimhale::embedded_asset_table());
    brimhale::asset_serving(*context.asset_table);
    std::fflush(stdout);
  }
  if (wanted("start")) {
    brimhale::cold_start();
    std::fflush(stdout);
  }
  if (wanted("bridge")) {
    brimhale::bridge_round_trip();
    std::fflush(stdout);
  }
  // The toolkit's objects are left to the process's end.
  std::_Exit(0);
}
