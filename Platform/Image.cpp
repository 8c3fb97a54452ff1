// Image decoding for textures.
#include "Platform/Image.h"

#include <algorithm>
#include <bit>
#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb/stb_image.h>

namespace {

constexpr size_t kDdsHeaderSize = 128;  // "DDS " and the 124-byte header
constexpr uint32_t kDdsMipMapCount = 0x20000;
constexpr uint32_t kPixelAlpha = 0x1;
constexpr uint32_t kPixelFourCc = 0x4;
constexpr uint32_t kPixelRgb = 0x40;
constexpr int kLargestSide = 16384;

uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

// One channel of a masked pixel, scaled to 0..255; a missing mask reads as 'absent'.
uint8_t Channel(uint32_t pixel, uint32_t mask, uint8_t absent) {
  if (mask == 0) {
    return absent;
  }
  const int shift = std::countr_zero(mask);
  const int bits = std::popcount(mask);
  const uint64_t maximum = (bits >= 32) ? 0xFFFFFFFFull : ((1ull << bits) - 1);
  const uint64_t value = (pixel & mask) >> shift;
  return static_cast<uint8_t>((value * 255 + maximum / 2) / maximum);
}

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// A JPEG starts with its start marker, after any number of fill bytes.
bool LooksLikeJpeg(const uint8_t* bytes, size_t size) {
  size_t i = 0;
  while (i < size && bytes[i] == 0xFF) {
    ++i;
  }
  return i > 0 && i < size && bytes[i] == 0xD8;
}

// False when a Huffman table of the JPEG declares more than 256 codes: the
// decoder builds such a table before it checks it and writes past its end.
// Walks every marker segment, the tables between the scans of a progressive
// file included; bytes past the end read as zeros, as the decoder reads them.
bool JpegTablesFit(const uint8_t* bytes, size_t size) {
  auto at = [bytes, size](size_t i) -> uint32_t { return i < size ? bytes[i] : 0; };
  size_t i = 0;
  while (i < size) {
    if (bytes[i] != 0xFF) {
      ++i;  // entropy-coded data between markers
      continue;
    }
    while (i < size && bytes[i] == 0xFF) {
      ++i;
    }
    if (i >= size) {
      break;
    }
    const uint32_t marker = bytes[i++];
    // Stuffed bytes, restarts and the start marker carry no length.
    if (marker == 0x00 || marker == 0x01 || marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7)) {
      continue;
    }
    if (marker == 0xD9) {
      break;
    }
    const size_t length = (at(i) << 8) | at(i + 1);
    if (marker == 0xC4) {
      // Tables of a class/index byte, 16 code counts and the symbols.
      size_t p = i + 2;
      int64_t left = static_cast<int64_t>(length) - 2;
      while (left > 0) {
        if ((at(p) >> 4) > 1 || (at(p) & 15) > 3) {
          break;  // the decoder refuses such a table itself
        }
        uint32_t codes = 0;
        for (size_t k = 1; k <= 16; ++k) {
          codes += at(p + k);
        }
        if (codes > 256) {
          return false;
        }
        p += 17 + codes;
        left -= 17 + static_cast<int64_t>(codes);
      }
    }
    if (length < 2) {
      continue;
    }
    i += length;
  }
  return true;
}

// The fewest bytes a TGA, BMP or JPEG file of that header can hold its
// pixels in; 0 for PNG, whose data is measured by PngDataMisfit.
// The decoder reads what is missing as zeros, so a header of a few bytes
// would otherwise cost the work of the whole picture it claims.
uint64_t SmallestFileFor(const uint8_t* file, size_t size, int width, int height) {
  // The decoder reads a header cut short as zeros: so do we.
  uint8_t bytes[32] = {};
  std::memcpy(bytes, file, std::min(size, sizeof(bytes)));
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  if (bytes[0] == 'B' && bytes[1] == 'M') {
    // Rows of whole 32-bit words after the pixel data's offset (the only
    // BMP forms the decoder reads are uncompressed). The bit count follows
    // the sizes, which are 16-bit in the oldest header.
    const uint64_t bits = ReadU32(bytes + 14) == 12 ? ReadU16(bytes + 24) : ReadU16(bytes + 28);
    const uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
    return static_cast<uint64_t>(ReadU32(bytes + 10)) + row * static_cast<uint64_t>(height);
  }
  if (bytes[0] == 0x89 && bytes[1] == 'P') {
    return 0;
  }
  if (LooksLikeJpeg(file, size)) {
    // Every 8x8 block of a JPEG costs at least a one-bit code.
    return pixels / (64 * 8);
  }
  // TGA: the header, the image id, the colour map, then the pixels, stored
  // plainly (types 1 to 3) or run-length coded (9 to 11): a run packet is a
  // count byte and one pixel and stands for at most 128 pixels.
  const uint64_t pixelBytes = (static_cast<uint64_t>(bytes[16]) + 7) / 8;
  const uint64_t mapBytes =
      bytes[1] == 1 ? static_cast<uint64_t>(ReadU16(bytes + 5)) * ((static_cast<uint64_t>(bytes[7]) + 7) / 8) : 0;
  const uint64_t start = 18 + static_cast<uint64_t>(bytes[0]) + mapBytes;
  const int type = bytes[2];
  if (type >= 9) {
    return start + (pixels + 127) / 128 * (1 + pixelBytes);
  }
  return start + pixels * pixelBytes;
}

uint32_t ReadU32Be(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

bool LooksLikePng(const uint8_t* bytes, size_t size) {
  return size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0;
}

// Why a PNG's data is out of proportion to the picture its header claims,
// or null when it is not. The decoder sets aside what a chunk's length
// claims before it reads the chunk, reserves the whole picture before it
// inflates the data, and inflates all the data however little of it the
// picture needs; so every chunk must lie inside the file, the data must be
// able to hold the picture (deflate packs at most 1032 bytes into one), and
// it must not be far larger than the picture (stored plainly it is barely
// larger). The picture's samples, 16-bit ones included, must also fit in as
// many bytes as the largest texture.
const char* PngDataMisfit(const uint8_t* bytes, size_t size, int width, int height) {
  constexpr uint64_t kDeflateMostPerByte = 1032;
  constexpr uint64_t kLargestSamples = 1ull << 30;
  uint64_t bitsPerPixel = 0;
  uint64_t data = 0;
  size_t at = 8;
  while (size - at >= 8) {
    const uint64_t length = ReadU32Be(bytes + at);
    const uint8_t* type = bytes + at + 4;
    if (length > size - at - 8) {
      return "image data cut short";
    }
    if (std::memcmp(type, "IHDR", 4) == 0 && length >= 13 && bitsPerPixel == 0) {
      // Samples per pixel by colour type: grey, -, colour, palette index,
      // grey and alpha, -, colour and alpha.
      static constexpr uint64_t kSamples[7] = {1, 0, 3, 1, 2, 0, 4};
      const uint8_t* header = bytes + at + 8;
      bitsPerPixel = header[9] < 7 ? header[8] * kSamples[header[9]] : 0;
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      data += length;
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      break;
    }
    at += 8 + static_cast<size_t>(length);
    at += std::min<size_t>(4, size - at);  // the checksum
  }
  const uint64_t pixels = static_cast<uint64_t>(width) * static_cast<uint64_t>(height);
  const uint64_t pixelBytes = (pixels * bitsPerPixel + 7) / 8;
  // With a filter byte and rounding for each row of each interlace pass.
  const uint64_t rawBytes = pixelBytes + 4 * static_cast<uint64_t>(height) + 16;
  if (pixelBytes > kLargestSamples) {
    return "image size out of range";
  }
  if (data * kDeflateMostPerByte < pixelBytes) {
    return "image data cut short";
  }
  if (data > 2 * rawBytes + 65536) {
    return "image data far larger than its picture";
  }
  return nullptr;
}

}  // namespace

bool DecodeDds(const uint8_t* bytes, size_t size, GfxImage& out, std::string& error) {
  if (size < kDdsHeaderSize || std::memcmp(bytes, "DDS ", 4) != 0 || ReadU32(bytes + 4) != 124) {
    error = "not a DDS file";
    return false;
  }
  const uint32_t flags = ReadU32(bytes + 8);
  const int height = static_cast<int>(ReadU32(bytes + 12));
  const int width = static_cast<int>(ReadU32(bytes + 16));
  const uint32_t mipCount = ReadU32(bytes + 28);
  const uint32_t pixelFlags = ReadU32(bytes + 80);
  const uint32_t fourCc = ReadU32(bytes + 84);
  const uint32_t bitCount = ReadU32(bytes + 88);
  const uint32_t masks[4] = {ReadU32(bytes + 92), ReadU32(bytes + 96), ReadU32(bytes + 100), ReadU32(bytes + 104)};
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
    error = "DDS size out of range";
    return false;
  }

  GfxImage image;
  size_t blockBytes = 0;
  size_t pixelBytes = 0;
  if ((pixelFlags & kPixelFourCc) != 0) {
    if (fourCc == FourCc('D', 'X', 'T', '1')) {
      image.format = GfxFormat::DXT1;
      blockBytes = 8;
    } else if (fourCc == FourCc('D', 'X', 'T', '3')) {
      image.format = GfxFormat::DXT3;
      blockBytes = 16;
    } else if (fourCc == FourCc('D', 'X', 'T', '5')) {
      image.format = GfxFormat::DXT5;
      blockBytes = 16;
    } else {
      error = "unsupported DDS compression";
      return false;
    }
  } else if ((pixelFlags & kPixelRgb) != 0 && (bitCount == 16 || bitCount == 24 || bitCount == 32)) {
    image.format = GfxFormat::RGBA8;
    pixelBytes = bitCount / 8;
  } else {
    error = "unsupported DDS pixel format";
    return false;
  }

  int levels = ((flags & kDdsMipMapCount) != 0 && mipCount > 0) ? static_cast<int>(mipCount) : 1;
  if (levels > 16) {
    levels = 16;
  }
  size_t offset = kDdsHeaderSize;
  for (int level = 0; level < levels; ++level) {
    const int w = std::max(1, width >> level);
    const int h = std::max(1, height >> level);
    size_t stored = 0;
    if (blockBytes != 0) {
      stored = static_cast<size_t>((w + 3) / 4) * static_cast<size_t>((h + 3) / 4) * blockBytes;
    } else {
      stored = static_cast<size_t>(w) * static_cast<size_t>(h) * pixelBytes;
    }
    if (offset + stored > size) {
      // A short file keeps the levels it holds whole; without level 0 it is no image.
      if (level == 0) {
        error = "DDS data is cut short";
        return false;
      }
      break;
    }
    GfxImageLevel out_level;
    out_level.width = w;
    out_level.height = h;
    if (blockBytes != 0) {
      out_level.bytes.assign(bytes + offset, bytes + offset + stored);
    } else {
      out_level.bytes.resize(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
      const bool hasAlpha = (pixelFlags & kPixelAlpha) != 0;
      for (size_t i = 0; i < static_cast<size_t>(w) * static_cast<size_t>(h); ++i) {
        const uint8_t* p = bytes + offset + i * pixelBytes;
        uint32_t pixel = 0;
        for (size_t b = 0; b < pixelBytes; ++b) {
          pixel |= static_cast<uint32_t>(p[b]) << (8 * b);
        }
        uint8_t* q = out_level.bytes.data() + i * 4;
        q[0] = Channel(pixel, masks[0], 0);
        q[1] = Channel(pixel, masks[1], 0);
        q[2] = Channel(pixel, masks[2], 0);
        q[3] = hasAlpha ? Channel(pixel, masks[3], 255) : 255;
      }
    }
    image.levels.push_back(std::move(out_level));
    offset += stored;
  }
  out = std::move(image);
  return true;
}

// Uncompressed 32-bit TGA, the form of the game's screens and fonts, read
// straight into the level: the general decoder's passes over a picture of
// megabytes cost more than the file's reading. False (nothing written) for
// any other form, which the general decoder then reads.
bool DecodePlainTga(const uint8_t* bytes, size_t size, GfxImage& out) {
  constexpr size_t kHeader = 18;
  if (size < kHeader || bytes[1] != 0 || bytes[2] != 2 || bytes[16] != 32 || (bytes[17] & 0x10) != 0) {
    return false;
  }
  const int width = ReadU16(bytes + 12);
  const int height = ReadU16(bytes + 14);
  const size_t start = kHeader + bytes[0];
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
      size < start || (size - start) / rowBytes < static_cast<size_t>(height)) {
    return false;
  }
  const bool topFirst = (bytes[17] & 0x20) != 0;
  GfxImageLevel level;
  level.width = width;
  level.height = height;
  level.bytes.resize(rowBytes * static_cast<size_t>(height));
  for (int row = 0; row < height; ++row) {
    const uint8_t* from = bytes + start + static_cast<size_t>(topFirst ? row : height - 1 - row) * rowBytes;
    uint8_t* to = level.bytes.data() + static_cast<size_t>(row) * rowBytes;
    for (size_t i = 0; i < rowBytes; i += 4) {
      to[i] = from[i + 2];
      to[i + 1] = from[i + 1];
      to[i + 2] = from[i];
      to[i + 3] = from[i + 3];
    }
  }
  GfxImage image;
  image.levels.push_back(std::move(level));
  out = std::move(image);
  return true;
}

bool DecodeImage(const uint8_t* bytes, size_t size, GfxImage& out, std::string& error) {
  if (bytes == nullptr || size == 0) {
    error = "empty file";
    return false;
  }
  if (size >= 4 && std::memcmp(bytes, "DDS ", 4) == 0) {
    return DecodeDds(bytes, size, out, error);
  }
  if (size > 0x7FFFFFFF) {
    error = "file too large";
    return false;
  }
  if (LooksLikeJpeg(bytes, size) && !JpegTablesFit(bytes, size)) {
    error = "damaged JPEG code table";
    return false;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  // The header's size first: a file of a few dozen bytes may claim a picture
  // of gigabytes, which must be refused before anything is decoded.
  if (stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels) == 0) {
    const char* reason = stbi_failure_reason();
    error = reason != nullptr ? reason : "not an image";
    return false;
  }
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
    error = "image size out of range";
    return false;
  }
  if (size < SmallestFileFor(bytes, size, width, height)) {
    error = "image data cut short";
    return false;
  }
  if (const char* misfit = LooksLikePng(bytes, size) ? PngDataMisfit(bytes, size, width, height) : nullptr) {
    error = misfit;
    return false;
  }
  if (DecodePlainTga(bytes, size, out)) {
    return true;
  }
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    error = reason != nullptr ? reason : "not an image";
    return false;
  }
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide) {
    stbi_image_free(pixels);
    error = "image size out of range";
    return false;
  }
  GfxImage image;
  GfxImageLevel level;
  level.width = width;
  level.height = height;
  level.bytes.assign(pixels, pixels + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(pixels);
  image.levels.push_back(std::move(level));
  out = std::move(image);
  return true;
}

std::string EncodeTga(int width, int height, const uint8_t* rgba) {
  std::string file(18, '\0');
  file[2] = 2;  // uncompressed true colour
  file[12] = static_cast<char>(width & 0xFF);
  file[13] = static_cast<char>((width >> 8) & 0xFF);
  file[14] = static_cast<char>(height & 0xFF);
  file[15] = static_cast<char>((height >> 8) & 0xFF);
  file[16] = 32;
  file[17] = 0x28;  // 8 alpha bits, rows stored top first
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  file.reserve(18 + count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + i * 4;
    file.push_back(static_cast<char>(p[2]));
    file.push_back(static_cast<char>(p[1]));
    file.push_back(static_cast<char>(p[0]));
    file.push_back(static_cast<char>(p[3]));
  }
  return file;
}

std::string EncodeDds(int width, int height, const uint8_t* rgba) {
  std::string file(kDdsHeaderSize, '\0');
  const auto put = [&file](size_t offset, uint32_t value) {
    for (size_t i = 0; i < 4; ++i) {
      file[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
  };
  constexpr uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000;
  constexpr uint32_t kTexture = 0x1000;
  std::memcpy(file.data(), "DDS ", 4);
  put(4, 124);
  put(8, kCaps | kHeight | kWidth | kPitch | kPixelFormat);
  put(12, static_cast<uint32_t>(height));
  put(16, static_cast<uint32_t>(width));
  put(20, static_cast<uint32_t>(width) * 4);
  put(76, 32);
  put(80, kPixelRgb | kPixelAlpha);
  put(88, 32);
  put(92, 0x00FF0000u);
  put(96, 0x0000FF00u);
  put(100, 0x000000FFu);
  put(104, 0xFF000000u);
  put(108, kTexture);
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  file.reserve(file.size() + count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba + i * 4;
    file += static_cast<char>(p[2]);
    file += static_cast<char>(p[1]);
    file += static_cast<char>(p[0]);
    file += static_cast<char>(p[3]);
  }
  return file;
}
