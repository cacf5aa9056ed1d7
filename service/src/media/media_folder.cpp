/*
 * Keeps uploaded images as files in one folder under random names: store writes each under a fresh
 * name, load and remove refuse any name not of that shape before the disk is touched, and
 * names_written_before lists the valid names older than a given time.
 */
#include "media/media_folder.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <fstream>
#include <regex>
#include <sstream>

#include "media/image_type.hpp"

namespace brimhale::media {

bool MediaFolder::is_valid_name(const std::string& name) {
  // Exactly 32 lowercase hex digits and one of the three extensions; no slash or dot-dot can
  // match, so folder_ / name stays inside the folder.
  static const std::regex kName("[0-9a-f]{32}\\.(jpg|png|webp)");
  return std::regex_match(name, kName);
}

std::optional<std::string> MediaFolder::store(std::string_view bytes, std::string_view extension) const {
  std::array<unsigned char, 16> raw{};
  randombytes_buf(raw.data(), raw.size());
  std::array<char, 33> hex{};
  // 16 random bytes give 32 hex digits; the 33rd char holds the terminator sodium_bin2hex writes,
  // and the name takes only the first 32.
  sodium_bin2hex(hex.data(), hex.size(), raw.data(), raw.size());
  const std::string name = std::string(hex.data(), 32) + "." + std::string(extension);

  const auto path = folder_ / name;
  // Readable by the service alone and never executable, whatever the umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  // O_EXCL makes open fail on an existing name, so a clash answers nullopt instead of overwriting
  // another upload.
  if (fd < 0) return std::nullopt;
  ::fchmod(fd, 0600);
  size_t written = 0;
  // write may take fewer bytes than asked; the loop resumes where it stopped, and a zero or failed
  // write leaves written short.
  while (written < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) break;
    written += static_cast<size_t>(n);
  }
  // The name is handed out only once every byte is written and synced.
  const bool ok = written == bytes.size() && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    // A short or unsynced file is deleted so no partial image keeps a name.
    remove(name);
    return std::nullopt;
  }
  return name;
}

bool MediaFolder::remove(const std::string& name) const {
  if (!is_valid_name(name)) return false;
  std::error_code ec;
  return std::filesystem::remove(folder_ / name, ec);
}

std::optional<StoredFile> MediaFolder::load(const std::string& name) const {
  if (!is_valid_name(name)) return std::nullopt;
  // Valid names have exactly one dot, so this is the extension the regex allowed.
  const auto type = content_type_for(name.substr(name.find('.') + 1));
  std::ifstream in(folder_ / name, std::ios::binary);
  if (!type || !in) return std::nullopt;
  std::stringstream bytes;
  bytes << in.rdbuf();
  return StoredFile{bytes.str(), std::string(*type)};
}

std::vector<std::string> MediaFolder::names_written_before(std::filesystem::file_time_type before) const {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
    const auto name = entry.path().filename().string();
    std::error_code time_ec;
    const auto written = entry.last_write_time(time_ec);
    // An unreadable time skips the entry; a folder that cannot be opened yields an empty list.
    if (!time_ec && written < before && is_valid_name(name)) out.push_back(name);
  }
  return out;
}

}  // namespace brimhale::media
