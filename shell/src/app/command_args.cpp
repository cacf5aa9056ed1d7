/*
 * Reads typed values out of a command's JSON arguments and builds the refusal texts. Every reader
 * goes through find, which treats a non-object argument value, a missing key and an explicit null
 * alike as absent. Absent yields an empty optional, while a present value of the wrong kind yields
 * a failure that names the key, the command and what was found. args_ is a reference, so the JSON
 * must outlive the reader.
 */
#include "app/command_args.hpp"

namespace brimhale::app {
namespace {

// Describes the value found, for the refusal text. For example, "abc" gives string "abc", true
// gives boolean `true`, and 3.5 gives number 3.5.
std::string kind_of(const nlohmann::json& value) {
  if (value.is_string()) return "string " + value.dump();
  if (value.is_boolean()) return std::string("boolean `") + (value.get<bool>() ? "true" : "false") + "`";
  if (value.is_number()) return "number " + value.dump();
  if (value.is_array()) return "sequence";
  if (value.is_object()) return "map";
  return "null";
}

}  // namespace

const nlohmann::json* CommandArgs::find(std::string_view name) const {
  if (!args_.is_object()) return nullptr;
  auto found = args_.find(name);
  if (found == args_.end() || found->is_null()) return nullptr;
  return &*found;
}

std::string CommandArgs::missing(std::string_view name) const {
  return invalid(name, "command " + command_ + " missing required key " + std::string(name));
}

std::string CommandArgs::invalid(std::string_view name, std::string_view reason) const {
  return "invalid args `" + std::string(name) + "` for command `" + command_ + "`: " + std::string(reason);
}

Result<std::optional<std::string>> CommandArgs::optional_string(std::string_view name) const {
  const auto* value = find(name);
  if (value == nullptr) return std::optional<std::string>();
  if (!value->is_string()) return Failure{invalid(name, "invalid type: " + kind_of(*value) + ", expected a string")};
  return std::optional<std::string>(value->get<std::string>());
}

Result<std::optional<bool>> CommandArgs::optional_bool(std::string_view name) const {
  const auto* value = find(name);
  if (value == nullptr) return std::optional<bool>();
  if (!value->is_boolean()) return Failure{invalid(name, "invalid type: " + kind_of(*value) + ", expected a boolean")};
  return std::optional<bool>(value->get<bool>());
}

Result<std::optional<std::uint64_t>> CommandArgs::optional_unsigned(std::string_view name,
                                                                    std::uint64_t largest) const {
  const auto* value = find(name);
  if (value == nullptr) return std::optional<std::uint64_t>();
  // Accepts unsigned values and non-negative signed ones. Negative numbers and floats such as 2.0
  // are refused. Checking unsigned first keeps large unsigned values away from the signed read.
  const bool whole = value->is_number_unsigned() || (value->is_number_integer() && value->get<std::int64_t>() >= 0);
  // A value over the limit gets the same "invalid type" text as a value of the wrong kind.
  if (!whole || value->get<std::uint64_t>() > largest)
    return Failure{invalid(
        name, "invalid type: " + kind_of(*value) + ", expected an unsigned number up to " + std::to_string(largest))};
  return std::optional<std::uint64_t>(value->get<std::uint64_t>());
}

Result<std::uint32_t> CommandArgs::rid(std::string_view name) const {
  // Presence is checked first, so an absent or null key is refused as missing instead of giving an
  // empty result.
  if (find(name) == nullptr) return Failure{missing(name)};
  auto number = optional_unsigned(name, UINT32_MAX);
  if (!number) return Failure{number.error()};
  // The limit of UINT32_MAX means this cast cannot truncate. A value such as 4294967296 has
  // already been refused.
  return static_cast<std::uint32_t>(*number.value());
}

}  // namespace brimhale::app
