// Where bloom adds its glow: the cells of the small picture that a magnified
// draw would colour, merged into few rectangles.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Render/GlowCover.h"

namespace {

// A black RGBA picture with the given texels lit in red (or only in alpha).
std::vector<uint8_t> Picture(int width, int height, const std::vector<std::pair<int, int>>& lit, bool alphaOnly = false) {
  // Zeroed bytes, so every texel starts black with alpha 0; the sizes are widened to size_t before
  // they are multiplied, so the product is never formed in int.
  std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  for (const auto& [x, y] : lit) {
    // Row-major, four bytes a texel: in a 70-wide picture, texel (20, 20) starts at byte (20 × 70
    // + 20) × 4 = 5680.
    uint8_t* texel = &rgba[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    texel[alphaOnly ? 3 : 0] = 1;
  }
  return rgba;
}

// Cells are 16-texel squares from the origin, and a rectangle reads {left, top, right, bottom}
// with the right and bottom edges exclusive. A texel on a cell's border row or column also lights
// the neighbour across that border, so (31, 20) gives the cells 16..32 and 32..48 across, which is
// {16, 16, 48, 32}.
TEST(GlowCover, CellsAreThoseALitTexelOrItsNeighbourFalls) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> lit;
    // Runs merge downward only when their widths are equal: (4, 4) and (20, 4) make the run 0..32
    // on the top row, and (4, 20) makes the run 0..16 below it, so there are two rectangles.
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
  // 70 × 46 is no multiple of 16, so the last column of cells is 64..70 and the last row 32..46:
  // (69, 45) gives {64, 32, 70, 46}, and the column of runs ends at 46, not 48.
  for (const auto& c : kCases) {
    EXPECT_EQ(FindGlowRects(Picture(70, 46, c.lit), 70, 46, 16), c.expected) << c.what;
  }
}

TEST(GlowCover, AlphaAloneIsNoGlowAndABadPictureHasNone) {
  // Three ways to get nothing: a texel lit only in alpha, a 32 × 16 buffer of 2048 bytes passed as
  // 32 × 32 (which needs 4096), and a cell size of 0.
  EXPECT_TRUE(FindGlowRects(Picture(32, 32, {{5, 5}}, true), 32, 32, 16).empty()) << "the add changes no colour";
  EXPECT_TRUE(FindGlowRects(Picture(32, 16, {{5, 5}}), 32, 32, 16).empty()) << "fewer bytes than the size says";
  EXPECT_TRUE(FindGlowRects(Picture(32, 32, {{5, 5}}), 32, 32, 0).empty()) << "no cell size";
}

// The texels the first bloom pass can leave something of: brighter than the
// threshold, as the eye weighs the channels, with two levels of slack for
// rounding; without a threshold, every texel that is not black.
TEST(GlowCover, BrightTexelsAreJudgedByTheirWeightedBrightness) {
  // Each case is a two-texel row whose second texel holds the colour under test. The grey cases
  // count levels against 0.72 × 255 = 183.6: 184 is at the threshold, 182 is two levels under and
  // still bright, 181 is three under and not.
  const struct {
    const char* what;
    uint8_t r, g, b;
    float threshold;
    bool bright;
  } kCases[] = {
      {"white over 0.72", 255, 255, 255, 0.72f, true},
      {"pure red is dark to the eye (0.30)", 255, 0, 0, 0.72f, false},
      {"yellow (0.89)", 255, 255, 0, 0.72f, true},
      {"grey well under (0.69)", 176, 176, 176, 0.72f, false},
      {"grey at 0.72 counts: filtering may round it up", 184, 184, 184, 0.72f, true},
      {"grey a level or two under 0.72 counts too", 182, 182, 182, 0.72f, true},
      {"three levels under no longer", 181, 181, 181, 0.72f, false},
      {"the faintest colour over a threshold of 0", 0, 1, 0, 0.0f, true},
      {"black never", 0, 0, 0, 0.0f, false},
      {"grey 0.47 over a threshold of 0.4, though every byte is under 128", 120, 120, 120, 0.4f, true},
      {"the faintest colour without a threshold", 0, 0, 1, -1.0f, true},
      {"black without a threshold", 0, 0, 0, -1.0f, false},
  };
  for (const auto& c : kCases) {
    // Texel 0 is opaque black, a neighbour that has to stay unset whatever the threshold.
    const std::vector<uint8_t> rgba = {0, 0, 0, 255, c.r, c.g, c.b, 255};
    const GlowMask mask = BrightMask(rgba, 2, 1, c.threshold);
    ASSERT_EQ(mask.Width(), 2) << c.what;
    EXPECT_EQ(mask.Get(1, 0), c.bright) << c.what;
    EXPECT_FALSE(mask.Get(0, 0)) << c.what << ": its black neighbour";
  }
  // Twelve bytes for a 2 × 2 picture that needs sixteen.
  EXPECT_TRUE(BrightMask(std::vector<uint8_t>(12, 255), 2, 2, 0.5f).Empty()) << "fewer bytes than the size says";
}

// The set texels of a mask after spreading, as rows of '#' and '.'.
std::string Spread(int width, int height, const std::vector<std::pair<int, int>>& set, int across, int down) {
  // Marks the given texels in a fresh mask, spreads them, and prints the mask row by row, each row
  // closed by '/', so a case's expected text reads like the picture.
  GlowMask mask(width, height);
  for (const auto& [x, y] : set) {
    mask.Set(x, y);
  }
  mask.Spread(across, down);
  std::string rows;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      rows += mask.Get(x, y) ? '#' : '.';
    }
    rows += '/';
  }
  return rows;
}

// Each case spreads the single texel (5, 2) of a 12 × 5 mask: a reach of 2 across sets x 3..7 on
// row 2, a reach of 1 down sets rows 1..3 of column 5, and 1 and 1 together set a 3 × 3 block.
TEST(GlowCover, ASpreadMaskReachesAsFarAsTheFilterAndNoFurther) {
  const struct {
    const char* what;
    int across;
    int down;
    const char* expected;
  } kCases[] = {
      {"no reach", 0, 0, "............/............/.....#....../............/............/"},
      {"across only", 2, 0, "............/............/...#####..../............/............/"},
      {"down only", 0, 1, "............/.....#....../.....#....../.....#....../............/"},
      {"both: a rectangle, as two passes in turn make it", 1, 1,
       "............/....###...../....###...../....###...../............/"},
      {"beyond the edges it stops at them", 9, 7, "############/############/############/############/############/"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(Spread(12, 5, {{5, 2}}, c.across, c.down), c.expected) << c.what;
  }
  // Rows longer than one machine word: the spread crosses from word to word
  // both ways, and stops at the right edge of a row that ends inside one.
  const std::string wide = Spread(130, 1, {{62, 0}, {66, 0}, {128, 0}}, 3, 0);
  // A reach of 3 turns 62 and 66 into 59..65 and 63..69, one run of 11 across texel 64. Texel 128
  // would reach 125..131, but the row ends at 129, leaving 5. The row adds up: 59 + 11 + 55 + 5 =
  // 130.
  EXPECT_EQ(wide, std::string(59, '.') + std::string(11, '#') + std::string(55, '.') + std::string(5, '#') + "/");
  EXPECT_EQ(Spread(130, 1, {{0, 0}}, 70, 0), std::string(71, '#') + std::string(59, '.') + "/")
      << "a reach longer than a word";
}

TEST(GlowCover, MaskRectsAreThoseOfThePictureItCameFrom) {
  const std::vector<uint8_t> picture = Picture(70, 46, {{4, 4}, {20, 36}, {69, 45}});
  EXPECT_EQ(FindMaskRects(BrightMask(picture, 70, 46, -1.0f), 16), FindGlowRects(picture, 70, 46, 16));
  EXPECT_TRUE(FindMaskRects(GlowMask(), 16).empty()) << "an empty mask";
}

TEST(GlowCover, ManyRectanglesBecomeTheOneRoundThemAndFewStayAsTheyAre) {
  const std::vector<GlowRect> three = {GlowRect{16, 0, 32, 16}, GlowRect{0, 32, 16, 48}, GlowRect{48, 16, 70, 46}};
  EXPECT_EQ(AtMostRects(three, 3), three) << "as many as allowed are drawn one by one";
  // The rectangle round all three takes the smallest left and top (0 and 0) and the largest right
  // and bottom (70 and 48).
  EXPECT_EQ(AtMostRects(three, 2), std::vector<GlowRect>{(GlowRect{0, 0, 70, 48})})
      << "past the limit, one rectangle holds every cell of them";
  EXPECT_TRUE(AtMostRects({}, 0).empty()) << "nothing to draw stays nothing";
}

}  // namespace
