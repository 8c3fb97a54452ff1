#pragma once
// The unattended player's hands: keys, mouse moves, buttons and typed
// characters put in exactly where the window system puts the desktop's
// events (the platform's keyboard and mouse state, and the window's message
// queue for typed characters), so that the input task and the interface
// scripts take them as a player's.
#include <cstdint>

// The key that types a character on a US keyboard's main block, and whether
// Shift goes with it; code 0 for a character no key types.
struct CharacterKey {
  int code = 0;
  bool shift = false;
};
CharacterKey FindCharacterKey(uint8_t character);
// The character a key types when pressed alone (the control characters of
// Backspace, Tab, both Enters and Esc included); 0 for a key that types none.
// The number pad's digits are left out: what they type hangs on Num Lock.
uint8_t GetKeyCharacter(int code);

// Holds a key down or lets it go.
void InjectKey(int code, bool down);
// Presses a key as a player does: down, and the character it types.
void InjectKeyPress(int code);
// A typed character, as the window sends it to the interface scripts.
void InjectCharacter(uint8_t character);
// Moves the mouse by whole counts, as its sensor reports them.
void InjectMouseMove(int dx, int dy);
void InjectMouseButton(int button, bool down);
// Closes the game as the window's close box does (when there is no window,
// every task is told to end).
void InjectClose();
