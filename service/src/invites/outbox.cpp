/*
 * Writes each message as a new file named by the current millisecond and a random token, and
 * returns an error text instead of throwing.
 */
#include "invites/outbox.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

#include "common/crypto.hpp"
#include "common/private_files.hpp"

namespace brimhale::invites {

std::string FolderOutbox::send(const Message& m) {
  std::error_code ec;
  // The folder is made on each send rather than at construction.
  common::make_private_folder(folder_, ec);
  if (ec) return "cannot create " + folder_.string() + ": " + ec.message();
  const auto stamp =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  // O_EXCL below makes a name collision fail instead of overwriting another message.
  const auto file = folder_ / (std::to_string(stamp) + "-" + common::random_token(6) + ".eml");
  // The message carries a sign-up link: readable by the service's user only.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return "cannot write " + file.string();
  ::fchmod(fd, 0600);  // whatever the umask
  const std::string text = "To: " + m.to + "\r\nSubject: " + m.subject + "\r\n\r\n" + m.body;
  // A single write call; any shorter count is reported as a failure rather than retried.
  const bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ::close(fd);
  return ok ? "" : "short write to " + file.string();
}

}  // namespace brimhale::invites
