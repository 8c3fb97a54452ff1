// kordavan_fontgen <TrueType folder> <Data folder>: makes the game's bitmap
// fonts from TrueType fonts. For each font it writes
//   <Data folder>/Textures/<name>.tga  white glyphs on transparent black,
//                                      16 x 10 cells, row by row;
//   <Data folder>/Fonts/<name>.fnt     the metrics: texture and cell sizes,
//                                      then each cell's character and width;
// and the list <Data folder>/Fonts/fonts.dat.
//
// The cells hold the 95 printable ASCII characters, then the 64 Cyrillic
// letters of code page 1251 (0xC0 to 0xFF); the last cell stays empty. A
// glyph's width is its advance rounded to whole pixels, so that texts stay
// on the pixel grid; the cell leaves room for the spacing, over which
// neighbouring quads overlap.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "Interface/FontFiles.h"
#include "tools/common/TgaPainter.h"

namespace {

struct FontSpec {
  const char* name;
  const char* file;
  float pixelHeight;
};

// The body text, the titles, and the bold display face of buttons and counters.
const FontSpec kFonts[] = {
    {"body", "DejaVuSans.ttf", 16.0f},
    {"title", "DejaVuSerif-Bold.ttf", 32.0f},
    {"display", "DejaVuSans-Bold.ttf", 24.0f},
};
constexpr float kSpacing = 2.0f;

// The 8-bit characters of the cells, in cell order.
std::vector<uint8_t> CellCharacters() {
  std::vector<uint8_t> characters;
  for (int c = 0x20; c <= 0x7E; ++c) {
    characters.push_back(static_cast<uint8_t>(c));
  }
  for (int c = 0xC0; c <= 0xFF; ++c) {
    characters.push_back(static_cast<uint8_t>(c));
  }
  return characters;
}

// The Unicode letter of a code page 1251 byte: ASCII stays, 0xC0..0xFF are
// А..я.
int Codepoint(uint8_t c) { return c >= 0xC0 ? 0x410 + (c - 0xC0) : c; }

bool ReadFile(const std::filesystem::path& path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes.empty();
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

bool MakeFont(const FontSpec& spec, const std::filesystem::path& ttfFolder, const std::filesystem::path& data) {
  std::vector<unsigned char> ttf;
  if (!ReadFile(ttfFolder / spec.file, ttf)) {
    std::fprintf(stderr, "fontgen: cannot read %s (install the package fonts-dejavu-core)\n",
                 (ttfFolder / spec.file).string().c_str());
    return false;
  }
  stbtt_fontinfo font;
  if (stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)) == 0) {
    std::fprintf(stderr, "fontgen: %s is no TrueType font\n", spec.file);
    return false;
  }
  const float scale = stbtt_ScaleForPixelHeight(&font, spec.pixelHeight);
  int ascent = 0;
  int descent = 0;
  int lineGap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
  const int baseline = static_cast<int>(std::ceil(static_cast<float>(ascent) * scale));
  const int cellHeight = baseline + static_cast<int>(std::ceil(static_cast<float>(-descent) * scale)) + 1;

  const std::vector<uint8_t> characters = CellCharacters();
  FontMetrics metrics;
  int widest = 0;
  for (uint8_t c : characters) {
    int advance = 0;
    int bearing = 0;
    stbtt_GetCodepointHMetrics(&font, Codepoint(c), &advance, &bearing);
    FontGlyph glyph;
    glyph.character = c;
    glyph.width = std::round(static_cast<float>(advance) * scale);
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetCodepointBitmapBox(&font, Codepoint(c), scale, scale, &x0, &y0, &x1, &y1);
    widest = std::max({widest, static_cast<int>(glyph.width), x1});
    metrics.glyphs.push_back(glyph);
  }
  // Room for the widest glyph, the spacing its quad reaches over, and one
  // clear column so that filtering never picks up the next cell.
  metrics.cellWidth = widest + static_cast<int>(kSpacing) + 1;
  metrics.cellHeight = cellHeight;
  metrics.textureWidth = metrics.cellWidth * FONT_COLUMNS;
  metrics.textureHeight = metrics.cellHeight * FONT_ROWS;

  const size_t width = static_cast<size_t>(metrics.textureWidth);
  const size_t height = static_cast<size_t>(metrics.textureHeight);
  std::vector<uint8_t> coverage(width * height, 0);
  for (size_t cell = 0; cell < characters.size(); ++cell) {
    const int codepoint = Codepoint(characters[cell]);
    int x0 = 0;
    int y0 = 0;
    int x1 = 0;
    int y1 = 0;
    stbtt_GetCodepointBitmapBox(&font, codepoint, scale, scale, &x0, &y0, &x1, &y1);
    const int glyphWidth = x1 - x0;
    const int glyphHeight = y1 - y0;
    if (glyphWidth <= 0 || glyphHeight <= 0) {
      continue;
    }
    // A glyph that starts left of its pen is moved right into its cell.
    const int left = static_cast<int>(cell % FONT_COLUMNS) * metrics.cellWidth + std::max(x0, 0);
    const int top = static_cast<int>(cell / FONT_COLUMNS) * metrics.cellHeight + std::max(baseline + y0, 0);
    const int drawnWidth = std::min(glyphWidth, metrics.cellWidth - std::max(x0, 0) - 1);
    const int drawnHeight = std::min(glyphHeight, metrics.cellHeight - std::max(baseline + y0, 0));
    if (drawnWidth <= 0 || drawnHeight <= 0) {
      continue;
    }
    std::vector<uint8_t> glyph(static_cast<size_t>(glyphWidth) * static_cast<size_t>(glyphHeight), 0);
    stbtt_MakeCodepointBitmap(&font, glyph.data(), glyphWidth, glyphHeight, glyphWidth, scale, scale, codepoint);
    for (int y = 0; y < drawnHeight; ++y) {
      for (int x = 0; x < drawnWidth; ++x) {
        coverage[static_cast<size_t>(top + y) * width + static_cast<size_t>(left + x)] =
            glyph[static_cast<size_t>(y) * static_cast<size_t>(glyphWidth) + static_cast<size_t>(x)];
      }
    }
  }
  std::vector<uint8_t> pixels(width * height * 4, 0);
  for (size_t i = 0; i < coverage.size(); ++i) {
    pixels[i * 4 + 0] = 255;
    pixels[i * 4 + 1] = 255;
    pixels[i * 4 + 2] = 255;
    pixels[i * 4 + 3] = coverage[i];
  }
  const std::string texture = (data / "Textures" / (std::string(spec.name) + ".tga")).string();
  if (!WriteTgaFile(texture, metrics.textureWidth, metrics.textureHeight, pixels, "fontgen")) {
    return false;
  }
  return WriteText(data / "Fonts" / (std::string(spec.name) + ".fnt"), WriteFontMetrics(metrics));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: kordavan_fontgen <TrueType folder> <Data folder>\n");
    return 2;
  }
  const std::filesystem::path ttfFolder = argv[1];
  const std::filesystem::path data = argv[2];
  std::error_code error;
  std::filesystem::create_directories(data / "Textures", error);
  std::filesystem::create_directories(data / "Fonts", error);
  std::vector<FontListEntry> list;
  for (const FontSpec& spec : kFonts) {
    if (!MakeFont(spec, ttfFolder, data)) {
      return 1;
    }
    FontListEntry entry;
    entry.name = spec.name;
    entry.spacing = kSpacing;
    list.push_back(entry);
  }
  if (!WriteText(data / "Fonts" / "fonts.dat", WriteFontList(list))) {
    std::fprintf(stderr, "fontgen: cannot write the font list\n");
    return 1;
  }
  return 0;
}
