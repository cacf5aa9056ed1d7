#include "http/reply.hpp"

namespace brimhale::http {

Reply Reply::ok(Json data, int status) {
  return Reply{status, Json{{"success", true}, {"data", std::move(data)}}.dump(), "application/json", {}};
}

Reply Reply::paged(Json data, Json meta) {
  return Reply{200, Json{{"success", true}, {"data", std::move(data)}, {"meta", std::move(meta)}}.dump(),
               "application/json", {}};
}

Reply Reply::error(int status, std::string code, std::string message) {
  Json body{{"success", false}, {"error", {{"message", std::move(message)}, {"code", std::move(code)}}}};
  return Reply{status, body.dump(), "application/json", {}};
}

Reply Reply::bytes(std::string content, std::string content_type) {
  return Reply{200, std::move(content), std::move(content_type), {}};
}

}  // namespace brimhale::http
