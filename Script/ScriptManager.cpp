/*
 * Loads the scripts that the list file names, files them in a name map and in category lists, and
 * routes commands to them. A file-level pointer holds the manager most recently built and is
 * cleared when that manager dies. Each send asks CanTakeCommand before splitting the parameter
 * text, and splits it once however many scripts receive it. The observer hears only about scripts
 * whose QueueCommand accepted the record.
 */
#include "Script/ScriptManager.h"

#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "Platform/FileSystem.h"
#include "Script/LuaScript.h"
#include "Script/ScriptMemory.h"

namespace {

// Null until a manager is built, and again after that manager is destroyed.
CPScriptManager* managerInstance = nullptr;

}  // namespace

int GetScriptKind(const std::string& word) {
  if (word == "t_level") {
    return TASK_KIND_LEVEL;
  }
  if (word == "t_interface") {
    return TASK_KIND_INTERFACE;
  }
  // An unknown word maps to system, and so does the empty word of a line that holds only a name.
  return TASK_KIND_SYSTEM;
}

CPScriptManager::CPScriptManager() { managerInstance = this; }

CPScriptManager::~CPScriptManager() {
  for (auto& [name, script] : scriptsByName) {
    if (script) {
      script->ReleaseAll();
    }
  }
  CPScriptMemory::GetInstance().LogPeak();
  scriptsByName.clear();
  scriptsByCategory.clear();
  // The pointer is cleared only while it still points here, so destroying an older manager leaves
  // a newer one's registration in place.
  if (managerInstance == this) {
    managerInstance = nullptr;
  }
}

CPScriptManager* CPScriptManager::GetInstance() { return managerInstance; }

bool CPScriptManager::LoadScriptList() {
  CPFile list("Data\\Scripts\\list.dat", false);
  if (FAILED(list.Load())) {
    LOG_PRINT(0, "Cannot read Data\\Scripts\\list.dat: no script is loaded\n");
    return false;
  }
  CPLineReader reader(list.GetData(), list.GetSize());
  std::string line;
  int loaded = 0;
  while (reader.ReadLine(line)) {
    // Fields are separated by spaces: name, kind word, then categories. For example, "main t_level
    // game hud" files main as a level script in game and hud.
    CPTokenizer tokenizer(line, " ", true);
    std::string name;
    // Blank lines are skipped and do not count toward MOST_SCRIPTS.
    if (!tokenizer.NextToken(name)) {
      continue;
    }
    TrimString(name);
    ToLowerString(name);
    // Refused names are skipped without counting toward the limit.
    if (!IsSafeRelativePath(name)) {
      // The name becomes a path: one that leaves Data\Scripts is refused.
      LOG_PRINT(0, "Script %s refused: its path leaves Data\\Scripts\n", name.c_str());
      continue;
    }
    std::string kindWord;
    // The result is ignored; a missing kind word stays empty and so becomes system.
    tokenizer.NextToken(kindWord);
    std::vector<std::string> categories;
    std::string category;
    while (tokenizer.NextToken(category)) {
      TrimString(category);
      ToLowerString(category);
      categories.push_back(category);
    }

    // This check only fires on a further valid line after MOST_SCRIPTS loads, so a list of exactly
    // 64 names returns true.
    if (loaded == MOST_SCRIPTS) {
      LOG_PRINT(0, "Data\\Scripts\\list.dat names more than %d scripts: the list stops before %s\n", MOST_SCRIPTS,
                name.c_str());
      return false;
    }
    ++loaded;
    CPRef<CPLuaScript> script(new CPLuaScript());
    script->SetKind(GetScriptKind(kindWord));
    // A negative result means the file could not be read. Scripts filed before this one stay
    // filed; this one is dropped.
    if (script->LoadScript(name) < 0) {
      LOG_PRINT(0, "Cannot read the script %s: the script list stops here\n", name.c_str());
      return false;
    }
    FileScript(name, script, categories);
  }
  return true;
}

void CPScriptManager::FileScript(const std::string& name, const CPRef<CPLuaScript>& script,
                                 const std::vector<std::string>& categories) {
  if (!script) {
    return;
  }
  // A repeated name replaces the map entry, but the earlier script stays in its category lists.
  scriptsByName[name] = script;
  for (const std::string& category : categories) {
    scriptsByCategory[category].push_back(script);
  }
}

CPRef<CPLuaScript> CPScriptManager::GetScript(const std::string& name) {
  auto found = scriptsByName.find(name);
  return found != scriptsByName.end() ? found->second : CPRef<CPLuaScript>();
}

std::vector<CPRef<CPLuaScript>> CPScriptManager::GetCategory(const std::string& category) const {
  auto found = scriptsByCategory.find(category);
  return found != scriptsByCategory.end() ? found->second : std::vector<CPRef<CPLuaScript>>();
}

void CPScriptManager::SendCommandByName(const std::string& name, const std::string& command,
                                        const std::string& params) {
  auto found = scriptsByName.find(name);
  // A command the script would drop is not worth splitting.
  if (found == scriptsByName.end() || !found->second || !found->second->CanTakeCommand()) {
    return;
  }
  Queue(*found->second, MakeScriptCommand(command, params), params);
}

void CPScriptManager::SendCommandByCategory(const std::string& category, const std::string& command,
                                            const std::string& params) {
  auto found = scriptsByCategory.find(category);
  if (found == scriptsByCategory.end()) {
    return;
  }
  ScriptCommand record;
  // The text is split lazily, so nothing is split when no script can take the command, and the
  // same record goes to each script.
  bool split = false;
  for (const CPRef<CPLuaScript>& script : found->second) {
    if (!script || !script->CanTakeCommand()) {
      continue;
    }
    if (!split) {
      record = MakeScriptCommand(command, params);
      split = true;
    }
    Queue(*script, record, params);
  }
}

void CPScriptManager::SendCommandByObject(const CPRef<CPLuaScript>& script, const std::string& command,
                                          const std::string& params) {
  if (script && script->CanTakeCommand()) {
    Queue(*script, MakeScriptCommand(command, params), params);
  }
}

void CPScriptManager::Queue(CPLuaScript& script, const ScriptCommand& record, const std::string& params) {
  // The observer is told only when the queue accepted the record.
  if (script.QueueCommand(record) && commandObserver) {
    commandObserver(script.GetName(), record.command, params);
  }
}
