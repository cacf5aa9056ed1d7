#pragma once
// The per-run key that every call from the page must carry.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace brimhale::bridge {

class BridgeKey {
 public:
  static constexpr std::size_t kSize = 16;
  using Bytes = std::array<std::uint8_t, kSize>;

  // Draws the key from the operating system's random source; throws
  // std::system_error when that source fails.
  static BridgeKey generate();
  explicit BridgeKey(const Bytes& bytes);

  [[nodiscard]] const Bytes& bytes() const { return bytes_; }
  // Lower-case hex, as placed into the page script.
  [[nodiscard]] const std::string& hex() const { return hex_; }
  // Compares in time independent of where the texts differ.
  [[nodiscard]] bool matches(std::string_view candidate_hex) const;

 private:
  Bytes bytes_;
  std::string hex_;  // written once: every call is compared with it
};

}  // namespace brimhale::bridge
