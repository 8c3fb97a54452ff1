/*
 * Builds a mip chain on the processor by box filtering. BuildMipLevels checks the top level, then
 * halves repeatedly, each new level made from the one just before it.
 */
#include "Platform/MipChain.h"

#include <algorithm>
#include <cstddef>

namespace {

GfxImageLevel HalveLevel(const GfxImageLevel& above) {
  GfxImageLevel level;
  level.width = std::max(1, above.width / 2);
  level.height = std::max(1, above.height / 2);
  level.bytes.resize(static_cast<size_t>(level.width) * static_cast<size_t>(level.height) * 4);
  const size_t stride = static_cast<size_t>(above.width) * 4;
  for (int y = 0; y < level.height; ++y) {
    // When the side above is 1, both rows clamp to row 0, so that texel is averaged with itself.
    // On an odd side such as 5, the halved 2 rows read rows 0 to 3 and row 4 drops out.
    const uint8_t* row0 = above.bytes.data() + static_cast<size_t>(std::min(2 * y, above.height - 1)) * stride;
    const uint8_t* row1 = above.bytes.data() + static_cast<size_t>(std::min(2 * y + 1, above.height - 1)) * stride;
    uint8_t* out = level.bytes.data() + static_cast<size_t>(y) * static_cast<size_t>(level.width) * 4;
    for (int x = 0; x < level.width; ++x) {
      const size_t col0 = static_cast<size_t>(std::min(2 * x, above.width - 1)) * 4;
      const size_t col1 = static_cast<size_t>(std::min(2 * x + 1, above.width - 1)) * 4;
      for (size_t c = 0; c < 4; ++c) {
        const unsigned sum = row0[col0 + c] + row0[col1 + c] + row1[col0 + c] + row1[col1 + c];
        // Adding 2 rounds to nearest: a sum of 6 gives 2, a sum of 5 gives 1.
        out[static_cast<size_t>(x) * 4 + c] = static_cast<uint8_t>((sum + 2) / 4);
      }
    }
  }
  return level;
}

}  // namespace

std::vector<GfxImageLevel> BuildMipLevels(const GfxImageLevel& top) {
  std::vector<GfxImageLevel> levels;
  if (top.width <= 0 || top.height <= 0 ||
      top.bytes.size() < static_cast<size_t>(top.width) * static_cast<size_t>(top.height) * 4) {
    return levels;
  }
  const GfxImageLevel* above = &top;
  while (above->width > 1 || above->height > 1) {
    levels.push_back(HalveLevel(*above));
    // above is re-pointed at the newest level after every push, since push_back can move the
    // earlier ones; e.g. a 5x3 top gives 2x1, then 1x1.
    above = &levels.back();
  }
  return levels;
}
