/*
 * Delivers a message over SMTP with libcurl. It builds the header block and the body into one
 * buffer, which read_payload hands to curl piece by piece during the upload. The envelope sender
 * and recipient are set apart from the headers.
 */
#include "invites/smtp_outbox.hpp"

#include <curl/curl.h>

#include <cstring>
#include <ctime>
#include <memory>

namespace brimhale::invites {
namespace {

struct EasyCleanup {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct ListCleanup {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

struct Payload {
  std::string text;
  size_t sent = 0;
};

// Copies up to size*count bytes from where the last call stopped; returning 0 once everything is
// sent ends the upload.
size_t read_payload(char* buffer, size_t size, size_t count, void* user) {
  auto* p = static_cast<Payload*>(user);
  const size_t n = std::min(size * count, p->text.size() - p->sent);
  std::memcpy(buffer, p->text.data() + p->sent, n);
  p->sent += n;
  return n;
}

bool has_line_break(const std::string& s) {
  return s.find_first_of("\r\n") != std::string::npos;
}

std::string rfc5322_date() {
  char buf[64];
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  // Always in UTC, hence the fixed +0000 zone.
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

}  // namespace

std::string mailbox_address(const std::string& mailbox) {
  const auto open = mailbox.find('<');
  // "Name <a>" gives "a"; input without a '<' followed later by a '>' is returned as it is.
  const auto close = mailbox.find('>', open);
  if (open == std::string::npos || close == std::string::npos) return mailbox;
  return mailbox.substr(open + 1, close - open - 1);
}

std::string SmtpOutbox::send(const Message& m) {
  // A line break in a header would let the text add headers of its own.
  if (has_line_break(m.to) || has_line_break(m.subject) || has_line_break(settings_.from)) {
    return "refusing a message whose header fields contain line breaks";
  }
  std::unique_ptr<CURL, EasyCleanup> curl(curl_easy_init());
  if (!curl) return "curl_easy_init failed";

  Payload payload;
  for (const auto& [name, value] :
       {std::pair{"Date", rfc5322_date()}, std::pair{"To", m.to}, std::pair{"From", settings_.from},
        std::pair{"Subject", m.subject}, std::pair{"MIME-Version", std::string("1.0")},
        std::pair{"Content-Type", std::string("text/plain; charset=utf-8")}}) {
    payload.text.append(name).append(": ").append(value).append("\r\n");
  }
  payload.text.append("\r\n").append(m.body);
  // The SMTP envelope takes bare addresses in angle brackets, so the From header keeps the display
  // name while MAIL FROM gets only the address.
  const auto angle = [](const std::string& address) { return std::string(1, '<').append(address).append(">"); };
  std::unique_ptr<curl_slist, ListCleanup> recipients(curl_slist_append(nullptr, angle(m.to).c_str()));
  const auto from = angle(mailbox_address(settings_.from));

  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, settings_.url.c_str());
  if (!settings_.user.empty()) curl_easy_setopt(c, CURLOPT_USERNAME, settings_.user.c_str());
  if (!settings_.password.empty()) curl_easy_setopt(c, CURLOPT_PASSWORD, settings_.password.c_str());
  // Without a password, TLS is used only if the server offers it; with one, the transfer fails
  // rather than go unencrypted.
  curl_easy_setopt(c, CURLOPT_USE_SSL, settings_.password.empty() ? CURLUSESSL_TRY : CURLUSESSL_ALL);
  curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());
  curl_easy_setopt(c, CURLOPT_READFUNCTION, read_payload);
  curl_easy_setopt(c, CURLOPT_READDATA, &payload);
  curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, 30L);
  // Keeps curl from using signals for the 30-second timeout, as libcurl advises for threaded
  // programs.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  const auto rc = curl_easy_perform(c);
  return rc == CURLE_OK ? "" : std::string("SMTP delivery failed: ") + curl_easy_strerror(rc);
}

}  // namespace brimhale::invites
