// updater-bench: download and verification of a 100 MB package from an
// HTTPS server of ours on loopback, beside libsodium's raw BLAKE2b-512 over
// the same bytes, and the downloading process's peak memory beside the
// package size. Not a test: it prints figures.
//
// The server runs in this process; each download runs in a fresh child
// (this program again, with --download), so that its peak memory is its own.
#include <httplib.h>
#include <sodium.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "updater/curl_transport.hpp"
#include "updater/download.hpp"
#include "updater/version.hpp"
#include "updater_test_support.hpp"

namespace {

namespace fs = std::filesystem;
using namespace brimhale::updater;
using Clock = std::chrono::steady_clock;

// 100 MiB, that is 104,857,600 bytes. The MB/s figures divide by 1e6, so a one-second download
// reads as 104.9 MB/s.
constexpr std::size_t kPackageSize = 100 * 1024 * 1024;
// The most bytes the server writes per content-provider call; on the fixed-length route that means
// 1600 writes of 64 KiB.
constexpr std::size_t kServerPiece = 64 * 1024;
// An odd count, so median picks a measured run, index 2 of the sorted five.
constexpr int kRuns = 5;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Kilobytes of a line such as "VmHWM:  1234 kB" in /proc/self/status.
long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  }
  return -1;
}

double raw_blake2b_seconds(const std::vector<std::uint8_t>& bytes) {
  // 64 bytes, that is 512 bits, with no key; only the time is returned and the digest is
  // discarded.
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  const auto start = Clock::now();
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, digest.size());
  // The same piece size as the download hands over.
  for (std::size_t offset = 0; offset < bytes.size(); offset += 16 * 1024) {
    // 100 MiB splits into 6400 full 16 KiB pieces; the min only matters for other sizes.
    const std::size_t n = std::min<std::size_t>(16 * 1024, bytes.size() - offset);
    crypto_generichash_update(&state, bytes.data() + offset, n);
  }
  crypto_generichash_final(&state, digest.data(), digest.size());
  return seconds_since(start);
}

// The child: one download and verification, then the raw hash over the
// bytes it received. Prints "<seconds> <raw seconds> <peak kB> <start kB>".
int download_once(const std::string& url, const std::string& signature, const std::string& pubkey) {
  // The child starts fresh after execv, so it has to initialise libsodium itself.
  if (sodium_init() < 0) return 1;
  auto transport = make_curl_transport({false, false, false, "brimhale-updater-bench"});
  FoundUpdate update;
  update.version = parse_version("0.1.2").take();
  update.package = ReleasePackage{url, signature};
  // The same request with the pieces dropped: what the transfer alone costs.
  const auto transfer_start = Clock::now();
  // A full download whose pieces are thrown away; its failure exits with 1 only after timing, and
  // it runs before start_kb, so the baseline includes what the transport kept from this request.
  auto head = transport->get(
      HttpRequest{url, {}, std::nullopt, std::nullopt}, [](const HttpHead&) { return true; },
      [](std::span<const std::uint8_t>) { return true; });
  const double transfer = seconds_since(transfer_start);
  if (!head) return 1;
  const long start_kb = status_kb("VmRSS");
  std::size_t pieces = 0;
  const auto start = Clock::now();
  Clock::time_point started, finished;
  // Every event is counted, not only piece events, and the timestamps come from the events named
  // "Started" and "Finished".
  auto bytes = download_package(update, {}, pubkey, *transport, [&](const nlohmann::json& event) {
    ++pieces;
    if (event["event"] == "Started") started = Clock::now();
    if (event["event"] == "Finished") finished = Clock::now();
  });
  const double elapsed = seconds_since(start);
  // From the request to the first piece, and from the last piece to the verified bytes.
  const double first_piece = std::chrono::duration<double>(started - start).count();
  const double after_last = std::chrono::duration<double>(Clock::now() - finished).count();
  // VmHWM is the resident peak over the whole process; it is read before the raw hash and the
  // fresh buffer, so neither of those inflates it.
  const long peak_kb = status_kb("VmHWM");
  if (!bytes) {
    std::fprintf(stderr, "download failed: %s\n", bytes.error().c_str());
    return 1;
  }
  // Hashes the bytes already in memory, giving the hashing cost without any transfer.
  const double raw = raw_blake2b_seconds(bytes.value());
  // What this machine charges for first touching memory of the package's
  // size: the download writes every byte of its buffer once.
  const auto touch_start = Clock::now();
  // Value-initialisation zeroes all 100 MiB, touching every page the way a download writing its
  // buffer does.
  std::vector<std::uint8_t> fresh(kPackageSize);
  const double touch = seconds_since(touch_start);
  // Reading one byte gives the buffer a use after its allocation.
  if (fresh[kPackageSize / 2] != 0) return 1;
  // Nine fields, in the order run_child reads them back; the two must stay in step.
  std::printf("%.6f %.6f %ld %ld %zu %.6f %.6f %.6f %.6f\n", elapsed, raw, peak_kb, start_kb, pieces, transfer, touch,
              first_piece, after_last);
  return 0;
}

// One child's printed line, with fields in the child's printf order; a field missing from the line
// stays 0.
struct Figures {
  double seconds = 0;
  double raw_seconds = 0;
  long peak_kb = 0;
  long start_kb = 0;
  std::size_t events = 0;
  double transfer_seconds = 0;
  double touch_seconds = 0;
  double first_piece_seconds = 0;
  double after_last_seconds = 0;
};

// Forks and runs this same program with the given arguments and stdout sent into a pipe, then
// reads the whole output and waits. Returns nothing when the pipe fails, the child exits non-zero,
// is killed by a signal, or execv fails (exit 127).
std::optional<Figures> run_child(const std::string& self, const std::vector<std::string>& arguments) {
  int out[2];
  if (pipe(out) != 0) return std::nullopt;
  const pid_t pid = fork();
  if (pid == 0) {
    // After the dup2 only stdout holds the write end, so the parent sees end of file once the
    // child exits.
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv{const_cast<char*>(self.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(self.c_str(), argv.data());
    _exit(127);
  }
  // The parent has to drop its own write end too, or read would never return 0.
  close(out[1]);
  std::string text;
  char buffer[256];
  // Reads until end of file (0) or an error (-1).
  for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  Figures figures;
  std::istringstream(text) >> figures.seconds >> figures.raw_seconds >> figures.peak_kb >> figures.start_kb >>
      figures.events >> figures.transfer_seconds >> figures.touch_seconds >> figures.first_piece_seconds >>
      figures.after_last_seconds;
  return figures;
}

// Takes a copy to sort. For an even count it returns the upper of the two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  // Child mode needs exactly four arguments: the flag, url, signature and key.
  if (argc == 5 && std::string(argv[1]) == "--download") return download_once(argv[2], argv[3], argv[4]);
  if (sodium_init() < 0) return 1;

  // The server below loads server.pem and server.key from the folder of the CA file.
  const fs::path folder = fs::path(BRIMHALE_BENCH_CA_FILE).parent_path();
  test::make_localhost_certificates(BRIMHALE_OPENSSL, folder, BRIMHALE_BENCH_CA_FILE, "Brimhale updater bench CA");
  test::Signer signer;
  std::vector<std::uint8_t> package(kPackageSize);
  // The fixed seed makes the package the same bytes on every run; 100 MiB is a multiple of 8, so
  // every byte is written.
  std::mt19937_64 random(7);
  for (std::size_t i = 0; i + 8 <= package.size(); i += 8) {
    const auto word = random();
    std::memcpy(package.data() + i, &word, 8);
  }
  package[0] = 'M';
  package[1] = 'Z';
  // Signed after the first two bytes are set, so the signature covers the final package.
  const std::string signature = signer.release_signature(package);

  httplib::SSLServer server((folder / "server.pem").c_str(), (folder / "server.key").c_str());
  server.Get("/package", [&package](const auto&, httplib::Response& res) {
    // httplib calls this with the offset reached and the bytes still due: first offset 0 and
    // length 104,857,600, which writes 65,536.
    res.set_content_provider(package.size(), "application/octet-stream",
                             [&package](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                               sink.write(reinterpret_cast<const char*>(package.data() + offset),
                                          std::min(length, kServerPiece));
                               return true;
                             });
  });
  // The same bytes without an announced length.
  server.Get("/package-chunked", [&package](const auto&, httplib::Response& res) {
    res.set_chunked_content_provider("application/octet-stream",
                                     [&package](std::size_t offset, httplib::DataSink& sink) {
                                       // An offset equal to the size means every chunk has been
                                       // sent, so the stream is ended.
                                       if (offset == package.size()) {
                                         sink.done();
                                         return true;
                                       }
                                       // Returning the write result stops the stream when a write
                                       // fails.
                                       return sink.write(reinterpret_cast<const char*>(package.data() + offset),
                                                         std::min(kServerPiece, package.size() - offset));
                                     });
  });
  // The system picks a free port on loopback; the wait below keeps children from connecting before
  // the server listens.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&server] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // Uses the name localhost rather than the bound address 127.0.0.1.
  const std::string url = "https://localhost:" + std::to_string(port) + "/package";
  std::vector<double> ours, raw, ratio, peaks, transfer, transfer_ratio, touch, first_piece, after_last;
  Figures last;
  for (int i = 0; i < kRuns; ++i) {
    // execv does no PATH search, so argv[0] must hold a usable path to this program.
    auto figures = run_child(argv[0], {"--download", url, signature, signer.configured_key()});
    if (!figures) {
      std::printf("updater-bench: a download failed\n");
      server.stop();
      thread.join();
      return 1;
    }
    // Only the last run supplies the event count and the starting memory printed below.
    last = *figures;
    ours.push_back(kPackageSize / figures->seconds / 1e6);
    raw.push_back(kPackageSize / figures->raw_seconds / 1e6);
    // A ratio of seconds, raw over ours; with raw at 0.2 s and ours at 0.5 s it gives 0.4, the
    // same as our throughput divided by raw throughput.
    ratio.push_back(figures->raw_seconds / figures->seconds);
    transfer.push_back(kPackageSize / figures->transfer_seconds / 1e6);
    transfer_ratio.push_back(figures->transfer_seconds / figures->seconds);
    touch.push_back(figures->touch_seconds * 1e3);
    first_piece.push_back(figures->first_piece_seconds * 1e3);
    after_last.push_back(figures->after_last_seconds * 1e3);
    // peak_kb is in kilobytes, so multiplying by 1024 gives bytes, to compare with kPackageSize.
    peaks.push_back(static_cast<double>(figures->peak_kb) * 1024.0);
  }
  std::vector<double> chunked, chunked_peaks;
  for (int i = 0; i < kRuns; ++i) {
    // Same bytes, so the same signature verifies.
    auto figures = run_child(argv[0], {"--download", url + "-chunked", signature, signer.configured_key()});
    if (!figures) {
      std::printf("updater-bench: a download without length failed\n");
      server.stop();
      thread.join();
      return 1;
    }
    chunked.push_back(kPackageSize / figures->seconds / 1e6);
    chunked_peaks.push_back(static_cast<double>(figures->peak_kb) * 1024.0);
  }
  // listen_after_bind returns once stop is called, so join follows stop.
  server.stop();
  thread.join();

  const double size_mb = kPackageSize / 1e6;
  std::printf("Update download and verification of a %.1f MB package over loopback HTTPS, %d runs\n", size_mb, kRuns);
  std::printf("  download + verify            median %8.1f MB/s  [", median(ours));
  for (double v : ours) std::printf(" %.0f", v);
  std::printf(" ]\n  raw BLAKE2b-512 (libsodium)  median %8.1f MB/s  [", median(raw));
  for (double v : raw) std::printf(" %.0f", v);
  std::printf(" ]\n  ratio ours / raw             median %8.2f\n", median(ratio));
  std::printf("  the transfer alone (pieces dropped)     median %8.1f MB/s  [", median(transfer));
  for (double v : transfer) std::printf(" %.0f", v);
  std::printf(" ]\n  ratio ours / transfer alone             median %8.2f\n", median(transfer_ratio));
  std::printf("  first touch of a buffer of the package's size   median %8.1f ms  [", median(touch));
  for (double v : touch) std::printf(" %.0f", v);
  std::printf(" ]\n  request to the first piece               median %8.1f ms  [", median(first_piece));
  for (double v : first_piece) std::printf(" %.1f", v);
  std::printf(" ]\n  last piece to the verified bytes        median %8.1f ms  [", median(after_last));
  for (double v : after_last) std::printf(" %.1f", v);
  std::printf(" ]\n");
  // For example, a 210 MB peak prints as 2.00 x the 104.86 MB package.
  std::printf(
      "  peak memory of the downloading process  median %.1f MB (%.2f x the package; %.1f MB before it "
      "started)\n",
      median(peaks) / 1e6, median(peaks) / kPackageSize, static_cast<double>(last.start_kb) * 1024.0 / 1e6);
  std::printf("  events sent per download                %zu\n", last.events);
  std::printf(
      "  without an announced length: download + verify median %.1f MB/s, peak memory median %.1f MB "
      "(%.2f x the package)\n",
      median(chunked), median(chunked_peaks) / 1e6, median(chunked_peaks) / kPackageSize);
  return 0;
}
