/*
 * Hands engine objects 32-bit ids and keeps the references that scripts take on them, in two maps
 * (id to entry, object to id) that Register and Unregister always change together. A
 * CPScriptHandle registers its owner when built and unregisters it when destroyed, so Find only
 * ever reaches objects whose handle is still alive. TakeScriptReference charges the shared script
 * memory once per object, on its first reference, and Unregister gives that charge back.
 * References are counted per object, per holding script, and in one total capped at
 * MOST_SCRIPT_REFERENCES. Ids cross into text as signed decimals through PointerToString and
 * StringToObjectId.
 */
#include "Script/ObjectRegistry.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Script/LuaScript.h"
#include "Script/ScriptMemory.h"

CPObjectRegistry& CPObjectRegistry::GetInstance() {
  // Lives until exit: objects may still die during static destruction.
  static CPObjectRegistry* registry = new CPObjectRegistry();
  return *registry;
}

ScriptObjectId CPObjectRegistry::Register(IPMMObject* object) {
  if (object == nullptr) {
    return 0;
  }
  // Registering an object a second time returns the id it already has.
  auto known = byObject.find(object);
  if (known != byObject.end()) {
    return known->second;
  }
  // Ids are not reused until the counter wraps, and then only free ones.
  while (nextId == 0 || byId.count(nextId) != 0) {
    ++nextId;
  }
  const ScriptObjectId id = nextId++;
  byId[id] = Entry{object, 0, 0, {}};
  byObject[object] = id;
  return id;
}

void CPObjectRegistry::Unregister(ScriptObjectId id) {
  auto entry = byId.find(id);
  if (entry == byId.end()) {
    return;
  }
  // The script references still counted on a dying object leave the total here, so
  // ReturnReferencesOf must subtract from the entry before it releases anything.
  heldByScripts -= entry->second.scriptReferences;
  CPScriptMemory::GetInstance().ReturnObject(entry->second.chargedBytes);
  // This erase reads the object pointer through the entry, so it has to come before the entry
  // itself is erased.
  byObject.erase(entry->second.object);
  byId.erase(entry);
}

ScriptObjectId CPObjectRegistry::GetId(const IPMMObject* object) const {
  if (object == nullptr) {
    return 0;
  }
  auto known = byObject.find(object);
  return known != byObject.end() ? known->second : 0;
}

IPMMObject* CPObjectRegistry::Find(ScriptObjectId id) const {
  if (id == 0) {
    return nullptr;
  }
  auto entry = byId.find(id);
  return entry != byId.end() ? entry->second.object : nullptr;
}

bool CPObjectRegistry::TakeScriptReference(IPMMObject* object, size_t madeBytes) {
  auto known = byObject.find(object);
  if (known == byObject.end()) {
    return false;
  }
  // The cap is checked before any memory is charged, so a refused reference charges nothing.
  if (heldByScripts >= MOST_SCRIPT_REFERENCES) {
    LOG_PRINT(0, "%s: %s refused: scripts hold %d references already\n", RunningScriptName().c_str(),
              object->GetClassName().c_str(), heldByScripts);
    return false;
  }
  Entry& entry = byId[known->second];
  // Only the first reference charges memory; later references, from any script, add nothing. With
  // madeBytes 100, the charge is 4096; with 1 MB, it is 1 MB.
  if (entry.chargedBytes == 0) {
    CPScriptMemory& scripts = CPScriptMemory::GetInstance();
    const size_t bytes = std::max(madeBytes, CPScriptMemory::LEAST_OBJECT_BYTES);
    if (!scripts.TakeObject(bytes)) {
      LOG_PRINT(0, "%s: %s refused: it takes %zu bytes, and all scripts hold %zu of their %zu\n",
                RunningScriptName().c_str(), object->GetClassName().c_str(), bytes, scripts.GetUsed(),
                scripts.GetBound());
      return false;
    }
    entry.chargedBytes = bytes;
  }
  ++heldByScripts;
  ++entry.scriptReferences;
  ++entry.holders[CPLuaScript::GetRunningScript()];
  // Each counted reference matches exactly one AddRef, and is released again by
  // ReturnScriptReference or ReturnReferencesOf.
  object->AddRef();
  return true;
}

bool CPObjectRegistry::ReturnScriptReference(IPMMObject* object) {
  auto known = byObject.find(object);
  if (known == byObject.end()) {
    return false;
  }
  Entry& entry = byId[known->second];
  // This refusal keeps script Releases from ever exceeding the AddRefs that scripts made.
  if (entry.scriptReferences <= 0) {
    LOG_PRINT(0, "Release of %s ignored: scripts hold no reference to it\n", object->GetClassName().c_str());
    return false;
  }
  auto holder = entry.holders.find(CPLuaScript::GetRunningScript());
  if (holder == entry.holders.end()) {
    // The holders' counts add up to scriptReferences, which is positive here, so begin() names a
    // real holder. Which holder it is follows the unordered map's order.
    holder = entry.holders.begin();
  }
  if (--holder->second == 0) {
    entry.holders.erase(holder);
  }
  --entry.scriptReferences;
  --heldByScripts;
  // Release comes after the bookkeeping, because it may end the object, and its handle would then
  // erase this entry.
  object->Release();
  return true;
}

void CPObjectRegistry::ReturnReferencesOf(const CPLuaScript* script) {
  // Counted off first and released after: a release may end an object.
  std::vector<std::pair<IPMMObject*, int>> held;
  int references = 0;
  // Releasing inside this loop could erase entries from byId while the loop walks it.
  for (auto& [id, entry] : byId) {
    const auto holder = entry.holders.find(script);
    if (holder == entry.holders.end()) {
      continue;
    }
    held.emplace_back(entry.object, holder->second);
    references += holder->second;
    entry.scriptReferences -= holder->second;
    entry.holders.erase(holder);
  }
  if (held.empty()) {
    return;
  }
  // Dying objects then subtract only what is left in their entries, so no reference is subtracted
  // twice.
  heldByScripts -= references;
  LOG_PRINT(1, "%s: the %d references it held on %zu objects are given back\n",
            script != nullptr ? script->GetName().c_str() : "(no script)", references, held.size());
  for (const auto& [object, count] : held) {
    for (int i = 0; i < count; ++i) {
      object->Release();
    }
  }
}

int CPObjectRegistry::GetScriptReferences(const IPMMObject* object) const {
  // GetId gives 0 for an unknown object, and no entry has id 0, so the answer is 0.
  auto entry = byId.find(GetId(object));
  return entry != byId.end() ? entry->second.scriptReferences : 0;
}

bool CPObjectRegistry::ChangeScriptCharge(const IPMMObject* object, size_t oldBytes, size_t newBytes) {
  auto entry = byId.find(GetId(object));
  // Objects that scripts never charged report success and count nothing.
  if (entry == byId.end() || entry->second.chargedBytes == 0) {
    return true;
  }
  CPScriptMemory& scripts = CPScriptMemory::GetInstance();
  size_t& charged = entry->second.chargedBytes;
  // Example: with charged and old both 4096 and new 10000, 5904 more bytes are taken, and the
  // charge becomes 10000.
  if (newBytes > oldBytes) {
    if (!scripts.TakeObject(newBytes - oldBytes)) {
      return false;
    }
    charged += newBytes - oldBytes;
    return true;
  }
  // Never below what any object counts: the charge marks the object as the scripts'.
  const size_t given = std::min(oldBytes - newBytes, charged - std::min(charged, CPScriptMemory::LEAST_OBJECT_BYTES));
  scripts.ReturnObject(given);
  charged -= given;
  return true;
}

// An id that is already in use is fine here, because Register skips live ids.
void CPObjectRegistry::SetNextId(ScriptObjectId id) { nextId = id; }

CPScriptHandle::CPScriptHandle(IPMMObject* owner) : id(CPObjectRegistry::GetInstance().Register(owner)) {}

CPScriptHandle::~CPScriptHandle() { CPObjectRegistry::GetInstance().Unregister(id); }

std::string PointerToString(const IPMMObject* object) {
  const ScriptObjectId id = CPObjectRegistry::GetInstance().GetId(object);
  char text[16] = {};
  // The int32 cast prints ids above 2147483647 as negative numbers: 4294967295 prints as "-1".
  // Sixteen bytes hold the longest result, "-2147483648".
  std::snprintf(text, sizeof(text), "%d", static_cast<int32_t>(id));
  return text;
}

ScriptObjectId StringToObjectId(const std::string& text) {
  // The reverse trip: "-1" reads as int32 -1, which becomes the id 4294967295 again.
  return static_cast<ScriptObjectId>(static_cast<int32_t>(ParseInt(text.c_str())));
}
