/*
 * Maps characters to keyboard codes and back through two tables, and feeds injected input into the
 * platform's key and mouse state. Typed characters and closing go through the kernel's window
 * system instead. FindCharacterKey and GetKeyCharacter are inverse lookups over the same tables,
 * and InjectKeyPress uses GetKeyCharacter to pair a key-down with its character message. Posting
 * needs a kernel instance with a window system: without one, InjectCharacter does nothing and
 * InjectClose ends every task instead.
 */
#include "Game/Autoplay/AutoplayInput.h"

#include "Core/Kernel.h"
#include "Platform/Keyboard.h"
#include "Platform/Mouse.h"
#include "Platform/Window.h"

namespace {

// One row of kTypedKeys: the character, the key code that types it, and whether Shift is held.
struct TypedKey {
  uint8_t character;
  uint8_t code;
  bool shift;
};

// A US keyboard: the unshifted character of a key comes before its shifted one.
constexpr TypedKey kTypedKeys[] = {
    {8, 0x0E, false},    {9, 0x0F, false},    {13, 0x1C, false},   {27, 0x01, false},   {' ', 0x39, false},
    {'1', 0x02, false},  {'!', 0x02, true},   {'2', 0x03, false},  {'@', 0x03, true},  {'3', 0x04, false},
    {'#', 0x04, true},   {'4', 0x05, false},  {'$', 0x05, true},   {'5', 0x06, false},  {'%', 0x06, true},
    {'6', 0x07, false},  {'^', 0x07, true},   {'7', 0x08, false},  {'&', 0x08, true},  {'8', 0x09, false},
    {'*', 0x09, true},   {'9', 0x0A, false},  {'(', 0x0A, true},   {'0', 0x0B, false},  {')', 0x0B, true},
    {'-', 0x0C, false},  {'_', 0x0C, true},   {'=', 0x0D, false},  {'+', 0x0D, true},  {'[', 0x1A, false},
    {'{', 0x1A, true},   {']', 0x1B, false},  {'}', 0x1B, true},   {';', 0x27, false},  {':', 0x27, true},
    {'\'', 0x28, false}, {'"', 0x28, true},   {'`', 0x29, false},  {'~', 0x29, true},  {'\\', 0x2B, false},
    {'|', 0x2B, true},   {',', 0x33, false},  {'<', 0x33, true},   {'.', 0x34, false},  {'>', 0x34, true},
    {'/', 0x35, false},  {'?', 0x35, true},
};

// The letters' keys, a to z.
constexpr uint8_t kLetterKeys[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// The number pad's Enter types what Enter does.
constexpr int kNumPadEnter = 0x9C;

}  // namespace

CharacterKey FindCharacterKey(uint8_t character) {
  // Letters index kLetterKeys by offset, and capitals take the same key with Shift, so 'C' gives
  // kLetterKeys[2] with shift set.
  if (character >= 'a' && character <= 'z') {
    return {kLetterKeys[character - 'a'], false};
  }
  if (character >= 'A' && character <= 'Z') {
    return {kLetterKeys[character - 'A'], true};
  }
  for (const TypedKey& key : kTypedKeys) {
    if (key.character == character) {
      return {key.code, key.shift};
    }
  }
  // Any character in neither table, such as a byte of 128 or more, gives code 0.
  return {};
}

uint8_t GetKeyCharacter(int code) {
  if (code == kNumPadEnter) {
    return 13;
  }
  for (int letter = 0; letter < 26; ++letter) {
    if (kLetterKeys[letter] == code) {
      return static_cast<uint8_t>('a' + letter);
    }
  }
  for (const TypedKey& key : kTypedKeys) {
    // Only unshifted rows are taken, so a code shared by '1' and '!' gives '1'.
    if (key.code == code && !key.shift) {
      return key.character;
    }
  }
  return 0;
}

void InjectKey(int code, bool down) { SetKeyDown(code, down); }

void InjectKeyPress(int code) {
  SetKeyDown(code, true);
  if (const uint8_t character = GetKeyCharacter(code)) {
    InjectCharacter(character);
  }
}

void InjectCharacter(uint8_t character) {
  CPKernel* kernel = CPKernel::GetInstance();
  if (IWindowSystem* windows = kernel != nullptr ? kernel->GetWindowSystem() : nullptr) {
    windows->Post({WindowMessageType::Char, character});
  }
}

void InjectMouseMove(int dx, int dy) { AddMouseMotion(dx, dy); }

void InjectMouseButton(int button, bool down) { SetMouseButton(button, down); }

void InjectClose() {
  CPKernel* kernel = CPKernel::GetInstance();
  if (kernel == nullptr) {
    return;
  }
  if (IWindowSystem* windows = kernel->GetWindowSystem()) {
    windows->Post({WindowMessageType::Close, 0});
  } else {
    // With no window there is no close message to post, so every task is told to end directly.
    kernel->KillAllTasks();
  }
}
