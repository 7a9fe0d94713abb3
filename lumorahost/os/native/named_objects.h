// The in-process namespace of the native kernel objects: a name stays bound to its object
// while any holder keeps it, and is free again once the last holder lets go, as with
// Windows named objects.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kernel::native {

template <typename State>
class NamedObjects {
 public:
  // The live object of that name, or null.
  std::shared_ptr<State> Find(const std::string& name) {
    std::lock_guard lock(mutex_);
    auto it = objects_.find(name);
    if (it == objects_.end()) return nullptr;
    auto found = it->second.lock();
    if (!found) objects_.erase(it);
    return found;
  }

  // The live object of that name when there is one (existed = true), else the one
  // that make() builds, now bound to the name. An empty name binds nothing.
  template <typename Make>
  std::shared_ptr<State> FindOrAdd(const std::string& name, bool& existed, Make make) {
    std::lock_guard lock(mutex_);
    existed = false;
    if (!name.empty()) {
      auto it = objects_.find(name);
      if (it != objects_.end()) {
        if (auto found = it->second.lock()) {
          existed = true;
          return found;
        }
      }
    }
    std::shared_ptr<State> made = make();
    if (!name.empty()) objects_[name] = made;
    return made;
  }

 private:
  std::mutex mutex_;
  std::map<std::string, std::weak_ptr<State>> objects_;
};

}  // namespace kernel::native
