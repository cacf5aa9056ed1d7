/*
 * Builds and recognises upload URLs of the form base + "/media/" + name, releases files no longer
 * referenced, and sweeps uploads left unused. Database rows are changed inside a session, and
 * files are deleted only afterwards, from the names collected there.
 */
#include "media/domain.hpp"

#include <chrono>

#include "media/media_folder.hpp"

namespace brimhale::media {
namespace {

std::string prefix_of(std::string base) {
  if (!base.empty() && base.back() == '/') base.pop_back();
  return base + "/media/";
}

}  // namespace

std::string media_url(const std::string& base, const std::string& name) {
  return prefix_of(base) + name;
}

bool is_uploaded_to(storage::Session& s, const std::string& property_id, const std::string& base,
                    const std::string& url) {
  const auto prefix = prefix_of(base);
  // The URL must be longer than the prefix, so the bare prefix with no name is refused.
  if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return false;
  const auto file = s.media().find(url.substr(prefix.size()));
  return file && file->property_id == property_id;
}

void release(storage::Session& s, const std::string& url, Removal& removal) {
  const auto slash = url.rfind('/');
  if (slash == std::string::npos) return;
  const auto name = url.substr(slash + 1);
  // A name that is invalid, or for which is_named holds, is left alone.
  if (!MediaFolder::is_valid_name(name) || s.media().is_named(name)) return;
  if (s.media().remove(name)) removal.freed.push_back(name);
}

void remove_files(const Uploads& uploads, const Removal& removal) {
  const MediaFolder files(uploads.folder);
  for (const auto& name : removal.freed) files.remove(name);
}

int sweep_orphaned_uploads(storage::Storage& storage, const std::filesystem::path& folder, storage::UnixTime now) {
  const MediaFolder files(folder);
  const auto unshown = storage.change([&](storage::Session& s) {
    // First pass: rows older than the grace that were never named, removed together with their
    // files.
    auto names = s.media().unnamed_before(now - kUnshownUploadGrace);
    for (const auto& name : names) s.media().remove(name);
    return names;
  });
  int removed = 0;
  for (const auto& name : unshown) removed += files.remove(name) ? 1 : 0;
  // Second pass: files over an hour old with no row at all are deleted.
  const auto names = files.names_written_before(std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
  for (const auto& name : names) {
    if (storage.query([&](storage::Session& s) { return s.media().find(name).has_value(); })) continue;
    removed += files.remove(name) ? 1 : 0;
  }
  return removed;
}

}  // namespace brimhale::media
