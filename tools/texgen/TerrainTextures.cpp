#include "tools/texgen/TerrainTextures.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <vector>

#include "tools/common/TgaPainter.h"

namespace {

constexpr int kColourSize = 256;
constexpr int kDetailSize = 128;
// The tile's combined detail: the pebbles' full resolution, three times across.
constexpr int kTileDetailSize = kDetailSize * 3;

// Smooth noise: the texel noise at every step-th texel, blended between.
double SmoothNoise(int x, int y, int step, int wrap) {
  const int cells = wrap / step;
  const int cx = x / step;
  const int cy = y / step;
  const double fx = static_cast<double>(x % step) / step;
  const double fy = static_cast<double>(y % step) / step;
  const auto at = [&](int i, int j) { return TexelNoise((i % cells) * 7 + 11, (j % cells) * 13 + 5) / 255.0; };
  const double sx = fx * fx * (3.0 - 2.0 * fx);
  const double sy = fy * fy * (3.0 - 2.0 * fy);
  const double top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * sx;
  const double bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * sx;
  return top + (bottom - top) * sy;
}

bool WriteDds(const std::filesystem::path& path, int size, const Painter& paint) {
  std::vector<uint8_t> pixels(static_cast<size_t>(size) * static_cast<size_t>(size) * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      paint(x, y, pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4);
    }
  }
  const std::string file = EncodeDds(size, size, pixels.data());
  FILE* out = std::fopen(path.string().c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "kordavan_texgen: cannot write %s\n", path.string().c_str());
    return false;
  }
  const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && ok;
}

// A size x size grey map read at (u, v) in 0..1 as a filtering texture
// unit reads its top level: bilinear between texel centres, wrapping.
double SampleWrapped(const std::vector<double>& map, int size, double u, double v) {
  const double x = u * size - 0.5;
  const double y = v * size - 0.5;
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0;
  const double fy = y - y0;
  const auto at = [&](int i, int j) {
    const int wi = ((i % size) + size) % size;
    const int wj = ((j % size) + size) % size;
    return map[static_cast<size_t>(wj) * static_cast<size_t>(size) + static_cast<size_t>(wi)];
  };
  const double top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * fx;
  const double bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * fx;
  return top + (bottom - top) * fy;
}

uint8_t Byte(double value) { return static_cast<uint8_t>(std::lround(std::fmin(255.0, std::fmax(0.0, value)))); }

// The ground's two tones per level: dry grass to sand, dust to rock, and
// so on; the colour map blends them by large, soft patches.
struct Ground {
  double a[3];
  double b[3];
};
const Ground kGrounds[] = {
    {{86, 118, 48}, {190, 160, 100}},
    {{168, 130, 86}, {112, 100, 88}},
    {{200, 176, 122}, {140, 104, 70}},
};

}  // namespace

bool WriteTerrainTextures(const std::string& folder, const std::string& level) {
  const std::filesystem::path dir = std::filesystem::path(folder) / level;
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  int number = 0;
  for (char c : level) {
    number = number * 10 + (c >= '0' && c <= '9' ? c - '0' : 0);
  }
  const Ground& ground = kGrounds[static_cast<size_t>(number) % std::size(kGrounds)];
  const bool colour = WriteDds(dir / "color.dds", kColourSize, [&](int x, int y, uint8_t* p) {
    const double patches = SmoothNoise(x, y, 32, kColourSize) * 0.7 + SmoothNoise(x, y, 8, kColourSize) * 0.3;
    const double t = std::fmin(1.0, std::fmax(0.0, (patches - 0.3) * 2.5));
    for (int i = 0; i < 3; ++i) {
      p[i] = Byte(ground.a[i] + (ground.b[i] - ground.a[i]) * t);
    }
    p[3] = 255;
  });
  // Fine grain around a half grey, so the layers times four keep the colour.
  const auto fineGrain = [](int x, int y) {
    return 128.0 + (TexelNoise(x, y) - 128) * 0.1 + (SmoothNoise(x, y, 8, kDetailSize) - 0.5) * 24.0;
  };
  // Pebbles, repeated three times across a tile.
  const auto pebbleLayer = [](int x, int y) {
    const double pebbles = SmoothNoise(x, y, 4, kDetailSize);
    return 128.0 + (pebbles > 0.75 ? 14.0 : 0.0) + (SmoothNoise(x, y, 16, kDetailSize) - 0.5) * 16.0;
  };
  // What a tile shows: the fine grain stretched over the tile times the
  // pebbles three times across it, times four, stored at half strength
  // (the ground's effect doubles it). One texture read per pixel instead of
  // two: the software rasteriser pays for every read over the whole screen.
  std::vector<double> grain(static_cast<size_t>(kDetailSize) * kDetailSize);
  for (int y = 0; y < kDetailSize; ++y) {
    for (int x = 0; x < kDetailSize; ++x) {
      grain[static_cast<size_t>(y) * kDetailSize + static_cast<size_t>(x)] = Byte(fineGrain(x, y)) / 255.0;
    }
  }
  const bool detail1 = WriteDds(dir / "detail1.dds", kTileDetailSize, [&](int x, int y, uint8_t* p) {
    const double stretched = SampleWrapped(grain, kDetailSize, (x + 0.5) / kTileDetailSize, (y + 0.5) / kTileDetailSize);
    const double pebbles = Byte(pebbleLayer(x % kDetailSize, y % kDetailSize)) / 255.0;
    p[0] = p[1] = p[2] = Byte(stretched * pebbles * 2.0 * 255.0);
    p[3] = 255;
  });
  // The pebble layer alone, for effects that lay it by itself.
  const bool detail2 = WriteDds(dir / "detail2.dds", kDetailSize, [&](int x, int y, uint8_t* p) {
    p[0] = p[1] = p[2] = Byte(pebbleLayer(x, y));
    p[3] = 255;
  });
  return colour && detail1 && detail2;
}

bool WriteFogTexture(const std::string& folder) {
  // Grey-blue haze, thickest at the ground and thinning upward (v = 0 is the top).
  return PaintTga(folder, "fog.tga", 64, 64, [](int x, int y, uint8_t* p) {
    const double height = 1.0 - y / 63.0;
    const double swirl = SmoothNoise(x, y, 8, 64) * 0.3;
    p[0] = 178;
    p[1] = 188;
    p[2] = 204;
    p[3] = Byte(255.0 * std::fmin(1.0, (1.0 - height) * 0.9 + swirl * (1.0 - height)));
  }, "kordavan_texgen");
}
