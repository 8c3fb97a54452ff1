#pragma once
// The two text files of the bitmap fonts, read and written in one place so
// that the font tool, the tests and the game agree on them.
//
// "Data\\Fonts\\fonts.dat" lists the fonts, one per line, TAB-separated:
// name, spacing in pixels (2 when the line has only the name), layer offset
// (the font draws in layer 201 + offset), extra cell width in pixels.
//
// "Data\\Fonts\\<name>.fnt" gives the metrics: four key lines "width",
// "height" (the texture's size), "x", "y" (a cell's size), then one line per
// cell of the 16 x 10 grid, row by row: the character and its width in
// pixels. The character is the word "space" for 32, else the field's first
// byte (any 8-bit code), or 0 for an empty field.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int FONT_COLUMNS = 16;
constexpr int FONT_ROWS = 10;
constexpr int FONT_CELLS = FONT_COLUMNS * FONT_ROWS;

struct FontListEntry {
  std::string name;
  float spacing = 2.0f;
  int layerOffset = 0;
  int extraCellWidth = 0;
};

struct FontGlyph {
  uint8_t character = 0;
  float width = 0.0f;
};

struct FontMetrics {
  int textureWidth = 0;
  int textureHeight = 0;
  int cellWidth = 0;
  int cellHeight = 0;
  // Cells in grid order; at most FONT_CELLS are read.
  std::vector<FontGlyph> glyphs;
};

std::vector<FontListEntry> ParseFontList(const uint8_t* data, size_t size);
std::string WriteFontList(const std::vector<FontListEntry>& fonts);

// False when the file has no first line or its first four keys are not
// "width", "height", "x" and "y" in this order.
bool ParseFontMetrics(const uint8_t* data, size_t size, FontMetrics& metrics);
std::string WriteFontMetrics(const FontMetrics& metrics);
