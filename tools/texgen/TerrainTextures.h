#pragma once
// The levels' ground: per level a colour map that spans the whole level
// ("<level>\color.dds") and the detail repeated on every tile: "detail1.dds"
// holds both detail layers already multiplied (fine grain once across the
// tile, pebbles three times), at half strength, so that the ground reads it
// once; "detail2.dds" the pebble layer alone. Written as uncompressed DDS
// files. Also the fog texture of the levels' border ("fog.tga").
#include <string>

// Writes <folder>/<level>/color.dds, detail1.dds and detail2.dds; the level's
// number picks its ground's colours. False when a file cannot be written.
bool WriteTerrainTextures(const std::string& folder, const std::string& level);
// Writes <folder>/fog.tga.
bool WriteFogTexture(const std::string& folder);
