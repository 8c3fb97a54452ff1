#include "tools/texgen/Captions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tools/common/TgaPainter.h"

namespace captions {
namespace {

using pixel_font::Canvas;
using pixel_font::Rgba;

// Key names stand out in amber; what they do is near white.
constexpr Rgba kKeyColour = {255, 204, 64, 255};
constexpr Rgba kActionColour = {238, 240, 250, 255};
// Captions are painted two texels to a font pixel: a 14-texel capital reads
// at the banner's one texel per screen pixel.
constexpr int kScale = 2;

void Set(uint8_t* p, int r, int g, int b, int a) {
  p[0] = static_cast<uint8_t>(r);
  p[1] = static_cast<uint8_t>(g);
  p[2] = static_cast<uint8_t>(b);
  p[3] = static_cast<uint8_t>(a);
}

// An image being painted: the background pixel by pixel, the captions over it.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  Picture(int w, int h, const Painter& paint)
      : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        paint(x, y, pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4);
      }
    }
  }

  Canvas AsCanvas() { return Canvas{pixels.data(), width, height}; }
};

// Paints a line of key hints centred across the picture, glyph tops at y.
void PaintLine(Picture& picture, int y, std::span<const KeyHint> line) {
  const int advance = pixel_font::kCellWidth * kScale;
  int x = (picture.width - pixel_font::TextWidth(LineText(line), kScale)) / 2;
  for (const KeyHint& hint : line) {
    pixel_font::PaintText(picture.AsCanvas(), x, y, hint.key, kKeyColour, kScale, true);
    x += static_cast<int>(hint.key.size() + 1) * advance;
    pixel_font::PaintText(picture.AsCanvas(), x, y, hint.action, kActionColour, kScale, true);
    x += static_cast<int>(hint.action.size() + static_cast<size_t>(kHintGap)) * advance;
  }
}

}  // namespace

bool WriteMenuBanner(const std::string& folder) {
  // A translucent blue panel with a bright border and stripes.
  Picture banner(256, 64, [](int x, int y, uint8_t* p) {
    const bool border = x < 3 || y < 3 || x >= 253 || y >= 61;
    if (border) {
      Set(p, 230, 230, 255, 255);
    } else if ((x + y) % 24 < 12) {
      Set(p, 30, 60, 150, 190);
    } else {
      Set(p, 40, 80, 190, 190);
    }
  });
  // Two lines of 14 texels with 10 between them, centred inside the border.
  PaintLine(banner, 13, kMenuStartLine);
  PaintLine(banner, 37, kMenuKeysLine);
  return WriteTgaFile(folder + "/demo_panel.tga", banner.width, banner.height, banner.pixels, "kordavan_texgen");
}

bool WriteDriveHint(const std::string& folder) {
  // A dark translucent strip with corners rounded off and a faint lighter rim.
  constexpr int kWidth = 256;
  constexpr int kHeight = 64;
  constexpr int kRadius = 6;
  Picture hint(kWidth, kHeight, [](int x, int y, uint8_t* p) {
    // How far the texel lies inside the rounded outline, in texels (0 at the edge).
    const int cx = std::abs(x * 2 + 1 - kWidth) / 2;
    const int cy = std::abs(y * 2 + 1 - kHeight) / 2;
    const int ox = cx - (kWidth / 2 - kRadius);
    const int oy = cy - (kHeight / 2 - kRadius);
    int inside = std::min(kWidth / 2 - 1 - cx, kHeight / 2 - 1 - cy);
    if (ox > 0 && oy > 0) {
      // In a corner: measure from the corner circle.
      const double fromCentre = std::sqrt(static_cast<double>(ox * ox + oy * oy));
      inside = static_cast<int>(std::floor(static_cast<double>(kRadius) - 0.5 - fromCentre));
    }
    if (inside < 0) {
      Set(p, 0, 0, 0, 0);
    } else if (inside == 0) {
      Set(p, 120, 130, 160, 200);
    } else {
      Set(p, 14, 18, 30, 170);
    }
  });
  // Two lines of 14 texels with 10 between them, centred.
  PaintLine(hint, 13, kDriveLine);
  PaintLine(hint, 37, kDriveWeaponsLine);
  return WriteTgaFile(folder + "/demo_drive_hint.tga", hint.width, hint.height, hint.pixels, "kordavan_texgen");
}

}  // namespace captions
