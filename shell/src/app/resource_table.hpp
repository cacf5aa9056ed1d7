#pragma once
// Objects that commands hand to the page by number (rid) and that the page
// releases with "plugin:resources|close". Each webview has its own table:
// a number handed to one webview names nothing for another.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace brimhale::app {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  using Rid = std::uint32_t;

  Rid add(std::string_view webview, std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    Rid rid = next_++;
    entries_.emplace(Key{std::string(webview), rid}, std::move(resource));
    return rid;
  }

  // Nothing when that webview holds no resource of that type under rid.
  template <class T>
  std::shared_ptr<T> get(std::string_view webview, Rid rid) {
    std::lock_guard lock(mutex_);
    auto found = entries_.find(Key{std::string(webview), rid});
    if (found == entries_.end()) return nullptr;
    return std::dynamic_pointer_cast<T>(found->second);
  }

  // False when that webview holds no resource under rid.
  bool close(std::string_view webview, Rid rid) {
    std::lock_guard lock(mutex_);
    return entries_.erase(Key{std::string(webview), rid}) == 1;
  }

 private:
  using Key = std::pair<std::string, Rid>;
  std::mutex mutex_;
  std::map<Key, std::shared_ptr<Resource>> entries_;
  Rid next_ = 1;
};

// The refusal text for a number that names nothing held.
inline std::string invalid_resource(ResourceTable::Rid rid) {
  return "The resource id " + std::to_string(rid) + " is invalid.";
}

}  // namespace brimhale::app
