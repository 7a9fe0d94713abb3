// The in-process namespace of the native kernel objects: a name stays bound to its object
// while any holder keeps it, and is free again once the last holder lets go, as with
// Windows named objects. As there, every kind shares one namespace: a name bound to a
// live object of another kind can be neither created nor opened as this kind.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace kernel::native {

// Every named object of the process, of any kind.
class Namespace {
 public:
  struct Entry {
    const void* kind;
    std::weak_ptr<void> object;
  };

  static Namespace& Process() {
    static Namespace names;
    return names;
  }

  std::mutex mutex;
  std::map<std::string, Entry> entries;
};

// What FindOrAdd found under a name.
enum class NameUse { Added, Existed, OtherKind };

template <typename State>
class NamedObjects {
 public:
  // The live object of that name and kind, or null.
  std::shared_ptr<State> Find(const std::string& name) {
    Namespace& names = Namespace::Process();
    std::lock_guard lock(names.mutex);
    auto it = names.entries.find(name);
    if (it == names.entries.end()) return nullptr;
    std::shared_ptr<void> found = it->second.object.lock();
    if (!found) {
      names.entries.erase(it);
      return nullptr;
    }
    if (it->second.kind != Kind()) return nullptr;
    return std::static_pointer_cast<State>(found);
  }

  // The live object of that name when there is one of this kind (Existed), else the one
  // that make() builds, now bound to the name (Added); null when a live object of another
  // kind holds the name (OtherKind). An empty name binds nothing.
  template <typename Make>
  std::shared_ptr<State> FindOrAdd(const std::string& name, NameUse& use, Make make) {
    use = NameUse::Added;
    if (name.empty()) return make();
    Namespace& names = Namespace::Process();
    std::lock_guard lock(names.mutex);
    auto it = names.entries.find(name);
    if (it != names.entries.end()) {
      if (std::shared_ptr<void> found = it->second.object.lock()) {
        if (it->second.kind != Kind()) {
          use = NameUse::OtherKind;
          return nullptr;
        }
        use = NameUse::Existed;
        return std::static_pointer_cast<State>(found);
      }
    }
    std::shared_ptr<State> made = make();
    names.entries[name] = Namespace::Entry{Kind(), made};
    return made;
  }

 private:
  // One address per kind of object.
  static const void* Kind() {
    static const char tag = 0;
    return &tag;
  }
};

}  // namespace kernel::native
