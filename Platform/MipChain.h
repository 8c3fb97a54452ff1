#pragma once
// The mip chain of an RGBA8 picture, built on the processor. A software GL
// driver makes its own chain by drawing, which costs it a code generation
// on first use far dearer than the few box filters a texture needs.
#include <vector>

#include "Platform/GfxDevice.h"

// The levels below an RGBA8 level, halving down to 1x1 (sizes rounded down,
// as GL does): each texel the rounded mean of the 2x2 block above it, a side
// of one texel standing for both of its block. Empty when the level is 1x1 or
// its bytes do not fill it.
std::vector<GfxImageLevel> BuildMipLevels(const GfxImageLevel& top);
