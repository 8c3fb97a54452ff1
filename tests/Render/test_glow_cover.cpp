// Where bloom adds its glow: the cells of the small picture that a magnified
// draw would colour, merged into few rectangles.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "Render/GlowCover.h"

namespace {

// A black RGBA picture with the given texels lit in red (or only in alpha).
std::vector<uint8_t> Picture(int width, int height, const std::vector<std::pair<int, int>>& lit, bool alphaOnly = false) {
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  for (const auto& [x, y] : lit) {
    uint8_t* texel = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    texel[alphaOnly ? 3 : 0] = 1;
  }
  return rgba;
}

TEST(GlowCover, CellsAreThoseALitTexelOrItsNeighbourFalls) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> lit;
    std::vector<GlowRect> expected;
  } kCases[] = {
      {"nothing lit, nothing to add", {}, {}},
      {"inside a cell: that cell", {{20, 20}}, {{16, 16, 32, 32}}},
      {"on a cell's right edge: the next cell reads it too", {{31, 20}}, {{16, 16, 48, 32}}},
      {"on a cell's top edge: the cell above too", {{20, 16}}, {{16, 0, 32, 32}}},
      {"at a corner: four cells, one rectangle", {{15, 15}}, {{0, 0, 32, 32}}},
      {"two cells apart in a row: two rectangles", {{4, 4}, {52, 4}}, {{0, 0, 16, 16}, {48, 0, 64, 16}}},
      {"a column of runs of equal width merges", {{20, 4}, {20, 20}, {20, 36}}, {{16, 0, 32, 46}}},
      {"runs of different widths stay apart",
       {{4, 4}, {20, 4}, {4, 20}},
       {{0, 0, 32, 16}, {0, 16, 16, 32}}},
      {"the last, narrower cells end at the picture's edge", {{69, 45}}, {{64, 32, 70, 46}}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(FindGlowRects(Picture(70, 46, c.lit), 70, 46, 16), c.expected) << c.what;
  }
}

TEST(GlowCover, AlphaAloneIsNoGlowAndABadPictureHasNone) {
  EXPECT_TRUE(FindGlowRects(Picture(32, 32, {{5, 5}}, true), 32, 32, 16).empty()) << "the add changes no colour";
  EXPECT_TRUE(FindGlowRects(Picture(32, 16, {{5, 5}}), 32, 32, 16).empty()) << "fewer bytes than the size says";
  EXPECT_TRUE(FindGlowRects(Picture(32, 32, {{5, 5}}), 32, 32, 0).empty()) << "no cell size";
}

}  // namespace
