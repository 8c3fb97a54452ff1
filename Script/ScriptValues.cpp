/*
 * Converts between Lua stack values and C++ values for script functions. Objects leave as light
 * userdata carrying their registry id, not their address, and come back as that id for the
 * registry to look up. The Read functions fall back to defaults on wrong types, while the Check
 * functions raise Lua's argument error and never return. Returned views point into strings that
 * live on the Lua stack.
 */
#include "Script/ScriptValues.h"

#include <cmath>
#include <cstdint>

#include "Core/StringUtils.h"

void PushObject(lua_State* state, const IPMMObject* object) {
  const ScriptObjectId id = CPObjectRegistry::GetInstance().GetId(object);
  // The id is widened to uintptr_t before it becomes a pointer, so ToObjectId can cast it back
  // without loss.
  lua_pushlightuserdata(state, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
}

ScriptObjectId ToObjectId(lua_State* state, int index) {
  if (lua_type(state, index) != LUA_TLIGHTUSERDATA) {
    return 0;
  }
  const uintptr_t value = reinterpret_cast<uintptr_t>(lua_touserdata(state, index));
  // A light userdata that PushObject did not make may hold a wider value; such a value reads as 0
  // instead of being cut down to some other object's id.
  if (value > UINT32_MAX) {
    return 0;
  }
  return static_cast<ScriptObjectId>(value);
}

double ReadNumber(lua_State* state, int index) { return static_cast<double>(lua_tonumber(state, index)); }

// Truncates toward zero before saturating, so -2.7 reads as -2 and 2.9 as 2.
int ReadInt(lua_State* state, int index) { return SaturateToInt(std::trunc(ReadNumber(state, index))); }

bool IsText(lua_State* state, int index) { return lua_isstring(state, index) != 0; }

std::string_view ReadText(lua_State* state, int index) {
  // lua_tolstring gives null for nil, tables and other non-text values; the empty view is returned
  // for those instead.
  if (!lua_isstring(state, index)) {
    return std::string_view();
  }
  size_t length = 0;
  const char* data = lua_tolstring(state, index, &length);
  return std::string_view(data, length);
}

bool ReadFlag(lua_State* state, int index) { return lua_toboolean(state, index) != 0; }

std::string_view CheckText(lua_State* state, int index) {
  size_t length = 0;
  // On a value that is neither text nor a number this raises a Lua error and does not return.
  const char* data = luaL_checklstring(state, index, &length);
  return std::string_view(data, length);
}

double CheckNumber(lua_State* state, int index) { return static_cast<double>(luaL_checknumber(state, index)); }

void PushText(lua_State* state, std::string_view text) { lua_pushlstring(state, text.data(), text.size()); }

void EnsureStack(lua_State* state, size_t count) {
  // Lua refuses more than a few thousand values on a C function's stack.
  if (count > static_cast<size_t>(INT32_MAX) || !lua_checkstack(state, static_cast<int>(count))) {
    // SaturateToInt keeps the %d argument within int even when count is above INT32_MAX.
    luaL_error(state, "too many results (%d) for the script stack", SaturateToInt(static_cast<double>(count)));
  }
}
