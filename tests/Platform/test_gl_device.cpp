// Pixel tests of the OpenGL device on llvmpipe: the conventions the game's
// content depends on (orientation, culling, depth, 2-D pixels, blending,
// lighting range) and that every shipped effect builds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "../Render/GlTestSupport.h"
#include "Platform/Effect.h"

namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

const char* const kUnlitTextured = R"(
texture tex0
technique { pass { vertex unlit  lighting off  cull none } }
)";
const char* const kUnlitColour = R"(
technique { pass { vertex unlit  lighting off } }
)";
const char* const kLit = R"(
technique { pass { } }
)";

class GlDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gl = std::make_unique<GlTestDevice>(kWidth, kHeight);
    if (gl->Get() == nullptr) {
      GTEST_SKIP() << "no OpenGL context here";
    }
    device = gl->Get();
    device->BeginScene();
    device->Clear(0xFF000000u, 1.0f);
  }
  void TearDown() override { gl.reset(); }

  // The shadow shapes' first pass: it draws nothing and marks the stencil.
  GfxHandle BuildShadowMarker(GfxRenderState* state) {
    return BuildFirstPass(*device, R"(
technique { pass { vertex unlit  lighting off  zwrite off  colourwrite off  cull none  stencil mark 1 } })",
                          state);
  }

  // The 2-D camera of the game: pixels, origin at the top left.
  void UseScreenCamera() {
    device->SetTransform(GfxTransform::World, Mat4());
    device->SetTransform(GfxTransform::View, MatrixOrthoOffCenterLH(0, kWidth, kHeight, 0, 0, 1));
    device->SetTransform(GfxTransform::Projection, Mat4());
  }

  void Draw(const std::vector<Vertex48>& vertices, const std::vector<uint16_t>& indices) {
    const GfxHandle vb = device->CreateBuffer(GfxBufferKind::Vertex, vertices.size() * sizeof(Vertex48),
                                              vertices.data(), false);
    const GfxHandle ib = device->CreateBuffer(GfxBufferKind::Index, indices.size() * 2, indices.data(), false);
    device->SetStreamSource(vb);
    device->SetIndices(ib);
    EXPECT_TRUE(device->DrawIndexedPrimitive(0, static_cast<int>(vertices.size()), 0,
                                             static_cast<int>(indices.size() / 3)));
    device->DestroyBuffer(vb);
    device->DestroyBuffer(ib);
  }

  static Vertex48 V(float x, float y, float z, uint32_t colour = 0xFFFFFFFFu, float u = 0, float v = 0) {
    Vertex48 vertex;
    vertex.position = Vec3(x, y, z);
    vertex.normal = Vec3(0, 0, -1);
    vertex.diffuse = colour;
    vertex.tex0 = Vec2(u, v);
    return vertex;
  }

  // A screen rectangle as two clockwise triangles (front-facing).
  void Rect(float left, float top, float right, float bottom, float z, uint32_t colour) {
    Draw({V(left, top, z, colour, 0, 0), V(right, top, z, colour, 1, 0), V(right, bottom, z, colour, 1, 1),
          V(left, bottom, z, colour, 0, 1)},
         {0, 1, 2, 0, 2, 3});
  }

  std::unique_ptr<GlTestDevice> gl;
  IGfxDevice* device = nullptr;
};

TEST_F(GlDeviceTest, TexturesKeepTheirTopRowAtTheTop) {
  GfxRenderState state;
  const GfxHandle program = BuildFirstPass(*device, kUnlitTextured, &state);
  GfxImage image;
  image.makeMips = false;
  // 2 x 16: eight red rows over eight blue ones, so that filtering at the
  // probes only mixes equal texels.
  GfxImageLevel level{2, 16, {}};
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 2; ++column) {
      const uint8_t texel[4] = {static_cast<uint8_t>(row < 8 ? 255 : 0), 0, static_cast<uint8_t>(row < 8 ? 0 : 255), 255};
      level.bytes.insert(level.bytes.end(), texel, texel + 4);
    }
  }
  image.levels.push_back(level);
  const GfxHandle texture = device->CreateTexture(image);
  ASSERT_NE(texture, 0u);
  UseScreenCamera();
  device->SetProgram(program);
  device->SetRenderState(state);
  device->SetTexture(0, texture);
  Rect(0, 0, kWidth, kHeight, 0.5f, 0xFFFFFFFFu);
  EXPECT_TRUE(PixelNear(*device, 32, 8, 255, 0, 0)) << "the image's first row shows at the top of the screen";
  EXPECT_TRUE(PixelNear(*device, 32, kHeight - 9, 0, 0, 255)) << "its last row at the bottom";
}

// Two effects with the same program share one GL program: giving back the
// first handle leaves the second drawing, and the uniforms each handle needs
// are set again whichever handle drew last.
TEST_F(GlDeviceTest, EqualProgramsShareOneAndOutliveEachOthersHandles) {
  GfxRenderState state;
  const GfxHandle first = BuildFirstPass(*device, kUnlitColour, &state);
  const GfxHandle second = BuildFirstPass(*device, kUnlitColour);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_NE(first, second) << "each effect keeps a handle of its own";
  UseScreenCamera();
  device->SetProgram(first);
  device->SetRenderState(state);
  Rect(0, 0, kWidth / 2, kHeight, 0.5f, 0xFFFF0000u);
  device->DestroyProgram(first);
  device->SetProgram(second);
  device->SetRenderState(state);
  device->SetTransform(GfxTransform::World, MatrixTranslation(static_cast<float>(kWidth / 2), 0, 0));
  Rect(0, 0, kWidth / 2, kHeight, 0.5f, 0xFF0000FFu);
  EXPECT_TRUE(PixelNear(*device, 8, 8, 255, 0, 0)) << "drawn with the first handle";
  EXPECT_TRUE(PixelNear(*device, kWidth - 8, 8, 0, 0, 255)) << "the second handle still draws, at its own world matrix";
  device->DestroyProgram(second);
}

TEST_F(GlDeviceTest, CullingCounterClockwiseDropsTrianglesThatAppearCounterClockwise) {
  GfxRenderState state;
  const GfxHandle program = BuildFirstPass(*device, kUnlitColour, &state);
  ASSERT_EQ(state.cull, GfxCull::CCW);
  UseScreenCamera();
  device->SetProgram(program);
  device->SetRenderState(state);
  // Left: clockwise on screen (y down); right: the same triangle wound the other way.
  Draw({V(2, 2, 0.5f, 0xFF00FF00u), V(30, 2, 0.5f, 0xFF00FF00u), V(2, 40, 0.5f, 0xFF00FF00u)}, {0, 1, 2});
  Draw({V(34, 2, 0.5f, 0xFFFF0000u), V(34, 40, 0.5f, 0xFFFF0000u), V(62, 2, 0.5f, 0xFFFF0000u)}, {0, 1, 2});
  EXPECT_TRUE(PixelNear(*device, 6, 6, 0, 255, 0)) << "a clockwise triangle is front-facing";
  EXPECT_TRUE(PixelNear(*device, 38, 6, 0, 0, 0)) << "a counter-clockwise triangle is culled";
}

TEST_F(GlDeviceTest, TheNearerSurfaceWinsWhateverTheOrder) {
  GfxRenderState state;
  const GfxHandle program = BuildFirstPass(*device, kUnlitColour, &state);
  UseScreenCamera();
  device->SetProgram(program);
  device->SetRenderState(state);
  Rect(0, 0, 32, kHeight, 0.2f, 0xFF00FF00u);   // near, drawn first
  Rect(0, 0, 32, kHeight, 0.8f, 0xFFFF0000u);   // far, drawn second
  Rect(32, 0, 64, kHeight, 0.8f, 0xFFFF0000u);  // far, drawn first
  Rect(32, 0, 64, kHeight, 0.2f, 0xFF00FF00u);  // near, drawn second
  EXPECT_TRUE(PixelNear(*device, 16, 24, 0, 255, 0)) << "a farther surface drawn later stays hidden";
  EXPECT_TRUE(PixelNear(*device, 48, 24, 0, 255, 0)) << "a nearer surface drawn later covers";
}

// Buffers made empty (the frame's shared ones) are filled piece by piece,
// far into them: what was written before a far piece stays, and the draws
// of both pieces show.
TEST_F(GlDeviceTest, AnEmptyBufferKeepsEveryPieceWrittenIntoIt) {
  GfxRenderState state;
  const GfxHandle program = BuildFirstPass(*device, kUnlitColour, &state);
  UseScreenCamera();
  device->SetProgram(program);
  device->SetRenderState(state);
  constexpr int kVertices = 65536;
  constexpr int kFar = 60000;
  const GfxHandle vb = device->CreateBuffer(GfxBufferKind::Vertex, kVertices * sizeof(Vertex48), nullptr, true);
  const GfxHandle ib = device->CreateBuffer(GfxBufferKind::Index, 4 * kVertices * 2, nullptr, true);
  ASSERT_NE(vb, 0u);
  ASSERT_NE(ib, 0u);
  const auto rect = [](float left, float right, uint32_t colour) {
    return std::vector<Vertex48>{V(left, 0, 0.5f, colour), V(right, 0, 0.5f, colour), V(right, kHeight, 0.5f, colour),
                                 V(left, kHeight, 0.5f, colour)};
  };
  const std::vector<Vertex48> left = rect(0, 32, 0xFF00FF00u);
  const std::vector<Vertex48> right = rect(32, 64, 0xFFFF0000u);
  const std::vector<uint16_t> near = {0, 1, 2, 0, 2, 3};
  std::vector<uint16_t> far;
  for (uint16_t index : near) {
    far.push_back(static_cast<uint16_t>(index + kFar));
  }
  ASSERT_TRUE(device->UpdateBuffer(vb, 0, left.data(), left.size() * sizeof(Vertex48)));
  ASSERT_TRUE(device->UpdateBuffer(ib, 0, near.data(), near.size() * 2));
  ASSERT_TRUE(device->UpdateBuffer(vb, kFar * sizeof(Vertex48), right.data(), right.size() * sizeof(Vertex48)));
  ASSERT_TRUE(device->UpdateBuffer(ib, 3 * kVertices * 2, far.data(), far.size() * 2));
  EXPECT_FALSE(device->UpdateBuffer(vb, kVertices * sizeof(Vertex48) - 8, left.data(), 16)) << "past the end";
  device->SetStreamSource(vb);
  device->SetIndices(ib);
  EXPECT_TRUE(device->DrawIndexedPrimitive(0, 4, 0, 2));
  EXPECT_TRUE(device->DrawIndexedPrimitive(kFar, 4, 3 * kVertices, 2));
  EXPECT_TRUE(PixelNear(*device, 16, 24, 0, 255, 0)) << "the first piece survives the store's growth";
  EXPECT_TRUE(PixelNear(*device, 48, 24, 255, 0, 0)) << "the far piece is drawn";
  device->DestroyBuffer(vb);
  device->DestroyBuffer(ib);
}

TEST_F(GlDeviceTest, AScreenQuadCoversExactlyItsPixels) {
  GfxRenderState state;
  const GfxHandle program = BuildFirstPass(*device, kUnlitColour, &state);
  UseScreenCamera();
  device->SetProgram(program);
  device->SetRenderState(state);
  Rect(10, 10, 20, 20, 0.5f, 0xFFFFFFFFu);
  const struct {
    int x;
    int y;
    bool inside;
  } kProbes[] = {{10, 10, true}, {19, 10, true}, {10, 19, true}, {19, 19, true},
                 {9, 10, false}, {20, 10, false}, {10, 9, false}, {10, 20, false}};
  for (const auto& probe : kProbes) {
    const int value = probe.inside ? 255 : 0;
    EXPECT_TRUE(PixelNear(*device, probe.x, probe.y, value, value, value))
        << "the quad from (10, 10) to (20, 20) covers pixels 10 to 19 on each axis";
  }
}

// A target reads back as it is sampled: the rows drawn at the top come
// first, and so does what v = 0 reads when the target is drawn on screen.
TEST_F(GlDeviceTest, ATargetReadsBackTopRowFirstAsItIsSampled) {
  const GfxHandle target = device->CreateRenderTarget(16, 8);
  ASSERT_NE(target, 0u);
  ASSERT_TRUE(device->SetRenderTarget(target));
  device->Clear(0xFF000000u, 1.0f);
  GfxRenderState state;
  state.zEnable = false;
  state.cull = GfxCull::None;
  // Red over the target's top three rows.
  const GfxScreenVertex red[4] = {{15.5f, -0.5f, 0.5f, 1.0f, 0xFFFF0000u, 1, 0},
                                  {15.5f, 2.5f, 0.5f, 1.0f, 0xFFFF0000u, 1, 1},
                                  {-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFF0000u, 0, 0},
                                  {-0.5f, 2.5f, 0.5f, 1.0f, 0xFFFF0000u, 0, 1}};
  device->DrawScreenQuad(red, state);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(device->ReadRenderTarget(target, rgba));
  ASSERT_EQ(rgba.size(), 16u * 8u * 4u);
  for (int row = 0; row < 8; ++row) {
    EXPECT_EQ(rgba[static_cast<size_t>(row) * 16 * 4], row < 3 ? 255 : 0) << "row " << row;
  }
  // Drawn over the whole back buffer, the same rows lie at the top.
  device->SetRenderTarget(0);
  const float w = static_cast<float>(device->GetWidth());
  const float h = static_cast<float>(device->GetHeight());
  const GfxScreenVertex screen[4] = {{w - 0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1, 0},
                                     {w - 0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1, 1},
                                     {-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0},
                                     {-0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 1}};
  device->DrawTexturedScreenQuad(screen, target, state);
  EXPECT_TRUE(PixelNear(*device, 4, 1, 255, 0, 0)) << "the top is red";
  EXPECT_TRUE(PixelNear(*device, 4, device->GetHeight() - 2, 0, 0, 0)) << "the bottom is black";
  EXPECT_FALSE(device->ReadRenderTarget(target + 1000, rgba)) << "a handle that names no target";
  EXPECT_FALSE(device->ReadRenderTarget(0, rgba)) << "the back buffer is read with ReadPixels";
  device->DestroyTexture(target);
}

// A scissor keeps draws inside its rectangle, counted from the top row on
// the back buffer and on a target alike; clears, copies and a new target
// ignore it.
TEST_F(GlDeviceTest, TheScissorKeepsDrawsInsideItsRectangleFromTheTop) {
  GfxRenderState state;
  state.zEnable = false;
  state.cull = GfxCull::None;
  const auto whiteOver = [&](int width, int height) {
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    const GfxScreenVertex quad[4] = {{w - 0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1, 0},
                                     {w - 0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1, 1},
                                     {-0.5f, -0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 0},
                                     {-0.5f, h - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0, 1}};
    device->DrawScreenQuad(quad, state);
  };
  device->SetScissor(10, 4, 6, 3);
  whiteOver(kWidth, kHeight);
  const struct {
    int x;
    int y;
    bool inside;
  } kProbes[] = {{10, 4, true}, {15, 6, true}, {9, 4, false}, {16, 4, false}, {10, 3, false}, {10, 7, false},
                 {10, kHeight - 5, false}};
  for (const auto& probe : kProbes) {
    const int value = probe.inside ? 255 : 0;
    EXPECT_TRUE(PixelNear(*device, probe.x, probe.y, value, value, value))
        << "(" << probe.x << ", " << probe.y << "): the scissor covers pixels 10..15 x 4..6 of the back buffer";
  }
  device->Clear(0xFF0000FFu, 1.0f);
  EXPECT_TRUE(PixelNear(*device, 0, 0, 0, 0, 255)) << "a clear covers the whole surface";
  EXPECT_TRUE(PixelNear(*device, kWidth - 1, kHeight - 1, 0, 0, 255));

  const GfxHandle target = device->CreateRenderTarget(16, 8);
  ASSERT_NE(target, 0u);
  ASSERT_TRUE(device->SetRenderTarget(target));
  device->Clear(0xFF000000u, 1.0f);
  device->SetScissor(2, 1, 3, 2);
  whiteOver(16, 8);
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(device->ReadRenderTarget(target, rgba));
  ASSERT_EQ(rgba.size(), 16u * 8u * 4u);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 16; ++x) {
      const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
      EXPECT_EQ(rgba[(static_cast<size_t>(y) * 16 + static_cast<size_t>(x)) * 4], inside ? 255 : 0)
          << "target texel (" << x << ", " << y << ")";
    }
  }
  // A copy fills the whole destination while a scissor is set.
  device->SetRenderTarget(0);
  device->SetScissor(0, 0, 1, 1);
  ASSERT_TRUE(device->CopyRenderTarget(0, target));
  ASSERT_TRUE(device->ReadRenderTarget(target, rgba));
  EXPECT_EQ(rgba[(7 * 16 + 15) * 4 + 2], 255) << "the copy reaches the target's far corner";
  // A new target lifts the scissor.
  device->SetRenderTarget(0);
  whiteOver(kWidth, kHeight);
  EXPECT_TRUE(PixelNear(*device, kWidth - 1, kHeight - 1, 255, 255, 255)) << "no scissor after SetRenderTarget";
  device->DestroyTexture(target);
}

TEST_F(GlDeviceTest, TheAlphaTestCutsHolesThatShowWhatLiesBehind) {
  // A texture opaque on its left half and clear on its right, drawn near
  // over a far green surface drawn afterwards.
  GfxImage image;
  image.makeMips = false;
  GfxImageLevel level{4, 1, {}};
  for (int column = 0; column < 4; ++column) {
    const uint8_t texel[4] = {255, 0, 0, static_cast<uint8_t>(column < 2 ? 255 : 0)};
    level.bytes.insert(level.bytes.end(), texel, texel + 4);
  }
  image.levels.push_back(level);
  const GfxHandle texture = device->CreateTexture(image);
  ASSERT_NE(texture, 0u);
  const struct {
    const char* effect;
    bool hole;
  } kCases[] = {
      {"texture tex0\ntechnique { pass { vertex unlit  lighting off  cull none  alphatest 128 } }", true},
      {"texture tex0\ntechnique { pass { vertex unlit  lighting off  cull none } }", false},
  };
  for (const auto& c : kCases) {
    device->Clear(0xFF000000u, 1.0f);
    GfxRenderState state;
    const GfxHandle program = BuildFirstPass(*device, c.effect, &state);
    GfxRenderState plainState;
    const GfxHandle plain = BuildFirstPass(*device, kUnlitColour, &plainState);
    UseScreenCamera();
    device->SetProgram(program);
    device->SetRenderState(state);
    device->SetTexture(0, texture);
    Rect(0, 0, kWidth, kHeight, 0.2f, 0xFFFFFFFFu);
    device->SetProgram(plain);
    device->SetRenderState(plainState);
    Rect(0, 0, kWidth, kHeight, 0.8f, 0xFF00FF00u);
    EXPECT_TRUE(PixelNear(*device, 8, 24, 255, 0, 0)) << c.effect << ": the opaque half hides what is behind it";
    EXPECT_TRUE(PixelNear(*device, 56, 24, c.hole ? 0 : 255, c.hole ? 255 : 0, 0))
        << c.effect << (c.hole ? ": the clear half is a hole, in depth too" : ": without the test it is drawn too");
  }
}

// A 4 x 4 picture, red on its top row, blue on its bottom one and green
// between, stretched over the whole screen from the half-pixel edge.
TEST_F(GlDeviceTest, FullScreenPicturesClampAtTheirEdgesAndTexturesElsewhereRepeat) {
  GfxImage image;
  image.makeMips = false;
  GfxImageLevel level{4, 4, {}};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      const uint8_t texel[4] = {static_cast<uint8_t>(row == 0 ? 255 : 0), static_cast<uint8_t>(row == 1 || row == 2 ? 255 : 0),
                                static_cast<uint8_t>(row == 3 ? 255 : 0), 255};
      level.bytes.insert(level.bytes.end(), texel, texel + 4);
    }
  }
  image.levels.push_back(level);
  const GfxHandle texture = device->CreateTexture(image);
  ASSERT_NE(texture, 0u);
  const float right = kWidth - 0.5f;
  const float bottom = kHeight - 0.5f;
  const struct {
    const char* what;
    const char* effect;  // null: the device's own textured screen quad
    bool clamped;
  } kCases[] = {
      {"a screen picture", "texture tex0\ntechnique { pass { vertex unlit  lighting off  cull none  address clamp } }", true},
      {"a textured screen quad", nullptr, true},
      {"a repeating texture", "texture tex0\ntechnique { pass { vertex unlit  lighting off  cull none } }", false},
  };
  for (const auto& c : kCases) {
    device->Clear(0xFF000000u, 1.0f);
    if (c.effect != nullptr) {
      GfxRenderState state;
      const GfxHandle program = BuildFirstPass(*device, c.effect, &state);
      UseScreenCamera();
      device->SetProgram(program);
      device->SetRenderState(state);
      device->SetTexture(0, texture);
      Draw({V(-0.5f, -0.5f, 0.5f, 0xFFFFFFFFu, 0, 0), V(right, -0.5f, 0.5f, 0xFFFFFFFFu, 1, 0),
            V(right, bottom, 0.5f, 0xFFFFFFFFu, 1, 1), V(-0.5f, bottom, 0.5f, 0xFFFFFFFFu, 0, 1)},
           {0, 1, 2, 0, 2, 3});
    } else {
      GfxRenderState state;
      state.zEnable = false;
      state.cull = GfxCull::None;
      const GfxScreenVertex quad[4] = {{right, -0.5f, 1, 1, 0xFFFFFFFFu, 1, 0},
                                       {right, bottom, 1, 1, 0xFFFFFFFFu, 1, 1},
                                       {-0.5f, -0.5f, 1, 1, 0xFFFFFFFFu, 0, 0},
                                       {-0.5f, bottom, 1, 1, 0xFFFFFFFFu, 0, 1}};
      device->DrawTexturedScreenQuad(quad, texture, state);
    }
    const Rgba top = ReadPixel(*device, 32, 0);
    const Rgba bottomRow = ReadPixel(*device, 32, kHeight - 1);
    if (c.clamped) {
      EXPECT_TRUE(PixelNear(*device, 32, 0, 255, 0, 0)) << c.what << ": the top row is the picture's own";
      EXPECT_TRUE(PixelNear(*device, 32, kHeight - 1, 0, 0, 255)) << c.what << ": so is the bottom row";
    } else {
      EXPECT_GT(top.b, 64) << c.what << ": the top row blends with the bottom edge";
      EXPECT_GT(bottomRow.r, 64) << c.what << ": and the bottom row with the top";
    }
  }
}

// The shadows' way onto a ground drawn after them: two overlapping shadow
// shapes mark the stencil without drawing, the ground is drawn, and its
// second pass halves the marked ground once, overlap or not. The next
// clear forgets the marks.
TEST_F(GlDeviceTest, StencilMarksDarkenTheGroundDrawnLaterOnce) {
  GfxRenderState mark;
  const GfxHandle marker = BuildShadowMarker(&mark);
  GfxRenderState ground;
  const GfxHandle groundProgram = BuildFirstPass(*device, kUnlitColour, &ground);
  GfxRenderState shade;
  const GfxHandle shader = BuildFirstPass(*device, R"(
technique { pass { vertex unlit  lighting off  zenable off  zwrite off  stencil equal 1  blend zero srccolor } })",
                                          &shade);
  ASSERT_TRUE(mark.stencilMark);
  UseScreenCamera();
  for (int frame = 0; frame < 2; ++frame) {
    device->Clear(0xFF000000u, 1.0f);
    if (frame == 0) {
      device->SetProgram(marker);
      device->SetRenderState(mark);
      Rect(0, 0, 24, kHeight, 0.5f, 0xFFFFFFFFu);
      Rect(16, 0, 40, kHeight, 0.5f, 0xFFFFFFFFu);
    }
    device->SetProgram(groundProgram);
    device->SetRenderState(ground);
    Rect(0, 0, kWidth, kHeight, 0.5f, 0xFFC8C8C8u);
    device->SetProgram(shader);
    device->SetRenderState(shade);
    Rect(0, 0, kWidth, kHeight, 0.5f, 0xFF808080u);
    const int shaded = frame == 0 ? 100 : 200;
    EXPECT_TRUE(PixelNear(*device, 8, 24, shaded, shaded, shaded)) << "frame " << frame << ": one shadow";
    EXPECT_TRUE(PixelNear(*device, 20, 24, shaded, shaded, shaded)) << "frame " << frame << ": two shadows overlap";
    EXPECT_TRUE(PixelNear(*device, 56, 24, 200, 200, 200)) << "frame " << frame << ": no shadow";
  }
}

// The shadows drawn again after the ground instead of the ground again:
// the shapes themselves halve the marked ground, clearing the marks as they
// pass, so that where two overlap the ground is halved once; a shape drawn
// over ground no shape marked leaves it alone.
TEST_F(GlDeviceTest, ShadowShapesDrawnAgainDarkenTheMarkedGroundOnce) {
  GfxRenderState mark;
  const GfxHandle marker = BuildShadowMarker(&mark);
  GfxRenderState ground;
  const GfxHandle groundProgram = BuildFirstPass(*device, kUnlitColour, &ground);
  GfxRenderState shade;
  const GfxHandle shader = BuildFirstPass(*device, R"(
technique { pass { vertex unlit  lighting off  zenable off  zwrite off  cull none  stencil equal 1 clear
                   blend zero srccolor } })",
                                          &shade);
  ASSERT_TRUE(shade.stencilClear);
  UseScreenCamera();
  device->Clear(0xFF000000u, 1.0f);
  device->SetProgram(marker);
  device->SetRenderState(mark);
  Rect(0, 0, 24, kHeight, 0.5f, 0xFFFFFFFFu);
  Rect(16, 0, 40, kHeight, 0.5f, 0xFFFFFFFFu);
  device->SetProgram(groundProgram);
  device->SetRenderState(ground);
  Rect(0, 0, kWidth, kHeight, 0.5f, 0xFFC8C8C8u);
  device->SetProgram(shader);
  device->SetRenderState(shade);
  Rect(0, 0, 24, kHeight, 0.5f, 0xFF808080u);
  Rect(16, 0, 40, kHeight, 0.5f, 0xFF808080u);
  // A shape that marked nothing (drawn only now) darkens nothing.
  Rect(48, 0, 64, kHeight, 0.5f, 0xFF808080u);
  EXPECT_TRUE(PixelNear(*device, 8, 24, 100, 100, 100)) << "one shadow halves the ground";
  EXPECT_TRUE(PixelNear(*device, 20, 24, 100, 100, 100)) << "two shadows that overlap halve it once";
  EXPECT_TRUE(PixelNear(*device, 32, 24, 100, 100, 100)) << "the second shadow alone";
  EXPECT_TRUE(PixelNear(*device, 44, 24, 200, 200, 200)) << "no shadow";
  EXPECT_TRUE(PixelNear(*device, 56, 24, 200, 200, 200)) << "a shape with no mark under it";
  // The marks are gone: the same shapes again change nothing.
  Rect(0, 0, 40, kHeight, 0.5f, 0xFF808080u);
  EXPECT_TRUE(PixelNear(*device, 8, 24, 100, 100, 100)) << "the darkening cleared its marks";
}

TEST_F(GlDeviceTest, HalfFadeOverWhiteGivesMidGrey) {
  device->Clear(0xFFFFFFFFu, 1.0f);
  const uint32_t colour = 127u << 24;
  const GfxScreenVertex quad[4] = {
      {kWidth - 0.5f, -0.5f, 1, 1, colour, 1, 0},
      {kWidth - 0.5f, kHeight - 0.5f, 1, 1, colour, 1, 1},
      {-0.5f, -0.5f, 1, 1, colour, 0, 0},
      {-0.5f, kHeight - 0.5f, 1, 1, colour, 0, 1},
  };
  GfxRenderState state;
  state.zEnable = false;
  state.cull = GfxCull::None;
  state.blend = true;
  state.srcBlend = GfxBlend::SrcAlpha;
  state.destBlend = GfxBlend::InvSrcAlpha;
  device->DrawScreenQuad(quad, state);
  for (int y : {0, kHeight / 2, kHeight - 1}) {
    for (int x : {0, kWidth / 2, kWidth - 1}) {
      EXPECT_TRUE(PixelNear(*device, x, y, 128, 128, 128)) << "black at alpha 127 over white, to the edges";
    }
  }
}

TEST_F(GlDeviceTest, APointLightDoesNothingBeyondItsRange) {
  GfxRenderState state;
  const GfxHandle program = BuildFirstPass(*device, kLit, &state);
  // A floor in the z = 0 plane seen from above; the light hangs over x = -4.
  device->SetTransform(GfxTransform::World, Mat4());
  device->SetTransform(GfxTransform::View, MatrixLookAtLH(Vec3(0, 0, 10), Vec3(0, 0, 0), Vec3(0, 1, 0)));
  device->SetTransform(GfxTransform::Projection, MatrixOrthoLH(16, 12, 1, 20));
  device->SetAmbient(0xFF000000u);
  GfxMaterial material;
  device->SetMaterial(material);
  GfxLight light;
  light.type = GFX_LIGHT_POINT;
  light.position = Vec3(-4, 0, 1);
  light.diffuse = Vec4(1, 1, 1, 1);
  light.range = 3.0f;
  light.attenuation0 = 1.0f;
  device->SetLight(0, light);
  device->LightEnable(0, true);
  device->SetProgram(program);
  device->SetRenderState(state);
  // Lighting is per vertex: a thin strip along y = 0 (row 24), cut every
  // half unit, so that the vertices sample the light's reach finely.
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
  for (int i = 0; i < 32; ++i) {
    const float x0 = -8.0f + static_cast<float>(i) * 0.5f;
    const uint16_t base = static_cast<uint16_t>(vertices.size());
    for (const Vec2 corner : {Vec2(x0, 0.25f), Vec2(x0 + 0.5f, 0.25f), Vec2(x0 + 0.5f, -0.25f), Vec2(x0, -0.25f)}) {
      Vertex48 vertex = V(corner.x, corner.y, 0);
      vertex.normal = Vec3(0, 0, 1);
      vertices.push_back(vertex);
    }
    for (uint16_t index : {0, 2, 1, 0, 3, 2}) {
      indices.push_back(static_cast<uint16_t>(base + index));
    }
  }
  state.cull = GfxCull::None;
  device->SetRenderState(state);
  Draw(vertices, indices);
  // Seen from above with y up, world x runs to the left: x = -4 is column 48.
  // The light is 1 above the floor there, so the floor under it is lit fully.
  EXPECT_TRUE(PixelNear(*device, 48, 24, 255, 255, 255, 10)) << "right under the light (per-vertex, so not quite full)";
  const Rgba inside = ReadPixel(*device, 38, 24);
  EXPECT_GT(inside.r, 60) << "2.7 away, inside the range of 3, the floor is still lit";
  EXPECT_TRUE(PixelNear(*device, 16, 24, 0, 0, 0)) << "beyond its range a point light adds nothing";
}

TEST(GlShippedEffects, EveryShippedEffectBuildsEveryPass) {
  GlTestDevice gl(32, 32);
  if (gl.Get() == nullptr) {
    GTEST_SKIP() << "no OpenGL context here";
  }
  const std::filesystem::path folder = ContentFolder() / "data" / "Effects";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".fx") {
      continue;
    }
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EffectDesc desc;
    std::string error;
    ASSERT_TRUE(ParseEffect(text.str(), desc, error)) << entry.path().filename() << ": " << error;
    for (const EffectTechnique& technique : desc.techniques) {
      for (const EffectPass& pass : technique.passes) {
        GfxProgramDesc program;
        ASSERT_TRUE(BuildEffectProgram(desc, pass, program, error)) << entry.path().filename() << ": " << error;
        EXPECT_NE(gl.Get()->CreateProgram(program, &error), 0u) << entry.path().filename() << ": " << error;
      }
    }
  }
  EXPECT_GE(files, 4) << "the engine's own effects are shipped: _default, error, shad, interface";
}

}  // namespace
