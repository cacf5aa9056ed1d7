#pragma once
// Reading a command's arguments, with the texts a missing or mistyped one
// is refused with: "invalid args `<name>` for command `<command>`: <reason>".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/result.hpp"

namespace brimhale::app {

class CommandArgs {
 public:
  CommandArgs(std::string command, const nlohmann::json& args) : command_(std::move(command)), args_(args) {}

  // A present value of the expected kind; absent or null gives nothing.
  [[nodiscard]] Result<std::optional<std::string>> optional_string(std::string_view name) const;
  [[nodiscard]] Result<std::optional<bool>> optional_bool(std::string_view name) const;
  [[nodiscard]] Result<std::optional<std::uint64_t>> optional_unsigned(std::string_view name,
                                                                       std::uint64_t largest = UINT64_MAX) const;
  // A resource number (0 to 2^32 - 1).
  [[nodiscard]] Result<std::uint32_t> rid(std::string_view name) const;
  // The value itself, for readers of their own; nothing when absent or null.
  [[nodiscard]] const nlohmann::json* find(std::string_view name) const;

  [[nodiscard]] std::string missing(std::string_view name) const;
  [[nodiscard]] std::string invalid(std::string_view name, std::string_view reason) const;

 private:
  std::string command_;
  const nlohmann::json& args_;
};

}  // namespace brimhale::app
