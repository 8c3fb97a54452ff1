#pragma once
// Identities of the engine objects that scripts can see.
//
// Scripts never hold raw addresses. An object crosses into a script, and into
// command texts, as a 32-bit id handed out by this registry; an id that names
// no live object, or an object of another type than the one asked for, reads
// back as null. A script that keeps an id after its object has died therefore
// gets null instead of freed memory, and ids survive the trip through "%d"
// text on a 64-bit build.
//
// Only objects that carry a CPScriptHandle member have an id: the handle gives
// the id when the object is built and takes it back when the object dies, so
// the registry never lists a dead object.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Core/MMObject.h"

class CPLuaScript;
using ScriptObjectId = uint32_t;

class CPObjectRegistry {
 public:
  static CPObjectRegistry& GetInstance();

  // 0 for null and for objects without a handle.
  ScriptObjectId GetId(const IPMMObject* object) const;
  // Null when no live object has the id.
  IPMMObject* Find(ScriptObjectId id) const;
  // Null also when the object is not a T.
  template <class T>
  T* FindAs(ScriptObjectId id) const {
    return dynamic_cast<T*>(Find(id));
  }

  // References that scripts took on objects (the script function AddRef and
  // the functions that hand out an object with a reference). A script may give
  // back only what scripts took: a Release beyond that is refused, so a script
  // cannot free an object the engine still uses. Scripts hold at most
  // MOST_SCRIPT_REFERENCES at once.
  //
  // An object that scripts hold counts against all the scripts' memory
  // (CPScriptMemory) for what its making added to the heap (madeBytes, given
  // by the function that made it for the script), at least
  // CPScriptMemory::LEAST_OBJECT_BYTES, from their first reference until the
  // object is gone: its memory is given back only when the garbage
  // collection deletes it, after their last reference, so a script that loads
  // and releases in a loop within one step holds all it loaded. Past either
  // bound the reference is refused (false) with a log line naming the script,
  // so that a script loading models or screens in a loop cannot take all the
  // memory there is.
  static constexpr int MOST_SCRIPT_REFERENCES = 20000;
  //
  // A reference belongs to the script that took it (none when the engine
  // took it outside every script's step). A Release gives back one of the
  // running script's own first, else one another script took (scripts pass
  // ids to each other in commands). A script that fails or goes gives back
  // all it still holds: nothing could release them any more.
  bool TakeScriptReference(IPMMObject* object, size_t madeBytes = 0);
  bool ReturnScriptReference(IPMMObject* object);
  void ReturnReferencesOf(const CPLuaScript* script);
  int GetScriptReferences(const IPMMObject* object) const;
  // An object that scripts made (one that counts against their memory) grew
  // or shrank from so many bytes to so many: false, and nothing counted,
  // when the growth does not fit. Objects that count nothing are let be.
  bool ChangeScriptCharge(const IPMMObject* object, size_t oldBytes, size_t newBytes);

  size_t GetCount() const { return byId.size(); }
  // Lets a test reach ids in the upper half, which print as negative numbers.
  void SetNextId(ScriptObjectId id);

 private:
  friend class CPScriptHandle;

  struct Entry {
    IPMMObject* object = nullptr;
    int scriptReferences = 0;
    // What the object counts against the scripts' memory while they hold it.
    size_t chargedBytes = 0;
    // Whose the references are, and how many each holds.
    std::unordered_map<const CPLuaScript*, int> holders;
  };

  CPObjectRegistry() = default;
  ScriptObjectId Register(IPMMObject* object);
  void Unregister(ScriptObjectId id);

  std::unordered_map<ScriptObjectId, Entry> byId;
  std::unordered_map<const IPMMObject*, ScriptObjectId> byObject;
  ScriptObjectId nextId = 1;
  // The references scripts hold, over all objects.
  int heldByScripts = 0;
};

// A member of every class whose objects scripts may see. Build it with the
// owning object; it must not outlive it (a member dies with its owner).
class CPScriptHandle {
 public:
  explicit CPScriptHandle(IPMMObject* owner);
  ~CPScriptHandle();
  CPScriptHandle(const CPScriptHandle&) = delete;
  CPScriptHandle& operator=(const CPScriptHandle&) = delete;

  ScriptObjectId GetId() const { return id; }

 private:
  ScriptObjectId id = 0;
};

// An object as the decimal text that command parameters carry: its id as a
// signed 32-bit number, "0" for null or an object scripts cannot see.
std::string PointerToString(const IPMMObject* object);

// The live object that a decimal text names (its leading integer, read the
// way atoi reads it), or null when it names none or one of another type.
template <class T = IPMMObject>
T* StringToPointer(const std::string& text);

ScriptObjectId StringToObjectId(const std::string& text);

template <class T>
T* StringToPointer(const std::string& text) {
  return CPObjectRegistry::GetInstance().FindAs<T>(StringToObjectId(text));
}
