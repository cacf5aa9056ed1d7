#pragma once
// What a command gives back to the page: a JSON value, or an error text
// with which the page's promise is rejected.
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace brimhale::bridge {

struct Answer {
  bool ok = true;
  nlohmann::json value;  // the answer when ok
  std::string error;     // the rejection text otherwise

  static Answer success(nlohmann::json value) { return {true, std::move(value), {}}; }
  static Answer failure(std::string text) { return {false, nullptr, std::move(text)}; }

  // The form the page script reads: {"ok":true,"value":…} or {"ok":false,"error":"…"};
  // written around the value's own text rather than through a copy of it.
  [[nodiscard]] std::string to_json() const {
    const auto text = [](const nlohmann::json& json) {
      return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    return ok ? R"({"ok":true,"value":)" + text(value) + "}" : R"({"ok":false,"error":)" + text(error) + "}";
  }
};

}  // namespace brimhale::bridge
