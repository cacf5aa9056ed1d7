/*
 * Implements HttpTransport over libcurl. get leases an easy handle from a small pool, sets its
 * options and runs curl_easy_perform. The header, body and progress callbacks share one Transfer
 * record that holds the caller's callbacks and collects the status and Content-Length. The head
 * goes to on_head before the first body piece, or after a successful perform when there was no
 * body. A false from on_head or on_piece stops the transfer, and get then returns the head, not a
 * failure. Handles are reset and pooled on return so later requests can reuse connections.
 */
#include "updater/curl_transport.hpp"

#include <curl/curl.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace brimhale::updater {
namespace {

struct CurlDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Set only in test builds, which trust a CA of their own besides the system's.
#ifdef BRIMHALE_UPDATER_EXTRA_CA_FILE
constexpr const char* kExtraCaFile = BRIMHALE_UPDATER_EXTRA_CA_FILE;
#else
constexpr const char* kExtraCaFile = nullptr;
#endif

// Loads the extra CA file into the handshake's store beside the default authorities; a load
// failure fails the handshake with CURLE_SSL_CACERT_BADFILE.
CURLcode add_extra_ca(CURL*, void* ssl_ctx, void*) {
  X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
  return X509_STORE_load_locations(store, kExtraCaFile, nullptr) == 1 ? CURLE_OK : CURLE_SSL_CACERT_BADFILE;
}

// Per-call state shared by the three callbacks through their user pointer; its pointers refer to
// get's arguments, which outlive the perform.
struct Transfer {
  const std::function<bool(const HttpHead&)>* on_head;
  const std::function<bool(std::span<const std::uint8_t>)>* on_piece;
  const std::function<std::optional<std::string>()>* watch;
  CURL* curl;
  HttpHead head;
  bool head_sent = false;
  bool stopped = false;
  std::optional<std::string> ended;  // the watch's text

  bool watched() {
    // The watch is polled until it first returns text; that text is then kept and the watch is not
    // called again. An empty watch function never ends the transfer.
    if (!ended && *watch) ended = (*watch)();
    return !ended;
  }

  // The status is read when the first body byte arrives or after perform, so it belongs to the
  // final answer after redirects.
  bool send_head() {
    head_sent = true;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    head.status = static_cast<int>(status);
    head.reason = reason_phrase(head.status);
    // A refusal by on_head marks the transfer stopped, which get reports as a returned head rather
    // than an error.
    if (!(*on_head)(head)) stopped = true;
    return !stopped;
  }
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // Trailing CR and LF are stripped because header lines arrive with their terminators.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    // Returning the full size tells libcurl the line was consumed; any other count aborts the
    // transfer.
    transfer->head.content_length.reset();  // a new answer: a redirect or an interim one came before
    return line.size();
  }
  const auto colon = line.find(':');
  if (colon == std::string_view::npos) return line.size();
  std::string name(line.substr(0, colon));
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  if (name == "content-length") {
    const auto value = trimmed(line.substr(colon + 1));
    // At most 19 digits keeps stoull inside 64 bits, since 19 nines are below 2^64. Empty, signed
    // or longer values clear the length, and a repeated header overrides the earlier one.
    const bool digits = !value.empty() && value.size() <= 19 &&
                        std::all_of(value.begin(), value.end(), [](unsigned char c) { return c >= '0' && c <= '9'; });
    if (digits) {
      transfer->head.content_length = std::stoull(std::string(value));
    } else {
      transfer->head.content_length.reset();
    }
  }
  return line.size();
}

// libcurl calls this while it waits too, about once a second at least.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // A non-zero return aborts the perform with a libcurl error; get reports the watch's text
  // instead because ended is set.
  return static_cast<Transfer*>(user)->watched() ? 0 : 1;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  // Returning a count different from length makes libcurl abort the transfer.
  if (!transfer->watched()) return 0;
  if (!transfer->head_sent && !transfer->send_head()) return 0;
  // An empty write returns 0, which equals its length, so it does not abort.
  if (length == 0) return 0;
  if (!(*transfer->on_piece)({reinterpret_cast<const std::uint8_t*>(data), length})) {
    transfer->stopped = true;
    return 0;
  }
  return length;
}

class CurlTransport final : public HttpTransport {
 public:
  explicit CurlTransport(CurlTransportOptions options) : options_(std::move(options)) {
    static std::once_flag once;
    // curl_global_init runs once per process, however many transports are made.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  }

  Result<HttpHead> get(const HttpRequest& request, const std::function<bool(const HttpHead&)>& on_head,
                       const std::function<bool(std::span<const std::uint8_t>)>& on_piece) override {
    // The lease's destructor returns the handle on every path, early failures included.
    Lease lease(*this);
    if (!lease.handle) return Failure{"the HTTP client cannot start"};
    CURL* c = lease.handle.get();
    char error[CURL_ERROR_SIZE] = {};
    Transfer transfer{&on_head, &on_piece, &request.watch, c, {}, false, false, std::nullopt};

    std::unique_ptr<curl_slist, SlistDeleter> headers;
    for (const auto& [name, value] : request.headers) {
      // Every header is checked before the request starts; one invalid header fails the whole
      // request.
      if (auto checked = check_header(name, value); !checked) return Failure{checked.error()};
      // "Name;" is how libcurl sends a header with an empty value.
      const std::string line = value.empty() ? name + ";" : name + ": " + value;
      // curl_slist_append returns the new head or null, leaving the old list intact. release then
      // reset hands ownership to the grown list without freeing nodes it still contains.
      curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
      if (!grown) return Failure{"out of memory"};
      headers.release();
      headers.reset(grown);
    }

    const char* protocols = options_.allow_plain_http ? "http,https" : "https";
    curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, protocols);
    // Redirects obey the same protocol list, so an https request is not redirected to plain http
    // unless plain http is allowed.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
    // Keeps libcurl from using signals for its timeouts, which matters when requests run on
    // several threads.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, options_.accept_invalid_certs ? 0L : 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, options_.accept_invalid_hostnames ? 0L : 2L);
    if (kExtraCaFile) curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, add_extra_ca);
    if (!options_.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, options_.user_agent.c_str());
    if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    if (request.timeout) curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeout->count()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout.count()));
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, options_.low_speed_limit);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, static_cast<long>(options_.low_speed_time.count()));
    if (request.proxy) curl_easy_setopt(c, CURLOPT_PROXY, request.proxy->c_str());
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    // The progress callback runs only with NOPROGRESS off; it lets the watch be polled while no
    // data flows.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(c);
    // The watch's text comes first, because the abort it caused surfaces as an ordinary libcurl
    // error code.
    if (transfer.ended) return Failure{"error sending request for url (" + request.url + "): " + *transfer.ended};
    // Stopped by a caller's callback: libcurl reports a write error, yet the head is returned so
    // the caller judges from its own flags.
    if (transfer.stopped) return transfer.head;
    if (code != CURLE_OK) {
      const std::string detail = error[0] ? error : curl_easy_strerror(code);
      return Failure{"error sending request for url (" + request.url + "): " + detail};
    }
    // Answers without a body, such as 204, get their head delivered here.
    if (!transfer.head_sent) transfer.send_head();
    return transfer.head;
  }

 private:
  // A finished request gives its handle back for the next one, which then
  // reuses its connection to the same server and the authorities it has
  // already read, instead of a new handshake and the whole system store
  // read again (tens of milliseconds before the first byte).
  using Handle = std::unique_ptr<CURL, CurlDeleter>;
  // At most four idle handles are kept; a handle returned beyond that is destroyed by its deleter.
  static constexpr std::size_t kIdleHandles = 4;

  struct Lease {
    explicit Lease(CurlTransport& owner) : owner(owner), handle(owner.take_handle()) {}
    ~Lease() { owner.give_back(std::move(handle)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    CurlTransport& owner;
    Handle handle;
  };

  Handle take_handle() {
    {
      std::lock_guard lock(idle_mutex_);
      if (!idle_.empty()) {
        Handle handle = std::move(idle_.back());
        idle_.pop_back();
        return handle;
      }
    }
    return Handle(curl_easy_init());
  }

  void give_back(Handle handle) {
    // A null handle from a failed curl_easy_init is not pooled.
    if (!handle) return;
    // Every option goes, this request's pointers with them; connections stay.
    curl_easy_reset(handle.get());
    std::lock_guard lock(idle_mutex_);
    if (idle_.size() < kIdleHandles) idle_.push_back(std::move(handle));
  }

  CurlTransportOptions options_;
  std::mutex idle_mutex_;
  std::vector<Handle> idle_;
};

}  // namespace

std::unique_ptr<HttpTransport> make_curl_transport(CurlTransportOptions options) {
  return std::make_unique<CurlTransport>(std::move(options));
}

}  // namespace brimhale::updater
