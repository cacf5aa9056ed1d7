#pragma once
// What an update server can make the facility hold: the defaults are build
// settings (cmake/updater.cmake), a test may lower them.
#include <cstddef>
#include <cstdint>

namespace brimhale::updater {

struct TransferLimits {
  // A manifest body larger than this is refused while it arrives.
  std::uint64_t manifest_bytes = BRIMHALE_UPDATER_MANIFEST_LIMIT;
  // A package without an announced length is refused once it passes this;
  // one that announces more is refused before its first byte.
  std::uint64_t package_bytes = BRIMHALE_UPDATER_PACKAGE_CEILING;
};

// A manifest nests three levels; one nested deeper than this is refused
// before any document is built, so that nothing that walks the document
// (copying, writing it out for the page) recurses without end.
inline constexpr std::size_t kManifestDepth = 64;

}  // namespace brimhale::updater
