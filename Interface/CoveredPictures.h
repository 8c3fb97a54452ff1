#pragma once
// What an interface screen need not draw: the parts of a picture that a
// picture drawn later covers with texels that are fully opaque. A menu's
// panel under its buttons is blended pixel by pixel and then hidden whole;
// drawn as the pieces round the buttons it looks the same and costs the
// rasteriser a fifth of a screen less.
#include <cstddef>
#include <vector>

#include "Platform/GfxDevice.h"

struct PictureRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  bool Empty() const { return !(right > left) || !(bottom > top); }
};

// The opaque inside of the picture in texels [x0, x1) x [y0, y1) of the
// image: the largest rectangle about its middle whose texels all have full
// alpha, kept half a texel (and a little more) inside their edges so that
// filtering between texels reads none from outside it. In texel
// coordinates (0 at the image's left edge); empty when there is none.
PictureRect OpaqueInside(const GfxImageLevel& image, int x0, int y0, int x1, int y1);

// The most holes a picture is cut round, and the most pieces it is cut
// into: four round each of that many holes, and one more. A cut makes a
// band for each hole edge and looks at every hole in each, so its work grows
// with the square of the holes, and holes at staggered heights cut a picture
// into slivers by the thousand. The game's screens cut a picture round 32
// holes into 122 pieces at most (the shop's panel).
constexpr size_t kMostHoles = 64;
constexpr size_t kMostPieces = 4 * kMostHoles + 1;

// The rectangle less the holes, as rectangles that meet edge to edge: bands
// from top to bottom between the holes' top and bottom edges, each cut
// where holes cross it. Given more than kMostHoles holes, or cut into more
// than kMostPieces pieces, the rectangle whole: drawn uncut, it looks the
// same.
std::vector<PictureRect> CutAway(const PictureRect& rect, const std::vector<PictureRect>& holes);
