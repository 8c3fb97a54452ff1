#pragma once
// Where a small glow picture is not black: the rectangles of whole cells
// that bloom has to add over the screen. Elsewhere adding the picture would
// add nothing, and on a software rasteriser every pixel of a full-screen
// additive quad costs as much as a pixel of the scene.
#include <cstddef>
#include <cstdint>
#include <vector>

// Cells of the small picture, [x0, x1) x [y0, y1) in texels.
struct GlowRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  bool operator==(const GlowRect&) const = default;
};

// A set of texels of a small picture, one bit a texel, rows top first.
class GlowMask {
 public:
  GlowMask() = default;
  GlowMask(int width, int height);
  int Width() const { return width; }
  int Height() const { return height; }
  bool Empty() const { return width == 0 || height == 0; }
  bool Get(int x, int y) const {
    return (bits[Word(x, y)] >> (static_cast<unsigned>(x) & 63u)) & 1u;
  }
  void Set(int x, int y) { bits[Word(x, y)] |= uint64_t{1} << (static_cast<unsigned>(x) & 63u); }
  // The 64 texels of row y from x (a multiple of 64), the lowest bit first.
  void SetWord(int x, int y, uint64_t word) { bits[Word(x, y)] = word; }
  bool Any() const;
  // Whether a texel of row y in columns [x0, x1) is set.
  bool AnyInRow(int y, int x0, int x1) const;
  // Grows every set texel into every texel up to `across` columns and
  // `down` rows away: where a filter of that reach can carry it.
  void Spread(int across, int down);

 private:
  size_t Word(int x, int y) const {
    return static_cast<size_t>(y) * wordsPerRow + (static_cast<size_t>(x) >> 6);
  }
  int width = 0;
  int height = 0;
  size_t wordsPerRow = 0;
  std::vector<uint64_t> bits;
};

// The cells of cell x cell texels (the last row and column may be smaller)
// that a magnified draw of the RGBA picture (rows top first) would colour:
// a cell counts when a texel within one texel of it has some red, green or
// blue, because linear filtering reads a texel's neighbours too. Alpha is
// ignored. Neighbouring cells merge: runs along a row, then equal runs of
// consecutive rows, so a few rectangles cover the glow, top rows first.
std::vector<GlowRect> FindGlowRects(const std::vector<uint8_t>& rgba, int width, int height, int cell);
// The same for the set texels of a mask.
std::vector<GlowRect> FindMaskRects(const GlowMask& mask, int cell);

// The rectangles as they are when there are at most `most` of them, else
// the one rectangle round them all. Each rectangle is a draw call of its
// own: past a few, one larger draw costs less than many small ones, and a
// pass drawn over more texels still gives them their exact value.
std::vector<GlowRect> AtMostRects(std::vector<GlowRect> rects, size_t most);

// The texels of an RGBA picture (rows top first) whose brightness, 0.30 r
// + 0.59 g + 0.11 b on a scale of 0 to 1, may exceed the threshold once
// filtering has rounded it (a little darker ones count too); a negative
// threshold keeps every texel with some red, green or blue. An empty mask
// for a picture of fewer bytes than the size says.
GlowMask BrightMask(const std::vector<uint8_t>& rgba, int width, int height, float threshold);
