/*
 * Reads and writes the font list and each font's metrics text, line by line through CPLineReader,
 * with fields split at TAB by CPTokenizer. The list parser makes one entry per line and fills
 * spacing, layer offset and extra cell width only for the fields present, so missing trailing
 * fields keep the struct's defaults. The metrics parser requires the four key lines in the order
 * kMetricsKeys holds before it reads glyph lines. Each writer emits the same keys and field order,
 * with CRLF line ends.
 */
#include "Interface/FontFiles.h"

#include "Core/LineReader.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"

namespace {

constexpr const char* kFieldSeparator = "\t";
constexpr const char* kSpaceWord = "space";
// Indexed by position: entry i is the key ParseFontMetrics expects on line i and WriteFontMetrics
// writes there, matching the order of the values arrays in both.
const char* const kMetricsKeys[4] = {"width", "height", "x", "y"};

}  // namespace

std::vector<FontListEntry> ParseFontList(const uint8_t* data, size_t size) {
  std::vector<FontListEntry> fonts;
  CPLineReader reader(data, size);
  std::string line;
  while (reader.ReadLine(line)) {
    // The true argument lets quotes group a field, so a name quoted by QuoteToken in WriteFontList
    // reads back as one field.
    CPTokenizer fields(line, kFieldSeparator, true);
    FontListEntry entry;
    std::string field;
    fields.NextToken(entry.name);
    // Only a line that ends after the name keeps the default spacing: an
    // empty field reads as 0 like any text that is not a number.
    if (fields.NextToken(field)) {
      entry.spacing = static_cast<float>(ParseDouble(field.c_str()));
    }
    if (fields.NextToken(field)) {
      entry.layerOffset = ParseInt(field.c_str());
    }
    if (fields.NextToken(field)) {
      entry.extraCellWidth = ParseInt(field.c_str());
    }
    fonts.push_back(entry);
  }
  return fonts;
}

std::string WriteFontList(const std::vector<FontListEntry>& fonts) {
  std::string text;
  for (const FontListEntry& entry : fonts) {
    // All four fields are written every time, so a list read back never falls back to the default
    // spacing of 2. The name is quoted against TABs.
    text += QuoteToken(entry.name, kFieldSeparator) + "\t" + FormatFloat(entry.spacing) + "\t" +
            std::to_string(entry.layerOffset) + "\t" + std::to_string(entry.extraCellWidth) + "\r\n";
  }
  return text;
}

bool ParseFontMetrics(const uint8_t* data, size_t size, FontMetrics& metrics) {
  CPLineReader reader(data, size);
  std::string line;
  // Pointers in key order let one loop check each key and store its number in the matching field.
  int* const values[4] = {&metrics.textureWidth, &metrics.textureHeight, &metrics.cellWidth, &metrics.cellHeight};
  for (int i = 0; i < 4; ++i) {
    if (!reader.ReadLine(line)) {
      return false;
    }
    CPTokenizer fields(line, kFieldSeparator, false);
    std::string key;
    std::string value;
    fields.NextToken(key);
    fields.NextToken(value);
    if (key != kMetricsKeys[i]) {
      return false;
    }
    *values[i] = ParseInt(value.c_str());
  }
  // Cleared so that a metrics struct reused across fonts holds only this file's glyphs.
  metrics.glyphs.clear();
  // Stops after FONT_CELLS lines (16 x 10 = 160) even if the file has more. A shorter file leaves
  // the later cells without glyphs.
  while (metrics.glyphs.size() < static_cast<size_t>(FONT_CELLS) && reader.ReadLine(line)) {
    // Glyph lines know no quotes: a double quote is a character like any other.
    CPTokenizer fields(line, kFieldSeparator, false);
    std::string character;
    std::string width;
    fields.NextToken(character);
    fields.NextToken(width);
    FontGlyph glyph;
    // Checked before the first-byte rule, so a field reading "space" gives 32, not 's'.
    if (character == kSpaceWord) {
      glyph.character = ' ';
    } else if (!character.empty()) {
      // Only the first byte counts: "ab" gives 'a', and an empty field leaves the character at 0.
      glyph.character = static_cast<uint8_t>(character[0]);
    }
    glyph.width = static_cast<float>(ParseDouble(width.c_str()));
    metrics.glyphs.push_back(glyph);
  }
  return true;
}

std::string WriteFontMetrics(const FontMetrics& metrics) {
  std::string text;
  const int values[4] = {metrics.textureWidth, metrics.textureHeight, metrics.cellWidth, metrics.cellHeight};
  for (int i = 0; i < 4; ++i) {
    text += std::string(kMetricsKeys[i]) + "\t" + std::to_string(values[i]) + "\r\n";
  }
  for (const FontGlyph& glyph : metrics.glyphs) {
    // Mirrors the read: 32 goes out as the word, and any other code goes out as one raw byte,
    // including 0.
    const std::string character =
        glyph.character == ' ' ? std::string(kSpaceWord) : std::string(1, static_cast<char>(glyph.character));
    text += character + "\t" + FormatFloat(glyph.width) + "\r\n";
  }
  return text;
}
