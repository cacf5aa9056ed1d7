/*
 * Creates folders and narrows existing ones to owner-only permissions. The mode given replaces the
 * old one outright, so the umask has no say in the result.
 */
#include "common/private_files.hpp"

namespace brimhale::common {
namespace {

using std::filesystem::perms;

constexpr auto kFolder = perms::owner_all;
constexpr auto kFile = perms::owner_read | perms::owner_write;

}  // namespace

void make_private_folder(const std::filesystem::path& folder, std::error_code& ec) {
  std::filesystem::create_directories(folder, ec);
  if (!ec) std::filesystem::permissions(folder, kFolder, ec);
}

void narrow_tree(const std::filesystem::path& root, std::error_code& ec) {
  std::filesystem::permissions(root, kFolder, ec);
  // The root is narrowed first, and a failure there leaves the tree untouched.
  if (ec) return;
  for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    // symlink_status describes a link itself, so links are not followed. Entries that are neither
    // folders nor regular files are left as they are. The first error stops the walk and stays in
    // ec.
    const auto status = it->symlink_status(ec);
    if (ec) return;
    if (std::filesystem::is_directory(status)) {
      std::filesystem::permissions(it->path(), kFolder, ec);
    } else if (std::filesystem::is_regular_file(status)) {
      std::filesystem::permissions(it->path(), kFile, ec);
    }
  }
}

}  // namespace brimhale::common
