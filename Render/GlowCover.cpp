#include "Render/GlowCover.h"

#include <algorithm>

std::vector<GlowRect> FindGlowRects(const std::vector<uint8_t>& rgba, int width, int height, int cell) {
  std::vector<GlowRect> rects;
  if (width <= 0 || height <= 0 || cell <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return rects;
  }
  const int columns = (width + cell - 1) / cell;
  const int rows = (height + cell - 1) / cell;
  std::vector<uint8_t> lit(static_cast<size_t>(columns) * static_cast<size_t>(rows), 0);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(width) * 4;
    for (int x = 0; x < width; ++x) {
      const uint8_t* texel = row + static_cast<size_t>(x) * 4;
      if ((texel[0] | texel[1] | texel[2]) == 0) {
        continue;
      }
      // The cells whose pixels may read this texel.
      const int cx0 = std::max(x - 1, 0) / cell;
      const int cx1 = std::min(x + 1, width - 1) / cell;
      const int cy0 = std::max(y - 1, 0) / cell;
      const int cy1 = std::min(y + 1, height - 1) / cell;
      for (int cy = cy0; cy <= cy1; ++cy) {
        for (int cx = cx0; cx <= cx1; ++cx) {
          lit[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)] = 1;
        }
      }
    }
  }
  // Rectangles still growing downwards: those that reached the row above.
  std::vector<size_t> open;
  for (int cy = 0; cy < rows; ++cy) {
    std::vector<size_t> stillOpen;
    for (int cx = 0; cx < columns;) {
      if (lit[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(cx)] == 0) {
        ++cx;
        continue;
      }
      int end = cx;
      while (end < columns && lit[static_cast<size_t>(cy) * static_cast<size_t>(columns) + static_cast<size_t>(end)]) {
        ++end;
      }
      const int x0 = cx * cell;
      const int x1 = std::min(end * cell, width);
      const int y1 = std::min((cy + 1) * cell, height);
      auto same = std::find_if(open.begin(), open.end(),
                               [&](size_t i) { return rects[i].x0 == x0 && rects[i].x1 == x1; });
      if (same != open.end()) {
        rects[*same].y1 = y1;
        stillOpen.push_back(*same);
      } else {
        rects.push_back(GlowRect{x0, cy * cell, x1, y1});
        stillOpen.push_back(rects.size() - 1);
      }
      cx = end;
    }
    open = std::move(stillOpen);
  }
  return rects;
}
