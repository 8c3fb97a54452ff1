/*
 * Paints interface pictures into an RGBA byte buffer, four bytes per texel in r, g, b, a order and
 * row by row. ParsePictureStyle turns a description word into a style and variant. Picture::Paint
 * draws a rounded, framed face graded from top to bottom colour, with edges softened by a signed
 * distance, then draws an icon's device or a mine over it. Arrows skip the face and go to
 * PaintArrow. Every write is clipped to the picture and replaces the texel outright rather than
 * blending with it.
 */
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

// Colours are 0 to 255 per channel; radius and frameWidth are in pixels.
struct Look {
  Colour top;      // the face at its top edge
  Colour bottom;   // and at its bottom edge
  Colour frame;
  float radius = 6.0f;
  float frameWidth = 2.0f;
};

// Any style without a case, Arrow included, gets a Look built from its defaults: every colour
// transparent black, radius 6, frame 2.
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
    case PictureStyle::Warning:
      return {{190, 40, 30, 230}, {120, 16, 12, 230}, {255, 200, 80, 255}, 6.0f, 2.0f};
    case PictureStyle::Mark:
      // The face's alpha is 0, so only the frame ring of the mark is visible.
      return {{255, 204, 90, 0}, {255, 204, 90, 0}, {255, 204, 90, 255}, 9.0f, 2.0f};
    case PictureStyle::Icon:
    case PictureStyle::MineIcon:
      return {{30, 40, 60, 200}, {14, 18, 30, 210}, {120, 140, 185, 255}, 5.0f, 1.0f};
    case PictureStyle::Arrow:
      break;
  }
  return {};
}

// Linear and unclamped: t = 0 gives a, t = 1 gives b.
Colour Mix(const Colour& a, const Colour& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// How far inside a rounded rectangle of size w x h the pixel centre (px, py)
// lies: positive inside, negative outside, in pixels.
float Inside(float px, float py, float w, float h, float radius) {
  // The centre is clamped into the rectangle shrunk by radius, so a nonzero dx or dy means the
  // pixel sits in a corner zone and is measured against the arc. For example, with w = h = 20,
  // radius 6 and pixel (0.5, 0.5): cx = cy = 6, the distance is about 7.78, corner = -1.78 and
  // edges = 0.5, so the result is -1.78 and the pixel lies outside.
  const float cx = std::clamp(px, radius, w - radius);
  const float cy = std::clamp(py, radius, h - radius);
  const float dx = px - cx;
  const float dy = py - cy;
  const float corner = radius - std::sqrt(dx * dx + dy * dy);
  const float edges = std::min(std::min(px, w - px), std::min(py, h - py));
  return (dx != 0.0f || dy != 0.0f) ? std::min(corner, edges) : edges;
}

// Rounds, then saturates, so the sheen added to a bright colour stops at 255.
uint8_t ToByte(float value) { return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L)); }

// The colours of the icons' devices, by variant.
const float kDeviceColours[10][3] = {{230, 230, 230}, {255, 210, 90}, {255, 140, 60}, {120, 220, 255}, {170, 255, 120},
                                     {255, 100, 100}, {200, 150, 255}, {255, 255, 140}, {120, 255, 220}, {255, 170, 220}};

}  // namespace

// For example, "icon3" gives Icon with variant 3 and "mine0" gives MineIcon with variant 0. Any
// other matched word leaves the variant at 0. No word yields a button face. On failure, style is
// left as it was.
bool ParsePictureStyle(const std::string& word, PictureStyle& style, int& variant) {
  variant = 0;
  if (word.size() == 5 && (word.compare(0, 4, "icon") == 0 || word.compare(0, 4, "mine") == 0) && word[4] >= '0' &&
      word[4] <= '9') {
    style = word[0] == 'i' ? PictureStyle::Icon : PictureStyle::MineIcon;
    variant = word[4] - '0';
    return true;
  }
  const struct {
    const char* word;
    PictureStyle style;
  } words[] = {{"panel", PictureStyle::Panel},   {"locked", PictureStyle::ButtonLocked},
               {"strip", PictureStyle::Strip},   {"arrow", PictureStyle::Arrow},
               {"warning", PictureStyle::Warning}, {"mark", PictureStyle::Mark}};
  for (const auto& entry : words) {
    if (word == entry.word) {
      style = entry.style;
      return true;
    }
  }
  return false;
}

// Every texel starts as 0 in all four bytes, transparent black.
Picture::Picture(int width, int height)
    : width(width), height(height), pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0) {}

void Picture::Paint(PictureStyle style, int x, int y, int w, int h, int variant) {
  if (style == PictureStyle::Arrow) {
    PaintArrow(x, y, w, h);
    return;
  }
  const Look look = LookOf(style);
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      const int px = x + column;
      const int py = y + row;
      // Clipped texels are skipped, so a picture that reaches past the atlas is cut off, not
      // wrapped.
      if (px < 0 || py < 0 || px >= width || py >= height) {
        continue;
      }
      const float cx = static_cast<float>(column) + 0.5f;
      const float cy = static_cast<float>(row) + 0.5f;
      const float depth = Inside(cx, cy, static_cast<float>(w), static_cast<float>(h), look.radius);
      // Half a pixel of soft edge outside, and between frame and face.
      const float cover = std::clamp(depth + 0.5f, 0.0f, 1.0f);
      // With frameWidth 2, depth 2.5 or more is pure face, depth 1.5 or less pure frame, and
      // anything between is mixed.
      const float face = std::clamp(depth - look.frameWidth + 0.5f, 0.0f, 1.0f);
      // t is the row's fraction down the picture; a one-row picture takes the top colour.
      const float t = h > 1 ? cy / static_cast<float>(h) : 0.0f;
      Colour colour = Mix(look.frame, Mix(look.top, look.bottom, t), face);
      // A faint sheen across the upper half of the face.
      if (style != PictureStyle::Panel && style != PictureStyle::Strip && style != PictureStyle::Icon &&
          style != PictureStyle::MineIcon && style != PictureStyle::Mark && t < 0.45f) {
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
  // These are drawn after the face, so the device or mine covers it.
  if (style == PictureStyle::Icon) {
    PaintDevice(x, y, w, h, variant);
  } else if (style == PictureStyle::MineIcon) {
    PaintMine(x, y, w, h, variant);
  }
}

// Writes the colour as given, replacing whatever is there, and ignores points outside the picture.
void Picture::Put(int px, int py, float r, float g, float b, float a) {
  if (px < 0 || py < 0 || px >= width || py >= height) {
    return;
  }
  uint8_t* p = pixels.data() + (static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)) * 4;
  p[0] = ToByte(r);
  p[1] = ToByte(g);
  p[2] = ToByte(b);
  p[3] = ToByte(a);
}

// A wide head over a shaft, pointing to the picture's top; the screen turns
// it about its centre toward what it shows.
void Picture::PaintArrow(int x, int y, int w, int h) {
  // Every texel of the cell is written, and those outside the arrow become transparent. For
  // example, with w = h = 32, row centre 8.5 has a head half width of 8.5. The last 2 pixels of
  // that half width fall in the rim and are drawn dark, and the shaft is about 34% of the width.
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      const float cx = static_cast<float>(column) + 0.5f;
      const float cy = static_cast<float>(row) + 0.5f;
      const float fromCentre = std::fabs(cx - fw * 0.5f);
      // The head takes the upper half: its half width grows with the depth.
      const bool head = cy < fh * 0.5f && fromCentre < (cy / (fh * 0.5f)) * fw * 0.5f;
      const bool shaft = cy >= fh * 0.5f && fromCentre < fw * 0.17f;
      const bool rim = cy < fh * 0.5f && fromCentre >= (cy / (fh * 0.5f)) * fw * 0.5f - 2.0f;
      if (head || shaft) {
        const float shade = 1.0f - 0.35f * cy / fh;
        if (head && rim) {
          Put(x + column, y + row, 120, 60, 0, 255);
        } else {
          Put(x + column, y + row, 255 * shade, 190 * shade, 40 * shade, 255);
        }
      } else {
        Put(x + column, y + row, 0, 0, 0, 0);
      }
    }
  }
}

// A gun seen from the side: a body and one to three barrels, in the
// variant's colour, so each item's icon differs from the others.
void Picture::PaintDevice(int x, int y, int w, int h, int variant) {
  // The variant is clamped to index the colour table. The barrel count cycles 1, 2, 3, so variant
  // 4 has 2 barrels.
  const float* colour = kDeviceColours[std::clamp(variant, 0, 9)];
  const int barrels = 1 + variant % 3;
  const int bodyW = w * 2 / 5;
  const int bodyH = h / 3;
  const int bodyX = x + w / 6;
  const int bodyY = y + (h - bodyH) / 2;
  for (int row = 0; row < bodyH; ++row) {
    for (int column = 0; column < bodyW; ++column) {
      Put(bodyX + column, bodyY + row, colour[0], colour[1], colour[2], 255);
    }
  }
  const int barrelH = std::max(bodyH / (2 * barrels), 1);
  for (int barrel = 0; barrel < barrels; ++barrel) {
    const int top = bodyY + (barrel * 2 * bodyH) / (2 * barrels) + barrelH / 2;
    for (int row = 0; row < barrelH; ++row) {
      // Columns run from the body's right edge to 5/6 of the width. For example, with w = h = 32
      // and variant 4: bodyW = 12, bodyX = x + 5, the barrels cover x + 17 to x + 26, and each
      // barrel is 2 rows high, at bodyY + 1 and bodyY + 6.
      for (int column = bodyW; column < w * 5 / 6 - w / 6; ++column) {
        Put(bodyX + column, top + row, colour[0] * 0.8f, colour[1] * 0.8f, colour[2] * 0.8f, 255);
      }
    }
  }
}

// A mine seen from above: a dark disc with a red light in the middle and
// studs round its rim, larger for each further variant, so that the mine
// windows never look like a gun's.
void Picture::PaintMine(int x, int y, int w, int h, int variant) {
  const float fw = static_cast<float>(w);
  const float fh = static_cast<float>(h);
  // The variant is clamped to 3, so variants 3 to 9 are all the same size. For example, a 32 x 32
  // mine of variant 2 has a radius of 32 × 0.36 = 11.52 and a stud radius of max(2.3, 1.5) = 2.3.
  const float radius = std::min(fw, fh) * (0.26f + 0.05f * static_cast<float>(std::clamp(variant, 0, 3)));
  const float studRadius = std::max(radius * 0.2f, 1.5f);
  const int studs = 6;
  for (int row = 0; row < h; ++row) {
    for (int column = 0; column < w; ++column) {
      const float dx = static_cast<float>(column) + 0.5f - fw * 0.5f;
      const float dy = static_cast<float>(row) + 0.5f - fh * 0.5f;
      const float distance = std::sqrt(dx * dx + dy * dy);
      bool stud = false;
      // The six stud centres lie on the disc's rim, 60 degrees apart.
      for (int i = 0; i < studs && !stud; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(studs);
        const float sx = dx - std::cos(angle) * radius;
        const float sy = dy - std::sin(angle) * radius;
        stud = sx * sx + sy * sy < studRadius * studRadius;
      }
      // The light is tested first, then the disc, then the studs, so only the half of each stud
      // beyond the rim shows. Texels matching none of these keep the icon face painted earlier.
      if (distance < radius * 0.3f) {
        Put(x + column, y + row, 255, 60, 40, 255);
      } else if (distance < radius) {
        const float shade = 1.0f - 0.4f * distance / radius;
        Put(x + column, y + row, 150 * shade, 155 * shade, 160 * shade, 255);
      } else if (stud) {
        Put(x + column, y + row, 210, 200, 120, 255);
      }
    }
  }
}
