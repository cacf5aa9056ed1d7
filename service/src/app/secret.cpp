/*
 * Returns the kept secret, or creates it when the file is absent. Creation with O_CREAT|O_EXCL and
 * mode 0600 is tried first, so when two starts race on the same file only one creates it and the
 * other reads the file instead.
 */
#include "app/secret.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "common/crypto.hpp"

namespace brimhale::app {

std::optional<std::string> load_or_create_secret(const std::filesystem::path& file, std::string& error) {
  const auto secret = common::random_token(48);
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd >= 0) {
    const bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    ::close(fd);
    if (ok) return secret;
    error = "cannot write " + file.string();
    return std::nullopt;
  }
  if (errno != EEXIST) {
    error = "cannot create " + file.string();
    return std::nullopt;
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  auto stored = text.str();
  while (!stored.empty() && (stored.back() == '\n' || stored.back() == '\r')) stored.pop_back();
  if (stored.size() < 32) {
    error = file.string() + " holds no usable secret (at least 32 characters)";
    return std::nullopt;
  }
  return stored;
}

}  // namespace brimhale::app
