#include "Script/LuaLibraries.h"

#include <lua5.1/lua.hpp>

#include <cmath>
#include <string>

#include "Core/File.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Platform/FileSystem.h"
#include "Platform/Random.h"

// Errors raised inside these functions unwind with longjmp, past C++
// destructors: no function here keeps a C++ object alive across a call that
// may raise a script error.

namespace {

// A compiled chunk starts with the escape byte; the loader cannot check such
// code, so scripts load text only.
bool IsBinaryChunk(const char* data, size_t size) { return size > 0 && data[0] == '\x1b'; }

int LoadTextChunk(lua_State* state, const char* data, size_t size, const char* chunkName) {
  if (IsBinaryChunk(data, size)) {
    lua_pushnil(state);
    lua_pushfstring(state, "%s: compiled chunks are not accepted", chunkName);
    return 2;
  }
  if (luaL_loadbuffer(state, data, size, chunkName) != 0) {
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
  }
  return 1;
}

// loadstring (text [, chunk name]).
int ScriptLoadString(lua_State* state) {
  size_t size = 0;
  const char* data = luaL_checklstring(state, 1, &size);
  const char* chunkName = luaL_optstring(state, 2, data);
  return LoadTextChunk(state, data, size, chunkName);
}

// load (reader function [, chunk name]): the pieces are gathered first so the
// whole chunk can be checked before it is compiled.
int ScriptLoad(lua_State* state) {
  luaL_checktype(state, 1, LUA_TFUNCTION);
  const char* chunkName = luaL_optstring(state, 2, "=(load)");
  // A Lua buffer, not a C++ string: the reader may raise an error, which
  // unwinds past this frame without running destructors.
  luaL_Buffer buffer;
  luaL_buffinit(state, &buffer);
  for (;;) {
    lua_pushvalue(state, 1);
    lua_call(state, 0, 1);
    if (lua_isnil(state, -1) || (lua_isstring(state, -1) && lua_objlen(state, -1) == 0)) {
      lua_pop(state, 1);
      break;
    }
    if (!lua_isstring(state, -1)) {
      return luaL_error(state, "reader function must return a string");
    }
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  size_t size = 0;
  const char* data = lua_tolstring(state, -1, &size);
  return LoadTextChunk(state, data, size, chunkName);
}

// loadfile (name): the file is read like any game file, loose or archived.
int LoadGameFile(lua_State* state, const char* path) {
  if (!IsSafeRelativePath(path)) {
    lua_pushnil(state);
    lua_pushfstring(state, "cannot open %s: the path leaves the game folder", path);
    return 2;
  }
  CPFile file(path, false);
  if (FAILED(file.Load())) {
    lua_pushnil(state);
    lua_pushfstring(state, "cannot open %s", path);
    return 2;
  }
  const std::string chunkName = std::string("@") + path;
  return LoadTextChunk(state, reinterpret_cast<const char*>(file.GetData()), file.GetSize(), chunkName.c_str());
}

int ScriptLoadFile(lua_State* state) { return LoadGameFile(state, luaL_checkstring(state, 1)); }

int ScriptDoFile(lua_State* state) {
  const char* path = luaL_checkstring(state, 1);
  if (LoadGameFile(state, path) != 1) {
    return lua_error(state);
  }
  const int base = lua_gettop(state) - 1;
  lua_call(state, 0, LUA_MULTRET);
  return lua_gettop(state) - base;
}

// print writes to the log, which a debug run shows.
int ScriptPrint(lua_State* state) {
  const int count = lua_gettop(state);
  lua_getglobal(state, "tostring");
  const int tostring = lua_gettop(state);
  luaL_Buffer buffer;
  luaL_buffinit(state, &buffer);
  for (int i = 1; i <= count; ++i) {
    if (i > 1) {
      luaL_addchar(&buffer, '\t');
    }
    lua_pushvalue(state, tostring);
    lua_pushvalue(state, i);
    lua_call(state, 1, 1);
    if (!lua_isstring(state, -1)) {
      return luaL_error(state, "'tostring' must return a string to 'print'");
    }
    luaL_addvalue(&buffer);
  }
  luaL_pushresult(&buffer);
  LOG_PRINT(3, "%s\n", lua_tostring(state, -1));
  return 0;
}

// The older collectgarbage (limit) set a threshold and collected; the
// current one takes an option name. A number now simply collects.
int ScriptCollectGarbage(lua_State* state) {
  if (lua_type(state, 1) == LUA_TNUMBER) {
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
  }
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// math.random and math.randomseed over the game's 15-bit generator, with the
// formulas scripts were tuned against.
int ScriptRandom(lua_State* state) {
  const double r = static_cast<double>(RandomInt() % RANDOM_MAX) / static_cast<double>(RANDOM_MAX);
  switch (lua_gettop(state)) {
    case 0:
      lua_pushnumber(state, r);
      break;
    case 1: {
      const int upper = SaturateToInt(std::trunc(luaL_checknumber(state, 1)));
      luaL_argcheck(state, 1 <= upper, 1, "interval is empty");
      lua_pushnumber(state, std::floor(r * upper) + 1);
      break;
    }
    case 2: {
      const int lower = SaturateToInt(std::trunc(luaL_checknumber(state, 1)));
      const int upper = SaturateToInt(std::trunc(luaL_checknumber(state, 2)));
      luaL_argcheck(state, lower <= upper, 2, "interval is empty");
      // In double: the span of the whole int range does not fit an int.
      const double span = static_cast<double>(upper) - static_cast<double>(lower) + 1.0;
      lua_pushnumber(state, std::floor(r * span) + lower);
      break;
    }
    default:
      return luaL_error(state, "wrong number of arguments");
  }
  return 1;
}

int ScriptRandomSeed(lua_State* state) {
  RandomSeed(static_cast<unsigned>(SaturateToInt(std::trunc(luaL_checknumber(state, 1)))));
  return 0;
}

// os.exit would end the process past the shut-down (settings unsaved):
// scripts end the program the orderly way instead.
int ScriptExit(lua_State*) {
  if (CPKernel* kernel = CPKernel::GetInstance()) {
    kernel->KillAllTasks();
  }
  return 0;
}

// The disk path for a game path that a script names; empty when refused.
std::string ResolveScriptPath(const std::string& path) {
  if (!IsSafeRelativePath(path)) {
    return std::string();
  }
  std::string resolved = ResolvePath(path);
  if (!resolved.empty()) {
    return resolved;
  }
  // A file that does not exist yet: resolve its folder and keep the name.
  const size_t cut = path.find_last_of("\\/");
  if (cut == std::string::npos) {
    return path;
  }
  std::string folder = ResolvePath(path.substr(0, cut));
  if (folder.empty()) {
    folder = path.substr(0, cut);
  }
  return folder + "/" + path.substr(cut + 1);
}

// Wraps a library function whose first one or two arguments are file names
// (upvalue 1 the library function, upvalue 2 how many names). A refused name gives
// the library's own failure answer: nil and a message.
int ScriptPathFilter(lua_State* state) {
  const int names = static_cast<int>(lua_tointeger(state, lua_upvalueindex(2)));
  for (int i = 1; i <= names; ++i) {
    if (lua_type(state, i) != LUA_TSTRING) {
      continue;
    }
    const std::string path = lua_tostring(state, i);
    const std::string resolved = ResolveScriptPath(path);
    if (resolved.empty()) {
      lua_pushnil(state);
      lua_pushfstring(state, "%s: the path leaves the game folder", path.c_str());
      return 2;
    }
    lua_pushstring(state, resolved.c_str());
    lua_replace(state, i);
  }
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

void FilterPaths(lua_State* state, const char* library, const char* name, int names) {
  lua_getglobal(state, library);
  lua_getfield(state, -1, name);
  if (lua_isfunction(state, -1)) {
    lua_pushinteger(state, names);
    lua_pushcclosure(state, ScriptPathFilter, 2);
    lua_setfield(state, -2, name);
  } else {
    lua_pop(state, 1);
  }
  lua_pop(state, 1);
}

void SetLibraryFunction(lua_State* state, const char* library, const char* name, lua_CFunction function) {
  lua_getglobal(state, library);
  if (function != nullptr) {
    lua_pushcfunction(state, function);
  } else {
    lua_pushnil(state);
  }
  lua_setfield(state, -2, name);
  lua_pop(state, 1);
}

}  // namespace

void OpenScriptLibraries(lua_State* state) {
  // Through lua_call: the io library needs a running function's environment.
  const luaL_Reg libraries[] = {
      {"", luaopen_base},           {LUA_IOLIBNAME, luaopen_io},   {LUA_OSLIBNAME, luaopen_os},
      {LUA_STRLIBNAME, luaopen_string}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_TABLIBNAME, luaopen_table},
  };
  for (const luaL_Reg& library : libraries) {
    lua_pushcfunction(state, library.func);
    lua_pushstring(state, library.name);
    lua_call(state, 1, 0);
  }

  // Scripts are data, loose or archived: nothing in them may start a program.
  // A shell is reached through io.popen and os.execute; os.tmpname goes too,
  // as a script has no business making files outside the game folder.
  SetLibraryFunction(state, LUA_IOLIBNAME, "popen", nullptr);
  SetLibraryFunction(state, LUA_OSLIBNAME, "execute", nullptr);
  SetLibraryFunction(state, LUA_OSLIBNAME, "tmpname", nullptr);
  FilterPaths(state, LUA_IOLIBNAME, "open", 1);
  FilterPaths(state, LUA_IOLIBNAME, "lines", 1);
  FilterPaths(state, LUA_IOLIBNAME, "input", 1);
  FilterPaths(state, LUA_IOLIBNAME, "output", 1);
  FilterPaths(state, LUA_OSLIBNAME, "remove", 1);
  FilterPaths(state, LUA_OSLIBNAME, "rename", 2);
  SetLibraryFunction(state, LUA_OSLIBNAME, "exit", ScriptExit);
  SetLibraryFunction(state, LUA_MATHLIBNAME, "random", ScriptRandom);
  SetLibraryFunction(state, LUA_MATHLIBNAME, "randomseed", ScriptRandomSeed);

  lua_register(state, "loadstring", ScriptLoadString);
  lua_register(state, "load", ScriptLoad);
  lua_register(state, "loadfile", ScriptLoadFile);
  lua_register(state, "dofile", ScriptDoFile);
  lua_register(state, "print", ScriptPrint);
  lua_getglobal(state, "collectgarbage");
  lua_pushcclosure(state, ScriptCollectGarbage, 1);
  lua_setglobal(state, "collectgarbage");
}
