// The scripts' pattern functions against the Lua library's own: for any
// text and pattern they answer alike (the same values, or an error with the
// same message). Ours run first, on a small budget; an input they find too
// costly is not handed to the library, which would take as long unbounded.
#include <lua5.1/lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "Script/LuaPatterns.h"
#include "Script/LuaScriptLimits.h"

namespace {

// The results of a protected call of the function below the arguments, as
// one text: "ok" or "error", then each value.
std::string Results(lua_State* state, int arguments) {
  const int base = lua_gettop(state) - arguments - 1;
  const bool ok = lua_pcall(state, arguments, LUA_MULTRET, 0) == 0;
  std::string text = ok ? "ok" : "error";
  for (int i = base + 1; i <= lua_gettop(state); ++i) {
    size_t length = 0;
    const char* value = lua_isstring(state, i) ? lua_tolstring(state, i, &length) : lua_typename(state, lua_type(state, i));
    text += '|';
    text.append(value, length > 0 ? length : std::char_traits<char>::length(value));
  }
  lua_settop(state, base);
  return text;
}

// The library's string function of that name, or ours.
void PushFunction(lua_State* state, int which, bool ours) {
  static const char* const kNames[] = {"find", "match", "gmatch", "gsub"};
  static const lua_CFunction kOurs[] = {ScriptFind, ScriptMatch, ScriptGmatch, ScriptGsub};
  if (ours) {
    lua_pushcfunction(state, kOurs[which]);
  } else {
    lua_getglobal(state, "string");
    lua_getfield(state, -1, kNames[which]);
    lua_remove(state, -2);
  }
}

// Calls the function with the subject, the pattern and the third and fourth
// arguments the selector picks; for gmatch, the iterator is run up to 64
// times. The whole answer as one text.
std::string Run(lua_State* state, bool ours, int which, const std::string& subject, const std::string& pattern,
                uint8_t selector) {
  static const char* const kReplacements[] = {"<%0>", "%1-%2", "x", "%%", ""};
  PushFunction(state, which, ours);
  lua_pushlstring(state, subject.data(), subject.size());
  lua_pushlstring(state, pattern.data(), pattern.size());
  int arguments = 2;
  if (which == 3) {
    lua_pushstring(state, kReplacements[(selector >> 2) % 5]);
    lua_pushinteger(state, (selector >> 5) == 7 ? 1000 : selector >> 5);
    arguments = 4;
  } else if ((selector & 0x04) != 0) {
    lua_pushinteger(state, static_cast<int>(selector >> 3) - 16);
    lua_pushboolean(state, (selector & 0x80) != 0);
    arguments = 4;
  }
  std::string text = Results(state, arguments);
  if (which != 2 || text.compare(0, 3, "ok|") != 0) {
    return text;
  }
  PushFunction(state, which, ours);
  lua_pushlstring(state, subject.data(), subject.size());
  lua_pushlstring(state, pattern.data(), pattern.size());
  lua_call(state, 2, 1);
  const int iterator = lua_gettop(state);
  for (int i = 0; i < 64; ++i) {
    lua_pushvalue(state, iterator);
    const std::string step = Results(state, 0);
    text += " / " + step;
    if (step == "ok" || step.compare(0, 5, "error") == 0) {
      break;
    }
  }
  lua_settop(state, iterator - 1);
  return text;
}

bool OverBudget(const std::string& text) {
  return text.find(LuaScriptLimits::BUDGET_MESSAGE) != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The selector picks the function (low two bits) and its other arguments;
  // the next byte how much of the rest is the pattern, the remainder the text.
  const uint8_t selector = fuzz::Selector(data, size);
  const std::string rest = fuzz::Rest(data, size);
  if (rest.empty()) {
    return 0;
  }
  const size_t patternLength = std::min<size_t>(static_cast<uint8_t>(rest[0]), rest.size() - 1);
  const std::string pattern = rest.substr(1, patternLength);
  const std::string subject = rest.substr(1 + patternLength);
  const int which = selector & 0x03;

  LuaScriptLimits limits;
  limits.instructionBudget = 2000000;
  lua_State* state = NewLimitedLuaState(limits);
  if (state == nullptr) {
    return 0;
  }
  luaL_openlibs(state);
  const std::string ours = Run(state, true, which, subject, pattern, selector);
  lua_close(state);
  if (OverBudget(ours)) {
    return 0;
  }
  lua_State* library = luaL_newstate();
  luaL_openlibs(library);
  const std::string theirs = Run(library, false, which, subject, pattern, selector);
  lua_close(library);
  if (ours != theirs) {
    std::fprintf(stderr, "pattern functions differ:\n  ours:    %s\n  library: %s\n", ours.c_str(), theirs.c_str());
    std::abort();
  }
  return 0;
}
