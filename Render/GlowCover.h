#pragma once
// Where a small glow picture is not black: the rectangles of whole cells
// that bloom has to add over the screen. Elsewhere adding the picture would
// add nothing, and on a software rasteriser every pixel of a full-screen
// additive quad costs as much as a pixel of the scene.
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

// The cells of cell x cell texels (the last row and column may be smaller)
// that a magnified draw of the RGBA picture (rows top first) would colour:
// a cell counts when a texel within one texel of it has some red, green or
// blue, because linear filtering reads a texel's neighbours too. Alpha is
// ignored. Neighbouring cells merge: runs along a row, then equal runs of
// consecutive rows, so a few rectangles cover the glow, top rows first.
std::vector<GlowRect> FindGlowRects(const std::vector<uint8_t>& rgba, int width, int height, int cell);
