/*
 * Converts text between UTF-8 and code page 1251 one character at a time. ByteToCodePoint and
 * CodePointToByte map a single byte: the 0x00..0x7F and 0xC0..0xFF ranges are computed, and
 * 0x80..0xBF goes through kUpperHalf. The two public functions decode or encode UTF-8 around them.
 */
#include "Platform/TextCodec.h"

#include <cstdint>

namespace {

// Code points of the bytes 0x80..0xBF of code page 1251 (0 where undefined).
constexpr uint16_t kUpperHalf[64] = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409, 0x2039, 0x040A,
    0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x0000, 0x2122,
    0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6,
    0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456,
    0x0491, 0x00B5, 0x00B6, 0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

uint32_t ByteToCodePoint(unsigned char byte) {
  if (byte < 0x80) {
    return byte;
  }
  if (byte >= 0xC0) {
    // For example 0xC1 gives 0x0411; the 64 bytes from 0xC0 cover 0x0410..0x044F.
    return 0x0410 + (byte - 0xC0u);  // А..я in order
  }
  return kUpperHalf[byte - 0x80];
}

int CodePointToByte(uint32_t codePoint) {
  if (codePoint < 0x80) {
    return static_cast<int>(codePoint);
  }
  if (codePoint >= 0x0410 && codePoint <= 0x044F) {
    return static_cast<int>(0xC0 + (codePoint - 0x0410));
  }
  // A linear search of the table; slots holding 0 never match, so an undefined byte is never
  // produced.
  for (int i = 0; i < 64; ++i) {
    if (kUpperHalf[i] != 0 && kUpperHalf[i] == codePoint) {
      return 0x80 + i;
    }
  }
  // -1 makes Utf8ToCp1251 drop the character.
  return -1;
}

}  // namespace

std::string Utf8ToCp1251(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    uint32_t codePoint = 0;
    size_t length = 1;
    // The lead byte's high bits give the sequence length, and its low bits start the code point.
    if (lead < 0x80) {
      codePoint = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      codePoint = lead & 0x1Fu;
      length = 2;
    } else if ((lead & 0xF0) == 0xE0) {
      codePoint = lead & 0x0Fu;
      length = 3;
    } else if ((lead & 0xF8) == 0xF0) {
      codePoint = lead & 0x07u;
      length = 4;
    } else {
      ++i;  // a stray continuation byte
      continue;
    }
    // A sequence cut off by the end of the text ends the conversion and its bytes are dropped.
    if (i + length > text.size()) {
      break;
    }
    bool valid = true;
    for (size_t k = 1; k < length; ++k) {
      const unsigned char next = static_cast<unsigned char>(text[i + k]);
      valid = valid && (next & 0xC0) == 0x80;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    i += length;
    // For "Я" (D0 AF): length 2, code point (0x10 << 6) | 0x2F = 0x42F, which becomes byte 0xDF.
    const int byte = valid ? CodePointToByte(codePoint) : -1;
    if (byte >= 0) {
      out.push_back(static_cast<char>(byte));
    }
  }
  return out;
}

std::string Cp1251ToUtf8(const std::string& text) {
  std::string out;
  for (char c : text) {
    const uint32_t codePoint = ByteToCodePoint(static_cast<unsigned char>(c));
    // An undefined table slot reads as 0; only a real 0 byte passes as itself, the others become
    // '?'.
    if (codePoint == 0 && c != 0) {
      out.push_back('?');
    } else if (codePoint < 0x80) {
      out.push_back(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
      // Every code point ByteToCodePoint returns is below 0x10000, so three bytes suffice.
      out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
      out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
  }
  return out;
}
