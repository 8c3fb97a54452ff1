#pragma once
// Printable names of the keyboard's key codes, as the control bindings and
// the scripts use them.
#include <cstdint>
#include <string>

constexpr int KEY_NAME_COUNT = 0xD4;

// The name of a key code; "undefined" for codes without a key of their own.
const std::string& GetKeyName(int code);
// The first code whose name equals the text byte for byte, or -1.
int FindKeyCode(const std::string& name);
