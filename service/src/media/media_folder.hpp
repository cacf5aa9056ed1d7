#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace brimhale::media {

struct StoredFile {
  std::string bytes;
  std::string content_type;
};

// The folder of uploaded images. Names are ours (random hex and a known
// extension); a name of any other shape is refused before the filesystem
// is touched, so no request reaches outside the folder.
class MediaFolder {
 public:
  explicit MediaFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}

  static bool is_valid_name(const std::string& name);
  // Stores the bytes under a fresh name with the given extension; returns the
  // name, or nullopt when writing failed.
  std::optional<std::string> store(std::string_view bytes, std::string_view extension) const;
  // False when there was no such file.
  bool remove(const std::string& name) const;
  std::optional<StoredFile> load(const std::string& name) const;
  // Names of ours last written before `before`.
  std::vector<std::string> names_written_before(std::filesystem::file_time_type before) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace brimhale::media
