#pragma once
// Image files for textures: TGA, BMP, PNG and JPG through stb_image, and our
// own DDS reader (DXT1/3/5 blocks, uncompressed masked formats, mip levels).
// Rows come top first, as stored: nothing is flipped.
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/GfxDevice.h"

// Decodes an image held in memory; false with a reason when the bytes are
// not an image we read.
bool DecodeImage(const uint8_t* bytes, size_t size, GfxImage& out, std::string& error);

// The DDS reader alone (DecodeImage picks it by the "DDS " mark).
bool DecodeDds(const uint8_t* bytes, size_t size, GfxImage& out, std::string& error);

// Writes an uncompressed 32-bit TGA with rows top first; the texture tool and
// the tests make their images with it.
std::string EncodeTga(int width, int height, const uint8_t* rgba);
// Writes an uncompressed 32-bit DDS (one level, alpha kept) that DecodeDds
// reads back; the texture tool makes the terrain textures with it.
std::string EncodeDds(int width, int height, const uint8_t* rgba);
