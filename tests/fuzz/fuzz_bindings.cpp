// Control bindings "Actions.cfg": read (and mended from the game's own
// bindings), written back, and the written file read again, which must give
// the same bindings; only the game's actions are kept. The lines on their
// own too: every whole line read, written and read again is the same line.
#include <string>
#include <vector>

#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Input/BindingLines.h"
#include "Input/NInput.h"

namespace {

const char* const kGameActions[] = {"fire", "mine", "next_weapon", "menu"};

bool IsGameAction(const std::string& action) {
  for (const char* known : kGameActions) {
    if (action == known) {
      return true;
    }
  }
  return false;
}

// The action list with each listed action's binding, as the game uses them.
std::vector<std::string> Bindings(const CNInput& input) {
  std::vector<std::string> seen;
  for (const std::string& action : input.GetActionList()) {
    const ActionBinding binding = input.GetActionBinding(action);
    seen.push_back(action + '\n' + binding.text + '\n' + binding.keyName + '\n' + std::to_string(binding.keyCode));
  }
  return seen;
}

bool SameLine(const BindingLine& a, const BindingLine& b) {
  return a.action == b.action && a.text == b.text && a.keyName == b.keyName && a.broken == b.broken;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  // The game's own bindings, which mend what the input lost or broke.
  fuzz::WriteGameFile("Data/DefaultActions.cfg",
                      "fire;Fire;LCtrl\r\nmine;Mine;Space\r\nnext_weapon;Next weapon;E\r\nmenu;Menu;Esc\r\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<BindingLine> whole;
  for (BindingLine& line : ReadBindingLines(data, size)) {
    if (!line.broken) {
      whole.push_back(std::move(line));
    }
  }
  std::string written;
  for (const BindingLine& line : whole) {
    written += WriteBindingLine(line.action, line.text, line.keyName);
  }
  const std::vector<BindingLine> again =
      ReadBindingLines(reinterpret_cast<const uint8_t*>(written.data()), written.size());
  if (again.size() != whole.size()) {
    __builtin_trap();
  }
  for (size_t i = 0; i < whole.size(); ++i) {
    if (!SameLine(whole[i], again[i])) {
      __builtin_trap();
    }
  }

  fuzz::WriteGameFile("Actions.cfg", data, size);
  std::vector<std::string> first;
  {
    CPRef<CNInput> input(new CNInput());
    if (FAILED(input->LoadActions("Actions.cfg"))) {
      return 0;
    }
    for (const std::string& action : input->GetActionList()) {
      if (!IsGameAction(action)) {
        __builtin_trap();
      }
    }
    first = Bindings(*input);
    input->SaveActions("written.cfg");
  }
  {
    CPRef<CNInput> reread(new CNInput());
    if (FAILED(reread->LoadActions("written.cfg")) || Bindings(*reread) != first) {
      __builtin_trap();
    }
  }
  IPMMObject::CollectGarbage();
  return 0;
}
