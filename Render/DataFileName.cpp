#include "Render/DataFileName.h"

#include <unordered_set>

#include "Core/Log.h"
#include "Platform/FileSystem.h"

namespace {

// Hostile data may name endless variations: past this many, refusals are no
// longer remembered (nor logged), so the set cannot grow without bound.
constexpr size_t kMaxRemembered = 1024;

}  // namespace

bool AcceptDataFileName(const std::string& name, const char* what) {
  if (name.empty()) {
    return false;
  }
  if (IsSafeRelativePath(name)) {
    return true;
  }
  static std::unordered_set<std::string> refused;
  if (refused.size() < kMaxRemembered && refused.insert(name).second) {
    LOG_PRINT(0, "Refused %s name \"%s\": it leaves the game's Data folder\n", what, name.c_str());
  }
  return false;
}
