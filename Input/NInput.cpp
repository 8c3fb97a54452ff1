#include "Input/NInput.h"

#include "Core/File.h"
#include "Core/LineReader.h"
#include "Core/Tokenizer.h"
#include "Input/KeyNames.h"
#include "Platform/FileSystem.h"

CNInput* CNInput::instance = nullptr;

CNInput::CNInput() {
  instance = this;
  for (size_t code = 0; code < keyBindings.size(); ++code) {
    keyBindings[code].keyCode = static_cast<uint8_t>(code);
  }
}

CNInput::~CNInput() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool CNInput::Start() {
  if (started) {
    return false;
  }
  if (FAILED(LoadActions("Actions.cfg"))) {
    return false;
  }
  return IPTask::Start();
}

void CNInput::Update() {}

HRESULT CNInput::LoadActions(const std::string& path) {
  CPFile file(path, false);
  const HRESULT result = file.Load();
  if (FAILED(result)) {
    // Missing is fine (an empty file is written at exit); present but
    // unreadable must not be overwritten.
    actionsFileUnreadable = !ResolvePath(path).empty();
    return result;
  }
  actionsFileUnreadable = false;
  for (size_t code = 0; code < keyBindings.size(); ++code) {
    keyBindings[code] = KeyBinding{};
    keyBindings[code].keyCode = static_cast<uint8_t>(code);
  }
  actionMap.clear();
  actionList.clear();

  CPLineReader reader(file.GetData(), file.GetSize());
  std::string line;
  while (reader.ReadLine(line)) {
    CPTokenizer tokenizer(line, ";", true);
    std::string action;
    std::string text;
    std::string keyName;
    tokenizer.NextToken(action);
    tokenizer.NextToken(text);
    tokenizer.NextToken(keyName);
    // A key name we do not know binds no key; the action keeps its place.
    const int found = FindKeyCode(keyName);
    const uint8_t code = found >= 0 ? static_cast<uint8_t>(found) : 0;
    if (found >= 0) {
      keyBindings[code] = KeyBinding{code, keyName, action, 1};
    }
    actionMap[action] = ActionBinding{code, keyName, text, 1};
    actionList.push_back(action);
  }
  return result;
}

HRESULT CNInput::SaveActions(const std::string& path) const {
  CPFileWriter writer(path, false);
  for (const std::string& action : actionList) {
    auto it = actionMap.find(action);
    const ActionBinding binding = it != actionMap.end() ? it->second : ActionBinding{0, "", "", 0};
    const std::string line = action + ";" + binding.text + ";" + binding.keyName + "\r\n";
    writer.Write(line.data(), line.size());
  }
  return writer.Save();
}

ActionBinding CNInput::GetActionBinding(const std::string& action) const {
  auto it = actionMap.find(action);
  return it != actionMap.end() ? it->second : ActionBinding{};
}
