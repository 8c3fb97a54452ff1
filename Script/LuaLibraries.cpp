#include "Script/LuaLibraries.h"

#include <lua5.1/lua.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Platform/FileSystem.h"
#include "Platform/Random.h"
#include "Script/LuaPatterns.h"
#include "Script/LuaScriptLimits.h"
#include "Script/ScriptWatch.h"

// Errors raised inside these functions unwind with longjmp, past C++
// destructors: no function here keeps a C++ object alive across a call that
// may raise a script error, and any call that makes a Lua value may (the
// state's memory cap).

namespace {

// A compiled chunk starts with the escape byte; the loader cannot check such
// code, so scripts load text only.
bool IsBinaryChunk(const char* data, size_t size) { return size > 0 && data[0] == '\x1b'; }

// Calls the library function in upvalue 1 with the arguments on the stack.
int CallLibraryFunction(lua_State* state) {
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// Work a library function does in C over a text: every 16 bytes count as an
// instruction against the budget.
void ChargeBytes(lua_State* state, size_t bytes) {
  ChargeScriptWork(state, bytes / LuaScriptLimits::BYTES_PER_INSTRUCTION);
}

// A collection goes through the whole of the state's memory in C: every byte
// in use counts as ChargeBytes counts a text.
void ChargeCollection(lua_State* state) {
  ChargeBytes(state, static_cast<size_t>(lua_gc(state, LUA_GCCOUNT, 0)) * 1024);
}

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
  // The compiler reads the whole text in C.
  ChargeBytes(state, size);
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
  ChargeBytes(state, size);
  return LoadTextChunk(state, data, size, chunkName);
}

// Hands the bytes of a loaded game file to the compiler piece by piece.
struct FileReader {
  const CPFile* file = nullptr;
  bool given = false;
};

const char* ReadWholeFile(lua_State*, void* data, size_t* size) {
  FileReader* reader = static_cast<FileReader*>(data);
  if (reader->given) {
    *size = 0;
    return nullptr;
  }
  reader->given = true;
  *size = reader->file->GetSize();
  return reinterpret_cast<const char*>(reader->file->GetData());
}

// loadfile (name): the file is read like any game file, loose or archived;
// a loose file must lie inside the game folder once its links are resolved.
// Leaves the compiled chunk (1) or nil and a message (2) on the stack.
int LoadGameFile(lua_State* state, const char* path) {
  enum class Outcome { Loaded, Failed, Refused, Missing, Compiled };
  Outcome outcome = Outcome::Refused;
  size_t bytesRead = 0;
  // The file's bytes are C++ memory: they must be gone before anything here
  // may raise an error, which would unwind past their destructor.
  {
    CPFile file(path, false);
    if (!IsSafeRelativePath(path) || (PathExists(path) && ResolveScriptReadPath(path).empty())) {
      outcome = Outcome::Refused;
    } else if (FAILED(file.Load())) {
      outcome = Outcome::Missing;
    } else {
      bytesRead = file.GetSize();
      if (IsBinaryChunk(reinterpret_cast<const char*>(file.GetData()), file.GetSize())) {
        outcome = Outcome::Compiled;
      } else {
        char chunkName[512];
        std::snprintf(chunkName, sizeof(chunkName), "@%s", path);
        FileReader reader;
        reader.file = &file;
        // Protected: a syntax or memory error comes back as a status.
        outcome = lua_load(state, ReadWholeFile, &reader, chunkName) == 0 ? Outcome::Loaded : Outcome::Failed;
      }
    }
  }
  // The file was read and compiled in C: its bytes count, now that they are
  // gone (the charge that spends the budget raises the budget's error).
  ChargeBytes(state, bytesRead);
  switch (outcome) {
    case Outcome::Loaded:
      return 1;
    case Outcome::Failed:
      lua_pushnil(state);
      lua_insert(state, -2);
      return 2;
    case Outcome::Refused:
      lua_pushnil(state);
      lua_pushfstring(state, "cannot open %s: the path leaves the game folder", path);
      return 2;
    case Outcome::Missing:
      lua_pushnil(state);
      lua_pushfstring(state, "cannot open %s", path);
      return 2;
    case Outcome::Compiled:
      lua_pushnil(state);
      lua_pushfstring(state, "%s: compiled chunks are not accepted", path);
      return 2;
  }
  return 0;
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

// The collector's tuning a script may set: a pause below 100 starts a new
// cycle before the heap has grown at all, and a great step multiplier makes
// every allocation a whole collection, both out of the budget's sight. The
// game's scripts leave both alone (the library's 200 and 200).
constexpr int LEAST_GC_PAUSE = 100;
constexpr int MOST_GC_PAUSE = 1000;
constexpr int LEAST_GC_STEP_MULTIPLIER = 100;
constexpr int MOST_GC_STEP_MULTIPLIER = 1000;

// The older collectgarbage (limit) set a threshold and collected; the
// current one takes an option name. A number now simply collects. A
// collection goes through the whole of the state's memory in C: every 16
// bytes in use count (a step is charged as a whole collection, its most).
// The tuning options are held to the ranges above.
int ScriptCollectGarbage(lua_State* state) {
  const char* option = lua_type(state, 1) == LUA_TSTRING ? lua_tostring(state, 1) : "collect";
  if (std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0) {
    ChargeCollection(state);
  }
  if (lua_type(state, 1) == LUA_TNUMBER) {
    lua_gc(state, LUA_GCCOLLECT, 0);
    return 0;
  }
  const bool pause = std::strcmp(option, "setpause") == 0;
  if (pause || std::strcmp(option, "setstepmul") == 0) {
    const lua_Number asked = luaL_optnumber(state, 2, 0);
    const lua_Number least = pause ? LEAST_GC_PAUSE : LEAST_GC_STEP_MULTIPLIER;
    const lua_Number most = pause ? MOST_GC_PAUSE : MOST_GC_STEP_MULTIPLIER;
    // Not a number (NaN) takes the least.
    lua_pushnumber(state, asked >= least ? std::min(asked, most) : least);
    lua_replace(state, 2);
  }
  return CallLibraryFunction(state);
}

// coroutine.resume (co, ...): the step goes on in the coroutine until it
// yields or ends, and the watch over the step's time must know which thread
// to end it in. Upvalue 1: the library's resume.
int ScriptCoroutineResume(lua_State* state) {
  lua_State* coroutine = lua_tothread(state, 1);
  if (coroutine == nullptr) {
    return CallLibraryFunction(state);  // the library's own error
  }
  CPScriptWatch& watch = CPScriptWatch::GetInstance();
  lua_State* outer = watch.SwitchThread(coroutine);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  const int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
  watch.SwitchThread(outer);
  if (status != 0) {
    return lua_error(state);
  }
  return lua_gettop(state);
}

// The function coroutine.wrap gives: resumes its coroutine (upvalue 1)
// through the resume above (upvalue 2) and raises the coroutine's error
// where it was called, as the library's own does.
int ScriptWrappedCoroutine(lua_State* state) {
  lua_pushvalue(state, lua_upvalueindex(2));
  lua_insert(state, 1);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 2);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  if (lua_toboolean(state, 1) == 0) {
    if (lua_isstring(state, 2)) {
      luaL_where(state, 1);
      lua_insert(state, 2);
      lua_concat(state, 2);
    }
    return lua_error(state);
  }
  return lua_gettop(state) - 1;
}

// coroutine.wrap (f): upvalue 1 the library's create, upvalue 2 the resume
// above.
int ScriptCoroutineWrap(lua_State* state) {
  lua_settop(state, 1);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, 1, 1);
  lua_pushvalue(state, lua_upvalueindex(2));
  lua_pushcclosure(state, ScriptWrappedCoroutine, 2);
  return 1;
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

// string.rep of the empty text would spin in the library for as long as the
// count says, out of reach of the instruction budget: it is empty at once.
// Any other text is built in C; every 16 bytes of it count as an
// instruction, so that a loop of great repeats ends like any other loop.
int ScriptStringRep(lua_State* state) {
  size_t length = 0;
  luaL_checklstring(state, 1, &length);
  if (length == 0) {
    luaL_checkinteger(state, 2);
    lua_pushliteral(state, "");
    return 1;
  }
  const lua_Number bytes = luaL_checknumber(state, 2) * static_cast<lua_Number>(length);
  if (bytes > 0) {
    ChargeBytes(state, static_cast<size_t>(std::min<lua_Number>(bytes, 1e15)));
  }
  return CallLibraryFunction(state);
}

// string.upper, lower, reverse and format go through their whole texts in
// C, and a text the same as one the state already holds is not made again,
// so what they allocate does not measure their work: every 16 bytes of their
// texts count as an instruction.
int ScriptStringByLength(lua_State* state) {
  uint64_t bytes = 0;
  for (int i = 1; i <= lua_gettop(state); ++i) {
    if (lua_type(state, i) == LUA_TSTRING) {
      bytes += lua_objlen(state, i);
    }
  }
  ChargeBytes(state, bytes);
  return CallLibraryFunction(state);
}

// string.sub goes through the part it returns (to make it, or to find it
// among the texts the state holds): every 16 bytes of it count. Walking a
// text a character at a time costs no more than the walk.
int ScriptStringSub(lua_State* state) {
  const int results = CallLibraryFunction(state);
  if (lua_type(state, -1) == LUA_TSTRING) {
    ChargeBytes(state, lua_objlen(state, -1));
  }
  return results;
}

// The library matches a pattern by recursion, one level per item, on the C
// stack: a pattern of a few hundred thousand items overflows it and ends the
// process. Patterns are held to a length no script of the game comes near;
// plain finds do not recurse and take any length.
constexpr size_t PATTERN_LIMIT = 8192;

int ScriptPatternFunction(lua_State* state) {
  // Checked here too, so that a wrong argument is reported under the name
  // the script called.
  luaL_checkstring(state, 1);
  size_t length = 0;
  const char* pattern = luaL_checklstring(state, 2, &length);
  // find searches plainly when asked to and when the pattern holds none of
  // the special characters, as the library decides.
  const bool plain = lua_toboolean(state, lua_upvalueindex(2)) != 0 &&
                     (lua_toboolean(state, 4) != 0 || std::strpbrk(pattern, "^$*+?.([%-") == nullptr);
  if (length > PATTERN_LIMIT && !plain) {
    return luaL_error(state, "pattern too long (%d bytes; at most %d)", static_cast<int>(length),
                      static_cast<int>(PATTERN_LIMIT));
  }
  return CallLibraryFunction(state);
}

// unpack (t [, i [, j]]): the library works out how many values that is in
// an int that the widest ranges overflow, and then pushes past the end of
// the stack; here the count is checked before anything is pushed.
int ScriptUnpack(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  const int first = luaL_optint(state, 2, 1);
  const int last = lua_isnoneornil(state, 3) ? static_cast<int>(lua_objlen(state, 1)) : luaL_checkint(state, 3);
  if (first > last) {
    return 0;
  }
  const int64_t count = static_cast<int64_t>(last) - first + 1;
  if (count >= LUAI_MAXCSTACK || !lua_checkstack(state, static_cast<int>(count))) {
    return luaL_error(state, "too many results to unpack");
  }
  for (int64_t i = first; i <= last; ++i) {
    lua_rawgeti(state, 1, static_cast<int>(i));
  }
  return static_cast<int>(count);
}

// The slots from the position to the table's length, which a library
// function moves one by one in C, counted against the instruction budget.
void ChargeSlotsFrom(lua_State* state, lua_Number position) {
  const lua_Number length = static_cast<lua_Number>(lua_objlen(state, 1));
  // A position outside 1 to the length moves nothing.
  if (position >= 1 && position < length) {
    ChargeScriptWork(state, static_cast<uint64_t>(length - position));
  }
}

// table.insert (t, [pos,] value): a position below 1, or one that does not
// fit an int and wraps round below it, makes the library move every slot
// from the end down to it one by one, out of reach of the instruction
// budget; such a position is a script error.
int ScriptTableInsert(lua_State* state) {
  if (lua_gettop(state) == 3) {
    luaL_checktype(state, 1, LUA_TTABLE);
    const lua_Number position = luaL_checknumber(state, 2);
    if (!(position >= 1 && position <= static_cast<lua_Number>(INT32_MAX))) {
      return luaL_argerror(state, 2, "position out of bounds");
    }
    ChargeSlotsFrom(state, position);
  }
  return CallLibraryFunction(state);
}

// table.remove (t [, pos]) moves every slot past the position down one,
// in C: counted like table.insert's.
int ScriptTableRemove(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  if (!lua_isnoneornil(state, 2)) {
    ChargeSlotsFrom(state, luaL_checknumber(state, 2));
  }
  return CallLibraryFunction(state);
}

// table.foreachi (t, f) calls f for every index up to the table's length,
// which a few keys can make hundreds of millions: each call counts.
int ScriptTableForeachi(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  ChargeScriptWork(state, lua_objlen(state, 1));
  return CallLibraryFunction(state);
}

// table.maxn (t) goes through every entry of the table in C: each counts.
int ScriptTableMaxn(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  lua_Number most = 0;
  uint64_t entries = 0;
  lua_pushnil(state);
  while (lua_next(state, 1) != 0) {
    lua_pop(state, 1);
    ++entries;
    if (lua_type(state, -1) == LUA_TNUMBER) {
      most = std::max(most, lua_tonumber(state, -1));
    }
  }
  ChargeScriptWork(state, entries);
  lua_pushnumber(state, most);
  return 1;
}

// The function in upvalue 1 called with the arguments, each call counted: a C
// function handed to table.foreach runs for every entry without a single
// instruction of the script's.
int CountedCall(lua_State* state) {
  ChargeScriptWork(state, 1);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// table.foreach (t, f): f through the counted call.
int ScriptTableForeach(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  luaL_checktype(state, 2, LUA_TFUNCTION);
  lua_settop(state, 2);
  lua_pushcclosure(state, CountedCall, 1);
  return CallLibraryFunction(state);
}

// table.concat (t, sep, i, j) joins every item from i to j in C: each
// counts, before the join, and every 16 bytes of the text it made (or found
// among those the state holds, which costs the state no memory), after it.
int ScriptTableConcat(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  const lua_Number first = luaL_optnumber(state, 3, 1);
  const lua_Number last = lua_isnoneornil(state, 4) ? static_cast<lua_Number>(lua_objlen(state, 1))
                                                    : luaL_checknumber(state, 4);
  if (last >= first) {
    ChargeScriptWork(state, static_cast<uint64_t>(std::min<lua_Number>(last - first + 1, 1e15)));
  }
  const int results = CallLibraryFunction(state);
  if (lua_type(state, -1) == LUA_TSTRING) {
    ChargeBytes(state, lua_objlen(state, -1));
  }
  return results;
}

// table.sort compares in C, with the values' own order or with a C function
// as the order: a table laid out against its choice of pivots takes time
// that grows with the square of its length. Every comparison counts, made
// through this, with the script's order (or nil) as its upvalue.
int CountedLessThan(lua_State* state) {
  ChargeScriptWork(state, 1);
  if (lua_isnil(state, lua_upvalueindex(1))) {
    lua_pushboolean(state, lua_lessthan(state, 1, 2));
    return 1;
  }
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, 1);
  return 1;
}

int ScriptTableSort(lua_State* state) {
  luaL_checktype(state, 1, LUA_TTABLE);
  if (!lua_isnoneornil(state, 2)) {
    luaL_checktype(state, 2, LUA_TFUNCTION);
  }
  lua_settop(state, 2);
  lua_pushcclosure(state, CountedLessThan, 1);
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  if (lua_pcall(state, 2, 0, 0) != 0) {
    // The library names where its sort was called from, which is now this
    // function: the script's place goes in front, as the library would put it.
    if (lua_isstring(state, -1) && std::strncmp(lua_tostring(state, -1), "invalid order function", 22) == 0) {
      luaL_where(state, 1);
      lua_insert(state, -2);
      lua_concat(state, 2);
    }
    return lua_error(state);
  }
  return 0;
}

// os.getenv answers the game's own switches only; every other variable of
// the environment is none of a script's business.
int ScriptGetEnv(lua_State* state) {
  const char* name = luaL_checkstring(state, 1);
  const char prefix[] = "KORDAVAN_";
  if (std::strncmp(name, prefix, sizeof(prefix) - 1) == 0) {
    lua_pushstring(state, std::getenv(name));
  } else {
    lua_pushnil(state);
  }
  return 1;
}

// The library's failure answer: nil and a message naming the file.
int RefuseFile(lua_State* state, const char* name, const char* reason) {
  lua_pushnil(state);
  lua_pushfstring(state, "%s: %s", name, reason);
  return 2;
}

// Reading only: "r", with the binary and text letters the C library takes.
bool IsReadMode(const char* mode) {
  if (mode[0] != 'r') {
    return false;
  }
  for (const char* c = mode + 1; *c != '\0'; ++c) {
    if (*c != 'b' && *c != 't') {
      return false;
    }
  }
  return true;
}

// Pushes the real path of a file a script may read; false (nothing pushed)
// when it is refused.
bool PushScriptReadPath(lua_State* state, const char* name) {
  char real[4096];
  {
    const std::string resolved = ResolveScriptReadPath(name);
    if (resolved.empty() || resolved.size() >= sizeof(real)) {
      return false;
    }
    std::memcpy(real, resolved.c_str(), resolved.size() + 1);
  }
  lua_pushstring(state, real);
  return true;
}

// How many files a script may hold open at once. A handle is a few hundred
// bytes of the script's memory but one of the process's file descriptors,
// which the game needs for its levels, saves and sounds: past a thousand
// handles no level could be read.
constexpr int MOST_OPEN_FILES = 16;
const char* const OPEN_FILES_KEY = "kordavan.openFiles";

// Pushes the table, weak in its keys, of the handles the script opened.
void PushOpenFiles(lua_State* state) {
  lua_getfield(state, LUA_REGISTRYINDEX, OPEN_FILES_KEY);
  if (lua_istable(state, -1)) {
    return;
  }
  lua_pop(state, 1);
  lua_newtable(state);
  lua_createtable(state, 0, 1);
  lua_pushliteral(state, "k");
  lua_setfield(state, -2, "__mode");
  lua_setmetatable(state, -2);
  lua_pushvalue(state, -1);
  lua_setfield(state, LUA_REGISTRYINDEX, OPEN_FILES_KEY);
}

// The handles of the table at the top that are not closed yet.
int CountOpenFiles(lua_State* state) {
  int open = 0;
  lua_pushnil(state);
  while (lua_next(state, -2) != 0) {
    lua_pop(state, 1);
    FILE** file = static_cast<FILE**>(lua_touserdata(state, -1));
    open += file != nullptr && *file != nullptr ? 1 : 0;
  }
  return open;
}

// Whether the script may open one more file. Handles it dropped without a
// close are closed by a collection first, which goes through its memory.
bool RoomForAFile(lua_State* state) {
  PushOpenFiles(state);
  bool room = CountOpenFiles(state) < MOST_OPEN_FILES;
  if (!room) {
    ChargeCollection(state);
    lua_gc(state, LUA_GCCOLLECT, 0);
    room = CountOpenFiles(state) < MOST_OPEN_FILES;
  }
  lua_pop(state, 1);
  return room;
}

// Counts the handle at the index among the script's open files.
void KeepOpenFile(lua_State* state, int index) {
  const int handle = index < 0 ? lua_gettop(state) + index + 1 : index;
  PushOpenFiles(state);
  lua_pushvalue(state, handle);
  lua_pushboolean(state, 1);
  lua_rawset(state, -3);
  lua_pop(state, 1);
}

// io.open (name [, mode]): a game file, for reading.
int ScriptOpen(lua_State* state) {
  const char* name = luaL_checkstring(state, 1);
  const char* mode = luaL_optstring(state, 2, "r");
  if (!IsReadMode(mode)) {
    return RefuseFile(state, name, "scripts may only read files");
  }
  if (!PushScriptReadPath(state, name)) {
    return RefuseFile(state, name, "no such file in the game folder");
  }
  if (!RoomForAFile(state)) {
    return RefuseFile(state, name, "too many files open");
  }
  lua_replace(state, 1);
  const int results = CallLibraryFunction(state);
  if (lua_type(state, 1) == LUA_TUSERDATA) {
    KeepOpenFile(state, 1);
  }
  return results;
}

// io.lines (name): the lines of a game file; a name is required, as the
// program's own input is not a script's to read.
int ScriptLines(lua_State* state) {
  const char* name = luaL_checkstring(state, 1);
  if (!PushScriptReadPath(state, name)) {
    return luaL_error(state, "%s: no such file in the game folder", name);
  }
  if (!RoomForAFile(state)) {
    return luaL_error(state, "%s: too many files open", name);
  }
  lua_replace(state, 1);
  lua_settop(state, 1);
  const int results = CallLibraryFunction(state);
  // The lines' function holds the file (its first upvalue), which it closes
  // at the end of the file.
  if (lua_type(state, 1) == LUA_TFUNCTION && lua_getupvalue(state, 1, 1) != nullptr) {
    if (lua_type(state, -1) == LUA_TUSERDATA) {
      KeepOpenFile(state, -1);
    }
    lua_pop(state, 1);
  }
  return results;
}

// io.close (file): a file the script opened; the program's own output is
// what io.close closes without one.
int ScriptClose(lua_State* state) {
  luaL_checkudata(state, 1, LUA_FILEHANDLE);
  lua_settop(state, 1);
  return CallLibraryFunction(state);
}

// Moves one field of a library table into the script-facing one at the top
// of the stack, wrapped in a closure over the original when a wrapper is given.
void TakeField(lua_State* state, int library, const char* name, lua_CFunction wrapper = nullptr) {
  lua_getfield(state, library, name);
  if (wrapper != nullptr) {
    lua_pushcclosure(state, wrapper, 1);
  }
  lua_setfield(state, -2, name);
}

// Scripts are content that levels and mods bring. Of io they keep reading
// game files; of os the clock, the calendar and the game's own switches.
// Everything else of the two reaches the process or the system (programs,
// the environment, the locale, the standard streams, files anywhere) and is
// left out.
void OpenContentIoAndOs(lua_State* state) {
  lua_getglobal(state, LUA_IOLIBNAME);
  const int io = lua_gettop(state);
  lua_createtable(state, 0, 4);
  TakeField(state, io, "open", ScriptOpen);
  TakeField(state, io, "lines", ScriptLines);
  TakeField(state, io, "close", ScriptClose);
  TakeField(state, io, "type");
  lua_setglobal(state, LUA_IOLIBNAME);
  lua_pop(state, 1);

  lua_getglobal(state, LUA_OSLIBNAME);
  const int os = lua_gettop(state);
  lua_createtable(state, 0, 5);
  TakeField(state, os, "clock");
  TakeField(state, os, "date");
  TakeField(state, os, "difftime");
  TakeField(state, os, "time");
  lua_pushcfunction(state, ScriptGetEnv);
  lua_setfield(state, -2, "getenv");
  lua_setglobal(state, LUA_OSLIBNAME);
  lua_pop(state, 1);
}

void SetLibraryFunction(lua_State* state, const char* library, const char* name, lua_CFunction function) {
  lua_getglobal(state, library);
  lua_pushcfunction(state, function);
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

  OpenContentIoAndOs(state);
  // The collector runs finalizers with the instruction hook off, so scripts
  // get no way to give a value one: newproxy, the one maker of such values,
  // goes, and the file handles' shared metatable is closed to them.
  lua_pushnil(state);
  lua_setglobal(state, "newproxy");
  // The handles' methods are looked up in a table of their own: with the
  // shared metatable as its own __index, f.__index was that metatable, and a
  // script could give every handle a finalizer of its own.
  luaL_getmetatable(state, LUA_FILEHANDLE);
  lua_pushboolean(state, 0);
  lua_setfield(state, -2, "__metatable");
  lua_createtable(state, 0, 7);
  for (const char* method : {"close", "flush", "lines", "read", "seek", "setvbuf", "write"}) {
    lua_getfield(state, -2, method);
    lua_setfield(state, -2, method);
  }
  lua_setfield(state, -2, "__index");
  lua_pop(state, 1);
  lua_getglobal(state, LUA_STRLIBNAME);
  TakeField(state, lua_gettop(state), "rep", ScriptStringRep);
  for (const char* name : {"upper", "lower", "reverse", "format"}) {
    TakeField(state, lua_gettop(state), name, ScriptStringByLength);
  }
  TakeField(state, lua_gettop(state), "sub", ScriptStringSub);
  // The matcher whose work counts against the budget (upvalue 1), behind the
  // check of the pattern's length; upvalue 2: whether the fourth argument
  // can ask for a plain find.
  const struct {
    const char* name;
    lua_CFunction function;
  } matchers[] = {{"find", ScriptFind}, {"match", ScriptMatch}, {"gmatch", ScriptGmatch},
                  {"gsub", ScriptGsub},  {"gfind", ScriptGmatch}};
  for (const auto& matcher : matchers) {
    lua_pushcfunction(state, matcher.function);
    lua_pushboolean(state, matcher.function == ScriptFind);
    lua_pushcclosure(state, ScriptPatternFunction, 2);
    lua_setfield(state, -2, matcher.name);
  }
  lua_pop(state, 1);
  lua_register(state, "unpack", ScriptUnpack);
  lua_getglobal(state, LUA_TABLIBNAME);
  TakeField(state, lua_gettop(state), "insert", ScriptTableInsert);
  TakeField(state, lua_gettop(state), "remove", ScriptTableRemove);
  TakeField(state, lua_gettop(state), "foreachi", ScriptTableForeachi);
  lua_pushcfunction(state, ScriptTableMaxn);
  lua_setfield(state, -2, "maxn");
  TakeField(state, lua_gettop(state), "foreach", ScriptTableForeach);
  TakeField(state, lua_gettop(state), "sort", ScriptTableSort);
  TakeField(state, lua_gettop(state), "concat", ScriptTableConcat);
  lua_pop(state, 1);
  lua_getglobal(state, LUA_COLIBNAME);
  TakeField(state, lua_gettop(state), "resume", ScriptCoroutineResume);
  lua_getfield(state, -1, "create");
  lua_getfield(state, -2, "resume");
  lua_pushcclosure(state, ScriptCoroutineWrap, 2);
  lua_setfield(state, -2, "wrap");
  lua_pop(state, 1);
  SetLibraryFunction(state, LUA_MATHLIBNAME, "random", ScriptRandom);
  SetLibraryFunction(state, LUA_MATHLIBNAME, "randomseed", ScriptRandomSeed);

  // tonumber reads a whole text in C.
  lua_getglobal(state, "tonumber");
  lua_pushcclosure(state, ScriptStringByLength, 1);
  lua_setglobal(state, "tonumber");
  lua_register(state, "loadstring", ScriptLoadString);
  lua_register(state, "load", ScriptLoad);
  lua_register(state, "loadfile", ScriptLoadFile);
  lua_register(state, "dofile", ScriptDoFile);
  lua_register(state, "print", ScriptPrint);
  lua_getglobal(state, "collectgarbage");
  lua_pushcclosure(state, ScriptCollectGarbage, 1);
  lua_setglobal(state, "collectgarbage");
}
