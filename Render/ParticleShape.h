#pragma once
// How far a particle's square can be cut at its corners without changing
// the picture: a soft round puff is see-through outside its circle, so the
// square is drawn as an octagon that leaves out the empty corners, a sixth
// of its pixels, which the rasteriser would otherwise blend for nothing.
//
// The cut is worked out from the texture itself, for every level of its mip
// chain: texture filtering reads a texel into samples up to one texel away,
// and a smaller level's texel stands for a larger block of the top level,
// so the farther a particle is (the smaller it shows), the less can go.
#include <cstdint>
#include <vector>

#include "Platform/GfxDevice.h"

class ParticleShape {
 public:
  // No cut: every particle a full square.
  ParticleShape() = default;
  // From the texture as read from its file, cut into a sheet of columns x
  // rows frames: its own mip chain, or the one the device makes from a
  // single level. A compressed texture is not cut.
  ParticleShape(const GfxImage& image, int columns, int rows);

  bool CanCut() const { return !cutByLevel.empty(); }

  // Where the cut lies for a particle whose frame is drawn with the given
  // number of texels to a pixel (across its frame; above 1 when it is
  // minified): in the square's half-sizes, the line |x| + |y| = the value,
  // between 1 (a diamond) and 2 (no cut at all).
  float CutFor(float texelsPerPixel) const;

  // The frame's width in texels of the top level.
  float FrameTexels() const { return frameTexels; }

 private:
  // The cut that holds for levels 0 to n, by n.
  std::vector<float> cutByLevel;
  float frameTexels = 0.0f;
};

// The eight corners of a square of half-size 1 with its corners cut at
// |x| + |y| = cut, in order round it (from (1, -(cut - 1)) to (cut - 1, -1),
// the way the square's corners (-1,-1), (1,-1), (1,1), (-1,1) go).
void OctagonCorners(float cut, float x[8], float y[8]);
