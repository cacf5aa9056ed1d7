#pragma once
// Objects that commands hand to the page by number (rid) and that the page
// releases with "plugin:resources|close".
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace brimhale::app {

class Resource {
 public:
  virtual ~Resource() = default;
};

class ResourceTable {
 public:
  using Rid = std::uint32_t;

  Rid add(std::shared_ptr<Resource> resource) {
    std::lock_guard lock(mutex_);
    Rid rid = next_++;
    entries_.emplace(rid, std::move(resource));
    return rid;
  }

  // False when no resource has that number.
  bool close(Rid rid) {
    std::lock_guard lock(mutex_);
    return entries_.erase(rid) == 1;
  }

 private:
  std::mutex mutex_;
  std::map<Rid, std::shared_ptr<Resource>> entries_;
  Rid next_ = 1;
};

}  // namespace brimhale::app
