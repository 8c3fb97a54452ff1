// The demo car's texture. Each region of the atlas has a painter that is
// given one texel of its region at a time; the texels round a region (its
// gutter) repeat the region's edge, and anything left over is plain olive.
// Everything comes from fixed hashes, so every build paints the same bytes.
#include "tools/texgen/CarTexture.h"

#include <algorithm>
#include <cmath>

#include "tools/common/TgaPainter.h"
#include "tools/texgen/CarAtlas.h"

namespace {

using car_atlas::Region;

constexpr float kPi = 3.14159265f;

struct Rgb {
  float r;
  float g;
  float b;
};

// The car's paints and materials.
constexpr Rgb kOlive{108.0f, 112.0f, 66.0f};
constexpr Rgb kOliveDark{88.0f, 94.0f, 54.0f};
constexpr Rgb kBareMetal{150.0f, 146.0f, 128.0f};
constexpr Rgb kMud{84.0f, 70.0f, 50.0f};
constexpr Rgb kSteel{70.0f, 74.0f, 72.0f};
constexpr Rgb kRubber{34.0f, 34.0f, 33.0f};

Rgb Mix(const Rgb& a, const Rgb& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Shade(const Rgb& c, float factor) {
  return {c.r * factor, c.g * factor, c.b * factor};
}

// One texel as a region's painter sees it: its column and row in the region
// (0 at the left and top) and in the whole image, which seeds the noise.
struct Texel {
  int x;
  int y;
  int imageX;
  int imageY;
  int width;
  int height;

  float CentreX() const { return static_cast<float>(x) + 0.5f; }
  float CentreY() const { return static_cast<float>(y) + 0.5f; }
  bool Inside(int left, int top, int right, int bottom) const {
    return x >= left && x < right && y >= top && y < bottom;
  }
};

// Noise from 0 to 1 that varies smoothly over cells of the given size.
float SmoothNoise(int x, int y, int cell) {
  const int cellX = x / cell;
  const int cellY = y / cell;
  const auto ease = [](float t) { return t * t * (3.0f - 2.0f * t); };
  const float fx = ease((static_cast<float>(x % cell) + 0.5f) / static_cast<float>(cell));
  const float fy = ease((static_cast<float>(y % cell) + 0.5f) / static_cast<float>(cell));
  const auto at = [](int cx, int cy) { return static_cast<float>(TexelNoise(cx * 7 + 3, cy * 13 + 5)) / 255.0f; };
  const float top = at(cellX, cellY) + (at(cellX + 1, cellY) - at(cellX, cellY)) * fx;
  const float bottom = at(cellX, cellY + 1) + (at(cellX + 1, cellY + 1) - at(cellX, cellY + 1)) * fx;
  return top + (bottom - top) * fy;
}

// Noise from -0.5 to 0.5 for one texel.
float Grain(const Texel& t, int seed = 0) {
  return static_cast<float>(TexelNoise(t.imageX + seed * 31, t.imageY + seed * 17)) / 255.0f - 0.5f;
}

// Short bright scratches through the paint, a few per region, placed by
// hashing the region's place in the image.
bool OnScratch(const Texel& t, int count) {
  for (int i = 0; i < count; ++i) {
    const int seed = t.imageX - t.x + (t.imageY - t.y) * 256 + i * 97;
    const float startX = static_cast<float>(TexelNoise(seed, 1) % t.width);
    const float startY = static_cast<float>(TexelNoise(seed, 2) % t.height);
    const float angle = static_cast<float>(TexelNoise(seed, 3)) / 255.0f * kPi;
    const float length = 5.0f + static_cast<float>(TexelNoise(seed, 4) % 9);
    const float dirX = std::cos(angle);
    const float dirY = std::sin(angle);
    const float px = t.CentreX() - startX;
    const float py = t.CentreY() - startY;
    const float along = std::clamp(px * dirX + py * dirY, 0.0f, length);
    if (std::hypot(px - dirX * along, py - dirY * along) < 0.55f) {
      return true;
    }
  }
  return false;
}

// Painted armour plate: faded, mottled paint with a fine grain, chipped
// along the plate's edges and scratched here and there down to bare metal.
Rgb Armour(const Texel& t, const Rgb& paint) {
  const float mottle = SmoothNoise(t.imageX, t.imageY, 10) - 0.5f;
  Rgb c = Shade(paint, 1.0f + 0.14f * mottle + 0.07f * Grain(t));
  const int edge = std::min({t.x, t.y, t.width - 1 - t.x, t.height - 1 - t.y});
  if (edge < 2 && TexelNoise(t.imageX + 7, t.imageY + 3) > 190) {
    c = Mix(c, kBareMetal, 0.7f);
  }
  if (OnScratch(t, 4)) {
    c = Mix(c, kBareMetal, 0.55f);
  }
  return c;
}

// Dark steel, lightly brushed along its length and spotted with grime.
Rgb Steel(const Texel& t) {
  const float streak = static_cast<float>(TexelNoise(t.imageY * 13, t.imageX / 6)) / 255.0f - 0.5f;
  const float grime = SmoothNoise(t.imageX, t.imageY, 6) - 0.5f;
  return Shade(kSteel, 1.0f + 0.1f * streak + 0.16f * grime + 0.05f * Grain(t));
}

// A joint between plates at column or row `at`: a dark groove with a lit
// lip beside it, as if the light came from the top left.
Rgb ColumnSeam(const Texel& t, int at, int top, int bottom, const Rgb& c) {
  if (t.y < top || t.y >= bottom) {
    return c;
  }
  if (t.x == at) {
    return Shade(c, 0.45f);
  }
  return t.x == at + 1 ? Shade(c, 1.18f) : c;
}

Rgb RowSeam(const Texel& t, int at, int left, int right, const Rgb& c) {
  if (t.x < left || t.x >= right) {
    return c;
  }
  if (t.y == at) {
    return Shade(c, 0.45f);
  }
  return t.y == at + 1 ? Shade(c, 1.18f) : c;
}

// A domed rivet or bolt head, lit from the top left with its shadow to the
// bottom right.
Rgb Rivet(const Texel& t, float centreX, float centreY, float radius, const Rgb& c) {
  const float dx = t.CentreX() - centreX;
  const float dy = t.CentreY() - centreY;
  const float distance = std::hypot(dx, dy);
  if (distance < radius) {
    return Shade(c, 1.3f - 0.45f * (dx + dy) / (2.0f * radius));
  }
  if (distance < radius + 1.0f && dx + dy > 0.0f) {
    return Shade(c, 0.65f);
  }
  return c;
}

// A row of rivets along y = centreY, one every `step` texels from x = first
// to x = last.
Rgb RivetRow(const Texel& t, float centreY, float first, float last, float step, const Rgb& c) {
  const float k = std::clamp(std::round((t.CentreX() - first) / step), 0.0f, std::floor((last - first) / step));
  return Rivet(t, first + k * step, centreY, 1.3f, c);
}

Rgb RivetColumn(const Texel& t, float centreX, float first, float last, float step, const Rgb& c) {
  const float k = std::clamp(std::round((t.CentreY() - first) / step), 0.0f, std::floor((last - first) / step));
  return Rivet(t, centreX, first + k * step, 1.3f, c);
}

// The outline of a raised lid or door from (left, top) to (right, bottom):
// a groove round it, and the lid a shade lighter than the plate.
Rgb Lid(const Texel& t, int left, int top, int right, int bottom, const Rgb& c) {
  if (!t.Inside(left, top, right, bottom)) {
    return c;
  }
  if (t.x == left || t.y == top || t.x == right - 1 || t.y == bottom - 1) {
    return Shade(c, 0.5f);
  }
  if (t.x == left + 1 || t.y == top + 1) {
    return Shade(c, 1.2f);
  }
  return Shade(c, 1.06f);
}

// Mud thrown up by the wheels, thickest at the bottom edge and ragged.
Rgb Mud(const Texel& t, int depth, const Rgb& c) {
  const float rise = static_cast<float>(t.y - (t.height - depth)) / static_cast<float>(depth);
  const float amount = std::clamp(rise + 0.6f * (SmoothNoise(t.imageX, t.imageY, 4) - 0.5f), 0.0f, 1.0f);
  return Mix(c, Shade(kMud, 1.0f + 0.2f * Grain(t, 5)), 0.85f * amount);
}

// A five-pointed star, the army's mark, of the given outer radius.
bool InStar(float x, float y, float centreX, float centreY, float radius) {
  float corners[10][2] = {};
  for (int i = 0; i < 10; ++i) {
    const float angle = -kPi / 2.0f + static_cast<float>(i) * kPi / 5.0f;
    const float r = i % 2 == 0 ? radius : radius * 0.4f;
    corners[i][0] = centreX + r * std::cos(angle);
    corners[i][1] = centreY + r * std::sin(angle);
  }
  bool inside = false;
  for (int i = 0, j = 9; i < 10; j = i++) {
    // An edge crossing the row at y to the right of x flips inside and out.
    if ((corners[i][1] > y) != (corners[j][1] > y)) {
      const float share = (y - corners[j][1]) / (corners[i][1] - corners[j][1]);
      if (x < corners[j][0] + (corners[i][0] - corners[j][0]) * share) {
        inside = !inside;
      }
    }
  }
  return inside;
}

// The hull's long side, front at the left: a lit upper lip, four panels, the
// driver's vision slit, a worn white star and a stowage box, rivets along
// the joints and mud along the bottom.
Rgb HullSide(const Texel& t) {
  Rgb c = Armour(t, kOlive);
  if (t.y < 5) {
    c = Shade(c, 1.1f);
  }
  if (InStar(t.CentreX(), t.CentreY(), 59.0f, 19.0f, 10.0f) && TexelNoise(t.imageX, t.imageY + 9) < 225) {
    c = Mix(c, Rgb{214.0f, 212.0f, 196.0f}, 0.85f);
  }
  if (t.Inside(8, 9, 26, 13)) {
    c = Rgb{26.0f, 27.0f, 24.0f};
  } else if (t.Inside(8, 13, 26, 14)) {
    c = Shade(c, 1.25f);
  }
  c = Lid(t, 84, 12, 112, 28, c);
  for (int latch : {90, 105}) {
    if (t.Inside(latch, 13, latch + 2, 17)) {
      c = Shade(kSteel, 1.4f);
    }
  }
  c = RowSeam(t, 5, 0, t.width, c);
  for (int at : {40, 78, 116}) {
    c = ColumnSeam(t, at, 6, t.height, c);
    c = RivetColumn(t, static_cast<float>(at) - 2.5f, 10.0f, 31.0f, 7.0f, c);
  }
  c = RivetRow(t, 2.5f, 4.0f, 148.0f, 8.0f, c);
  c = RivetRow(t, 32.5f, 4.0f, 148.0f, 8.0f, c);
  return Mud(t, 9, c);
}

// The hull's top, front at the left and the car's right side at the top:
// hatches for the crew up front, a joint where the turret stands and the
// engine deck's louvres at the rear.
Rgb HullTop(const Texel& t) {
  Rgb c = Armour(t, kOlive);
  if (t.y < 3 || t.y >= t.height - 3) {
    c = Shade(c, 1.08f);
  }
  c = Lid(t, 20, 12, 50, 38, c);
  c = Lid(t, 20, 50, 50, 76, c);
  for (int hinge : {14, 72}) {
    if (t.Inside(44, hinge, 48, hinge + 2)) {
      c = Shade(kSteel, 1.3f);
    }
  }
  if (t.Inside(170, 12, 192, 76)) {
    const bool slot = (t.x - 170) % 4 < 2;
    c = slot ? Rgb{30.0f, 32.0f, 24.0f} : Shade(c, 1.12f);
  }
  c = RowSeam(t, 3, 0, t.width, c);
  c = RowSeam(t, t.height - 4, 0, t.width, c);
  for (int at : {62, 92, 166}) {
    c = ColumnSeam(t, at, 4, t.height - 4, c);
    c = RivetColumn(t, static_cast<float>(at) + 3.5f, 9.0f, 80.0f, 8.0f, c);
  }
  c = RivetRow(t, 7.5f, 4.0f, 160.0f, 8.0f, c);
  return RivetRow(t, 80.5f, 4.0f, 160.0f, 8.0f, c);
}

// The hull's back, upright: red tail lamps with amber indicators below them
// in the top corners, a rear door, a towing eye and mud along the bottom.
Rgb HullRear(const Texel& t) {
  Rgb c = Armour(t, kOlive);
  if (t.y < 4) {
    c = Shade(c, 1.1f);
  }
  c = RowSeam(t, 4, 0, t.width, c);
  c = Lid(t, 24, 8, 52, 35, c);
  if (t.Inside(45, 20, 49, 22)) {
    c = Shade(kSteel, 1.5f);
  }
  for (int left : {5, 61}) {
    if (t.Inside(left - 1, 7, left + 11, 21)) {
      c = Rgb{22.0f, 22.0f, 20.0f};
    }
    if (t.Inside(left, 8, left + 10, 14)) {
      const float glow = 1.0f - std::fabs(t.CentreX() - static_cast<float>(left) - 5.0f) / 6.0f;
      c = Mix(Rgb{170.0f, 24.0f, 18.0f}, Rgb{255.0f, 90.0f, 70.0f}, glow);
    } else if (t.Inside(left, 15, left + 10, 20)) {
      c = Rgb{230.0f, 140.0f, 30.0f};
    }
  }
  if (t.Inside(32, 35, 44, 40)) {
    c = Shade(Steel(t), t.y == 35 ? 1.3f : 0.8f);
  }
  c = RivetRow(t, 2.0f, 4.0f, 72.0f, 6.0f, c);
  c = RivetColumn(t, 2.5f, 9.0f, 30.0f, 6.0f, c);
  c = RivetColumn(t, 73.5f, 9.0f, 30.0f, 6.0f, c);
  return Mud(t, 8, c);
}

// The hull's front, upright: a dark steel plate under the top's olive lip,
// a grille between the two headlights' recesses, and a riveted border. The
// bumper hides the lower half.
Rgb HullFront(const Texel& t) {
  Rgb c = t.y < 4 ? Shade(Armour(t, kOlive), 1.1f) : Steel(t);
  c = RowSeam(t, 4, 0, t.width, c);
  for (int left : {4, 52}) {
    if (t.Inside(left, 5, left + 12, 13)) {
      c = Shade(c, 0.55f);
    }
  }
  if (t.Inside(20, 7, 48, 21)) {
    const bool frame = t.x == 20 || t.x == 47 || t.y == 7 || t.y == 20;
    const bool slat = (t.y - 8) % 3 == 0;
    c = frame ? Shade(kSteel, 1.35f) : (slat ? Shade(kSteel, 1.45f) : Rgb{20.0f, 21.0f, 20.0f});
  }
  c = RivetRow(t, 16.5f, 3.0f, 17.0f, 7.0f, c);
  c = RivetRow(t, 16.5f, 51.0f, 65.0f, 7.0f, c);
  c = RivetColumn(t, 2.0f, 8.0f, 30.0f, 6.0f, c);
  c = RivetColumn(t, 66.0f, 8.0f, 30.0f, 6.0f, c);
  return Mud(t, 12, c);
}

// The bumper's face: black and yellow hazard stripes between steel ends,
// worn through to the steel in places, two bolts at each end.
Rgb Bumper(const Texel& t) {
  const bool end = t.x < 8 || t.x >= t.width - 8;
  const bool frame = end || t.y < 3 || t.y >= t.height - 3;
  Rgb c = Steel(t);
  if (!frame) {
    const bool yellow = ((t.x + t.y) / 6) % 2 == 0;
    const bool chipped = SmoothNoise(t.imageX, t.imageY, 3) > 0.72f || OnScratch(t, 5);
    if (!chipped) {
      c = yellow ? Shade(Rgb{226.0f, 176.0f, 34.0f}, 1.0f + 0.1f * Grain(t)) : Rgb{30.0f, 30.0f, 28.0f};
    }
  } else if (t.y == 0 || t.x == 0) {
    c = Shade(c, 1.3f);
  }
  for (float x : {4.0f, static_cast<float>(t.width) - 4.0f}) {
    c = Rivet(t, x, 6.0f, 1.6f, c);
    c = Rivet(t, x, 14.0f, 1.6f, c);
  }
  return c;
}

// A headlight's lens: bright warm white, hottest in the middle, in a thin
// chrome ring inside the dark housing, with the lens's ribs faintly showing.
Rgb Headlight(const Texel& t) {
  const int edge = std::min({t.x, t.y, t.width - 1 - t.x, t.height - 1 - t.y});
  if (edge < 2) {
    return Rgb{40.0f, 40.0f, 40.0f};
  }
  if (edge == 2) {
    return Rgb{196.0f, 196.0f, 186.0f};
  }
  const float dx = (t.CentreX() - static_cast<float>(t.width) * 0.5f) / (static_cast<float>(t.width) * 0.5f);
  const float dy = (t.CentreY() - static_cast<float>(t.height) * 0.5f) / (static_cast<float>(t.height) * 0.5f);
  const float hot = std::clamp(1.0f - (dx * dx + dy * dy), 0.0f, 1.0f);
  Rgb c = Mix(Rgb{246.0f, 226.0f, 178.0f}, Rgb{255.0f, 252.0f, 236.0f}, hot);
  if (t.x % 5 == 0) {
    c = Shade(c, 0.95f);
  }
  return c;
}

// The turret's top, front at the left and the car's right at the top: the
// commander's round hatch towards the rear, a periscope and a vent ahead of
// it, rivets round the edge.
Rgb TurretTop(const Texel& t) {
  Rgb c = Armour(t, kOliveDark);
  const int edge = std::min({t.x, t.y, t.width - 1 - t.x, t.height - 1 - t.y});
  if (edge < 2) {
    c = Shade(c, 1.12f);
  }
  const float hatch = std::hypot(t.CentreX() - 46.0f, t.CentreY() - 38.0f);
  if (hatch < 12.0f) {
    c = Shade(c, 1.07f);
    if (t.Inside(36, 37, 42, 39)) {
      c = Shade(kSteel, 1.5f);
    }
  }
  if (std::fabs(hatch - 12.0f) < 0.8f) {
    c = Shade(c, 0.45f);
  } else if (hatch > 12.8f && hatch < 14.0f) {
    c = Shade(c, 1.15f);
  }
  if (t.Inside(58, 33, 62, 43)) {
    c = Shade(kSteel, 1.1f);
  }
  const float vent = std::hypot(t.CentreX() - 28.0f, t.CentreY() - 40.0f);
  if (vent < 5.0f) {
    c = (t.x + t.y) % 3 == 0 ? Shade(c, 0.4f) : Shade(c, 0.9f);
  }
  if (t.Inside(10, 12, 20, 22)) {
    c = t.x < 12 ? Rgb{70.0f, 100.0f, 112.0f} : Shade(kOliveDark, 0.6f);
  }
  c = RivetRow(t, 4.5f, 5.0f, 68.0f, 7.0f, c);
  c = RivetRow(t, 55.5f, 5.0f, 68.0f, 7.0f, c);
  c = RivetColumn(t, 4.5f, 11.0f, 49.0f, 7.0f, c);
  return RivetColumn(t, 67.5f, 11.0f, 49.0f, 7.0f, c);
}

// The turret's side, front at the left: smoke dischargers up front, a
// vision block, a stowage rail and a row of rivets under the lit top lip.
Rgb TurretSide(const Texel& t) {
  Rgb c = Armour(t, kOliveDark);
  if (t.y < 3) {
    c = Shade(c, 1.12f);
  } else if (t.y >= t.height - 3) {
    c = Shade(c, 0.85f);
  }
  c = RowSeam(t, 3, 0, t.width, c);
  if (t.Inside(5, 8, 25, 20)) {
    c = Shade(kOliveDark, t.y == 8 ? 1.2f : 0.8f);
    for (float tube : {9.5f, 15.0f, 20.5f}) {
      const float d = std::hypot(t.CentreX() - tube, t.CentreY() - 14.0f);
      if (d < 2.6f) {
        c = d < 1.6f ? Rgb{18.0f, 18.0f, 18.0f} : Shade(kSteel, 1.2f);
      }
    }
  }
  if (t.Inside(38, 8, 52, 11)) {
    c = Rgb{46.0f, 66.0f, 74.0f};
  }
  if (t.Inside(32, 16, 80, 18)) {
    c = Shade(kSteel, t.y == 16 ? 1.6f : 1.0f);
  }
  for (int post : {34, 56, 77}) {
    if (t.Inside(post, 18, post + 2, 21)) {
      c = Shade(kSteel, 0.8f);
    }
  }
  return RivetRow(t, 6.0f, 30.0f, 80.0f, 7.0f, c);
}

// The turret's face: the gun's mantlet in the middle, bolted at its
// corners, with the bore the barrel leaves by.
Rgb TurretFront(const Texel& t) {
  Rgb c = Armour(t, kOliveDark);
  if (t.y < 2) {
    c = Shade(c, 1.12f);
  }
  c = Lid(t, 15, 2, 33, 17, c);
  if (t.Inside(16, 3, 32, 16)) {
    c = Shade(Mix(c, kSteel, 0.4f), 0.95f);
  }
  const float bore = std::hypot(t.CentreX() - 24.0f, t.CentreY() - 9.5f);
  if (bore < 3.0f) {
    c = bore < 2.0f ? Rgb{14.0f, 14.0f, 14.0f} : Shade(kSteel, 0.8f);
  }
  for (float x : {18.5f, 29.5f}) {
    for (float y : {5.0f, 14.0f}) {
      c = Rivet(t, x, y, 1.3f, c);
    }
  }
  c = RivetRow(t, 9.5f, 4.0f, 10.0f, 6.0f, c);
  return RivetRow(t, 9.5f, 38.0f, 44.0f, 6.0f, c);
}

// The gun barrel, muzzle at the left: near black with a dull highlight
// along it, a slotted muzzle brake and a collar near the turret.
Rgb Barrel(const Texel& t) {
  Rgb c = Shade(Rgb{36.0f, 36.0f, 34.0f}, 1.0f + 0.1f * Grain(t));
  if (t.y >= 2 && t.y < 4) {
    c = Shade(c, 1.55f);
  } else if (t.y >= 9) {
    c = Shade(c, 0.7f);
  }
  if (t.x < 7) {
    c = Shade(Rgb{62.0f, 62.0f, 58.0f}, t.y < 4 ? 1.3f : 1.0f);
    if ((t.x == 2 || t.x == 4) && t.y >= 2 && t.y < 10) {
      c = Rgb{12.0f, 12.0f, 12.0f};
    }
  } else if (t.x >= 30 && t.x < 33) {
    c = Shade(Rgb{56.0f, 56.0f, 52.0f}, t.x == 30 ? 1.3f : 1.0f);
  }
  return c;
}

// One block of the tread, across the tyre from left to right: two rows of
// slanted lugs either side of a centre groove, repeating every 20 rows so
// that the block tiles round the rim.
Rgb Tread(const Texel& t) {
  Rgb c = Shade(kRubber, 0.8f);
  int phase = -1;
  if (t.x >= 2 && t.x < 18) {
    phase = (t.y + (17 - t.x) / 2) % 20;
  } else if (t.x >= 22 && t.x < 38) {
    phase = (t.y + 10 + (t.x - 22) / 2) % 20;
  }
  if (phase >= 0 && phase < 13) {
    c = phase == 0 ? Rgb{66.0f, 66.0f, 63.0f} : Rgb{50.0f, 50.0f, 48.0f};
  } else if (phase >= 0) {
    c = Rgb{16.0f, 16.0f, 16.0f};
  } else if (t.x >= 18 && t.x < 22) {
    c = Rgb{13.0f, 13.0f, 13.0f};
  }
  return Shade(c, 1.0f + 0.12f * Grain(t));
}

// A wheel's face, a disc filling its square: the tyre's sidewall with lugs
// round its shoulder and one yellow mark, a bead ring, and a grey steel hub
// with five wheel nuts, a centre cap and a brass valve. The mark, the valve
// and the nuts make no two turned positions alike, so the rolling shows.
Rgb WheelFace(const Texel& t) {
  const float half = static_cast<float>(t.width) * 0.5f;
  const float dx = t.CentreX() - half;
  const float dy = t.CentreY() - half;
  const float r = std::hypot(dx, dy) / half;
  const float angle = std::atan2(dy, dx);
  // Light from the top left.
  const float slope = -(dx + dy) / (2.0f * half);
  if (r >= 0.6f) {
    Rgb c = Shade(kRubber, 1.0f + 0.25f * (1.0f - std::min(1.0f, std::fabs(r - 0.78f) / 0.18f)) + 0.08f * Grain(t));
    if (r >= 0.9f && r < 0.925f) {
      c = Shade(c, 1.35f);
    }
    if (r >= 0.94f && r < 1.0f) {
      const int lug = static_cast<int>(std::floor((angle + kPi) / (2.0f * kPi / 24.0f)));
      c = lug % 2 == 0 ? Rgb{54.0f, 54.0f, 52.0f} : Rgb{22.0f, 22.0f, 22.0f};
    }
    if (std::fabs(angle) < 0.2f && r >= 0.64f && r < 0.89f && TexelNoise(t.imageX, t.imageY) < 235) {
      c = Rgb{236.0f, 202.0f, 84.0f};
    }
    return c;
  }
  if (r >= 0.545f) {
    Rgb c = Shade(Rgb{88.0f, 90.0f, 84.0f}, 1.0f + 0.4f * slope);
    if (r < 0.56f) {
      c = Shade(c, 0.5f);
    }
    return c;
  }
  Rgb c = Shade(Rgb{150.0f, 150.0f, 144.0f}, 1.0f + 0.35f * slope + 0.05f * Grain(t));
  if (r >= 0.4f && r < 0.425f) {
    c = Shade(c, 0.55f);
  }
  if (std::fabs(std::fabs(angle) - kPi) < 0.09f && r >= 0.44f && r < 0.53f) {
    c = Rgb{196.0f, 164.0f, 76.0f};
  }
  for (int nut = 0; nut < 5; ++nut) {
    const float nutAngle = 0.3f + 2.0f * kPi * static_cast<float>(nut) / 5.0f;
    const float nutX = half + 0.27f * half * std::cos(nutAngle);
    const float nutY = half + 0.27f * half * std::sin(nutAngle);
    const bool onNut = std::hypot(t.CentreX() - nutX, t.CentreY() - nutY) < 2.4f;
    c = Rivet(t, nutX, nutY, 2.4f, onNut ? Rgb{74.0f, 74.0f, 70.0f} : c);
  }
  if (r < 0.15f) {
    c = r < 0.13f ? Shade(Rgb{108.0f, 108.0f, 104.0f}, 1.0f + 0.6f * slope) : Shade(c, 0.5f);
  }
  return c;
}

struct Picture {
  Region region;
  Rgb (*paint)(const Texel&);
};

constexpr Picture kPictures[] = {
    {car_atlas::kHullSide, HullSide},
    {car_atlas::kHullTop, HullTop},
    {car_atlas::kHullRear, HullRear},
    {car_atlas::kHullFront, HullFront},
    {car_atlas::kTurretTop, TurretTop},
    {car_atlas::kTurretSide, TurretSide},
    {car_atlas::kTurretFront, TurretFront},
    {car_atlas::kBarrel, Barrel},
    {car_atlas::kHeadlight, Headlight},
    {car_atlas::kBumper, Bumper},
    {car_atlas::kSteel, Steel},
    {car_atlas::kTread, Tread},
    {car_atlas::kWheelFace, WheelFace},
};

uint8_t Channel(float value) {
  return static_cast<uint8_t>(std::clamp(static_cast<int>(std::lround(value)), 0, 255));
}

}  // namespace

void PaintCarTexture(int x, int y, uint8_t* rgba) {
  Rgb c = kOliveDark;
  for (const Picture& picture : kPictures) {
    const Region& r = picture.region;
    const int gutter = car_atlas::kGutter;
    if (x < r.x - gutter || y < r.y - gutter || x >= r.x + r.width + gutter || y >= r.y + r.height + gutter) {
      continue;
    }
    // A gutter texel repeats the nearest texel of the region's edge.
    Texel texel{};
    texel.x = std::clamp(x - r.x, 0, r.width - 1);
    texel.y = std::clamp(y - r.y, 0, r.height - 1);
    texel.imageX = r.x + texel.x;
    texel.imageY = r.y + texel.y;
    texel.width = r.width;
    texel.height = r.height;
    c = picture.paint(texel);
    break;
  }
  rgba[0] = Channel(c.r);
  rgba[1] = Channel(c.g);
  rgba[2] = Channel(c.b);
  rgba[3] = 255;
}
