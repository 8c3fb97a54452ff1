#pragma once
// Small text helpers shared by every parser.
#include <cstddef>
#include <cstdint>
#include <string>

// 3 when the text begins with the UTF-8 byte-order mark some editors put in
// front of a file they save, else 0: where a text file's first line begins.
size_t ByteOrderMarkLength(const uint8_t* data, size_t size);
// Tab, line feed, carriage return and space only.
bool IsSpace(char c);
// Removes IsSpace characters from both ends, in place.
void TrimString(std::string& text);
// ASCII-only lower-casing, in place; bytes of 128 and up pass through.
void ToLowerString(std::string& text);
// Every character a digit, "." or "-" (an empty text counts).
bool IsNumber(const std::string& text);
// Every character a digit or "-" (an empty text counts).
bool IsInteger(const std::string& text);

// atoi/atof as the "C" locale reads them, independent of the process locale.
int ParseInt(const char* text);
double ParseDouble(const char* text);
// Clamps to the int range (NaN reads as 0): the safe float-to-int conversion.
int SaturateToInt(double value);
// The shortest text that reads back as the same float, with a point as the
// decimal mark whatever the process locale.
std::string FormatFloat(float value);
