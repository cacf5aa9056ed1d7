#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "storage/storage.hpp"

namespace brimhale::media {

// What a module that shows uploads needs of them: the base of their public
// addresses and the folder that keeps the files.
struct Uploads {
  std::string base;  // the service's public address
  std::filesystem::path folder;
};

// The public address of a stored file: `<base>/media/<name>`.
std::string media_url(const std::string& base, const std::string& name);
// Whether `url` is an address this service handed out for an upload to this
// property; only those may be shown on its records.
bool is_uploaded_to(storage::Session& s, const std::string& property_id, const std::string& base,
                    const std::string& url);

// A record's removal: its id, and the uploads that no record shows any more,
// whose records went in the same change. Their files are removed once that
// change is kept (`remove_files`); a file left by a stop in between has no
// record, and the start's sweep takes it.
struct Removal {
  std::string id;
  std::vector<std::string> freed;
};

// Within the change that removed a record showing `url`: when no record
// shows that upload any more, drops its record and adds its name to `freed`.
void release(storage::Session& s, const std::string& url, Removal& removal);
void remove_files(const Uploads& uploads, const Removal& removal);

// How long a recorded upload may wait for a record to show it: a cover
// chosen in a dialog that has not been saved yet.
inline constexpr storage::UnixTime kUnshownUploadGrace = 24 * 60 * 60;

// At start: removes uploads recorded more than `kUnshownUploadGrace` before
// `now` that no record shows (a cover replaced before its event type was
// saved, an upload whose record was never made), record and file, and files
// that have no record and are older than an hour: an upload cut off between
// writing the file and recording it. Younger ones may belong to an upload
// still under way in another process. Returns how many files were removed.
int sweep_orphaned_uploads(storage::Storage& storage, const std::filesystem::path& folder, storage::UnixTime now);

}  // namespace brimhale::media
