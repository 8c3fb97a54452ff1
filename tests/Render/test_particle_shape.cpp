// Particles drawn as octagons where their textures are see-through in the
// corners: how far the cut may go, read from the texture and its mip chain,
// and the octagons a type writes. The cut must never leave out a sample
// that reads a texel with any alpha, at any level a particle of that size
// is drawn from.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "Platform/MipChain.h"
#include "Render/ParticleShape.h"
#include "test_particle_support.h"

namespace {

// A texture of columns x rows frames of the given size, each painted by
// alpha(x, y) in frame texels (the colour white).
GfxImage Sheet(int frame, int columns, int rows, const std::function<int(int, int, int)>& alpha) {
  GfxImage image;
  GfxImageLevel top;
  top.width = frame * columns;
  top.height = frame * rows;
  top.bytes.assign(static_cast<size_t>(top.width) * top.height * 4, 255);
  for (int y = 0; y < top.height; ++y) {
    for (int x = 0; x < top.width; ++x) {
      const int cell = (y / frame) * columns + x / frame;
      top.bytes[(static_cast<size_t>(y) * top.width + x) * 4 + 3] =
          static_cast<uint8_t>(alpha(x % frame, y % frame, cell));
    }
  }
  image.levels.push_back(top);
  return image;
}

// A puff that is see-through from the given share of the half-size out.
int Disc(int x, int y, int frame, double radius) {
  const double half = frame / 2.0;
  const double d = std::hypot(x + 0.5 - half, y + 0.5 - half) / half;
  return d < radius ? static_cast<int>(std::lround(255.0 * (1.0 - d / radius))) : 0;
}

// Alpha read by bilinear filtering at (u, v) in 0..1 of a level, wrapping.
double SampleAlpha(const GfxImageLevel& level, double u, double v) {
  const double x = u * level.width - 0.5;
  const double y = v * level.height - 0.5;
  const int x0 = static_cast<int>(std::floor(x));
  const int y0 = static_cast<int>(std::floor(y));
  const double fx = x - x0;
  const double fy = y - y0;
  auto at = [&level](int tx, int ty) {
    tx = ((tx % level.width) + level.width) % level.width;
    ty = ((ty % level.height) + level.height) % level.height;
    return static_cast<double>(level.bytes[(static_cast<size_t>(ty) * level.width + tx) * 4 + 3]);
  };
  return (1 - fx) * (1 - fy) * at(x0, y0) + fx * (1 - fy) * at(x0 + 1, y0) + (1 - fx) * fy * at(x0, y0 + 1) +
         fx * fy * at(x0 + 1, y0 + 1);
}

// Every sample beyond the cut, in every frame, at the levels a particle of
// that many texels to a pixel is drawn from, reads alpha 0.
void ExpectNothingLeftOut(const GfxImage& image, int columns, int rows, float texelsPerPixel, const char* what) {
  const ParticleShape shape(image, columns, rows);
  const float cut = shape.CutFor(texelsPerPixel);
  std::vector<GfxImageLevel> levels{image.levels.front()};
  for (GfxImageLevel& level : BuildMipLevels(image.levels.front())) {
    levels.push_back(std::move(level));
  }
  // Magnified, the top level alone is read; minified, the two levels about
  // the level of detail.
  const double detail = std::log2(texelsPerPixel);
  const int finest = detail <= 0.0 ? 0 : static_cast<int>(std::floor(detail));
  const int coarsest = detail <= 0.0 ? 0 : finest + 1;
  int outside = 0;
  for (int level = finest; level <= coarsest && level < static_cast<int>(levels.size()); ++level) {
    for (int frame = 0; frame < columns * rows; ++frame) {
      for (int i = 0; i <= 64; ++i) {
        for (int j = 0; j <= 64; ++j) {
          const double x = -1.0 + i / 32.0;
          const double y = -1.0 + j / 32.0;
          if (std::fabs(x) + std::fabs(y) <= cut) {
            continue;
          }
          ++outside;
          const double u = ((frame % columns) + (x + 1.0) / 2.0) / columns;
          const double v = ((frame / columns) + (y + 1.0) / 2.0) / rows;
          ASSERT_EQ(SampleAlpha(levels[static_cast<size_t>(level)], u, v), 0.0)
              << what << ": level " << level << ", frame " << frame << " at (" << x << ", " << y << ") beyond cut "
              << cut;
        }
      }
    }
  }
  if (texelsPerPixel <= 1.0f) {
    EXPECT_GT(outside, 0) << what << ": a puff seen large is cut";
  }
}

TEST(ParticleShape, TheCutLeavesOutOnlyWhatIsSeeThroughAtEveryLevelDrawn) {
  const struct {
    const char* what;
    GfxImage image;
    int columns;
    int rows;
  } kCases[] = {
      {"a soft puff", Sheet(64, 1, 1, [](int x, int y, int) { return Disc(x, y, 64, 0.95); }), 1, 1},
      {"a small spark", Sheet(32, 1, 1, [](int x, int y, int) { return Disc(x, y, 32, 1.0); }), 1, 1},
      {"a sheet of puffs of four sizes",
       Sheet(64, 2, 2, [](int x, int y, int cell) { return Disc(x, y, 64, 0.6 + 0.1 * cell); }), 2, 2},
  };
  for (const auto& c : kCases) {
    const ParticleShape shape(c.image, c.columns, c.rows);
    ASSERT_TRUE(shape.CanCut()) << c.what;
    for (float texelsPerPixel : {0.25f, 0.9f, 1.5f, 3.0f, 6.0f}) {
      ExpectNothingLeftOut(c.image, c.columns, c.rows, texelsPerPixel, c.what);
    }
    EXPECT_LE(shape.CutFor(0.25f), shape.CutFor(3.0f)) << c.what << ": the smaller it shows, the less is cut";
  }
  // Near, a puff of a radius of 95 % loses most of its corners.
  const ParticleShape puff(kCases[0].image, 1, 1);
  EXPECT_LT(puff.CutFor(0.5f), 1.5f);
}

TEST(ParticleShape, TexturesThatShowInTheirCornersAreNotCut) {
  const struct {
    const char* what;
    GfxImage image;
    int columns;
  } kCases[] = {
      {"opaque throughout", Sheet(32, 1, 1, [](int, int, int) { return 255; }), 1},
      {"a faint corner", Sheet(32, 1, 1, [](int x, int y, int) { return x == 0 && y == 0 ? 1 : 0; }), 1},
      {"one frame of two fills its square",
       Sheet(32, 2, 1, [](int x, int y, int cell) { return cell == 1 ? 200 : Disc(x, y, 32, 0.8); }), 2},
  };
  for (const auto& c : kCases) {
    const ParticleShape shape(c.image, c.columns, 1);
    EXPECT_FALSE(shape.CanCut()) << c.what;
    EXPECT_EQ(shape.CutFor(0.5f), 2.0f) << c.what << ": the whole square";
  }
  // Nor are textures that cannot be read as alpha, nor broken sizes.
  GfxImage compressed = kCases[0].image;
  compressed.format = GfxFormat::DXT5;
  EXPECT_FALSE(ParticleShape(compressed, 1, 1).CanCut());
  GfxImage shortData = Sheet(32, 1, 1, [](int x, int y, int) { return Disc(x, y, 32, 0.5); });
  shortData.levels[0].bytes.resize(100);
  EXPECT_FALSE(ParticleShape(shortData, 1, 1).CanCut());
  EXPECT_FALSE(ParticleShape(kCases[0].image, 0, 1).CanCut());
  EXPECT_FALSE(ParticleShape().CanCut());
  const ParticleShape puff(Sheet(32, 1, 1, [](int x, int y, int) { return Disc(x, y, 32, 0.5); }), 1, 1);
  for (float odd : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
    EXPECT_EQ(puff.CutFor(odd), 2.0f) << "texels to a pixel " << odd;
  }
}

class ParticleOctagonTest : public ParticleManagerTest {};

// A type with a round texture writes octagons: eight corners a particle,
// six triangles fanned from the first, all inside the particle's square
// with the square's texture coordinates where they lie.
TEST_F(ParticleOctagonTest, ARoundTypeWritesOctagonsInsideItsSquares) {
  PlainGameCamera camera;
  CPRef<CPParticleRenderObject> type(new CPParticleRenderObject());
  type->SetFrames(2, 1);
  type->SetShape(ParticleShape(Sheet(64, 2, 1, [](int x, int y, int) { return Disc(x, y, 64, 0.9); }), 2, 1));
  manager->types["puff"] = type;
  for (int i = 0; i < 3; ++i) {
    ParticleDesc desc = Desc("puff", 10.0f, 2.0f);
    desc.position = Vec3(static_cast<float>(i) * 3.0f, 0.0f, 10.0f);
    manager->AddParticle(desc);
  }
  const Written out = Write(*type, 100);
  ASSERT_EQ(out.vertices.size(), 24u) << "eight corners a particle";
  ASSERT_EQ(out.indices.size(), 54u) << "six triangles a particle";
  for (int k = 0; k < 3; ++k) {
    const float cx = static_cast<float>(k) * 3.0f;
    std::set<uint16_t> used;
    for (int t = 0; t < 18; ++t) {
      const uint16_t index = out.indices[static_cast<size_t>(18 * k + t)];
      EXPECT_GE(index, 100 + 8 * k) << "particle " << k << " uses its own corners";
      EXPECT_LT(index, 100 + 8 * k + 8) << "particle " << k;
      used.insert(index);
    }
    EXPECT_EQ(used.size(), 8u) << "every corner is used";
    bool cut = false;
    for (int i = 0; i < 8; ++i) {
      const Vertex48& vertex = out.vertices[static_cast<size_t>(8 * k + i)];
      const float x = (vertex.position.x - cx) / 2.0f;
      const float y = vertex.position.y / 2.0f;
      EXPECT_LE(std::fabs(x), 1.0f + 1e-5f) << "inside the square";
      EXPECT_LE(std::fabs(y), 1.0f + 1e-5f) << "inside the square";
      cut = cut || std::fabs(x) + std::fabs(y) < 1.99f;
      // The first frame of a sheet of two, mapped over the square as before.
      EXPECT_NEAR(vertex.tex0.x, (x + 1.0f) / 4.0f, 1e-5f) << "corner " << i;
      EXPECT_NEAR(vertex.tex0.y, (y + 1.0f) / 2.0f, 1e-5f) << "corner " << i;
    }
    EXPECT_TRUE(cut) << "a particle seen near has its corners cut";
  }
}

TEST_F(ParticleOctagonTest, WithoutAShapeOrWithTooManyParticlesTheSquaresStay) {
  PlainGameCamera camera;
  CPRef<CPParticleRenderObject> plain(new CPParticleRenderObject());
  manager->types["plain"] = plain;
  manager->AddParticle(Desc("plain", 10.0f, 1.0f));
  EXPECT_EQ(plain->GetVertexCount(), 4) << "a type without a shape draws squares";
  EXPECT_EQ(plain->GetIndexCount(), 6);

  CPRef<CPParticleRenderObject> round(new CPParticleRenderObject());
  round->SetShape(ParticleShape(Sheet(32, 1, 1, [](int x, int y, int) { return Disc(x, y, 32, 0.8); }), 1, 1));
  manager->types["round"] = round;
  for (int i = 0; i < 8192; ++i) {
    manager->AddParticle(Desc("round", 10.0f, 1.0f));
  }
  EXPECT_EQ(round->GetVertexCount(), 8192 * 8) << "octagons while they fit one batch's indices";
  manager->AddParticle(Desc("round", 10.0f, 1.0f));
  EXPECT_EQ(round->GetVertexCount(), 8193 * 4) << "past that, squares";
  const Written out = Write(*round);
  EXPECT_EQ(out.indices.back(), 8193 * 4 - 2) << "written as squares too";
}

}  // namespace
