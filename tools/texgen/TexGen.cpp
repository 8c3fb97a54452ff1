// kordavan_texgen <folder>: writes the engine's fallback texture, the demo
// scene's textures (the demo car's among them) and the interface's mouse
// arrow into the folder, as 32-bit TGA files with rows top first.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tools/common/TgaPainter.h"
#include "tools/texgen/CarAtlas.h"
#include "tools/texgen/CarTexture.h"
#include "tools/texgen/TerrainTextures.h"
#include "tools/texgen/ShotTextures.h"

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

// The mouse arrow's outline in the 32 x 32 picture, tip at the top left.
const Vec2 kArrow[] = {{1.0f, 1.0f},   {1.0f, 24.0f},  {6.5f, 19.0f},  {10.5f, 28.0f},
                       {14.5f, 26.3f}, {10.6f, 17.6f}, {17.5f, 17.6f}};

float SegmentDistance(const Vec2& p, const Vec2& a, const Vec2& b) {
  const float abx = b.x - a.x;
  const float aby = b.y - a.y;
  const float t = std::clamp(((p.x - a.x) * abx + (p.y - a.y) * aby) / (abx * abx + aby * aby), 0.0f, 1.0f);
  const float dx = p.x - (a.x + abx * t);
  const float dy = p.y - (a.y + aby * t);
  return std::sqrt(dx * dx + dy * dy);
}

// Distance to the arrow's outline: negative inside, positive outside.
float ArrowDistance(const Vec2& p) {
  const size_t n = std::size(kArrow);
  float nearest = 1e9f;
  bool inside = false;
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2& a = kArrow[i];
    const Vec2& b = kArrow[j];
    nearest = std::min(nearest, SegmentDistance(p, a, b));
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside ? -nearest : nearest;
}

// White inside, a black rim of 1.5 pixels around, smoothed by 4 x 4 samples.
void PaintArrow(int x, int y, uint8_t* p) {
  float white = 0.0f;
  float cover = 0.0f;
  for (int sy = 0; sy < 4; ++sy) {
    for (int sx = 0; sx < 4; ++sx) {
      const float d = ArrowDistance(Vec2(static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / 4.0f,
                                         static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / 4.0f));
      if (d < 1.5f) {
        cover += 1.0f / 16.0f;
        if (d < -0.2f) {
          white += 1.0f / 16.0f;
        }
      }
    }
  }
  const int tone = cover > 0.0f ? static_cast<int>(255.0f * white / cover) : 0;
  Set(p, tone, tone, tone, static_cast<int>(255.0f * cover));
}

}  // namespace

int main(int argc, char** argv) {
  // kordavan_texgen terrain <folder> <level>...: the levels' ground and fog.
  if (argc >= 3 && std::string(argv[1]) == "terrain") {
    bool ok = WriteFogTexture(argv[2]);
    for (int i = 3; i < argc; ++i) {
      ok = WriteTerrainTextures(argv[2], argv[i]) && ok;
    }
    return ok ? 0 : 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: kordavan_texgen <folder>\n       kordavan_texgen terrain <folder> <level>...\n");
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
  // The interface screens' mouse arrow (Data/Meshes/cursor_arrow.rdf).
  ok = ok && Write(folder, "cursor_arrow.tga", 32, 32, PaintArrow);
  // The laser sight's beam, laid along u from the muzzle (u = 0) with v
  // across it: a white-hot thread in a red glow, fading toward its far end.
  ok = ok && Write(folder, "lazer.tga", 64, 16, [](int x, int y, uint8_t* p) {
    const double across = std::fabs(y - 7.5) / 8.0;
    const double core = std::exp(-across * across * 40.0);
    const double glow = std::exp(-across * across * 6.0);
    const double reach = 1.0 - 0.7 * (x / 63.0);
    p[0] = static_cast<uint8_t>(std::lround(255.0 * std::fmin(1.0, glow * 0.9 + core)));
    p[1] = static_cast<uint8_t>(std::lround(255.0 * std::fmin(1.0, core * 0.85)));
    p[2] = static_cast<uint8_t>(std::lround(255.0 * std::fmin(1.0, core * 0.7)));
    p[3] = static_cast<uint8_t>(std::lround(255.0 * std::fmin(1.0, glow) * reach));
  });
  ok = ok && PaintShotTextures(folder);
  return ok ? 0 : 1;
}
