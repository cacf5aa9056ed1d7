#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brimhale::http {

// One part of a multipart form body.
struct FormFile {
  std::string name;
  std::string filename;
  std::string content_type;
  std::string_view content;
  // What `content` lies in (the body, in memory or mapped from its file),
  // kept alive with the part.
  std::shared_ptr<const void> held{};
};

class BodySpool;

// Whether the work of a request is still wanted. The server sets it on
// requests whose work may be long (uploads to decode); that work looks
// between its steps and gives up.
struct Liveness {
  std::atomic<bool> client_gone{false};
  const std::atomic<bool>* stopping = nullptr;  // the server's

  bool service_stopping() const { return stopping && stopping->load(std::memory_order_relaxed); }
  bool abandoned() const { return client_gone.load(std::memory_order_relaxed) || service_stopping(); }
};

// Every value of a header, in order, joined by commas: one list, as a header
// sent several times is read. Names compare without regard to case.
std::string joined_values(const std::vector<std::pair<std::string, std::string>>& headers, std::string_view name);

// A request as the router and the handlers see it, whatever server read it
// off the connection.
struct Request {
  std::string method;
  std::string path;                                          // as sent, still percent-encoded, without the query
  std::vector<std::pair<std::string, std::string>> query;    // decoded, in order
  std::vector<std::pair<std::string, std::string>> headers;  // names as sent
  std::string body;                                          // empty for a multipart form, whose parts are in `files`
  std::vector<FormFile> files;
  std::string client_address;
  // A body too long to keep in memory, received into a file; `body` is then empty.
  std::shared_ptr<const BodySpool> spooled{};
  std::shared_ptr<const Liveness> liveness{};

  // The first value of a header, its name compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
  // The first value of a query parameter.
  std::optional<std::string> query_value(std::string_view name) const;
  const FormFile* file(std::string_view name) const;
};

}  // namespace brimhale::http
