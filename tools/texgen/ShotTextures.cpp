#include "tools/texgen/ShotTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "tools/common/TgaPainter.h"

namespace {

constexpr double kPi = 3.14159265358979;

uint8_t Channel(double value) { return static_cast<uint8_t>(std::lround(255.0 * std::clamp(value, 0.0, 1.0))); }

void SetGlow(uint8_t* p, double r, double g, double b, double a) {
  p[0] = Channel(r);
  p[1] = Channel(g);
  p[2] = Channel(b);
  p[3] = Channel(a);
}

// A band laid along u from its tail (u = 0) to its head (u = 1), v across:
// a white core in a coloured glow whose strength follows reach (0 to 1);
// boost above 1 widens the opaque middle of the band.
void PaintBand(int y, int height, double reach, double r, double g, double b, uint8_t* p, double boost = 1.0) {
  const double across = std::fabs((y + 0.5) / height - 0.5) * 2.0;
  const double core = std::exp(-across * across * 30.0);
  const double glow = std::exp(-across * across * 5.0);
  SetGlow(p, glow * r + core, glow * g + core, glow * b + core, std::min(1.0, glow * boost) * reach);
}

// A round glow of the cell, swirled by phase: bright core, rim of wisps.
void PaintPlasmaCell(double u, double v, double phase, uint8_t* p) {
  const double dx = u - 0.5;
  const double dy = v - 0.5;
  const double distance = std::sqrt(dx * dx + dy * dy) * 2.0;
  const double angle = std::atan2(dy, dx);
  const double wisps = 0.5 + 0.5 * std::sin(angle * 5.0 + distance * 9.0 + phase);
  const double body = std::exp(-distance * distance * 4.0);
  const double rim = std::exp(-(distance - 0.55) * (distance - 0.55) * 30.0) * wisps;
  const double core = std::exp(-distance * distance * 25.0);
  const double strength = std::min(1.0, body * 0.8 + rim * 0.6);
  SetGlow(p, 0.35 * strength + core, 0.75 * strength + core, strength + core, strength);
}

}  // namespace

bool PaintShotTextures(const std::string& folder) {
  const char* tool = "kordavan_texgen";
  bool ok = true;
  // The tracer's streak: a yellow-white glow growing toward its head, full
  // across most of its width and most of its length, so that a round shows
  // against the bright ground at 640 x 480.
  ok = ok && PaintTga(folder, "tracer.tga", 64, 16, [](int x, int y, uint8_t* p) {
    const double u = (x + 0.5) / 64.0;
    PaintBand(y, 16, std::pow(u, 0.7), 1.0, 0.8, 0.35, p, 1.8);
  }, tool);
  // The gauss beam: a blue glow that holds its strength to the muzzle and
  // thins to a point at the head.
  ok = ok && PaintTga(folder, "gauss.tga", 64, 16, [](int x, int y, uint8_t* p) {
    const double u = (x + 0.5) / 64.0;
    const double reach = 0.6 + 0.4 * std::sin(u * kPi * 0.5) - std::pow(u, 12.0) * 0.8;
    PaintBand(y, 16, reach, 0.3, 0.55, 1.0, p);
  }, tool);
  // The charge's atlas: four cells of the same glow, its wisps turned on a
  // quarter of their period each, read row by row.
  ok = ok && PaintTga(folder, "plasma.tga", 128, 128, [](int x, int y, uint8_t* p) {
    const int cell = (y / 64) * 2 + x / 64;
    PaintPlasmaCell(((x % 64) + 0.5) / 64.0, ((y % 64) + 0.5) / 64.0, cell * kPi * 0.5, p);
  }, tool);
  // The ball: one cell of the glow at full size.
  ok = ok && PaintTga(folder, "plasma_ball.tga", 64, 64, [](int x, int y, uint8_t* p) {
    PaintPlasmaCell((x + 0.5) / 64.0, (y + 0.5) / 64.0, 0.0, p);
  }, tool);
  return ok;
}
