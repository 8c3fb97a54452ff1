#pragma once
// The keyboard as the game reads it: an immediate state of 256 keys.
//
// Keys are numbered by the game's own key codes, the classic PC scan-code set
// (0x01 Esc, 0x1E A, 0xC8 Up...), which the control bindings, the key names
// and the scripts all use. The window system keeps the state from its key
// events; the game only looks at it. One state for the whole process (the
// program is single-threaded).
#include <cstdint>

constexpr int KEYBOARD_KEY_COUNT = 256;

// True while the key is held; false for codes outside 0..255.
bool IsKeyDown(int code);

// Marks a key held or released; codes outside 0..255 are ignored.
void SetKeyDown(int code, bool down);

// Every key up: used when the window loses focus, since keys released while
// another window has it never send their release to us.
void ReleaseAllKeys();

// Copies the state out: 0x80 for a held key, 0 otherwise.
void GetKeyboardState(uint8_t state[KEYBOARD_KEY_COUNT]);

// The game's code for a platform scancode (an SDL_Scancode value); 0 for keys
// the game has no code for and for values that are not scancodes.
int KeyCodeFromScancode(int scancode);
