// The mip chain made on the processor: level sizes down to 1x1 (odd and
// non-square sizes too), the rounded 2x2 means, and levels it cannot use.
#include <gtest/gtest.h>

#include "Platform/MipChain.h"

namespace {

GfxImageLevel Level(int width, int height, std::vector<uint8_t> bytes) {
  GfxImageLevel level;
  level.width = width;
  level.height = height;
  level.bytes = std::move(bytes);
  return level;
}

GfxImageLevel Filled(int width, int height, uint8_t value) {
  return Level(width, height, std::vector<uint8_t>(static_cast<size_t>(width * height * 4), value));
}

TEST(MipChain, LevelsHalveDownToOneByOne) {
  const struct {
    int width, height;
    std::vector<std::pair<int, int>> sizes;
  } cases[] = {
      {4, 4, {{2, 2}, {1, 1}}},
      {8, 2, {{4, 1}, {2, 1}, {1, 1}}},
      {5, 3, {{2, 1}, {1, 1}}},
      {1, 1, {}},
  };
  for (const auto& c : cases) {
    const std::vector<GfxImageLevel> levels = BuildMipLevels(Filled(c.width, c.height, 7));
    ASSERT_EQ(levels.size(), c.sizes.size()) << c.width << "x" << c.height;
    for (size_t i = 0; i < levels.size(); ++i) {
      EXPECT_EQ(levels[i].width, c.sizes[i].first);
      EXPECT_EQ(levels[i].height, c.sizes[i].second);
      EXPECT_EQ(levels[i].bytes, std::vector<uint8_t>(static_cast<size_t>(levels[i].width * levels[i].height * 4), 7))
          << "an even colour stays as it is";
    }
  }
}

TEST(MipChain, EachTexelIsTheRoundedMeanOfItsBlock) {
  // 2x2: one channel each of 0, 1, 2, 255; alpha 255, 255, 0, 0.
  const GfxImageLevel top = Level(2, 2, {0, 10, 0, 255, 1, 20, 0, 255, 2, 30, 255, 0, 255, 41, 0, 0});
  const std::vector<GfxImageLevel> levels = BuildMipLevels(top);
  ASSERT_EQ(levels.size(), 1u);
  EXPECT_EQ(levels[0].bytes, (std::vector<uint8_t>{65, 25, 64, 128}));

  // One row: the row stands for both of its block, so the texel is the mean
  // of the pair; an odd last column falls away as the size halves down.
  const GfxImageLevel row = Level(3, 1, {0, 0, 0, 0, 100, 100, 100, 100, 9, 9, 9, 9});
  const std::vector<GfxImageLevel> rowLevels = BuildMipLevels(row);
  ASSERT_EQ(rowLevels.size(), 1u);
  EXPECT_EQ(rowLevels[0].bytes, (std::vector<uint8_t>{50, 50, 50, 50}));
}

TEST(MipChain, AShortOrEmptyLevelGetsNoChain) {
  EXPECT_TRUE(BuildMipLevels(Level(4, 4, std::vector<uint8_t>(10, 0))).empty());
  EXPECT_TRUE(BuildMipLevels(Level(0, 4, {})).empty());
}

}  // namespace
