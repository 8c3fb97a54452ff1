// The texture tools' bitmap font: the captions' glyphs, text width, clipping
// at the picture's edges, case folding, the box for missing glyphs, blending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/PixelFont.h"
#include "tools/texgen/Captions.h"

namespace {

using pixel_font::Canvas;
using pixel_font::Rgba;

// Opaque white, so every inked pixel gets alpha 255.
constexpr Rgba kWhite = {255, 255, 255, 255};

// An RGBA picture for the font to paint into, transparent black to start.
struct Picture {
  // Pixels are RGBA, four bytes each, row after row. The sizes are multiplied as `size_t` so that
  // the products are not taken in `int`.
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

  // The canvas points into `pixels`, so it is valid only while this picture lives and the vector
  // is not resized.
  Canvas AsCanvas() { return Canvas{pixels.data(), width, height}; }
  // Returns the four bytes of pixel (x, y). Callers keep x and y inside the picture.
  const uint8_t* At(int x, int y) const {
    return pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  }
};

// Which pixels a text inks, as rows of '#' and '.', painted at the top left
// of a transparent picture one cell larger than the text, without outline.
std::string InkOf(std::string_view text, int scale = 1) {
  // One cell more than `TextWidth`, so ink that spills past the reported width still lands in the
  // picture and shows. Two results are equal only when both pictures have the same size and the
  // same inked pixels.
  const int width = pixel_font::TextWidth(text, scale) + pixel_font::kCellWidth * scale;
  Picture picture(width, pixel_font::kCellHeight * scale);
  pixel_font::PaintText(picture.AsCanvas(), 0, 0, text, kWhite, scale);
  std::string ink;
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      // A pixel counts as ink when its alpha is not zero, whatever its colour.
      ink.push_back(picture.At(x, y)[3] != 0 ? '#' : '.');
    }
    ink.push_back('\n');
  }
  return ink;
}

// A character the font has no glyph for.
constexpr char kUnknown = '\x7F';

// A printable name for a character in failure messages.
std::string Shown(char c) {
  // Printable ASCII is quoted. Anything else is shown as its code through `unsigned char`, so 0xE9
  // prints as 233 rather than a negative number.
  if (c >= 0x20 && c < 0x7F) {
    return std::string("'") + c + "'";
  }
  return "code " + std::to_string(static_cast<unsigned char>(c));
}

// Each caption line is built from its key hints by `LineText`. Every character in it must have a
// glyph and must not paint the missing-glyph box.
TEST(PixelFontGlyphs, EveryCaptionCharacterHasItsOwnGlyph) {
  const std::string box = InkOf(std::string(1, kUnknown));
  for (std::span<const captions::KeyHint> line : captions::kAllLines) {
    const std::string text = captions::LineText(line);
    for (char c : text) {
      EXPECT_TRUE(pixel_font::HasGlyph(c)) << Shown(c) << " in caption \"" << text << "\" has no glyph";
      EXPECT_NE(InkOf(std::string(1, c)), box)
          << Shown(c) << " in caption \"" << text << "\" paints as the missing-glyph box";
    }
  }
}

// There are 46 letters, digits and punctuation marks plus the four arrows. Each glyph is compared
// with every earlier one, and all are painted in pictures of the same size, so equal strings mean
// equal pixels.
TEST(PixelFontGlyphs, TheWholeSetIsThereAndNoTwoGlyphsLookAlike) {
  std::string set = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789:,.-/()!'+";
  set += {pixel_font::kArrowLeft, pixel_font::kArrowRight, pixel_font::kArrowUp, pixel_font::kArrowDown};
  const std::string box = InkOf(std::string(1, kUnknown));
  const std::string blank = InkOf(" ");
  // Space is the reference for "paints nothing", so it must itself have no ink.
  EXPECT_EQ(blank.find('#'), std::string::npos) << "space paints something:\n" << blank;
  std::vector<std::string> seen;
  for (char c : set) {
    const std::string ink = InkOf(std::string(1, c));
    EXPECT_NE(ink, box) << Shown(c) << " paints as the missing-glyph box";
    EXPECT_NE(ink, blank) << Shown(c) << " paints nothing";
    for (size_t i = 0; i < seen.size(); ++i) {
      EXPECT_NE(ink, seen[i]) << Shown(c) << " looks exactly like " << Shown(set[i]) << ":\n" << ink;
    }
    seen.push_back(ink);
  }
}

// Each pair has the same length and so the same picture size, which makes equal ink mean the same
// glyphs in the same places.
TEST(PixelFontGlyphs, LowerCasePaintsAsUpperCase) {
  const std::string lower = "abcdefghijklmnopqrstuvwxyz enter test drive";
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ENTER TEST DRIVE";
  EXPECT_EQ(InkOf(lower), InkOf(upper)) << "lower-case letters paint differently from capitals";
  EXPECT_EQ(InkOf("Esc Quit", 2), InkOf("ESC QUIT", 2)) << "mixed case at scale 2 differs from capitals";
}

// The box must have ink, or the comparisons with it would only test emptiness.
TEST(PixelFontGlyphs, UnknownCharactersPaintTheBoxInTheirOwnCell) {
  const std::string box = InkOf(std::string(1, kUnknown));
  EXPECT_NE(box.find('#'), std::string::npos) << "a character without a glyph paints nothing";
  // Characters outside the set: other punctuation, a control code, a byte above 127.
  for (char c : {'~', '@', '\n', '\t', static_cast<char>(0xE9)}) {
    EXPECT_FALSE(pixel_font::HasGlyph(c)) << Shown(c) << " is meant to have no glyph";
    EXPECT_EQ(InkOf(std::string(1, c)), box) << Shown(c) << " does not paint the missing-glyph box";
  }
  // In a line the box takes one cell and the letters after it stay in place.
  EXPECT_EQ(InkOf("A~B"), InkOf(std::string("A") + kUnknown + "B")) << "the box in a line paints differently";
  EXPECT_NE(InkOf("A~B"), InkOf("A B")) << "the box in a line vanished";
  EXPECT_EQ(pixel_font::TextWidth("A~B", 1), pixel_font::TextWidth("ABC", 1)) << "the box does not take one cell";
}

// Width is (6 × characters - 1) × scale, and 0 for empty text or a scale of 0 or less. For
// example, "ENTER" is 6 × 5 - 1 = 29, and "AB" at scale 3 is 11 × 3 = 33.
TEST(PixelFontWidth, AddsUpPerCharacterAndScales) {
  struct Case {
    std::string text;
    int scale;
    int width;
  };
  // A glyph is 5 pixels with one between neighbours; nothing after the last.
  const Case cases[] = {
      {"", 1, 0},       {"", 3, 0},         {"A", 1, 5},        {"A", 2, 10},       {"AB", 1, 11},
      {"AB", 3, 33},    {" ", 1, 5},        {"ENTER", 1, 29},   {"ENTER", 2, 58},   {"A~", 1, 11},
      {"A", 0, 0},      {"ABC", -2, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixel_font::TextWidth(c.text, c.scale), c.width)
        << "width of \"" << c.text << "\" at scale " << c.scale;
  }
  // Joining two texts adds one gap column between them, whatever the scale.
  for (int scale = 1; scale <= 3; ++scale) {
    // At scale 1, "TAB" (17) + gap (1) + " NEXT" (29) = 47 = 6 × 8 - 1. Every term scales
    // together.
    EXPECT_EQ(pixel_font::TextWidth("TAB NEXT", scale),
              pixel_font::TextWidth("TAB", scale) + scale + pixel_font::TextWidth(" NEXT", scale))
        << "widths do not add up at scale " << scale;
  }
}

// The picture has a 4-pixel margin on every side and the text is painted at (4, 4). The bounding
// box of all ink must then start there and match `TextWidth` and `TextHeight` exactly.
TEST(PixelFontWidth, InkSpansExactlyTheWidthAndHeight) {
  // W and M touch both side columns, so their ink reaches the text's edges.
  for (const std::string& text : {std::string("W"), std::string("WM"), std::string("MIW")}) {
    for (int scale = 1; scale <= 3; ++scale) {
      const int width = pixel_font::TextWidth(text, scale);
      const int height = pixel_font::TextHeight(scale);
      Picture picture(width + 8, height + 8);
      pixel_font::PaintText(picture.AsCanvas(), 4, 4, text, kWhite, scale);
      int left = picture.width;
      int right = -1;
      int top = picture.height;
      int bottom = -1;
      for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
          if (picture.At(x, y)[3] != 0) {
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
          }
        }
      }
      EXPECT_EQ(left, 4) << "\"" << text << "\" at scale " << scale << ": ink does not start at x";
      EXPECT_EQ(right - left + 1, width) << "\"" << text << "\" at scale " << scale << ": ink wider than TextWidth";
      EXPECT_EQ(top, 4) << "\"" << text << "\" at scale " << scale << ": ink does not start at y";
      EXPECT_EQ(bottom - top + 1, height) << "\"" << text << "\" at scale " << scale << ": ink not TextHeight tall";
    }
  }
}

// A picture 10 × 8 with 64 guard bytes of 0xA5 before and after it. Each painting is compared with
// the same text painted 60 pixels further in, into a picture 120 pixels larger each way, and read
// through a window of the small picture's size.
TEST(PixelFontClipping, PaintsOnlyInsideThePictureAndTheSameAsUnclipped) {
  // A small picture with guard bytes before and after it; every paint is
  // compared with the same paint into a large picture, seen through a window
  // of the small one's size, so clipping neither spills nor wraps to another row.
  constexpr int kWidth = 10;
  constexpr int kHeight = 8;
  constexpr size_t kGuard = 64;
  constexpr uint8_t kGuardByte = 0xA5;
  constexpr int kMargin = 60;
  struct Case {
    int x;
    int y;
    int scale;
    const char* where;
  };
  const Case cases[] = {
      {-7, 1, 1, "off the left edge"},   {6, 2, 1, "off the right edge"},     {1, -5, 2, "off the top"},
      {2, 5, 2, "off the bottom"},       {-4, -4, 2, "off the top left"},      {7, 6, 2, "off the bottom right"},
      {-30, 0, 1, "wholly to the left"}, {kWidth, 0, 1, "just past the right"}, {0, kHeight, 1, "just below"},
      {-20, -20, 4, "large over all of it"},
  };
  for (const Case& c : cases) {
    // The outline reaches one pixel past the ink, so it is checked at the edges as well.
    for (bool outline : {false, true}) {
      std::vector<uint8_t> memory(kGuard * 2 + static_cast<size_t>(kWidth * kHeight * 4), kGuardByte);
      // The picture starts grey and half transparent, so blending shows as well.
      std::fill(memory.begin() + kGuard, memory.end() - kGuard, uint8_t{128});
      pixel_font::PaintText(Canvas{memory.data() + kGuard, kWidth, kHeight}, c.x, c.y, "WAX", kWhite, c.scale,
                            outline);

      Picture large(kWidth + kMargin * 2, kHeight + kMargin * 2);
      std::fill(large.pixels.begin(), large.pixels.end(), uint8_t{128});
      pixel_font::PaintText(large.AsCanvas(), c.x + kMargin, c.y + kMargin, "WAX", kWhite, c.scale, outline);

      const std::string label = std::string(c.where) + (outline ? " with outline" : "");
      // Guard bytes are checked outward from the picture on both sides at once. The message gives
      // how far from the picture a stray write landed.
      for (size_t i = 0; i < kGuard; ++i) {
        ASSERT_EQ(memory[i], kGuardByte) << label << ": wrote before the picture, " << kGuard - i << " bytes ahead";
        ASSERT_EQ(memory[memory.size() - 1 - i], kGuardByte) << label << ": wrote " << kGuard - i << " bytes past it";
      }
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          // The same row-major offset as `Picture::At`, taken from the start of the picture, past
          // the guard.
          const uint8_t* small = memory.data() + kGuard + static_cast<size_t>(y * kWidth + x) * 4;
          const uint8_t* expected = large.At(x + kMargin, y + kMargin);
          ASSERT_TRUE(std::equal(small, small + 4, expected))
              << label << ": pixel (" << x << ", " << y << ") differs from the unclipped painting";
        }
      }
    }
  }
}

TEST(PixelFontBlending, TextLiesOverWhatIsThere) {
  struct Case {
    Rgba under;
    Rgba text;
    Rgba result;
    const char* what;
  };
  const Case cases[] = {
      {{30, 60, 150, 190}, {255, 204, 64, 255}, {255, 204, 64, 255}, "opaque text on a translucent panel"},
      {{0, 0, 0, 0}, {200, 100, 50, 128}, {200, 100, 50, 128}, "half-clear text on nothing keeps its colour"},
      {{0, 0, 200, 255}, {200, 0, 0, 0}, {0, 0, 200, 255}, "invisible text changes nothing"},
      {{0, 0, 200, 255}, {200, 0, 0, 51}, {40, 0, 160, 255}, "a fifth of red over opaque blue"},
      {{0, 0, 200, 128}, {200, 0, 0, 128}, {134, 0, 66, 192}, "half over half: weighted by what shows"},
  };
  for (const Case& c : cases) {
    // A full stop's ink covers a 2 x 2 square at the glyph's (1, 5).
    Picture picture(6, 8);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
      picture.pixels[i] = c.under.r;
      picture.pixels[i + 1] = c.under.g;
      picture.pixels[i + 2] = c.under.b;
      picture.pixels[i + 3] = c.under.a;
    }
    pixel_font::PaintText(picture.AsCanvas(), 0, 0, ".", c.text, 1);
    const uint8_t* inked = picture.At(1, 5);
    const uint8_t* clear = picture.At(0, 0);
    EXPECT_EQ(inked[0], c.result.r) << c.what << ": red";
    EXPECT_EQ(inked[1], c.result.g) << c.what << ": green";
    EXPECT_EQ(inked[2], c.result.b) << c.what << ": blue";
    EXPECT_EQ(inked[3], c.result.a) << c.what << ": alpha";
    EXPECT_TRUE(clear[0] == c.under.r && clear[1] == c.under.g && clear[2] == c.under.b && clear[3] == c.under.a)
        << c.what << ": a pixel away from the ink changed";
  }
}

// "T+" is painted once plain and once with an outline. Every pixel of the outlined picture is then
// judged by where it lies in the plain one: on the ink, next to it, or further away.
TEST(PixelFontBlending, OutlineRingsTheInkOnePixelWideAndLeavesTheInkAlone) {
  for (int scale = 1; scale <= 2; ++scale) {
    const std::string text = "T+";
    Picture plain(40, 24);
    Picture ringed(40, 24);
    pixel_font::PaintText(plain.AsCanvas(), 3, 3, text, kWhite, scale, false);
    pixel_font::PaintText(ringed.AsCanvas(), 3, 3, text, kWhite, scale, true);
    for (int y = 0; y < plain.height; ++y) {
      for (int x = 0; x < plain.width; ++x) {
        const bool ink = plain.At(x, y)[3] != 0;
        bool nextToInk = false;
        // The 3 × 3 neighbourhood is clamped at the picture's edges. It includes the pixel itself,
        // but inked pixels take the first branch.
        for (int ny = std::max(0, y - 1); ny <= std::min(plain.height - 1, y + 1); ++ny) {
          for (int nx = std::max(0, x - 1); nx <= std::min(plain.width - 1, x + 1); ++nx) {
            nextToInk = nextToInk || plain.At(nx, ny)[3] != 0;
          }
        }
        const uint8_t* p = ringed.At(x, y);
        if (ink) {
          EXPECT_TRUE(std::equal(p, p + 4, plain.At(x, y)))
              << "scale " << scale << ": the outline changed an inked pixel at (" << x << ", " << y << ")";
        } else if (nextToInk) {
          // Even at scale 2 the ring is one pixel wide, dark in every channel and opaque. Anything
          // beyond it must stay transparent.
          EXPECT_TRUE(p[3] == 255 && p[0] < 40 && p[1] < 40 && p[2] < 40)
              << "scale " << scale << ": pixel (" << x << ", " << y << ") beside the ink is not dark and opaque";
        } else {
          EXPECT_EQ(p[3], 0) << "scale " << scale << ": the outline reaches (" << x << ", " << y
                             << "), more than a pixel from the ink";
        }
      }
    }
  }
}

}  // namespace
