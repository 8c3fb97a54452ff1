#pragma once
// How every script function reads its arguments and hands values back.
//
// Numbers read leniently give 0 for anything that is not a number or numeric
// text; strict reads raise the script language's argument error instead.
// Integers are truncated toward zero and saturate, so NaN and huge values
// never reach a float-to-int conversion. Objects travel as light userdata
// holding their registry id; anything else reads as null.
//
// A script error unwinds with longjmp, past C++ destructors. Script functions
// therefore read every argument that may raise first, as views into the
// script's stack (which hold no memory of their own), and only then build
// C++ objects; they raise no error while such objects are alive.
#include <lua5.1/lua.hpp>

#include <string>
#include <string_view>

#include "Script/ObjectRegistry.h"

// One row of a table of script functions; a table ends at a row with a null name.
struct LuaFunctionRow {
  const char* name;
  lua_CFunction function;
};

// Pushes the object as light userdata; null (or an object scripts cannot see)
// is pushed as a light userdata holding null, not as nil.
void PushObject(lua_State* state, const IPMMObject* object);

// The id carried by the argument; 0 unless it is a light userdata holding one.
ScriptObjectId ToObjectId(lua_State* state, int index);

template <class T = IPMMObject>
T* ToObject(lua_State* state, int index) {
  return CPObjectRegistry::GetInstance().FindAs<T>(ToObjectId(state, index));
}

double ReadNumber(lua_State* state, int index);
int ReadInt(lua_State* state, int index);
// Text or a number's text form (converted in place on the stack); "" otherwise.
std::string_view ReadText(lua_State* state, int index);
// True when the argument is text or a number.
bool IsText(lua_State* state, int index);
// The script language's truth: nil, false and a missing argument are false,
// everything else (0 included) is true.
bool ReadFlag(lua_State* state, int index);

// Valid while the argument stays on the stack.
std::string_view CheckText(lua_State* state, int index);
double CheckNumber(lua_State* state, int index);

// Pushes a copy of the text, embedded zero bytes included.
void PushText(lua_State* state, std::string_view text);

// Raises a script error unless the stack can take that many more values.
void EnsureStack(lua_State* state, size_t count);
