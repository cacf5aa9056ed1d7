/*
 * Runs one blocking HTTP exchange on a fresh libcurl easy handle, which is freed on every return.
 * Headers are built into a curl_slist, and collect() appends the response to the answer's body.
 * The status code is read only after the transfer succeeds, so a transport error gives the curl
 * error text as a failure, while an HTTP error status still comes back as an answer.
 */
#include "mpesa/web.hpp"

#include <curl/curl.h>

#include <memory>

namespace brimhale::mpesa {
namespace {

struct EasyCleanup {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListCleanup {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  // Returning a count other than size * count would make libcurl abort the transfer with a write
  // error.
  return size * count;
}

}  // namespace

Outcome<WebAnswer> perform(const WebCall& call) {
  using R = Outcome<WebAnswer>;
  if (call.require_tls && !call.url.starts_with("https://")) return R::failure("only https addresses are allowed");
  std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
  if (!curl) return R::failure("curl_easy_init failed");
  CURL* c = curl.get();

  std::unique_ptr<curl_slist, ListCleanup> headers;
  for (const auto& [name, value] : call.headers) {
    const auto line = name + ": " + value;
    auto* list = curl_slist_append(headers.get(), line.c_str());
    if (!list) return R::failure("out of memory");
    // curl_slist_append hands back the list's head. It is the same pointer after the first append,
    // so the old owner is released first; otherwise reset would free the list that `list` still
    // points into.
    headers.release();
    headers.reset(list);
  }

  WebAnswer answer;
  curl_easy_setopt(c, CURLOPT_URL, call.url.c_str());
  // The allowed protocols are limited on the handle as well as by the prefix check, so libcurl
  // will not switch to anything else.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, call.require_tls ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!call.ca_file.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, call.ca_file.c_str());
  // Redirects are not followed. A 3xx status therefore comes back as the answer, with its own
  // body.
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_TIMEOUT, call.timeout_seconds);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  // NOSIGNAL keeps libcurl from using signals for timeouts. This matters when perform runs off the
  // main thread, as it does from the simulator's worker.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer.body);
  if (call.method == "POST") {
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    // libcurl keeps only the pointer to the body. call.body outlives the transfer because it
    // belongs to the caller's WebCall.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, call.body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(call.body.size()));
  } else if (call.method != "GET") {
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, call.method.c_str());
  }
  const auto rc = curl_easy_perform(c);
  if (rc != CURLE_OK) return R::failure(curl_easy_strerror(rc));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &answer.status);
  return answer;
}

}  // namespace brimhale::mpesa
