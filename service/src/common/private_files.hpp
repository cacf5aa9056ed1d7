#pragma once

#include <filesystem>
#include <system_error>

namespace brimhale::common {

// The service's files hold password and token hashes, secrets and sign-up
// links: its folders are 0700 and its files 0600, whatever the umask.

// Creates the folder (and any missing parents) and makes it 0700.
void make_private_folder(const std::filesystem::path& folder, std::error_code& ec);

// Narrows every folder under `root` (itself included) to 0700 and every
// file to 0600: what an older version, or another umask, left wider.
// Symbolic links are neither followed nor changed.
void narrow_tree(const std::filesystem::path& root, std::error_code& ec);

}  // namespace brimhale::common
