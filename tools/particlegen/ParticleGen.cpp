// kordavan_particlegen <folder>: writes the particle and decal textures into
// the folder, as 32-bit TGA files with rows top first. The colours are mostly
// white: the particle types tint them through their colour keys.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/TgaPainter.h"

namespace {

bool Write(const std::string& folder, const char* name, int width, int height, const Painter& paint) {
  return PaintTga(folder, name, width, height, paint, "kordavan_particlegen");
}

uint8_t Byte(double value) {
  return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value))));
}

void Set(uint8_t* p, double r, double g, double b, double a) {
  p[0] = Byte(r);
  p[1] = Byte(g);
  p[2] = Byte(b);
  p[3] = Byte(a);
}

// A small fixed hash, so the output never changes from build to build.
double Noise(int x, int y, int seed) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<double>((h ^ (h >> 16)) & 0xFF) / 255.0;
}

// Noise smoothed over cells of the given size, 0..1.
double SmoothNoise(double x, double y, double cell, int seed) {
  const double fx = x / cell;
  const double fy = y / cell;
  const int ix = static_cast<int>(std::floor(fx));
  const int iy = static_cast<int>(std::floor(fy));
  const double tx = fx - ix;
  const double ty = fy - iy;
  const double sx = tx * tx * (3.0 - 2.0 * tx);
  const double sy = ty * ty * (3.0 - 2.0 * ty);
  const double a = Noise(ix, iy, seed) + (Noise(ix + 1, iy, seed) - Noise(ix, iy, seed)) * sx;
  const double b = Noise(ix, iy + 1, seed) + (Noise(ix + 1, iy + 1, seed) - Noise(ix, iy + 1, seed)) * sx;
  return a + (b - a) * sy;
}

// 1 at the centre of a cell of the given size, falling to 0 at its rim.
double Radial(double x, double y, double size) {
  const double half = size / 2.0;
  const double d = std::hypot(x - half + 0.5, y - half + 0.5) / half;
  return std::fmax(0.0, 1.0 - d);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kordavan_particlegen <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  // Smoke: a soft, lumpy white puff.
  ok = ok && Write(folder, "particle_smoke.tga", 64, 64, [](int x, int y, uint8_t* p) {
    const double fall = Radial(x, y, 64.0);
    const double lumps = 0.6 + 0.4 * SmoothNoise(x, y, 8.0, 1);
    const double shade = 200.0 + 55.0 * SmoothNoise(x, y, 6.0, 2);
    Set(p, shade, shade, shade, 255.0 * fall * fall * lumps * 1.6);
  });
  // Fire: four tongues of flame in a 2 x 2 sheet, a hot white core fading
  // out to the rim, each frame licking a little differently.
  ok = ok && Write(folder, "particle_fire.tga", 128, 128, [](int x, int y, uint8_t* p) {
    const int frame = (y / 64) * 2 + (x / 64);
    const double cx = x % 64;
    const double cy = y % 64;
    // Stretched upwards (towards row 0) and wobbling sideways.
    const double wobble = 5.0 * std::sin(cy * 0.15 + frame * 1.7);
    const double dx = (cx - 31.5 + wobble) / 24.0;
    const double dy = (cy - 38.0) / (cy < 38.0 ? 34.0 : 22.0);
    const double d = std::sqrt(dx * dx + dy * dy);
    const double flicker = 0.75 + 0.25 * SmoothNoise(cx + frame * 64, cy, 7.0, 3);
    const double heat = std::fmax(0.0, 1.0 - d) * flicker;
    Set(p, 255.0, 160.0 + 95.0 * heat, 60.0 + 195.0 * heat * heat, 255.0 * std::fmin(1.0, heat * 1.8));
  });
  // Sparks: a small bright dot with a soft glow.
  ok = ok && Write(folder, "particle_spark.tga", 32, 32, [](int x, int y, uint8_t* p) {
    const double fall = Radial(x, y, 32.0);
    Set(p, 255.0, 255.0, 230.0, 255.0 * std::pow(fall, 1.5) * 1.4);
  });
  // A spent brass case seen from the side: a short rounded cylinder, bright
  // along its top edge, with the dark mouth at one end.
  ok = ok && Write(folder, "particle_shell.tga", 16, 16, [](int x, int y, uint8_t* p) {
    const double across = std::fabs(y - 7.5) / 4.0;
    const double along = std::fabs(x - 7.5) / 7.0;
    const double inside = 1.0 - std::fmax(across * across, std::pow(along, 6.0));
    if (inside <= 0.0) {
      Set(p, 0.0, 0.0, 0.0, 0.0);
      return;
    }
    const double shine = 0.55 + 0.45 * (1.0 - std::fabs(y - 5.5) / 4.5);
    const double mouth = x >= 13 ? 0.45 : 1.0;
    Set(p, 235.0 * shine * mouth, 180.0 * shine * mouth, 70.0 * shine * mouth, 255.0 * std::fmin(1.0, inside * 3.0));
  });
  // Decals: a 2 x 2 sheet of marks on the ground, dark and ragged: two
  // scorch marks, an oil stain and a stretch of tyre track.
  ok = ok && Write(folder, "decal_scorch.tga", 128, 128, [](int x, int y, uint8_t* p) {
    const int frame = (y / 64) * 2 + (x / 64);
    const double cx = x % 64;
    const double cy = y % 64;
    double cover = 0.0;
    if (frame == 3) {
      // Two treads across the cell.
      const bool tread = (cx > 10 && cx < 24) || (cx > 40 && cx < 54);
      cover = tread ? 0.55 + 0.3 * SmoothNoise(cx, cy, 3.0, 4) : 0.0;
    } else {
      const double ragged = 0.7 + 0.6 * SmoothNoise(cx + frame * 64, cy, 9.0, 5 + frame);
      cover = std::fmin(1.0, Radial(cx, cy, 64.0) * ragged * 2.2);
    }
    const double tone = frame == 2 ? 20.0 : 35.0 + 25.0 * SmoothNoise(cx, cy, 4.0, 9);
    Set(p, tone, tone * 0.9, tone * 0.8, 235.0 * cover);
  });
  // The explosion's fireball: a 4 x 4 sheet of sixteen frames, read row by
  // row, of a ball of flame that swells, turns from white-hot to red and
  // breaks up into thinning smoke.
  ok = ok && Write(folder, "explosion_fire.tga", 256, 256, [](int x, int y, uint8_t* p) {
    const int frame = (y / 64) * 4 + (x / 64);
    const double t = frame / 15.0;
    const double cx = x % 64;
    const double cy = y % 64;
    const double radius = 14.0 + 16.0 * std::sqrt(t);
    const double lumps = 0.65 + 0.35 * SmoothNoise(cx + frame * 64, cy, 6.0 + 4.0 * t, 11);
    const double d = std::hypot(cx - 31.5, cy - 31.5) / radius;
    const double body = std::fmax(0.0, 1.0 - d) * lumps;
    const double heat = body * (1.0 - 0.8 * t);
    const double fade = 1.0 - t * t;
    Set(p, 255.0 * std::fmin(1.0, 0.4 + heat * 1.5), 255.0 * std::fmin(1.0, heat * 1.4),
        255.0 * std::fmin(1.0, heat * heat * 1.2), 255.0 * std::fmin(1.0, body * 2.5) * fade);
  });
  // The flash round a shot or an explosion: a soft white disc, added onto
  // the scene, its colour from the sprite.
  ok = ok && Write(folder, "glow_shot.tga", 64, 64, [](int x, int y, uint8_t* p) {
    const double fall = Radial(x, y, 64.0);
    Set(p, 255.0, 255.0, 255.0, 255.0 * fall * fall);
  });
  // Splashes on the ground, each a 2 x 2 sheet of ragged blots with a few
  // droplets in its own colour (decals draw their texture untinted): blood,
  // oil and alien slime.
  const struct {
    const char* name;
    double r, g, b;
  } splashes[] = {{"decal_blood.tga", 120.0, 8.0, 6.0}, {"decal_oil.tga", 22.0, 20.0, 18.0},
                  {"decal_alien.tga", 70.0, 150.0, 25.0}};
  for (const auto& splash : splashes) {
    ok = ok && Write(folder, splash.name, 128, 128, [&splash](int x, int y, uint8_t* p) {
      const int frame = (y / 64) * 2 + (x / 64);
      const double cx = x % 64;
      const double cy = y % 64;
      const double ragged = 0.6 + 0.8 * SmoothNoise(cx + frame * 64, cy, 7.0, 21 + frame);
      const double d = std::hypot(cx - 31.5, cy - 31.5) / (20.0 + 3.0 * frame);
      double cover = std::fmin(1.0, std::fmax(0.0, 1.0 - d) * ragged * 2.5);
      if (Noise(static_cast<int>(cx) / 6, static_cast<int>(cy) / 6, 30 + frame) > 0.93) {
        cover = std::fmax(cover, 0.8);
      }
      const double shade = 0.8 + 0.35 * SmoothNoise(cx, cy, 5.0, 40);
      Set(p, splash.r * shade, splash.g * shade, splash.b * shade, 235.0 * cover);
    });
  }
  return ok ? 0 : 1;
}
