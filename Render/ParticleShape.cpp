#include "Render/ParticleShape.h"

#include <algorithm>
#include <cmath>

#include "Platform/MipChain.h"

namespace {

constexpr float kNoCut = 2.0f;
// A sample reads texels up to one texel from it, across and down.
constexpr float kFilterReach = 1.0f;
// Levels whose frames are this few texels across are not cut.
constexpr float kSmallestFrame = 4.0f;

// The cut that one level allows, in the frame's half-sizes: past every
// texel with any alpha, in any frame, by what filtering carries it. A texel
// of the next frame (or, at the sheet's edge, of the opposite edge, which a
// repeating texture reads) counts where it lies from this frame's centre.
float LevelCut(const GfxImageLevel& level, int columns, int rows) {
  const float frameW = static_cast<float>(level.width) / static_cast<float>(columns);
  const float frameH = static_cast<float>(level.height) / static_cast<float>(rows);
  if (frameW < kSmallestFrame || frameH < kSmallestFrame) {
    return kNoCut;
  }
  float cut = 1.0f;
  for (int row = 0; row < rows; ++row) {
    for (int column = 0; column < columns; ++column) {
      const float centreX = (static_cast<float>(column) + 0.5f) * frameW;
      const float centreY = (static_cast<float>(row) + 0.5f) * frameH;
      // The frame and one texel round it.
      const int x0 = static_cast<int>(std::floor(centreX - frameW / 2.0f)) - 1;
      const int x1 = static_cast<int>(std::ceil(centreX + frameW / 2.0f)) + 1;
      const int y0 = static_cast<int>(std::floor(centreY - frameH / 2.0f)) - 1;
      const int y1 = static_cast<int>(std::ceil(centreY + frameH / 2.0f)) + 1;
      for (int y = y0; y < y1; ++y) {
        const int wrappedY = ((y % level.height) + level.height) % level.height;
        for (int x = x0; x < x1; ++x) {
          const int wrappedX = ((x % level.width) + level.width) % level.width;
          const size_t at = (static_cast<size_t>(wrappedY) * static_cast<size_t>(level.width) +
                             static_cast<size_t>(wrappedX)) * 4 + 3;
          if (level.bytes[at] == 0) {
            continue;
          }
          const float u = std::fabs(static_cast<float>(x) + 0.5f - centreX) / (frameW / 2.0f);
          const float v = std::fabs(static_cast<float>(y) + 0.5f - centreY) / (frameH / 2.0f);
          const float reach = kFilterReach * (2.0f / frameW + 2.0f / frameH);
          cut = std::max(cut, u + v + reach);
          if (cut >= kNoCut) {
            return kNoCut;
          }
        }
      }
    }
  }
  return cut;
}

}  // namespace

ParticleShape::ParticleShape(const GfxImage& image, int columns, int rows) {
  if (image.format != GfxFormat::RGBA8 || image.levels.empty() || columns < 1 || rows < 1) {
    return;
  }
  const GfxImageLevel& top = image.levels.front();
  if (top.width < 1 || top.height < 1 ||
      top.bytes.size() < static_cast<size_t>(top.width) * static_cast<size_t>(top.height) * 4) {
    return;
  }
  std::vector<GfxImageLevel> made;
  if (image.levels.size() == 1 && image.makeMips) {
    made = BuildMipLevels(top);
  }
  frameTexels = static_cast<float>(top.width) / static_cast<float>(columns);
  float cut = LevelCut(top, columns, rows);
  std::vector<float> byLevel{cut};
  const size_t below = image.levels.size() > 1 ? image.levels.size() - 1 : made.size();
  for (size_t i = 0; i < below && cut < kNoCut; ++i) {
    const GfxImageLevel& level = image.levels.size() > 1 ? image.levels[i + 1] : made[i];
    if (level.bytes.size() < static_cast<size_t>(level.width) * static_cast<size_t>(level.height) * 4) {
      break;
    }
    cut = std::max(cut, LevelCut(level, columns, rows));
    byLevel.push_back(cut);
  }
  if (byLevel.front() < kNoCut) {
    cutByLevel = std::move(byLevel);
  }
}

float ParticleShape::CutFor(float texelsPerPixel) const {
  if (cutByLevel.empty() || !(texelsPerPixel > 0.0f) || !std::isfinite(texelsPerPixel)) {
    return kNoCut;
  }
  // Magnified, the top level alone is read; minified, two levels blend from
  // the level of detail down. Half a level either way of the estimate covers
  // how the device works it out.
  const float detail = std::log2(texelsPerPixel) + 0.5f;
  if (detail <= 0.0f) {
    return cutByLevel.front();
  }
  const size_t coarsest = static_cast<size_t>(std::floor(detail)) + 1;
  return coarsest < cutByLevel.size() ? cutByLevel[coarsest] : kNoCut;
}

void OctagonCorners(float cut, float x[8], float y[8]) {
  const float c = std::clamp(cut, 1.0f, kNoCut) - 1.0f;
  // Round the square from its corner (-1, -1): the bottom edge, the right,
  // the top and the left, each between two cuts.
  const float px[8] = {-c, c, 1.0f, 1.0f, c, -c, -1.0f, -1.0f};
  const float py[8] = {-1.0f, -1.0f, -c, c, 1.0f, 1.0f, c, -c};
  for (int i = 0; i < 8; ++i) {
    x[i] = px[i];
    y[i] = py[i];
  }
}
