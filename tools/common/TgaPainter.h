#pragma once
// Shared by the texture tools: paint an image pixel by pixel and write it as
// a 32-bit TGA file with rows top first.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Platform/Image.h"

using Painter = std::function<void(int x, int y, uint8_t* rgba)>;

// A small fixed hash of a texel's position, 0 to 255, for grain and noise:
// the painted textures come out the same on every build.
inline int TexelNoise(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return static_cast<int>((h ^ (h >> 16)) & 0xFF);
}

// Writes RGBA pixels as a TGA file; the tool's name goes into the error message.
inline bool WriteTgaFile(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
                         const char* tool) {
  const std::string file = EncodeTga(width, height, pixels.data());
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
    return false;
  }
  const bool ok = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  return std::fclose(out) == 0 && ok;
}

// Paints every pixel of a width x height image and writes it as folder/name.
inline bool PaintTga(const std::string& folder, const char* name, int width, int height, const Painter& paint,
                     const char* tool) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      paint(x, y, pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4);
    }
  }
  return WriteTgaFile(folder + "/" + name, width, height, pixels, tool);
}
