// kordavan_texgen <folder>: writes the engine's fallback texture and the demo
// scene's textures, the demo car's and the captioned panels among them, into
// the folder, as 32-bit TGA files with rows top first.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/TgaPainter.h"
#include "tools/texgen/CarAtlas.h"
#include "tools/texgen/CarTexture.h"
#include "tools/texgen/Captions.h"

namespace {

bool Write(const std::string& folder, const char* name, int width, int height, const Painter& paint) {
  return PaintTga(folder, name, width, height, paint, "kordavan_texgen");
}

void Set(uint8_t* p, int r, int g, int b, int a = 255) {
  p[0] = static_cast<uint8_t>(r);
  p[1] = static_cast<uint8_t>(g);
  p[2] = static_cast<uint8_t>(b);
  p[3] = static_cast<uint8_t>(a);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kordavan_texgen <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = true;
  // What a missing texture shows: loud magenta and black squares.
  ok = ok && Write(folder, "error.tga", 64, 64, [](int x, int y, uint8_t* p) {
    if (((x / 8) + (y / 8)) % 2 == 0) {
      Set(p, 255, 0, 255);
    } else {
      Set(p, 0, 0, 0);
    }
  });
  // Ground: grey tiles with darker joints.
  ok = ok && Write(folder, "demo_ground.tga", 256, 256, [](int x, int y, uint8_t* p) {
    const bool joint = (x % 64) < 3 || (y % 64) < 3;
    const int tone = (((x / 64) + (y / 64)) % 2 == 0 ? 150 : 120) + TexelNoise(x, y) % 16;
    if (joint) {
      Set(p, 60, 60, 64);
    } else {
      Set(p, tone, tone, tone + 6);
    }
  });
  // Crates: planks with grain inside a dark frame.
  ok = ok && Write(folder, "demo_crate.tga", 128, 128, [](int x, int y, uint8_t* p) {
    const bool frame = x < 10 || y < 10 || x >= 118 || y >= 118;
    const bool diagonal = std::abs(x - y) < 7;
    const int grain = static_cast<int>(18.0 * std::sin(static_cast<double>(y) * 0.35 + std::sin(x * 0.05) * 2.0));
    if (frame || diagonal) {
      Set(p, 96 + grain / 2, 60 + grain / 3, 28);
    } else {
      Set(p, 170 + grain, 120 + grain, 60 + grain / 2);
    }
  });
  // The test drive's sky: deep blue overhead, paling to a hazy horizon at
  // the bottom, where the ground meets it.
  ok = ok && Write(folder, "demo_sky.tga", 8, 128, [](int, int y, uint8_t* p) {
    const double t = static_cast<double>(y) / 127.0;
    const double haze = t * t;
    Set(p, static_cast<int>(58 + (205 - 58) * haze), static_cast<int>(104 + (218 - 104) * haze),
        static_cast<int>(168 + (228 - 168) * haze));
  });
  // The demo car: one atlas for all its parts (tools/texgen/CarAtlas.h).
  ok = ok && Write(folder, "demo_car.tga", car_atlas::kSize, car_atlas::kSize, PaintCarTexture);
  // The 2-D banner over the menu and the strip under a test drive, with the
  // keys' captions painted in (tools/texgen/Captions.h).
  ok = ok && captions::WriteMenuBanner(folder);
  ok = ok && captions::WriteDriveHint(folder);
  return ok ? 0 : 1;
}
