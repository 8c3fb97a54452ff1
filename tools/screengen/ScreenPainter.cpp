#include "tools/screengen/ScreenPainter.h"

#include <algorithm>
#include <cmath>

namespace {

struct Colour {
  float r = 0.0f;
  float g = 0.0f;
  float b = 0.0f;
  float a = 0.0f;
};

struct Look {
  Colour top;      // the face at its top edge
  Colour bottom;   // and at its bottom edge
  Colour frame;
  float radius = 6.0f;
  float frameWidth = 2.0f;
};

Look LookOf(PictureStyle style) {
  switch (style) {
    case PictureStyle::Panel:
      return {{16, 22, 38, 215}, {8, 10, 20, 225}, {120, 140, 185, 255}, 10.0f, 2.0f};
    case PictureStyle::ButtonNormal:
      return {{70, 96, 146, 255}, {32, 44, 78, 255}, {150, 172, 214, 255}, 7.0f, 2.0f};
    case PictureStyle::ButtonHover:
      return {{104, 140, 204, 255}, {50, 72, 124, 255}, {255, 204, 90, 255}, 7.0f, 2.0f};
    case PictureStyle::ButtonPressed:
      return {{24, 34, 60, 255}, {56, 78, 128, 255}, {255, 176, 60, 255}, 7.0f, 2.0f};
    case PictureStyle::ButtonLocked:
      return {{72, 74, 80, 235}, {46, 47, 52, 235}, {104, 106, 112, 235}, 7.0f, 2.0f};
    case PictureStyle::Strip:
      return {{0, 0, 0, 170}, {0, 0, 0, 170}, {90, 100, 120, 200}, 6.0f, 1.0f};
  }
  return {};
}

Colour Mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// How far inside a rounded rectangle of size w x h the pixel centre (px, py)
// lies: positive inside, negative outside, in pixels.
float Inside(float px, float py, float w, float h, float radius) {
  const float cx = std::clamp(px, radius, w - radius);
  const float cy = std::clamp(py, radius, h - radius);
  const float dx = px - cx;
  const float dy = py - cy;
  const float corner = radius - std::sqrt(dx * dx + dy * dy);
  const float edges = std::min(std::min(px, w - px), std::min(py, h - py));
  return (dx != 0.0f || dy != 0.0f) ? std::min(corner, edges) : edges;
}

uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

}  // namespace

bool ParsePictureStyle(const std::string& word, PictureStyle& style) {
  const struct {
    const char* word;
    PictureStyle style;
  } words[] = {{"panel", PictureStyle::Panel}, {"locked", PictureStyle::ButtonLocked}, {"strip", PictureStyle::Strip}};
  for (const auto& entry : words) {
    if (word == entry.word) {
      style = entry.style;
      return true;
    }
  }
  return false;
}

Picture::Picture(int width, int height)
    : width(width), height(height), pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

void Picture::Paint(PictureStyle style, int x, int y, int w, int h) {
  const Look look = LookOf(style);
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      const int px = x + column;
      const int py = y + row;
      if (px < 0 || py < 0 || px >= width || py >= height) {
        continue;
      }
      const float cx = static_cast<float>(column) + 0.5f;
      const float cy = static_cast<float>(row) + 0.5f;
      const float depth = Inside(cx, cy, static_cast<float>(w), static_cast<float>(h), look.radius);
      // Half a pixel of soft edge outside, and between frame and face.
      const float cover = std::clamp(depth + 0.5f, 0.0f, 1.0f);
      const float face = std::clamp(depth - look.frameWidth + 0.5f, 0.0f, 1.0f);
      const float t = h > 1 ? cy / static_cast<float>(h) : 0.0f;
      Colour colour = Mix(look.frame, Mix(look.top, look.bottom, t), face);
      // A faint sheen across the upper half of the face.
      if (style != PictureStyle::Panel && style != PictureStyle::Strip && t < 0.45f) {
        const float sheen = 18.0f * face * (1.0f - t / 0.45f);
        colour.r += sheen;
        colour.g += sheen;
        colour.b += sheen;
      }
      uint8_t* p = pixels.data() + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
      p[0] = ToByte(colour.r);
      p[1] = ToByte(colour.g);
      p[2] = ToByte(colour.b);
      p[3] = ToByte(colour.a * cover);
    }
  }
}
