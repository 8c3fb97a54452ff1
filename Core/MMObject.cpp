#include "Core/MMObject.h"

#include <functional>
#include <unordered_map>

#include "Core/Log.h"

namespace {

struct Registry {
  std::list<IPMMObject*> live;
  std::list<IPMMObject*> released;
  // Class counts of the previous dump, so each dump can show the change.
  // Kept by the hash of the class's name, and only for the classes that had
  // live objects then: a class name may carry an object's own name (a
  // screen's, chosen by a script), and keeping the names for the run kept
  // every name ever dumped.
  std::unordered_map<size_t, int> classCounts{100};
};

Registry& GetRegistry() {
  static Registry* registry = new Registry();  // lives until exit, like the objects it lists
  return *registry;
}

}  // namespace

IPMMObject::IPMMObject() {
  Registry& registry = GetRegistry();
  registryNode = registry.live.insert(registry.live.end(), this);
  releasedNode = registry.released.end();
}

IPMMObject::~IPMMObject() {
  // Normally an object dies only from the released list. One deleted any
  // other way (a plain member or local) must leave whichever list holds it,
  // or the next collection would delete it a second time.
  Registry& registry = GetRegistry();
  if (!released) {
    registry.live.erase(registryNode);
  } else if (releasedNode != registry.released.end()) {
    // Emptied rather than erased: a collection may be walking the list.
    *releasedNode = nullptr;
    releasedNode = registry.released.end();
  }
}

void IPMMObject::AddRef() {
  ++refCount;
  if (released) {
    Registry& registry = GetRegistry();
    released = false;
    registryNode = registry.live.insert(registry.live.end(), this);
    // Erase the waiting node so the collection skips this object; the walk
    // in progress (if any) never stands on it, because only a destructor of
    // another object can revive this one.
    if (releasedNode != registry.released.end()) {
      *releasedNode = nullptr;
      releasedNode = registry.released.end();
    }
  }
}

void IPMMObject::Release() {
  --refCount;
  if (!released && refCount <= 0) {
    Registry& registry = GetRegistry();
    registry.live.erase(registryNode);
    released = true;
    releasedNode = registry.released.insert(registry.released.end(), this);
  }
}

void IPMMObject::CollectGarbage() {
  Registry& registry = GetRegistry();
  // Destructors may append to the list while we walk it; std::list keeps the
  // iterator valid, so those objects are deleted in this same call.
  for (auto it = registry.released.begin(); it != registry.released.end(); ++it) {
    IPMMObject* object = *it;
    if (object != nullptr) {
      *it = nullptr;
      object->releasedNode = registry.released.end();
      delete object;
    }
  }
  registry.released.clear();
}

void IPMMObject::DumpObjects() {
  Registry& registry = GetRegistry();
  CPLog& log = CPLog::GetInstance();
  log.Print(0, "\n\n\nStart dump memory managed objects --------------------------------\n");
  for (IPMMObject* object : registry.released) {
    if (object != nullptr) {
      // "Deleted object: references, class, size" in the game's own language (code page 1251).
      log.Print(0, "\xD3\xE4\xE0\xEB\xE5\xED\xED\xFB\xE9 \xEE\xE1\xFA\xE5\xEA\xF2: \xF1\xF1\xFB\xEB\xEE\xEA - %d, "
                   "\xEA\xEB\xE0\xF1\xF1 - %s, \xF0\xE0\xE7\xEC\xE5\xF0 - %d bytes",
                object->refCount, object->GetClassName().c_str(), object->GetSize());
    }
  }
  std::unordered_map<std::string, int> current{100};
  for (IPMMObject* object : registry.live) {
    ++current[object->GetClassName()];
  }
  // A class with no live object now is forgotten: should it come back, the
  // next dump shows its count as for a new class.
  std::unordered_map<size_t, int> counts{100};
  for (const auto& [name, count] : current) {
    const size_t key = std::hash<std::string>()(name);
    const auto previous = registry.classCounts.find(key);
    if (previous == registry.classCounts.end()) {
      log.Print(0, "%s - %d\n", name.c_str(), count);
    } else {
      log.Print(0, "%s - %d\n", name.c_str(), previous->second - count);
    }
    counts[key] = count;
  }
  registry.classCounts.swap(counts);
  log.Print(0, "\nEnd dump memory managed objects --------------------------------\n\n\n");
}

size_t IPMMObject::GetDumpedClassCount() { return GetRegistry().classCounts.size(); }

size_t IPMMObject::GetLiveCount() { return GetRegistry().live.size(); }

size_t IPMMObject::GetReleasedCount() {
  size_t count = 0;
  for (IPMMObject* object : GetRegistry().released) {
    count += object != nullptr ? 1 : 0;
  }
  return count;
}
