#pragma once
// The game's texts are 8-bit (code page 1251); the desktop speaks UTF-8.
#include <string>

// Characters with no place in code page 1251 are dropped.
std::string Utf8ToCp1251(const std::string& text);
std::string Cp1251ToUtf8(const std::string& text);
