#include "Interface/CoveredPictures.h"

#include <algorithm>

namespace {

// Filtering reads a sample from the texels up to one texel across, so only
// samples half a texel inside the opaque texels' edges read none but them;
// a hundredth more keeps clear of rounding in the rasteriser.
constexpr float kFilterMargin = 0.51f;

}  // namespace

PictureRect OpaqueInside(const GfxImageLevel& image, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, image.width);
  y1 = std::min(y1, image.height);
  if (x1 - x0 < 2 || y1 - y0 < 2 ||
      image.bytes.size() < static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4) {
    return PictureRect();
  }
  // For each row, the run of opaque texels through the middle column.
  const int middle = (x0 + x1) / 2;
  const int rows = y1 - y0;
  std::vector<int> runLeft(static_cast<size_t>(rows));
  std::vector<int> runRight(static_cast<size_t>(rows));
  auto opaque = [&image](int x, int y) {
    return image.bytes[(static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4 + 3] ==
           255;
  };
  for (int y = y0; y < y1; ++y) {
    int left = middle;
    int right = middle;
    if (opaque(middle, y)) {
      while (left > x0 && opaque(left - 1, y)) {
        --left;
      }
      right = middle + 1;
      while (right < x1 && opaque(right, y)) {
        ++right;
      }
    }
    runLeft[static_cast<size_t>(y - y0)] = left;
    runRight[static_cast<size_t>(y - y0)] = right;
  }
  // Bands of rows growing from the middle row, each as wide as the runs of
  // all its rows allow: the one of the largest area.
  PictureRect best;
  float bestArea = 0.0f;
  int top = (y0 + y1) / 2;
  int bottom = top;
  int left = x0;
  int right = x1;
  while (top > y0 || bottom < y1) {
    for (int y : {top - 1, bottom}) {
      if (y >= y0 && y < y1) {
        left = std::max(left, runLeft[static_cast<size_t>(y - y0)]);
        right = std::min(right, runRight[static_cast<size_t>(y - y0)]);
      }
    }
    top = std::max(top - 1, y0);
    bottom = std::min(bottom + 1, y1);
    if (right <= left) {
      break;
    }
    const float area = static_cast<float>(right - left) * static_cast<float>(bottom - top);
    if (area > bestArea) {
      bestArea = area;
      best = PictureRect{static_cast<float>(left), static_cast<float>(top), static_cast<float>(right),
                         static_cast<float>(bottom)};
    }
  }
  best.left += kFilterMargin;
  best.top += kFilterMargin;
  best.right -= kFilterMargin;
  best.bottom -= kFilterMargin;
  return best.Empty() ? PictureRect() : best;
}

std::vector<PictureRect> CutAway(const PictureRect& rect, const std::vector<PictureRect>& holes) {
  std::vector<PictureRect> pieces;
  if (rect.Empty()) {
    return pieces;
  }
  if (holes.size() > kMostHoles) {
    pieces.push_back(rect);
    return pieces;
  }
  std::vector<PictureRect> inside;
  std::vector<float> edges{rect.top, rect.bottom};
  for (const PictureRect& hole : holes) {
    const PictureRect clipped{std::max(hole.left, rect.left), std::max(hole.top, rect.top),
                              std::min(hole.right, rect.right), std::min(hole.bottom, rect.bottom)};
    if (!clipped.Empty()) {
      inside.push_back(clipped);
      edges.push_back(clipped.top);
      edges.push_back(clipped.bottom);
    }
  }
  if (inside.empty()) {
    pieces.push_back(rect);
    return pieces;
  }
  std::sort(edges.begin(), edges.end());
  edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
  // Left to right once, so that every band meets its holes in that order.
  std::sort(inside.begin(), inside.end(), [](const PictureRect& a, const PictureRect& b) {
    return a.left < b.left || (a.left == b.left && a.right < b.right);
  });
  for (size_t band = 0; band + 1 < edges.size(); ++band) {
    const float top = edges[band];
    const float bottom = edges[band + 1];
    // The holes across this band and the spans between them.
    float x = rect.left;
    for (const PictureRect& hole : inside) {
      if (hole.top <= top && hole.bottom >= bottom) {
        if (hole.left > x) {
          pieces.push_back(PictureRect{x, top, hole.left, bottom});
        }
        x = std::max(x, hole.right);
      }
    }
    if (rect.right > x) {
      pieces.push_back(PictureRect{x, top, rect.right, bottom});
    }
    if (pieces.size() > kMostPieces) {
      pieces.assign(1, rect);
      return pieces;
    }
  }
  return pieces;
}
