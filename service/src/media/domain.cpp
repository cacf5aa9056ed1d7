#include "media/domain.hpp"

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
  if (url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return false;
  const auto file = s.media().find(url.substr(prefix.size()));
  return file && file->property_id == property_id;
}

}  // namespace brimhale::media
