#pragma once
// The script manager: owns every script of the game and is the one road by
// which the engine talks to them.
//
// At start-up it reads "Data\\Scripts\\list.dat", creates and compiles one
// script per line and files it under its name and its categories. A command
// is a name plus one parameter text; it goes into the queue of one script
// (by name), of every script of a category, or of one given script. Only a
// started script whose queue is not full takes it; otherwise it is dropped
// without a word. At shut-down every script is told "release_all".
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/MMObject.h"

class CPLuaScript;
struct ScriptCommand;

class CPScriptManager {
 public:
  CPScriptManager();
  // Sends "release_all" to every script of the name map, drops them all and
  // clears the singleton pointer.
  virtual ~CPScriptManager();
  CPScriptManager(const CPScriptManager&) = delete;
  CPScriptManager& operator=(const CPScriptManager&) = delete;

  static CPScriptManager* GetInstance();

  // A list may load at most this many scripts (the game's own list has 19):
  // every script is a Lua state of its own, and a mod's list of thousands
  // would take the memory and the time of all of them.
  static constexpr int MOST_SCRIPTS = 64;

  // Reads the list and loads every listed script. False when the list cannot
  // be read, or when a listed script file cannot be read, or when the list
  // names more than MOST_SCRIPTS (the list stops there; earlier scripts stay
  // filed). A script that fails to compile is filed like any other.
  bool LoadScriptList();
  // Files a loaded script under a name (replacing an earlier one of that
  // name) and appends it to each category. Names and categories are used as
  // given: the list lower-cases them.
  void FileScript(const std::string& name, const CPRef<CPLuaScript>& script, const std::vector<std::string>& categories);

  // The script filed under the name, or null. Lookups are exact: the list
  // files lower-case names, so "Main" finds nothing.
  CPRef<CPLuaScript> GetScript(const std::string& name);
  // Scripts of a category in list order (empty for an unknown one).
  std::vector<CPRef<CPLuaScript>> GetCategory(const std::string& category) const;

  void SendCommandByName(const std::string& name, const std::string& command, const std::string& params);
  void SendCommandByCategory(const std::string& category, const std::string& command, const std::string& params);
  void SendCommandByObject(const CPRef<CPLuaScript>& script, const std::string& command, const std::string& params);

  // Hears every command a script takes (once per script that queues it),
  // with the parameter text as sent: the unattended play-through waits on
  // them. One observer at a time; an empty one stops listening.
  using CommandObserver =
      std::function<void(const std::string& scriptName, const std::string& command, const std::string& params)>;
  void SetCommandObserver(CommandObserver observer) { commandObserver = std::move(observer); }

 private:
  void Queue(CPLuaScript& script, const ScriptCommand& record, const std::string& params);

  CommandObserver commandObserver;
  std::unordered_map<std::string, CPRef<CPLuaScript>> scriptsByName{100};
  std::unordered_map<std::string, std::vector<CPRef<CPLuaScript>>> scriptsByCategory{100};
};

// The task kind for a kind word of the list: "t_level" 1, "t_interface" 2,
// "t_system" 3; any other word is taken as a system script.
int GetScriptKind(const std::string& word);
