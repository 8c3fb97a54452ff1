// The pattern matcher of the Lua 5.1.5 string library (lstrlib.c), with its
// work charged to the script's instruction budget. Apart from the charging
// and C++ spelling it is the library's code, so scripts see the same results
// and the same error messages.
//
// Lua 5.1.5: Copyright (C) 1994-2012 Lua.org, PUC-Rio. Permission is hereby
// granted, free of charge, to any person obtaining a copy of this software
// and associated documentation files (the "Software"), to deal in the
// Software without restriction, including without limitation the rights to
// use, copy, modify, merge, publish, distribute, sublicense, and/or sell
// copies of the Software, and to permit persons to whom the Software is
// furnished to do so, subject to the following conditions: The above
// copyright notice and this permission notice shall be included in all
// copies or substantial portions of the Software. THE SOFTWARE IS PROVIDED
// "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR IMPLIED.
//
// Errors unwind with longjmp: nothing here holds a C++ object.
#include "Script/LuaPatterns.h"

#include <lua5.1/lua.hpp>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Script/LuaScriptLimits.h"

namespace {

constexpr int CAP_UNFINISHED = -1;
constexpr int CAP_POSITION = -2;
constexpr char L_ESC = '%';
const char* const SPECIALS = "^$*+?.([%-";
// Work is handed to the budget in runs of this many units: one unit for each
// step of the matcher and for each character it scans.
constexpr uint64_t CHARGE_RUN = 10000;

int Uchar(char c) { return static_cast<unsigned char>(c); }

struct MatchState {
  const char* src_init;  // start of the source text
  const char* src_end;   // its end
  lua_State* L;
  int level;  // captures, finished or not
  uint64_t work;
  struct {
    const char* init;
    ptrdiff_t len;
  } capture[LUA_MAXCAPTURES];
};

void InitMatch(MatchState& ms, lua_State* L, const char* s, size_t length) {
  ms.L = L;
  ms.src_init = s;
  ms.src_end = s + length;
  ms.level = 0;
  ms.work = 0;
}

void Spend(MatchState* ms, uint64_t units) {
  ms->work += units;
  if (ms->work >= CHARGE_RUN) {
    const uint64_t work = ms->work;
    ms->work = 0;
    ChargeScriptWork(ms->L, work);
  }
}

// What is left when a function ends.
void SettleWork(MatchState* ms) {
  const uint64_t work = ms->work;
  ms->work = 0;
  ChargeScriptWork(ms->L, work);
}

ptrdiff_t posrelat(ptrdiff_t pos, size_t len) {
  // relative string position: negative means back from end
  if (pos < 0) {
    pos += static_cast<ptrdiff_t>(len) + 1;
  }
  return (pos >= 0) ? pos : 0;
}

int check_capture(MatchState* ms, int l) {
  l -= '1';
  if (l < 0 || l >= ms->level || ms->capture[l].len == CAP_UNFINISHED) {
    return luaL_error(ms->L, "invalid capture index");
  }
  return l;
}

int capture_to_close(MatchState* ms) {
  int level = ms->level;
  for (level--; level >= 0; level--) {
    if (ms->capture[level].len == CAP_UNFINISHED) {
      return level;
    }
  }
  return luaL_error(ms->L, "invalid pattern capture");
}

const char* classend(MatchState* ms, const char* p) {
  switch (*p++) {
    case L_ESC: {
      if (*p == '\0') {
        luaL_error(ms->L, "malformed pattern (ends with " LUA_QL("%%") ")");
      }
      return p + 1;
    }
    case '[': {
      if (*p == '^') {
        p++;
      }
      do {  // look for a ']'
        if (*p == '\0') {
          luaL_error(ms->L, "malformed pattern (missing " LUA_QL("]") ")");
        }
        if (*(p++) == L_ESC && *p != '\0') {
          p++;  // skip escapes (e.g. '%]')
        }
      } while (*p != ']');
      return p + 1;
    }
    default: {
      return p;
    }
  }
}

int match_class(int c, int cl) {
  int res;
  switch (std::tolower(cl)) {
    case 'a':
      res = std::isalpha(c);
      break;
    case 'c':
      res = std::iscntrl(c);
      break;
    case 'd':
      res = std::isdigit(c);
      break;
    case 'l':
      res = std::islower(c);
      break;
    case 'p':
      res = std::ispunct(c);
      break;
    case 's':
      res = std::isspace(c);
      break;
    case 'u':
      res = std::isupper(c);
      break;
    case 'w':
      res = std::isalnum(c);
      break;
    case 'x':
      res = std::isxdigit(c);
      break;
    case 'z':
      res = (c == 0);
      break;
    default:
      return (cl == c);
  }
  return (std::islower(cl) ? res : !res);
}

int matchbracketclass(int c, const char* p, const char* ec) {
  int sig = 1;
  if (*(p + 1) == '^') {
    sig = 0;
    p++;  // skip the '^'
  }
  while (++p < ec) {
    if (*p == L_ESC) {
      p++;
      if (match_class(c, Uchar(*p))) {
        return sig;
      }
    } else if ((*(p + 1) == '-') && (p + 2 < ec)) {
      p += 2;
      if (Uchar(*(p - 2)) <= c && c <= Uchar(*p)) {
        return sig;
      }
    } else if (Uchar(*p) == c) {
      return sig;
    }
  }
  return !sig;
}

int singlematch(int c, const char* p, const char* ep) {
  switch (*p) {
    case '.':
      return 1;  // matches any char
    case L_ESC:
      return match_class(c, Uchar(*(p + 1)));
    case '[':
      return matchbracketclass(c, p, ep - 1);
    default:
      return (Uchar(*p) == c);
  }
}

const char* match(MatchState* ms, const char* s, const char* p);

const char* matchbalance(MatchState* ms, const char* s, const char* p) {
  if (*p == 0 || *(p + 1) == 0) {
    luaL_error(ms->L, "unbalanced pattern");
  }
  if (*s != *p) {
    return nullptr;
  }
  const char* start = s;
  const int b = *p;
  const int e = *(p + 1);
  int cont = 1;
  while (++s < ms->src_end) {
    if (*s == e) {
      if (--cont == 0) {
        Spend(ms, static_cast<uint64_t>(s - start));
        return s + 1;
      }
    } else if (*s == b) {
      cont++;
    }
  }
  Spend(ms, static_cast<uint64_t>(s - start));
  return nullptr;  // string ends out of balance
}

const char* max_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
  ptrdiff_t i = 0;  // counts maximum expand for item
  while ((s + i) < ms->src_end && singlematch(Uchar(*(s + i)), p, ep)) {
    i++;
  }
  Spend(ms, static_cast<uint64_t>(i));
  // keeps trying to match with the maximum repetitions
  while (i >= 0) {
    const char* res = match(ms, (s + i), ep + 1);
    if (res) {
      return res;
    }
    i--;  // else didn't match; reduce 1 repetition to try again
  }
  return nullptr;
}

const char* min_expand(MatchState* ms, const char* s, const char* p, const char* ep) {
  for (;;) {
    const char* res = match(ms, s, ep + 1);
    if (res != nullptr) {
      return res;
    } else if (s < ms->src_end && singlematch(Uchar(*s), p, ep)) {
      s++;  // try with one more repetition
    } else {
      return nullptr;
    }
  }
}

const char* start_capture(MatchState* ms, const char* s, const char* p, int what) {
  const char* res;
  const int level = ms->level;
  if (level >= LUA_MAXCAPTURES) {
    luaL_error(ms->L, "too many captures");
  }
  ms->capture[level].init = s;
  ms->capture[level].len = what;
  ms->level = level + 1;
  if ((res = match(ms, s, p)) == nullptr) {  // match failed?
    ms->level--;                             // undo capture
  }
  return res;
}

const char* end_capture(MatchState* ms, const char* s, const char* p) {
  const int l = capture_to_close(ms);
  const char* res;
  ms->capture[l].len = s - ms->capture[l].init;  // close capture
  if ((res = match(ms, s, p)) == nullptr) {       // match failed?
    ms->capture[l].len = CAP_UNFINISHED;          // undo capture
  }
  return res;
}

const char* match_capture(MatchState* ms, const char* s, int l) {
  l = check_capture(ms, l);
  const size_t len = static_cast<size_t>(ms->capture[l].len);
  Spend(ms, len / 16 + 1);
  if (static_cast<size_t>(ms->src_end - s) >= len && std::memcmp(ms->capture[l].init, s, len) == 0) {
    return s + len;
  }
  return nullptr;
}

const char* match(MatchState* ms, const char* s, const char* p) {
init:  // using goto's to optimize tail recursion
  Spend(ms, 1);
  switch (*p) {
    case '(': {  // start capture
      if (*(p + 1) == ')') {  // position capture?
        return start_capture(ms, s, p + 2, CAP_POSITION);
      }
      return start_capture(ms, s, p + 1, CAP_UNFINISHED);
    }
    case ')': {  // end capture
      return end_capture(ms, s, p + 1);
    }
    case L_ESC: {
      switch (*(p + 1)) {
        case 'b': {  // balanced string?
          s = matchbalance(ms, s, p + 2);
          if (s == nullptr) {
            return nullptr;
          }
          p += 4;
          goto init;  // else return match(ms, s, p+4);
        }
        case 'f': {  // frontier?
          p += 2;
          if (*p != '[') {
            luaL_error(ms->L, "missing " LUA_QL("[") " after " LUA_QL("%%f") " in pattern");
          }
          const char* ep = classend(ms, p);  // points to what is next
          const char previous = (s == ms->src_init) ? '\0' : *(s - 1);
          if (matchbracketclass(Uchar(previous), p, ep - 1) || !matchbracketclass(Uchar(*s), p, ep - 1)) {
            return nullptr;
          }
          p = ep;
          goto init;  // else return match(ms, s, ep);
        }
        default: {
          if (std::isdigit(Uchar(*(p + 1)))) {  // capture results (%0-%9)?
            s = match_capture(ms, s, Uchar(*(p + 1)));
            if (s == nullptr) {
              return nullptr;
            }
            p += 2;
            goto init;  // else return match(ms, s, p+2)
          }
          goto dflt;  // case default
        }
      }
    }
    case '\0': {  // end of pattern
      return s;   // match succeeded
    }
    case '$': {
      if (*(p + 1) == '\0') {                        // is the '$' the last char in pattern?
        return (s == ms->src_end) ? s : nullptr;  // check end of string
      }
      goto dflt;
    }
    default:
    dflt : {  // it is a pattern item
      const char* ep = classend(ms, p);  // points to what is next
      const int m = s < ms->src_end && singlematch(Uchar(*s), p, ep);
      switch (*ep) {
        case '?': {  // optional
          const char* res;
          if (m && ((res = match(ms, s + 1, ep + 1)) != nullptr)) {
            return res;
          }
          p = ep + 1;
          goto init;  // else return match(ms, s, ep+1);
        }
        case '*': {  // 0 or more repetitions
          return max_expand(ms, s, p, ep);
        }
        case '+': {  // 1 or more repetitions
          return (m ? max_expand(ms, s + 1, p, ep) : nullptr);
        }
        case '-': {  // 0 or more repetitions (minimum)
          return min_expand(ms, s, p, ep);
        }
        default: {
          if (!m) {
            return nullptr;
          }
          s++;
          p = ep;
          goto init;  // else return match(ms, s+1, ep);
        }
      }
    }
  }
}

const char* lmemfind(MatchState* ms, const char* s1, size_t l1, const char* s2, size_t l2) {
  if (l2 == 0) {
    return s1;  // empty strings are everywhere
  }
  if (l2 > l1) {
    return nullptr;  // avoids a negative 'l1'
  }
  const char* init;  // to search for a '*s2' inside 's1'
  l2--;              // 1st char will be checked by 'memchr'
  l1 = l1 - l2;      // 's2' cannot be found after that
  while (l1 > 0 && (init = static_cast<const char*>(std::memchr(s1, *s2, l1))) != nullptr) {
    Spend(ms, static_cast<uint64_t>(init - s1) / 16 + l2 / 16 + 1);
    init++;  // 1st char is already checked
    if (std::memcmp(init, s2 + 1, l2) == 0) {
      return init - 1;
    }
    // correct 'l1' and 's1' to try again
    l1 -= static_cast<size_t>(init - s1);
    s1 = init;
  }
  return nullptr;  // not found
}

void push_onecapture(MatchState* ms, int i, const char* s, const char* e) {
  if (i >= ms->level) {
    if (i == 0) {  // ms->level == 0, too
      lua_pushlstring(ms->L, s, static_cast<size_t>(e - s));  // add whole match
    } else {
      luaL_error(ms->L, "invalid capture index");
    }
  } else {
    const ptrdiff_t l = ms->capture[i].len;
    if (l == CAP_UNFINISHED) {
      luaL_error(ms->L, "unfinished capture");
    }
    if (l == CAP_POSITION) {
      lua_pushinteger(ms->L, ms->capture[i].init - ms->src_init + 1);
    } else {
      lua_pushlstring(ms->L, ms->capture[i].init, static_cast<size_t>(l));
    }
  }
}

int push_captures(MatchState* ms, const char* s, const char* e) {
  const int nlevels = (ms->level == 0 && s) ? 1 : ms->level;
  luaL_checkstack(ms->L, nlevels, "too many captures");
  for (int i = 0; i < nlevels; i++) {
    push_onecapture(ms, i, s, e);
  }
  return nlevels;  // number of strings pushed
}

int str_find_aux(lua_State* L, int find) {
  size_t l1;
  size_t l2;
  const char* s = luaL_checklstring(L, 1, &l1);
  const char* p = luaL_checklstring(L, 2, &l2);
  ptrdiff_t init = posrelat(luaL_optinteger(L, 3, 1), l1) - 1;
  if (init < 0) {
    init = 0;
  } else if (static_cast<size_t>(init) > l1) {
    init = static_cast<ptrdiff_t>(l1);
  }
  MatchState ms;
  InitMatch(ms, L, s, l1);
  if (find && (lua_toboolean(L, 4) ||                  // explicit request?
               std::strpbrk(p, SPECIALS) == nullptr)) {  // or no special characters?
    // do a plain search
    const char* s2 = lmemfind(&ms, s + init, l1 - static_cast<size_t>(init), p, l2);
    SettleWork(&ms);
    if (s2) {
      lua_pushinteger(L, s2 - s + 1);
      lua_pushinteger(L, static_cast<lua_Integer>(s2 - s + static_cast<ptrdiff_t>(l2)));
      return 2;
    }
  } else {
    const int anchor = (*p == '^') ? (p++, 1) : 0;
    const char* s1 = s + init;
    do {
      const char* res;
      ms.level = 0;
      if ((res = match(&ms, s1, p)) != nullptr) {
        SettleWork(&ms);
        if (find) {
          lua_pushinteger(L, s1 - s + 1);  // start
          lua_pushinteger(L, res - s);     // end
          return push_captures(&ms, nullptr, nullptr) + 2;
        }
        return push_captures(&ms, s1, res);
      }
    } while (s1++ < ms.src_end && !anchor);
    SettleWork(&ms);
  }
  lua_pushnil(L);  // not found
  return 1;
}

int gmatch_aux(lua_State* L) {
  MatchState ms;
  size_t ls;
  const char* s = lua_tolstring(L, lua_upvalueindex(1), &ls);
  const char* p = lua_tostring(L, lua_upvalueindex(2));
  InitMatch(ms, L, s, ls);
  for (const char* src = s + static_cast<size_t>(lua_tointeger(L, lua_upvalueindex(3))); src <= ms.src_end; src++) {
    const char* e;
    ms.level = 0;
    if ((e = match(&ms, src, p)) != nullptr) {
      SettleWork(&ms);
      lua_Integer newstart = e - s;
      if (e == src) {
        newstart++;  // empty match? go at least one position
      }
      lua_pushinteger(L, newstart);
      lua_replace(L, lua_upvalueindex(3));
      return push_captures(&ms, src, e);
    }
  }
  SettleWork(&ms);
  return 0;  // not found
}

void add_s(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  size_t l;
  const char* news = lua_tolstring(ms->L, 3, &l);
  for (size_t i = 0; i < l; i++) {
    if (news[i] != L_ESC) {
      luaL_addchar(b, news[i]);
    } else {
      i++;  // skip ESC
      if (!std::isdigit(Uchar(news[i]))) {
        luaL_addchar(b, news[i]);
      } else if (news[i] == '0') {
        luaL_addlstring(b, s, static_cast<size_t>(e - s));
      } else {
        push_onecapture(ms, news[i] - '1', s, e);
        luaL_addvalue(b);  // add capture to accumulated result
      }
    }
  }
}

void add_value(MatchState* ms, luaL_Buffer* b, const char* s, const char* e) {
  lua_State* L = ms->L;
  switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING: {
      add_s(ms, b, s, e);
      return;
    }
    case LUA_TFUNCTION: {
      lua_pushvalue(L, 3);
      const int n = push_captures(ms, s, e);
      lua_call(L, n, 1);
      break;
    }
    case LUA_TTABLE: {
      push_onecapture(ms, 0, s, e);
      lua_gettable(L, 3);
      break;
    }
  }
  if (!lua_toboolean(L, -1)) {  // nil or false?
    lua_pop(L, 1);
    lua_pushlstring(L, s, static_cast<size_t>(e - s));  // keep original text
  } else if (!lua_isstring(L, -1)) {
    luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  }
  luaL_addvalue(b);  // add result to accumulator
}

}  // namespace

int ScriptFind(lua_State* state) { return str_find_aux(state, 1); }

int ScriptMatch(lua_State* state) { return str_find_aux(state, 0); }

int ScriptGmatch(lua_State* state) {
  luaL_checkstring(state, 1);
  luaL_checkstring(state, 2);
  lua_settop(state, 2);
  lua_pushinteger(state, 0);
  lua_pushcclosure(state, gmatch_aux, 3);
  return 1;
}

int ScriptGsub(lua_State* L) {
  size_t srcl;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checkstring(L, 2);
  const int tr = lua_type(L, 3);
  const int max_s = luaL_optint(L, 4, static_cast<int>(srcl + 1));
  const int anchor = (*p == '^') ? (p++, 1) : 0;
  int n = 0;
  MatchState ms;
  luaL_Buffer b;
  luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                "string/function/table expected");
  luaL_buffinit(L, &b);
  InitMatch(ms, L, src, srcl);
  while (n < max_s) {
    ms.level = 0;
    const char* e = match(&ms, src, p);
    if (e) {
      n++;
      add_value(&ms, &b, src, e);
    }
    if (e && e > src) {  // non empty match?
      src = e;           // skip it
    } else if (src < ms.src_end) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) {
      break;
    }
  }
  SettleWork(&ms);
  luaL_addlstring(&b, src, static_cast<size_t>(ms.src_end - src));
  luaL_pushresult(&b);
  lua_pushinteger(L, n);  // number of substitutions
  return 2;
}
