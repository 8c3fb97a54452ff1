// Image decoding: TGA through stb_image (rows top first whatever the file's
// origin), headers that claim huge pictures, and our DDS reader (DXT blocks,
// masked formats, mip levels, short files).
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/Image.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// A DDS header for the given size, pixel format and mip count.
std::vector<uint8_t> DdsHeader(int width, int height, int mips, const char* fourCc, int bits = 0,
                               uint32_t r = 0, uint32_t g = 0, uint32_t b = 0, uint32_t a = 0) {
  std::vector<uint8_t> file(128, 0);
  auto put = [&file](size_t at, uint32_t value) { std::memcpy(file.data() + at, &value, 4); };
  std::memcpy(file.data(), "DDS ", 4);
  put(4, 124);
  put(8, 0x1007 | (mips > 1 ? 0x20000 : 0));
  put(12, static_cast<uint32_t>(height));
  put(16, static_cast<uint32_t>(width));
  put(28, static_cast<uint32_t>(mips));
  put(76, 32);
  if (fourCc != nullptr) {
    put(80, 0x4);
    std::memcpy(file.data() + 84, fourCc, 4);
  } else {
    put(80, 0x40 | (a != 0 ? 0x1 : 0));
    put(88, static_cast<uint32_t>(bits));
    put(92, r);
    put(96, g);
    put(100, b);
    put(104, a);
  }
  return file;
}

TEST(ImageTga, RowsComeTopFirstWhateverTheOrigin) {
  const uint8_t pixels[] = {255, 0, 0, 255, 0, 255, 0, 255,   // top row: red, green
                            0, 0, 255, 255, 255, 255, 255, 128};  // bottom row: blue, half-clear white
  std::vector<uint8_t> topFirst = Bytes(EncodeTga(2, 2, pixels));
  // The same picture stored bottom row first, as most TGA writers do.
  std::vector<uint8_t> bottomFirst = topFirst;
  bottomFirst[17] = 0x08;
  std::memcpy(bottomFirst.data() + 18, topFirst.data() + 18 + 8, 8);
  std::memcpy(bottomFirst.data() + 18 + 8, topFirst.data() + 18, 8);
  for (const auto* file : {&topFirst, &bottomFirst}) {
    GfxImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file->data(), file->size(), image, error)) << error;
    ASSERT_EQ(image.levels.size(), 1u);
    EXPECT_EQ(image.levels[0].width, 2);
    EXPECT_EQ(std::vector<uint8_t>(image.levels[0].bytes.begin(), image.levels[0].bytes.end()),
              std::vector<uint8_t>(pixels, pixels + 16))
        << "decoded top row first, alpha kept";
  }
}

// The same odd-sized picture in the forms of uncompressed 32-bit TGA that
// writers make (an id field before the pixels, either origin, more bytes
// after the pixels) and in a 24-bit one: every form decodes to the same RGBA.
TEST(ImageTga, EveryFormOfTheSamePictureDecodesAlike) {
  const int width = 3;
  const int height = 2;
  std::vector<uint8_t> rgba;
  for (int i = 0; i < width * height; ++i) {
    const uint8_t texel[4] = {static_cast<uint8_t>(10 * i), static_cast<uint8_t>(100 + i), static_cast<uint8_t>(200 - i),
                              255};
    rgba.insert(rgba.end(), texel, texel + 4);
  }
  const std::vector<uint8_t> plain = Bytes(EncodeTga(width, height, rgba.data()));
  ASSERT_EQ(plain.size(), 18u + static_cast<size_t>(width * height * 4));
  auto withId = [&plain](const std::string& id) {
    std::vector<uint8_t> file(plain.begin(), plain.begin() + 18);
    file[0] = static_cast<uint8_t>(id.size());
    file.insert(file.end(), id.begin(), id.end());
    file.insert(file.end(), plain.begin() + 18, plain.end());
    return file;
  };
  std::vector<uint8_t> bottomFirst = plain;
  bottomFirst[17] = 0x08;
  for (int row = 0; row < height; ++row) {
    std::memcpy(bottomFirst.data() + 18 + row * width * 4, plain.data() + 18 + (height - 1 - row) * width * 4,
                static_cast<size_t>(width * 4));
  }
  std::vector<uint8_t> trailing = plain;
  trailing.insert(trailing.end(), 26, 0);
  std::vector<uint8_t> rgb(plain.begin(), plain.begin() + 18);
  rgb[16] = 24;
  rgb[17] = 0x20;
  for (size_t i = 18; i < plain.size(); i += 4) {
    rgb.insert(rgb.end(), plain.begin() + static_cast<long>(i), plain.begin() + static_cast<long>(i) + 3);
  }
  const struct {
    const char* form;
    std::vector<uint8_t> file;
  } cases[] = {{"plain", plain}, {"id field", withId("abc")}, {"bottom row first", bottomFirst},
               {"bytes after the pixels", trailing}, {"24-bit", rgb}};
  for (const auto& c : cases) {
    GfxImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(c.file.data(), c.file.size(), image, error)) << c.form << ": " << error;
    ASSERT_EQ(image.levels.size(), 1u) << c.form;
    EXPECT_EQ(image.levels[0].width, width) << c.form;
    EXPECT_EQ(image.levels[0].height, height) << c.form;
    EXPECT_EQ(image.levels[0].bytes, rgba) << c.form;
  }
  std::vector<uint8_t> cut = plain;
  cut.resize(cut.size() - 4);
  GfxImage image;
  std::string error;
  EXPECT_FALSE(DecodeImage(cut.data(), cut.size(), image, error)) << "a pixel short is refused";
}

TEST(ImageDds, CompressedLevelsAreKeptAsBlocks) {
  const struct {
    const char* fourCc;
    GfxFormat format;
    size_t blockBytes;
  } kCases[] = {{"DXT1", GfxFormat::DXT1, 8}, {"DXT3", GfxFormat::DXT3, 16}, {"DXT5", GfxFormat::DXT5, 16}};
  for (const auto& c : kCases) {
    // 8 x 4 with three levels: 2 blocks, then 1 (4 x 2), then 1 (2 x 1).
    std::vector<uint8_t> file = DdsHeader(8, 4, 3, c.fourCc);
    for (size_t i = 0; i < 4 * c.blockBytes; ++i) {
      file.push_back(static_cast<uint8_t>(i));
    }
    GfxImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << c.fourCc << ": " << error;
    EXPECT_EQ(image.format, c.format);
    ASSERT_EQ(image.levels.size(), 3u) << c.fourCc;
    EXPECT_EQ(image.levels[0].bytes.size(), 2 * c.blockBytes);
    EXPECT_EQ(image.levels[1].width, 4);
    EXPECT_EQ(image.levels[1].height, 2);
    EXPECT_EQ(image.levels[2].width, 2);
    EXPECT_EQ(image.levels[2].height, 1);
    EXPECT_EQ(image.levels[1].bytes.size(), c.blockBytes) << "a level smaller than a block still takes one block";
    EXPECT_EQ(image.levels[1].bytes[0], static_cast<uint8_t>(2 * c.blockBytes)) << "levels follow each other";
  }
}

TEST(ImageDds, MaskedFormatsBecomeRgba) {
  // 32-bit ARGB.
  std::vector<uint8_t> argb = DdsHeader(1, 1, 1, nullptr, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000);
  for (uint8_t byte : {0x30, 0x20, 0x10, 0x80}) {
    argb.push_back(byte);
  }
  // 16-bit R5G6B5 without alpha: pure red and pure green.
  std::vector<uint8_t> rgb565 = DdsHeader(2, 1, 1, nullptr, 16, 0xF800, 0x07E0, 0x001F, 0);
  for (uint8_t byte : {0x00, 0xF8, 0xE0, 0x07}) {
    rgb565.push_back(byte);
  }
  GfxImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(argb.data(), argb.size(), image, error)) << error;
  // The stored pixel is 0x80102030.
  EXPECT_EQ(image.levels[0].bytes, (std::vector<uint8_t>{0x10, 0x20, 0x30, 0x80}))
      << "red from bits 16-23, green 8-15, blue 0-7, alpha 24-31";
  ASSERT_TRUE(DecodeImage(rgb565.data(), rgb565.size(), image, error)) << error;
  EXPECT_EQ(image.levels[0].bytes, (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 255}))
      << "5 and 6 bit channels scale to 255; no alpha mask means opaque";
}

TEST(ImageDds, WrittenFilesReadBackPixelForPixel) {
  // Three by two, every channel different, alpha included.
  uint8_t pixels[3 * 2 * 4];
  for (size_t i = 0; i < sizeof(pixels); ++i) {
    pixels[i] = static_cast<uint8_t>(i * 37 + 5);
  }
  const std::vector<uint8_t> file = Bytes(EncodeDds(3, 2, pixels));
  GfxImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(file.data(), file.size(), image, error)) << error;
  EXPECT_EQ(image.format, GfxFormat::RGBA8);
  ASSERT_EQ(image.levels.size(), 1u);
  EXPECT_EQ(image.levels[0].width, 3);
  EXPECT_EQ(image.levels[0].height, 2);
  EXPECT_EQ(image.levels[0].bytes, std::vector<uint8_t>(pixels, pixels + sizeof(pixels)));
}

TEST(ImageDds, ShortAndStrangeFiles) {
  GfxImage image;
  std::string error;
  // Level 0 present, the second level cut: the whole levels are kept.
  std::vector<uint8_t> cut = DdsHeader(8, 8, 4, "DXT1");
  cut.resize(cut.size() + 32 + 3);
  ASSERT_TRUE(DecodeImage(cut.data(), cut.size(), image, error)) << error;
  EXPECT_EQ(image.levels.size(), 1u);
  // No level 0 at all.
  std::vector<uint8_t> empty = DdsHeader(8, 8, 1, "DXT5");
  EXPECT_FALSE(DecodeImage(empty.data(), empty.size(), image, error));
  EXPECT_NE(error.find("cut short"), std::string::npos);
  // A compression we do not read.
  std::vector<uint8_t> other = DdsHeader(4, 4, 1, "ATI2");
  other.resize(other.size() + 16);
  EXPECT_FALSE(DecodeImage(other.data(), other.size(), image, error));
  // Absurd sizes are refused before anything is allocated.
  std::vector<uint8_t> huge = DdsHeader(1 << 20, 1 << 20, 1, "DXT1");
  EXPECT_FALSE(DecodeImage(huge.data(), huge.size(), image, error));
  // Not an image at all, and nothing.
  const std::vector<uint8_t> text = Bytes("just some text, not a picture");
  EXPECT_FALSE(DecodeImage(text.data(), text.size(), image, error));
  EXPECT_FALSE(DecodeImage(nullptr, 0, image, error));
}

// Little-endian and big-endian fields for the hand-made headers below.
void PutLe(std::string& file, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) {
    file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}
void PutBe(std::string& file, uint32_t value) {
  for (int i = 3; i >= 0; --i) {
    file.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
  }
}

// Headers of a few dozen bytes claiming a picture of width x height, with
// next to no pixel data behind them.
std::string TgaClaiming(uint32_t width, uint32_t height) {
  std::string file = std::string("\0\0\x02", 3) + std::string(9, '\0');
  PutLe(file, width, 2);
  PutLe(file, height, 2);
  file += std::string("\x18\0", 2);
  return file + "tiny";
}
std::string BmpClaiming(uint32_t width, uint32_t height) {
  std::string file = "BM";
  PutLe(file, 58, 4);
  PutLe(file, 0, 4);
  PutLe(file, 54, 4);
  PutLe(file, 40, 4);
  PutLe(file, width, 4);
  PutLe(file, height, 4);
  PutLe(file, 1, 2);
  PutLe(file, 24, 2);
  file += std::string(24, '\0');
  return file + "tiny";
}
// A PNG of the given picture with the compressed stream in one data chunk
// whose length field claims `claimed` bytes (the stream's own length when 0).
std::string PngOf(uint32_t width, uint32_t height, uint8_t depth, uint8_t colour, const std::string& stream,
                  uint32_t claimed = 0) {
  std::string file = "\x89PNG\r\n\x1a\n";
  PutBe(file, 13);
  file += "IHDR";
  PutBe(file, width);
  PutBe(file, height);
  file += std::string{static_cast<char>(depth), static_cast<char>(colour), 0, 0, 0};
  PutBe(file, 0);  // the checksum, which the decoder does not check
  PutBe(file, claimed != 0 ? claimed : static_cast<uint32_t>(stream.size()));
  file += "IDAT" + stream;
  PutBe(file, 0);
  PutBe(file, 0);
  file += "IEND";
  PutBe(file, 0);
  return file;
}
std::string PngClaiming(uint32_t width, uint32_t height) {
  // Eight-bit grey: the decoder's own limit (a gigabyte of samples) lets
  // such a picture through to the size check. The stream is empty.
  return PngOf(width, height, 8, 0, std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8));
}

TEST(ImageHeaders, HugeClaimedSizesAreRefusedBeforeDecoding) {
  struct Case {
    const char* format;
    std::string file;
  };
  const Case cases[] = {
      {"TGA", TgaClaiming(16385, 16385)},
      {"BMP", BmpClaiming(16385, 16385)},
      {"BMP", BmpClaiming(40000, 40000)},
      {"PNG", PngClaiming(16385, 16385)},
      {"PNG", PngClaiming(20000, 20000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    ASSERT_LT(c.file.size(), 80u) << "a header of a few dozen bytes";
    GfxImage image;
    std::string error;
    EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), image, error));
    EXPECT_EQ(error, "image size out of range")
        << "the size is refused as read from the header, not after decoding (or failing to decode) the pixels";
  }
}

TEST(ImageHeaders, PicturesTheFileCannotHoldAreRefusedBeforeDecoding) {
  // Sizes within the limit, but far more pixels than the bytes behind the
  // header can hold, plainly or run-length coded: the decoder would make up
  // the missing pixels one by one.
  std::string rle = TgaClaiming(8192, 8192);
  rle[2] = 10;
  struct Case {
    const char* what;
    std::string file;
  };
  const Case cases[] = {
      {"TGA, 18 bytes found by fuzzing", std::string("\x08\0\x02\x02\0\x02\x99\xff\xff\xff\xbb\xbb\xac\x20\x01\x20\x10\x02", 18)},
      {"TGA of 17 bytes, shorter than its own header",
       std::string("\x2d\0\x0a\x20\x05\0\x20\x0a\0\x2d\x05\0\x2d\x26\xac\x0a\x20", 17)},
      {"run-length TGA", rle},
      {"TGA cut short", TgaClaiming(2, 2)},
      {"BMP", BmpClaiming(8000, 8000)},
      {"JPEG", std::string("\xff\xd8\xff\xc0\0\x0b\x08\x20\0\x20\0\x01\x01\x11\0\xff\xd9", 17)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GfxImage image;
    std::string error;
    EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), image, error));
    EXPECT_EQ(error, "image data cut short");
  }

  // What the file does hold decodes: a whole plain picture, and a run-length
  // one whose two packets cover all its 256 pixels.
  std::string whole = TgaClaiming(2, 2).substr(0, 18) + std::string(12, '\x7f');
  std::string runs = TgaClaiming(16, 16).substr(0, 18);
  runs[2] = 10;
  runs += std::string("\xff\x10\x20\x30\xff\x40\x50\x60", 8);
  for (const std::string& file : {whole, runs}) {
    GfxImage image;
    std::string error;
    ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(file.data()), file.size(), image, error)) << error;
    EXPECT_EQ(image.levels.size(), 1u);
  }
}

// The bytes stored plainly in a zlib stream of one block.
std::string StoredStream(const std::string& raw) {
  std::string stream("\x78\x01\x01", 3);
  PutLe(stream, static_cast<uint32_t>(raw.size()), 2);
  PutLe(stream, ~static_cast<uint32_t>(raw.size()), 2);
  return stream + raw;
}

// A zlib stream of one block of fixed codes: a zero byte, then `matches`
// copies of the 258 bytes before it, 13 bits each, so that the stream
// inflates to about 160 times its size of zeros.
std::string ZeroRunStream(int matches) {
  std::string stream("\x78\x01", 2);
  uint32_t pending = 0;
  int filled = 0;
  const auto bit = [&](uint32_t value) {
    pending |= (value & 1u) << filled;
    if (++filled == 8) {
      stream.push_back(static_cast<char>(pending));
      pending = 0;
      filled = 0;
    }
  };
  // Codes go most significant bit first, the block header least first.
  const auto code = [&](uint32_t value, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      bit(value >> i);
    }
  };
  bit(1);     // the last block
  bit(1);     // of fixed codes (type 1, low bit first)
  bit(0);
  code(0x30, 8);  // the literal 0
  for (int i = 0; i < matches; ++i) {
    code(0xC5, 8);  // length 258
    code(0, 5);     // distance 1
  }
  code(0, 7);  // end of block
  while (filled != 0) {
    bit(0);
  }
  return stream;
}

// The decoder reserves what a data chunk's length claims and the whole
// picture before it inflates anything, and inflates all the data however
// little the picture needs: data out of proportion to the picture is
// refused from the chunks' lengths alone.
TEST(ImagePng, DataOutOfProportionToItsPictureIsRefusedBeforeDecoding) {
  struct Case {
    const char* what;
    std::string file;
    const char* error;
  };
  const Case cases[] = {
      {"8192 x 8192 grey behind an empty stream", PngClaiming(8192, 8192), "image data cut short"},
      {"a data chunk claiming a gigabyte", PngOf(1, 1, 8, 0, ZeroRunStream(1), 0x3FFFFFFF), "image data cut short"},
      {"one grey pixel behind 70 KB inflating to 11 MB", PngOf(1, 1, 8, 0, ZeroRunStream(43000)),
       "image data far larger than its picture"},
      {"16-bit colour and alpha of 16384 x 16384: 2 GB of samples", PngOf(16384, 16384, 16, 6, ZeroRunStream(1)),
       "image size out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GfxImage image;
    std::string error;
    EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size(), image, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(ImagePng, PicturesStoredPlainlyOrPackedTightDecode) {
  // Two rows of two colour-and-alpha pixels, each row after its filter byte.
  const std::string rows = std::string("\0\xff\0\0\xff\0\xff\0\x80", 9) + std::string("\0\0\0\0\0\xff\xff\xff\xff", 9);
  const std::string plain = PngOf(2, 2, 8, 6, StoredStream(rows));
  GfxImage image;
  std::string error;
  ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(plain.data()), plain.size(), image, error)) << error;
  ASSERT_EQ(image.levels.size(), 1u);
  EXPECT_EQ(std::vector<uint8_t>(image.levels[0].bytes.begin(), image.levels[0].bytes.end()),
            (std::vector<uint8_t>{255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 0, 0, 255, 255, 255, 255}));

  // A megapixel of grey packed 160 to 1: about 6 KB of data.
  const std::string packed = PngOf(1024, 1024, 8, 0, ZeroRunStream(4069));
  ASSERT_TRUE(DecodeImage(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), image, error)) << error;
  EXPECT_EQ(image.levels[0].width, 1024);
  EXPECT_EQ(image.levels[0].bytes[4 * 1024 * 1024 - 1], 255) << "opaque grey";
}

TEST(ImageJpeg, ACodeTableOfMoreThan256CodesIsRefusedBeforeTheDecoderBuildsIt) {
  // Found by fuzzing: fill bytes, the start marker, and a code table whose
  // sixteen counts add up to far more than the 256 codes a table can hold.
  const std::string file = std::string("\xff\xff\xff\xff\xd8\xff\xee\x00\x02\x32\x00\x00\xa9\x0b\x00\x00\xff\xff\xff\xff\xc4\xff", 22) + std::string(72, '\0') + std::string("\xff\xff\xd8\xff\xee\x00\x0b\x00\x02\x00\x00\x00\x04\x53\xff\xff\x46\x00\x00\x07", 20);
  GfxImage image;
  std::string error;
  EXPECT_FALSE(DecodeImage(reinterpret_cast<const uint8_t*>(file.data()), file.size(), image, error));
  EXPECT_EQ(error, "damaged JPEG code table");
}

}  // namespace
