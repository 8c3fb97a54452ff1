// kordavan_geomgen <folder>: writes the textures of the demo's batched
// geometry as 32-bit TGA files with rows top first:
//   demo_sheet.tga  a sprite sheet of 4 x 2 cells, each a coloured disc with
//                   as many bars as its frame number plus one;
//   demo_flare.tga  a white glow whose alpha falls off from the centre.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/TgaPainter.h"

namespace {

bool WriteTga(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels) {
  return WriteTgaFile(path, width, height, pixels, "kordavan_geomgen");
}

void Set(std::vector<uint8_t>& pixels, int width, int x, int y, int r, int g, int b, int a) {
  uint8_t* p = pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  p[0] = static_cast<uint8_t>(r);
  p[1] = static_cast<uint8_t>(g);
  p[2] = static_cast<uint8_t>(b);
  p[3] = static_cast<uint8_t>(a);
}

bool PaintSheet(const std::string& path) {
  constexpr int kCell = 64;
  constexpr int kCols = 4;
  constexpr int kRows = 2;
  constexpr int kWidth = kCell * kCols;
  constexpr int kHeight = kCell * kRows;
  const int colours[kCols * kRows][3] = {{230, 60, 50},  {240, 150, 40}, {230, 220, 60}, {80, 200, 70},
                                         {60, 190, 210}, {60, 100, 230}, {150, 80, 220}, {230, 80, 170}};
  std::vector<uint8_t> pixels(static_cast<size_t>(kWidth) * kHeight * 4, 0);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int frame = (y / kCell) * kCols + (x / kCell);
      const double dx = (x % kCell) - kCell / 2 + 0.5;
      const double dy = (y % kCell) - kCell / 2 + 0.5;
      const double r = std::sqrt(dx * dx + dy * dy);
      const int* c = colours[frame];
      if (r > kCell / 2 - 2) {
        Set(pixels, kWidth, x, y, 0, 0, 0, 0);
        continue;
      }
      // Frame number plus one white bars across the middle of the disc.
      const int bars = frame + 1;
      const int barWidth = 40 / (2 * bars);
      const int bx = static_cast<int>(dx) + 20;
      const bool bar = std::fabs(dy) < 12.0 && bx >= 0 && bx < 40 && (bx / barWidth) % 2 == 0 &&
                       bx / (2 * barWidth) < bars;
      if (bar) {
        Set(pixels, kWidth, x, y, 255, 255, 255, 255);
      } else {
        const double shade = 1.0 - 0.35 * r / (kCell / 2);
        Set(pixels, kWidth, x, y, static_cast<int>(c[0] * shade), static_cast<int>(c[1] * shade),
            static_cast<int>(c[2] * shade), 255);
      }
    }
  }
  return WriteTga(path, kWidth, kHeight, pixels);
}

bool PaintFlare(const std::string& path) {
  constexpr int kSize = 64;
  std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4, 0);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double dx = (x - kSize / 2 + 0.5) / (kSize / 2);
      const double dy = (y - kSize / 2 + 0.5) / (kSize / 2);
      const double r = std::sqrt(dx * dx + dy * dy);
      const double a = r >= 1.0 ? 0.0 : std::pow(1.0 - r, 2.0);
      Set(pixels, kSize, x, y, 255, 255, 255, static_cast<int>(a * 255.0));
    }
  }
  return WriteTga(path, kSize, kSize, pixels);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kordavan_geomgen <folder>\n");
    return 2;
  }
  const std::string folder = argv[1];
  bool ok = PaintSheet(folder + "/demo_sheet.tga");
  ok = PaintFlare(folder + "/demo_flare.tga") && ok;
  return ok ? 0 : 1;
}
