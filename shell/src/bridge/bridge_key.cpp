/*
 * Draws the per-run key, keeps its lower-case hex form and compares candidate texts with it.
 */
#include "bridge/bridge_key.hpp"

#include <sys/random.h>

#include <cerrno>
#include <system_error>

namespace brimhale::bridge {

BridgeKey BridgeKey::generate() {
  Bytes bytes{};
  std::size_t filled = 0;
  // getrandom may fill fewer bytes than asked or be interrupted by a signal, so it is called again
  // until all 16 bytes are filled.
  while (filled < bytes.size()) {
    ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot draw the bridge key");
    }
    filled += static_cast<std::size_t>(got);
  }
  return BridgeKey(bytes);
}

BridgeKey::BridgeKey(const Bytes& bytes) : bytes_(bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  hex_.reserve(kSize * 2);
  for (auto byte : bytes_) {
    // Each byte gives two digits, high nibble first: 0xa7 becomes "a7", so hex_ is always 32
    // characters.
    hex_.push_back(kDigits[byte >> 4]);
    hex_.push_back(kDigits[byte & 0x0f]);
  }
}

bool BridgeKey::matches(std::string_view candidate_hex) const {
  const std::string& expected = hex_;
  // Every key has 32 digits, so the length reveals nothing; the loop below visits every digit
  // wherever the first difference is.
  if (candidate_hex.size() != expected.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < expected.size(); ++i)
    difference |= static_cast<unsigned char>(expected[i] ^ candidate_hex[i]);
  return difference == 0;
}

}  // namespace brimhale::bridge
