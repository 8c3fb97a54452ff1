#include "Script/EngineFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "Game/World/PGameObject.h"
#include "Interface/PInterface.h"
#include "Interface/PWindow.h"
#include "Render/PModelLoader.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderQueue.h"
#include "Script/LuaScript.h"
#include "Script/LuaScriptLimits.h"
#include "Script/ScriptDraws.h"
#include "Script/ScriptManager.h"
#include "Script/ScriptMemory.h"
#include "Sound/PMusic.h"

// Script errors unwind past C++ destructors (see ScriptValues.h): each
// function reads its raising arguments first and raises nothing while it
// holds C++ objects.

namespace {

// The script named by a text argument, or the script object itself. Scripts
// have no other way to reach a script that has not run yet, so ActivateObject
// and DeactivateObject take a script name too.
CPLuaScript* ToScriptOrName(lua_State* state, int index) {
  if (lua_type(state, index) == LUA_TSTRING) {
    CPScriptManager* manager = CPScriptManager::GetInstance();
    if (manager == nullptr) {
      return nullptr;
    }
    return manager->GetScript(std::string(ReadText(state, index))).Get();
  }
  return ToObject<CPLuaScript>(state, index);
}

int LuaGetDeltaTime(lua_State* state) {
  lua_pushnumber(state, deltaTime);
  return 1;
}

int LuaAddRef(lua_State* state) {
  if (IPMMObject* object = ToObject(state, 1)) {
    CPObjectRegistry::GetInstance().TakeScriptReference(object);
  }
  return 0;
}

int LuaDumpObjects(lua_State*) {
  IPMMObject::DumpObjects();
  LogRenderQueueStats();
  return 0;
}

int LuaRelease(lua_State* state) {
  // Only references that scripts took can be given back (logged otherwise).
  if (IPMMObject* object = ToObject(state, 1)) {
    CPObjectRegistry::GetInstance().ReturnScriptReference(object);
  }
  return 0;
}

// The parameters a script sends with a command. Each field becomes a string
// of its own in every receiving queue (up to a hundred commands each), out of
// the sender's memory cap, so a text of millions of commas would take
// gigabytes: a command's parameters are held to a size far above any the
// game sends.
constexpr size_t MOST_PARAMS_BYTES = 64 * 1024;
// The receiver gets every field as a value on its stack, which holds a few
// thousand: a command with more would fail in the script that reads it, not
// in the one that sent it.
constexpr size_t MOST_PARAMS_FIELDS = 1000;

// A text argument held to a length: past it, a script error naming it.
std::string_view CheckShortText(lua_State* state, int index, size_t most, const char* what) {
  const std::string_view text = CheckText(state, index);
  if (text.size() > most) {
    luaL_error(state, "%s too long (%d bytes; at most %d)", what, static_cast<int>(text.size()),
               static_cast<int>(most));
  }
  return text;
}

std::string_view CheckParams(lua_State* state, int index) {
  const std::string_view params = CheckShortText(state, index, MOST_PARAMS_BYTES, "command parameters");
  // Every comma may end a field (a quoted one may not: this counts high).
  const size_t fields = static_cast<size_t>(std::count(params.begin(), params.end(), ',')) + 1;
  if (fields > MOST_PARAMS_FIELDS) {
    luaL_error(state, "too many command parameters (%d fields; at most %d)", static_cast<int>(fields),
               static_cast<int>(MOST_PARAMS_FIELDS));
  }
  return params;
}

// The command's name goes into every receiving queue as well: it is held to
// a length far above the game's names (a word or two).
constexpr size_t MOST_COMMAND_BYTES = 1024;

std::string_view CheckCommand(lua_State* state, int index) {
  return CheckShortText(state, index, MOST_COMMAND_BYTES, "command name");
}

int LuaSendCommandByName(lua_State* state) {
  const std::string_view name = CheckText(state, 1);
  const std::string_view command = CheckCommand(state, 2);
  const std::string_view params = CheckParams(state, 3);
  if (CPScriptManager* manager = CPScriptManager::GetInstance()) {
    manager->SendCommandByName(std::string(name), std::string(command), std::string(params));
  }
  return 0;
}

int LuaSendCommandByObject(lua_State* state) {
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  if (object == nullptr) {
    return 0;  // the texts are not read for a null object
  }
  const std::string_view command = CheckCommand(state, 2);
  const std::string_view params = CheckParams(state, 3);
  const std::string commandText(command);
  const std::string paramsText(params);
  CPScriptManager* manager = CPScriptManager::GetInstance();
  CPRef<CPLuaScript> script = object->GetScript();
  if (manager != nullptr && script) {
    manager->SendCommandByObject(script, commandText, paramsText);
  }
  return 0;
}

int LuaSendCommandByCategory(lua_State* state) {
  const std::string_view category = CheckText(state, 1);
  const std::string_view command = CheckCommand(state, 2);
  const std::string_view params = CheckParams(state, 3);
  if (CPScriptManager* manager = CPScriptManager::GetInstance()) {
    manager->SendCommandByCategory(std::string(category), std::string(command), std::string(params));
  }
  return 0;
}

int LuaSetNextCommand(lua_State* state) {
  CPLuaScript* script = ToObject<CPLuaScript>(state, 1);
  lua_pushboolean(state, script != nullptr && script->NextCommand());
  return 1;
}

int LuaGetCurrentCommand(lua_State* state) {
  CPLuaScript* script = ToObject<CPLuaScript>(state, 1);
  const ScriptCommand* current = script != nullptr ? script->GetCurrentCommand() : nullptr;
  if (current == nullptr) {
    return 0;
  }
  lua_pushlstring(state, current->command.data(), current->command.size());
  return 1;
}

int LuaGetCurrentParams(lua_State* state) {
  CPLuaScript* script = ToObject<CPLuaScript>(state, 1);
  const ScriptCommand* current = script != nullptr ? script->GetCurrentCommand() : nullptr;
  if (current == nullptr) {
    return 0;
  }
  const size_t count = current->params.size();
  EnsureStack(state, count);
  for (const std::string& param : current->params) {
    lua_pushlstring(state, param.data(), param.size());
  }
  return static_cast<int>(count);
}

int LuaPointerToString(lua_State* state) {
  const std::string text = PointerToString(ToObject(state, 1));
  lua_pushlstring(state, text.data(), text.size());
  return 1;
}

int LuaStringToPointer(lua_State* state) {
  const std::string_view text = CheckText(state, 1);
  PushObject(state, StringToPointer(std::string(text)));
  return 1;
}

int LuaSetPTransformation(lua_State* state) {
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  const float x = static_cast<float>(ReadNumber(state, 2));
  const float y = static_cast<float>(ReadNumber(state, 3));
  const float z = static_cast<float>(ReadNumber(state, 4));
  const float yaw = static_cast<float>(ReadNumber(state, 5));
  const float pitch = static_cast<float>(ReadNumber(state, 6));
  const float roll = static_cast<float>(ReadNumber(state, 7));
  if (object == nullptr) {
    return 0;
  }
  // The placement takes the place of what the parent's transform would hand
  // down: rotation first, then the translation; the tree follows at once.
  object->parentMatrix = MatrixMultiply(MatrixRotationYawPitchRoll(yaw, pitch, roll), MatrixTranslation(x, y, z));
  object->dirty = true;
  object->UpdateTransform();
  return 0;
}

int LuaCheckString(lua_State* state) {
  luaL_checklstring(state, 1, nullptr);
  lua_settop(state, 1);
  return 1;
}

int LuaGetChildObject(lua_State* state) {
  const std::string_view nameText = CheckText(state, 2);
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  const std::string name(nameText);
  // The first object of the tree (the object itself included, then its
  // descendants depth first) named exactly so. A null object gives null.
  CPGameObject* found = nullptr;
  if (object != nullptr) {
    std::vector<CPRef<CPGameObject>> tree;
    object->CollectObjects(tree);
    for (const CPRef<CPGameObject>& node : tree) {
      if (node->name == name) {
        found = node.Get();
        break;
      }
    }
  }
  PushObject(state, found);
  return 1;
}

int LuaSetVisible(lua_State* state) {
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  // 0 is a true value in the script language: SetVisible(object, 0) shows it.
  const bool visible = ReadFlag(state, 2);
  if (object != nullptr) {
    object->visible = visible;
  }
  return 0;
}

int LuaSetCollision(lua_State* state) {
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  const bool collidable = ReadFlag(state, 2);
  if (object != nullptr) {
    object->collidable = collidable;
  }
  return 0;
}

// The fields of a text as the tokenizer reads them, written one after the
// other into memory the caller gives (when it is not null), each behind its
// length. Answers the bytes that takes and the number of fields, counting no
// further than `most` fields. Nothing here calls into Lua.
size_t WriteFields(std::string_view text, std::string_view separator, int most, char* out, int& count) {
  CPTokenizer tokenizer{std::string(text), std::string(separator), true};
  std::string token;
  size_t bytes = 0;
  count = 0;
  while (count < most && tokenizer.NextToken(token)) {
    const size_t length = token.size();
    if (out != nullptr) {
      std::memcpy(out + bytes, &length, sizeof(length));
      std::memcpy(out + bytes + sizeof(length), token.data(), length);
    }
    bytes += sizeof(length) + length;
    ++count;
  }
  return bytes;
}

int LuaSplitString(lua_State* state) {
  const std::string_view text = CheckText(state, 1);
  const std::string_view separator = CheckText(state, 2);
  // The separator is looked for at every place of the text, twice: work out
  // of the instruction budget's sight, counted against it here.
  ChargeScriptWork(state, static_cast<uint64_t>(text.size()) * std::max<uint64_t>(separator.size(), 1) / 8);
  // A script error unwinds past C++ objects without destroying them, so the
  // fields are counted first, then written into a block the collector owns,
  // and only pushed once no C++ object is alive. Every field is one result:
  // past what the stack takes, the text is not split at all.
  int count = 0;
  const size_t bytes = WriteFields(text, separator, LUAI_MAXCSTACK, nullptr, count);
  if (count >= LUAI_MAXCSTACK || !lua_checkstack(state, count + 1)) {
    return luaL_error(state, "too many results (%d or more) for the script stack", count);
  }
  char* block = static_cast<char*>(lua_newuserdata(state, bytes));
  const int blockIndex = lua_gettop(state);
  WriteFields(text, separator, count, block, count);
  size_t at = 0;
  for (int i = 0; i < count; ++i) {
    size_t length = 0;
    std::memcpy(&length, block + at, sizeof(length));
    lua_pushlstring(state, block + at + sizeof(length), length);
    at += sizeof(length) + length;
  }
  lua_remove(state, blockIndex);
  return count;
}

int LuaLoadRenderObject(lua_State* state) {
  const std::string_view nameText = CheckText(state, 1);
  // The layer is held to the range scripts may use: every layer a model is
  // loaded at keeps its materials for the rest of the game.
  const int layer = std::clamp(SaturateToInt(std::trunc(CheckNumber(state, 2))), -MOST_SCRIPT_LAYER, MOST_SCRIPT_LAYER);
  const std::string name(nameText);
  // The script holds the one reference it takes here and gives it back with
  // Release; the loader's own reference ends with this function. No model
  // (not even the substitute) gives null.
  CPGameObject* model = nullptr;
  CPModelLoader* loader = CPModelLoader::GetInstance();
  if (loader != nullptr && HasRoomForAnObject()) {
    // The model counts against the scripts' memory for what loading it took.
    const CPHeapGrowth growth;
    CPRef<CPGameObject> root = loader->LoadModel(name, layer);
    // A model the script may not hold goes with the loader's reference.
    if (root && CPObjectRegistry::GetInstance().TakeScriptReference(root.Get(), growth.Bytes())) {
      model = root.Get();
    }
  }
  PushObject(state, model);
  return 1;
}

int LuaDrawDynamicObject(lua_State* state) {
  // The object's tree joins this frame's batches; a null object, or no
  // render block yet, does nothing.
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  CPRender* render = CPRender::GetInstance();
  if (object == nullptr || render == nullptr || !TakeScriptDraw()) {
    return 0;
  }
  if (CPRef<CPRenderBlock> block = render->GetRenderBlock()) {
    block->AddObjectTree(CPRef<CPGameObject>(object));
  }
  return 0;
}

int LuaSetAnimation(lua_State* state) {
  const std::string_view animation = ReadText(state, 2);
  const double speed = ReadNumber(state, 3);
  const int loopLimit = ReadInt(state, 4);
  const int reportFrame = ReadInt(state, 5);
  CPLuaScript* eventScript = ToObject<CPLuaScript>(state, 6);
  // The animated objects of the tree that know the name switch to it (not
  // restarting one that already plays it). A null object does nothing.
  if (CPGameObject* object = ToObject<CPGameObject>(state, 1)) {
    AnimationRequest request;
    request.name = std::string(animation);
    // A speed beyond float range (or not a number) plays as authored.
    request.speed = std::fabs(speed) < 1e30 ? static_cast<float>(speed) : 1.0f;
    request.loopLimit = loopLimit;
    request.eventScript = eventScript;
    request.firstReport = reportFrame;
    request.secondReport = -1;
    request.startOffset = 0.0f;
    object->StartAnimation(request, false);
  }
  return 0;
}

int LuaGetParentObject(lua_State* state) {
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  // A root, or a null object, gives null.
  PushObject(state, object != nullptr ? object->GetParent().Get() : nullptr);
  return 1;
}

int LuaActivateObject(lua_State* state) {
  const int priority = ReadInt(state, 2);
  const bool byName = lua_type(state, 1) == LUA_TSTRING;
  // A script (by object or name) joins the kernel at that priority; adding a
  // script that already runs fails quietly, its priority changed all the same.
  // Given a name, the script hears whether a script of that name exists, so
  // the game can pass over a screen whose script it does not have.
  if (CPLuaScript* script = ToScriptOrName(state, 1)) {
    script->SetPriority(priority);
    if (CPKernel* kernel = CPKernel::GetInstance()) {
      kernel->AddTask(CPRef<IPTask>(script));
    }
    if (byName) {
      lua_pushboolean(state, 1);
      return 1;
    }
    return 0;
  }
  if (byName) {
    lua_pushboolean(state, 0);
    return 1;
  }
  if (CPGameObject* object = ToObject<CPGameObject>(state, 1)) {
    object->Activate(priority);
  }
  return 0;
}

int LuaSetFade(lua_State* state) {
  const float level = static_cast<float>(ReadNumber(state, 1));
  if (CPRender* render = CPRender::GetInstance()) {
    render->SetFade(level);
  }
  return 0;
}

int LuaLockButton(lua_State* state) {
  const std::string_view element = ReadText(state, 2);
  // The element can no longer take the focus; one that holds it hears that
  // the mouse has left and loses it. A null screen or an unknown name does
  // nothing.
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  CPWindow* window = screen != nullptr ? screen->FindWindow(std::string(element)) : nullptr;
  if (window == nullptr) {
    return 0;
  }
  CPRef<CPWindow> held(window);
  window->SetEnabled(false);
  if (screen->focusedWindow.Get() == window) {
    window->OnMouseLeave(0.0f, 0.0f);
    screen->focusedWindow = nullptr;
  }
  return 0;
}

int LuaUnlockButton(lua_State* state) {
  const std::string_view element = ReadText(state, 2);
  CPInterface* screen = ToObject<CPInterface>(state, 1);
  if (CPWindow* window = screen != nullptr ? screen->FindWindow(std::string(element)) : nullptr) {
    window->SetEnabled(true);
  }
  return 0;
}

int LuaKillAllTasks(lua_State*) {
  if (CPKernel* kernel = CPKernel::GetInstance()) {
    kernel->KillAllTasks();
  }
  return 0;
}

int LuaPlayMusic(lua_State* state) {
  // A name that is not text (or a number) does nothing; the looping track
  // starts at the music task's next update.
  if (!IsText(state, 1)) {
    return 0;
  }
  const std::string track(ReadText(state, 1));
  if (CPMusic* music = CPMusic::GetInstance()) {
    music->Play(track, true);
  }
  return 0;
}

}  // namespace

int LuaDeactivateObject(lua_State* state) {
  // A script (by object or name) is stopped: the kernel removes it at its next pass.
  if (CPLuaScript* script = ToScriptOrName(state, 1)) {
    script->Stop();
    return 0;
  }
  if (CPGameObject* object = ToObject<CPGameObject>(state, 1)) {
    object->Deactivate();
  }
  return 0;
}

int LuaToInt(lua_State* state) {
  lua_pushnumber(state, ReadInt(state, 1));
  return 1;
}

const LuaFunctionRow EngineLuaFunctions[] = {
    {"GetDeltaTime", LuaGetDeltaTime},
    {"AddRef", LuaAddRef},
    {"DumpObjects", LuaDumpObjects},
    {"Release", LuaRelease},
    {"SendCommandByName", LuaSendCommandByName},
    {"SendCommandByObject", LuaSendCommandByObject},
    {"SendCommandByCategory", LuaSendCommandByCategory},
    {"SetNextCommand", LuaSetNextCommand},
    {"GetCurrentCommand", LuaGetCurrentCommand},
    {"GetCurrentParams", LuaGetCurrentParams},
    {"PointerToString", LuaPointerToString},
    {"StringToPointer", LuaStringToPointer},
    {"SetPTransformation", LuaSetPTransformation},
    {"CheckString", LuaCheckString},
    {"GetChildObject", LuaGetChildObject},
    {"SetVisible", LuaSetVisible},
    {"SetCollision", LuaSetCollision},
    {"SplitString", LuaSplitString},
    {"LoadRenderObject", LuaLoadRenderObject},
    {"DrawDynamicObject", LuaDrawDynamicObject},
    {"SetAnimation", LuaSetAnimation},
    {"GetParentObject", LuaGetParentObject},
    {"ActivateObject", LuaActivateObject},
    {"DeactivateObject", LuaDeactivateObject},
    {"SetFade", LuaSetFade},
    {"LockButton", LuaLockButton},
    {"UnlockButton", LuaUnlockButton},
    {"KillAllTasks", LuaKillAllTasks},
    {"ToInt", LuaToInt},
    {"PlayMusic", LuaPlayMusic},
    {nullptr, nullptr},
};
