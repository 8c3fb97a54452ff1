/*
 * Text helpers for the parsers: UTF-8 byte-order-mark detection, ASCII trimming and lower-casing,
 * character-class checks, and number reading and writing that ignore the process locale.
 * ParseDouble reads through one "C" locale object, made on first use and kept for the life of the
 * process. ParseInt and SaturateToInt clamp any value outside the int range to its nearest bound.
 */
#include "Core/StringUtils.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

size_t ByteOrderMarkLength(const uint8_t* data, size_t size) {
  // Gives 0 for a null pointer or fewer than three bytes, so an empty buffer needs no separate
  // check.
  return data != nullptr && size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? 3 : 0;
}

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

void TrimString(std::string& text) {
  size_t end = text.size();
  while (end > 0 && IsSpace(text[end - 1])) {
    --end;
  }
  size_t begin = 0;
  while (begin < end && IsSpace(text[begin])) {
    ++begin;
  }
  // When every character is a space, end falls to 0 and begin stays 0, so the text becomes empty.
  text = text.substr(begin, end - begin);
}

void ToLowerString(std::string& text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
}

bool IsNumber(const std::string& text) {
  for (char c : text) {
    // Only the characters are checked, not their order, so "1-2.3." and a lone "-" both pass.
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-')) {
      return false;
    }
  }
  return true;
}

bool IsInteger(const std::string& text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || c == '-')) {
      return false;
    }
  }
  return true;
}

namespace {

locale_t CLocale() {
  // Created on the first call and reused by every later ParseDouble.
  static locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return locale;
}

}  // namespace

int ParseInt(const char* text) {
  if (text == nullptr) {
    return 0;
  }
  // strtol saturates where atoi would be undefined; the result is then clamped to int.
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) {
    return INT_MAX;
  }
  if (value < INT_MIN) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

double ParseDouble(const char* text) {
  if (text == nullptr) {
    return 0.0;
  }
  return strtod_l(text, nullptr, CLocale());
}

int SaturateToInt(double value) {
  if (std::isnan(value)) {
    return 0;
  }
  // 2147483647.5 is caught here before the cast could overflow; values between the bounds truncate
  // toward zero, so -3.9 gives -3.
  if (value >= static_cast<double>(INT_MAX)) {
    return INT_MAX;
  }
  if (value <= static_cast<double>(INT_MIN)) {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

std::string FormatFloat(float value) {
  // A float's shortest form fits well within 32 characters; to_chars writes no terminator, so the
  // string is built from the range ending at result.ptr.
  char text[32];
  const std::to_chars_result result = std::to_chars(text, text + sizeof(text), value);
  return std::string(text, result.ptr);
}
