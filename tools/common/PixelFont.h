#pragma once
// A small fixed bitmap font for the texture tools. The game draws no text of
// its own yet, so the demo's panels carry their captions painted in at build
// time; this paints them.
//
// Every glyph is 5 x 7 pixels in a 6 x 8 cell: one blank column between
// letters and one blank row under them. Lower case paints as upper case. The
// font has A-Z, 0-9, space and  : , . - / ( ) ! ' +  and four arrows on the
// control codes the old PC character set drew arrows on:
//   kArrowUp '\x18', kArrowDown '\x19', kArrowRight '\x1A', kArrowLeft '\x1B'.
// Any other character paints as a small hollow box, so a missing glyph shows
// in the picture instead of leaving a silent hole in the caption.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace pixel_font {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;
// How far the pen moves on per character, and the height of a line, at scale 1.
constexpr int kCellWidth = 6;
constexpr int kCellHeight = 8;

constexpr char kArrowUp = '\x18';
constexpr char kArrowDown = '\x19';
constexpr char kArrowRight = '\x1A';
constexpr char kArrowLeft = '\x1B';

// One glyph: a row per byte, top first; bit 4 is the leftmost pixel.
struct Glyph {
  char code = '\0';
  std::array<uint8_t, kGlyphHeight> rows = {};
};

inline constexpr Glyph kGlyphs[] = {
  {' ', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b00000}},
  {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
  {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
  {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
  {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
  {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
  {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
  {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
  {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
  {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
  {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
  {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
  {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
  {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
  {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
  {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
  {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
  {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
  {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
  {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
  {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
  {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
  {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
  {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
  {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
  {'Y', {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}},
  {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
  {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
  {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
  {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
  {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
  {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
  {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
  {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
  {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
  {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
  {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
  {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
  {',', {0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b00100, 0b01000}},
  {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
  {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
  {'/', {0b00000, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b00000}},
  {'(', {0b00010, 0b00100, 0b01000, 0b01000, 0b01000, 0b00100, 0b00010}},
  {')', {0b01000, 0b00100, 0b00010, 0b00010, 0b00010, 0b00100, 0b01000}},
  {'!', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100}},
  {'\'', {0b01100, 0b00100, 0b01000, 0b00000, 0b00000, 0b00000, 0b00000}},
  {'+', {0b00000, 0b00100, 0b00100, 0b11111, 0b00100, 0b00100, 0b00000}},
  {kArrowUp, {0b00100, 0b01110, 0b10101, 0b00100, 0b00100, 0b00100, 0b00100}},
  {kArrowDown, {0b00100, 0b00100, 0b00100, 0b00100, 0b10101, 0b01110, 0b00100}},
  {kArrowRight, {0b00000, 0b00100, 0b00010, 0b11111, 0b00010, 0b00100, 0b00000}},
  {kArrowLeft, {0b00000, 0b00100, 0b01000, 0b11111, 0b01000, 0b00100, 0b00000}},
};

// What a character without a glyph paints: a box a little smaller than a
// capital, unlike any letter.
inline constexpr Glyph kMissingGlyph = {'\0', {0b00000, 0b11111, 0b10001, 0b10001, 0b10001, 0b11111, 0b00000}};

// The glyph a character paints as (lower case as upper case), or null.
inline const Glyph* FindGlyph(char c) {
  const char upper = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  for (const Glyph& glyph : kGlyphs) {
    if (glyph.code == upper) {
      return &glyph;
    }
  }
  return nullptr;
}

inline bool HasGlyph(char c) { return FindGlyph(c) != nullptr; }

// Width in pixels from the first glyph's left edge to the last one's right
// edge, at an integer scale (each font pixel a scale x scale square); no gap
// column after the last character, so centring by it is exact. The outline,
// when painted, lies one pixel further out on each side.
inline int TextWidth(std::string_view text, int scale) {
  if (text.empty() || scale < 1) {
    return 0;
  }
  return (static_cast<int>(text.size()) * kCellWidth - (kCellWidth - kGlyphWidth)) * scale;
}

// Height in pixels of a line of glyphs at a scale, without the outline.
inline int TextHeight(int scale) { return scale < 1 ? 0 : kGlyphHeight * scale; }

struct Rgba {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  uint8_t a = 255;
};

// An RGBA image to paint into: 4 bytes a pixel, rows top first, no padding.
struct Canvas {
  uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

// Lays colour over the pixel at p ("over" compositing, so text on a
// translucent panel comes out as opaque as the text).
inline void BlendPixel(uint8_t* p, Rgba colour) {
  const int srcA = colour.a;
  const int dstA = p[3];
  const int keep = dstA * (255 - srcA);
  // Alpha times 255, so the colour sums below keep their precision.
  const int outA255 = srcA * 255 + keep;
  if (outA255 == 0) {
    return;
  }
  const uint8_t src[3] = {colour.r, colour.g, colour.b};
  for (int i = 0; i < 3; ++i) {
    p[i] = static_cast<uint8_t>((src[i] * srcA * 255 + p[i] * keep + outA255 / 2) / outA255);
  }
  p[3] = static_cast<uint8_t>((outA255 + 127) / 255);
}

// Paints text with the top left corner of its first glyph at (x, y), each font
// pixel a scale x scale square, blended over what the canvas holds. Whatever
// falls outside the canvas is left out. With outline on, a one-pixel dark rim
// (the text's alpha) rings every stroke, so the text reads over light and
// dark backgrounds alike.
inline void PaintText(const Canvas& canvas, int x, int y, std::string_view text, Rgba colour, int scale,
                      bool outline = false) {
  const int inkWidth = TextWidth(text, scale);
  if (inkWidth == 0 || canvas.pixels == nullptr) {
    return;
  }
  // The whole line's coverage first, one pixel of margin all round for the
  // rim: 0 nothing, 1 rim, 2 ink. Building it whole keeps neighbouring
  // letters' rims from blending twice where they meet.
  const int maskWidth = inkWidth + 2;
  const int maskHeight = TextHeight(scale) + 2;
  std::vector<uint8_t> mask(static_cast<size_t>(maskWidth) * static_cast<size_t>(maskHeight), 0);
  auto at = [&mask, maskWidth](int mx, int my) -> uint8_t& {
    return mask[static_cast<size_t>(my) * static_cast<size_t>(maskWidth) + static_cast<size_t>(mx)];
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* found = FindGlyph(text[i]);
    const Glyph& glyph = found != nullptr ? *found : kMissingGlyph;
    const int left = 1 + static_cast<int>(i) * kCellWidth * scale;
    for (int row = 0; row < kGlyphHeight; ++row) {
      for (int column = 0; column < kGlyphWidth; ++column) {
        if (((glyph.rows[static_cast<size_t>(row)] >> (kGlyphWidth - 1 - column)) & 1) == 0) {
          continue;
        }
        for (int dy = 0; dy < scale; ++dy) {
          for (int dx = 0; dx < scale; ++dx) {
            at(left + column * scale + dx, 1 + row * scale + dy) = 2;
          }
        }
      }
    }
  }
  if (outline) {
    for (int my = 0; my < maskHeight; ++my) {
      for (int mx = 0; mx < maskWidth; ++mx) {
        if (at(mx, my) != 0) {
          continue;
        }
        bool touchesInk = false;
        for (int ny = my - 1; ny <= my + 1 && !touchesInk; ++ny) {
          for (int nx = mx - 1; nx <= mx + 1 && !touchesInk; ++nx) {
            touchesInk = nx >= 0 && ny >= 0 && nx < maskWidth && ny < maskHeight && at(nx, ny) == 2;
          }
        }
        if (touchesInk) {
          at(mx, my) = 1;
        }
      }
    }
  }
  const Rgba rim = {12, 12, 20, colour.a};
  for (int my = 0; my < maskHeight; ++my) {
    const long long py = static_cast<long long>(y) - 1 + my;
    if (py < 0 || py >= canvas.height) {
      continue;
    }
    for (int mx = 0; mx < maskWidth; ++mx) {
      const long long px = static_cast<long long>(x) - 1 + mx;
      const uint8_t cover = at(mx, my);
      if (cover == 0 || px < 0 || px >= canvas.width) {
        continue;
      }
      uint8_t* p = canvas.pixels + (static_cast<size_t>(py) * static_cast<size_t>(canvas.width) +
                                    static_cast<size_t>(px)) * 4;
      BlendPixel(p, cover == 2 ? colour : rim);
    }
  }
}

}  // namespace pixel_font
