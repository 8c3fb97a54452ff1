#pragma once
// The flying shots' glows: the tracer's streak, the gauss beam's band, the
// plasma charge's 2 x 2 atlas of swirling cells and the plasma ball.
#include <string>

// Writes "tracer.tga", "gauss.tga", "plasma.tga" and "plasma_ball.tga" into
// the folder; false when one cannot be written.
bool PaintShotTextures(const std::string& folder);
