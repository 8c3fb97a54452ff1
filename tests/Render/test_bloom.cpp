// Bloom: which target every pass draws into and which it samples (never the
// same one), effects that are missing or have many texture parameters, the
// screen quad after a new back-buffer size, bloom in the render task's frame,
// and on a real GL device a glow that spreads while the 2-D layer stays crisp.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "GlTestSupport.h"
#include "Platform/RecordingDevice.h"
#include "Render/Bloom.h"
#include "RenderTestSupport.h"
#include "TestSupport.h"

namespace {

// An effect of the given number of passes whose structure is all that
// matters to the recording device.
std::string EffectWithPasses(int passes, const std::string& declarations = "texture tex0\n") {
  std::string text = declarations + "technique {";
  for (int i = 0; i < passes; ++i) {
    text += " pass { }";
  }
  return text + " }\n";
}

class BloomTest : public ::testing::Test {
 protected:
  void WriteBloomEffects(const std::string& first, const std::string& second) {
    if (!first.empty()) {
      folder.WriteFile("Data/Effects/bloom.fx", first);
    }
    if (!second.empty()) {
      folder.WriteFile("Data/Effects/bloom2.fx", second);
    }
  }

  // Checks one frame of bloom: the picture is copied into the first small
  // target, every pass reads what the one before it wrote and draws into the
  // other target, and the last result is added over the back buffer.
  void ExpectPingPong(int expectedPasses, const std::string& what) {
    const GfxHandle a = bloom.GetSmallTargetA();
    const GfxHandle b = bloom.GetSmallTargetB();
    device.ClearCalls();
    device.draws.clear();
    device.screenQuads.clear();
    bloom.CaptureScene();
    bloom.Apply();
    ASSERT_EQ(device.CountCalls("CopyRenderTarget"), 1u) << what;
    EXPECT_EQ(device.CallsStartingWith("CopyRenderTarget")[0], "CopyRenderTarget 0 " + std::to_string(a))
        << what << ": the back buffer is copied into the first small target";
    ASSERT_EQ(static_cast<int>(device.draws.size()), expectedPasses) << what << ": one draw per pass";
    GfxHandle source = a;
    for (size_t i = 0; i < device.draws.size(); ++i) {
      const auto& draw = device.draws[i];
      EXPECT_TRUE(draw.target == a || draw.target == b) << what << ", pass " << i << ": drawn into a small target";
      EXPECT_NE(draw.target, source) << what << ", pass " << i << ": never drawn into the texture it reads";
      EXPECT_EQ(draw.textures[0], source) << what << ", pass " << i << ": reads what the pass before it wrote";
      for (GfxHandle texture : draw.textures) {
        EXPECT_NE(texture, draw.target) << what << ", pass " << i << ": no stage holds the target being drawn into";
      }
      EXPECT_FALSE(draw.state.zEnable || draw.state.zWrite) << what << ": post-processing ignores depth";
      source = draw.target;
    }
    ASSERT_EQ(device.screenQuads.size(), 1u) << what;
    const auto& add = device.screenQuads[0];
    EXPECT_EQ(add.target, 0u) << what << ": the result is added over the back buffer";
    EXPECT_EQ(add.texture, source) << what << ": the result of the last pass is added";
    EXPECT_TRUE(add.state.blend && add.state.srcBlend == GfxBlend::One && add.state.destBlend == GfxBlend::One)
        << what << ": added, ONE/ONE";
    EXPECT_EQ(device.renderTarget, 0u) << what << ": the 2-D layers draw into the back buffer again";
    EXPECT_EQ(device.renderState, GfxRenderState()) << what << ": the default states are back";
  }

  ScratchFolder folder;
  CPRecordingDevice device{640, 480};
  CPBloom bloom;
};

// Where the result can be read back, it is added only over the cells where
// it is not black; pieces map texels to pixels as the whole quad does.
TEST_F(BloomTest, TheResultIsAddedOnlyWhereItIsNotBlack) {
  WriteBloomEffects(EffectWithPasses(1), EffectWithPasses(1));
  ASSERT_EQ(bloom.Create(&device), S_OK);
  // Two passes: A to B, then B to A, so A holds the result.
  GfxImageLevel& result = device.textures[bloom.GetSmallTargetA()].image.levels[0];
  const auto run = [&](int litX, int litY) {
    result.bytes.assign(static_cast<size_t>(result.width) * static_cast<size_t>(result.height) * 4, 0);
    if (litX >= 0) {
      result.bytes[(static_cast<size_t>(litY) * static_cast<size_t>(result.width) + static_cast<size_t>(litX)) * 4 + 1] =
          9;
    }
    device.screenQuads.clear();
    bloom.CaptureScene();
    bloom.Apply();
  };
  run(-1, 0);
  EXPECT_TRUE(device.screenQuads.empty()) << "an all-black result adds nothing";
  EXPECT_EQ(device.renderTarget, 0u) << "the 2-D layers draw into the back buffer all the same";

  // Texel (40, 20) lies in the cell of texels 32..48 x 16..32: pixels
  // 80..120 x 40..80 of the 640 x 480 screen.
  run(40, 20);
  ASSERT_EQ(device.screenQuads.size(), 1u) << "one cell glows";
  const auto& piece = device.screenQuads[0];
  EXPECT_EQ(piece.texture, bloom.GetSmallTargetA());
  EXPECT_TRUE(piece.state.blend && piece.state.srcBlend == GfxBlend::One && piece.state.destBlend == GfxBlend::One);
  const GfxScreenVertex& rightTop = piece.vertices[0];
  const GfxScreenVertex& leftBottom = piece.vertices[3];
  EXPECT_FLOAT_EQ(leftBottom.x, 79.5f);
  EXPECT_FLOAT_EQ(rightTop.x, 119.5f);
  EXPECT_FLOAT_EQ(rightTop.y, 39.5f);
  EXPECT_FLOAT_EQ(leftBottom.y, 79.5f);
  EXPECT_FLOAT_EQ(leftBottom.u, 32.0f / 256.0f);
  EXPECT_FLOAT_EQ(rightTop.u, 48.0f / 256.0f);
  EXPECT_FLOAT_EQ(rightTop.v, 16.0f / 192.0f);
  EXPECT_FLOAT_EQ(leftBottom.v, 32.0f / 192.0f);
  EXPECT_EQ(device.GetFrameStats().fullScreenPasses, 0) << "no pass over the whole screen";

  // A result that cannot be read is added over the whole screen.
  result.bytes.clear();
  device.screenQuads.clear();
  bloom.CaptureScene();
  bloom.Apply();
  ASSERT_EQ(device.screenQuads.size(), 1u);
  EXPECT_EQ(device.screenQuads[0].vertices[0].x, 639.5f);
  EXPECT_EQ(device.screenQuads[0].vertices[3].y, 479.5f);
  bloom.Release();
}

// Effects whose passes say how far they carry a bright texel: the copy is
// read back, and the passes and the add cover only where bright texels reach.
TEST_F(BloomTest, PassesThatDeclareTheirReachAreDrawnOnlyWhereBrightTexelsReach) {
  WriteBloomEffects("texture tex0\ntechnique { pass { threshold 0.5 reach 2 0 } }\n",
                    "texture tex0\ntechnique { pass { reach 0 3 } }\n");
  ASSERT_EQ(bloom.Create(&device), S_OK);
  ASSERT_TRUE(bloom.IsEffectLoaded(0) && bloom.IsEffectLoaded(1));
  const GfxHandle a = bloom.GetSmallTargetA();
  const GfxHandle b = bloom.GetSmallTargetB();
  // The copy: dim grey (brightness 0.4) with the given texel white.
  GfxImageLevel& copy = device.textures[a].image.levels[0];
  const auto run = [&](int brightX, int brightY) {
    copy.bytes.assign(static_cast<size_t>(copy.width) * static_cast<size_t>(copy.height) * 4, 102);
    if (brightX >= 0) {
      const size_t at = (static_cast<size_t>(brightY) * static_cast<size_t>(copy.width) + static_cast<size_t>(brightX)) * 4;
      copy.bytes[at] = copy.bytes[at + 1] = copy.bytes[at + 2] = 255;
    }
    device.ClearCalls();
    device.draws.clear();
    device.screenQuads.clear();
    bloom.CaptureScene();
    bloom.Apply();
  };

  run(-1, 0);
  EXPECT_EQ(device.CallsStartingWith("ReadRenderTarget"), std::vector<std::string>{"ReadRenderTarget " + std::to_string(a)})
      << "the copy is read back, once";
  EXPECT_TRUE(device.draws.empty()) << "nothing bright: no pass is drawn";
  EXPECT_TRUE(device.screenQuads.empty()) << "and nothing added";
  EXPECT_EQ(device.renderTarget, 0u);
  EXPECT_EQ(device.renderState, GfxRenderState());

  // The scissor rectangles of the draws into a target, as (x, y, w, h).
  const auto scissors = [&](GfxHandle target) {
    std::vector<std::vector<int>> found;
    for (const auto& draw : device.draws) {
      if (draw.target == target) {
        found.push_back({draw.scissor.x, draw.scissor.y, draw.scissor.width, draw.scissor.height});
      }
    }
    return found;
  };
  using Rects = std::vector<std::vector<int>>;

  // Texel (47, 20) spreads two texels across (45..49), then three down
  // (17..23); with the neighbours linear filtering reads, the cells of
  // texels 32..64 x 16..32.
  run(47, 20);
  const std::vector<std::string> reads = device.CallsStartingWith("ReadRenderTarget");
  ASSERT_EQ(reads.size(), 1u) << "no wait for the passes: the result is not read back";
  EXPECT_EQ(reads[0], "ReadRenderTarget " + std::to_string(a));
  EXPECT_EQ(scissors(b), (Rects{{32, 16, 32, 16}, {0, 0, 256, 192}}))
      << "the first pass into B: its cells, and the whole of a target nothing is known of yet";
  EXPECT_EQ(scissors(a), (Rects{{31, 15, 34, 18}})) << "the last pass: its cells and the texel round them the add reads";
  for (const auto& draw : device.draws) {
    EXPECT_EQ(draw.textures[0], draw.target == b ? a : b) << "each pass reads the other target";
  }
  EXPECT_EQ(device.CountCalls("Clear"), 0u) << "no target needs clearing";
  ASSERT_EQ(device.screenQuads.size(), 1u);
  const auto& piece = device.screenQuads[0];
  EXPECT_EQ(piece.texture, a) << "the last pass's result is added";
  EXPECT_EQ(piece.target, 0u);
  EXPECT_FLOAT_EQ(piece.vertices[3].x, 79.5f) << "texels 32..64 are pixels 80..160";
  EXPECT_FLOAT_EQ(piece.vertices[0].x, 159.5f);
  EXPECT_EQ(device.scissor.width, 0) << "no scissor is left behind";
  EXPECT_EQ(device.renderTarget, 0u);
  EXPECT_EQ(device.renderState, GfxRenderState());

  run(47, 20);
  EXPECT_EQ(scissors(b), (Rects{{32, 16, 32, 16}})) << "the same cells again: B is black elsewhere";
  // The spot moves to (200, 100): the cells it lit before are drawn again,
  // black now, as B is not cleared.
  run(200, 100);
  EXPECT_EQ(scissors(b), (Rects{{192, 96, 16, 16}, {32, 16, 32, 16}}));
  run(-1, 0);
  EXPECT_TRUE(device.draws.empty()) << "nothing bright: B keeps its lit cells for later";
  run(47, 20);
  EXPECT_EQ(scissors(b), (Rects{{32, 16, 32, 16}, {192, 96, 16, 16}}));

  // One pass that does not say how far it reaches: every pass over the
  // whole target, and the result read back as before.
  const std::vector<uint8_t> bright = copy.bytes;
  WriteBloomEffects("", "texture tex0\ntechnique { pass { } }\n");
  bloom.Release();
  ASSERT_EQ(bloom.Create(&device), S_OK);
  device.textures[bloom.GetSmallTargetA()].image.levels[0].bytes = bright;
  device.ClearCalls();
  device.draws.clear();
  bloom.CaptureScene();
  bloom.Apply();
  ASSERT_EQ(device.draws.size(), 2u);
  EXPECT_EQ(device.draws[0].scissor.width, 0) << "the whole target";
  ASSERT_EQ(device.CountCalls("ReadRenderTarget"), 1u);
  const auto position = [&](const std::string& prefix) {
    size_t last = 0;
    for (size_t i = 0; i < device.calls.size(); ++i) {
      if (device.calls[i].rfind(prefix, 0) == 0) {
        last = i;
      }
    }
    return last;
  };
  EXPECT_GT(position("ReadRenderTarget"), position("DrawIndexedPrimitive"))
      << "the result of the passes is read, not the copy before them";
  bloom.Release();
}

TEST_F(BloomTest, EveryPassReadsOneSmallTargetAndDrawsIntoTheOther) {
  const struct {
    int firstPasses;
    int secondPasses;
  } kCases[] = {{1, 1}, {2, 1}, {1, 3}, {2, 2}};
  for (const auto& c : kCases) {
    WriteBloomEffects(EffectWithPasses(c.firstPasses), EffectWithPasses(c.secondPasses));
    ASSERT_EQ(bloom.Create(&device), S_OK);
    ASSERT_TRUE(bloom.IsReady());
    const std::string what =
        std::to_string(c.firstPasses) + " + " + std::to_string(c.secondPasses) + " passes";
    ExpectPingPong(c.firstPasses + c.secondPasses, what);
    bloom.Release();
  }
}

TEST_F(BloomTest, TheTargetsAreTwoSmallOnesOfTheirOwn) {
  WriteBloomEffects(EffectWithPasses(1), EffectWithPasses(1));
  ASSERT_EQ(bloom.Create(&device), S_OK);
  EXPECT_EQ(device.CountCalls("CreateRenderTarget"), 2u) << "no screen-size target is needed";
  for (GfxHandle target : {bloom.GetSmallTargetA(), bloom.GetSmallTargetB()}) {
    ASSERT_TRUE(device.textures.count(target)) << "target " << target;
    const GfxImageLevel& level = device.textures[target].image.levels[0];
    EXPECT_EQ(level.width, 256);
    EXPECT_EQ(level.height, 192);
  }
  EXPECT_NE(bloom.GetSmallTargetA(), bloom.GetSmallTargetB());
}

TEST_F(BloomTest, EveryTextureParameterOfAnyNameIsBoundToTheSource) {
  WriteBloomEffects(EffectWithPasses(1, "texture glow\nfloat time\ntexture picture\ntexture other\n"),
                    EffectWithPasses(1));
  ASSERT_EQ(bloom.Create(&device), S_OK);
  EXPECT_EQ(bloom.GetTextureParameterCount(0), 3) << "three texture parameters; the time parameter is not one";
  device.draws.clear();
  bloom.CaptureScene();
  bloom.Apply();
  ASSERT_FALSE(device.draws.empty());
  for (int stage = 0; stage < 3; ++stage) {
    EXPECT_EQ(device.draws[0].textures[stage], bloom.GetSmallTargetA()) << "stage " << stage;
  }
  EXPECT_EQ(device.draws[0].textures[3], 0u) << "nothing beyond the declared parameters";
}

TEST_F(BloomTest, AMissingOrBrokenEffectIsReportedAndItsPassesSkipped) {
  const struct {
    const char* what;
    std::string first;
    std::string second;
    const char* failCompile;
    bool firstLoads;
    bool secondLoads;
    int draws;
  } kCases[] = {
      {"bloom.fx missing", "", EffectWithPasses(2), "", false, true, 2},
      {"bloom2.fx missing", EffectWithPasses(1), "", "", true, false, 1},
      {"bloom.fx does not parse", "technique {", EffectWithPasses(1), "", false, true, 1},
      {"bloom2.fx does not compile", EffectWithPasses(1), "texture tex0\nfragment broken { void main() { broken(); } }\n"
       "technique { pass { fragment broken } }\n", "broken", true, false, 1},
  };
  for (const auto& c : kCases) {
    ScratchFolder own;
    CPRecordingDevice recording(640, 480);
    recording.failProgramsContaining = c.failCompile;
    if (!c.first.empty()) {
      own.WriteFile("Data/Effects/bloom.fx", c.first);
    }
    if (!c.second.empty()) {
      own.WriteFile("Data/Effects/bloom2.fx", c.second);
    }
    LogRecorder log;
    CPBloom glow;
    ASSERT_EQ(glow.Create(&recording), S_OK) << c.what;
    EXPECT_TRUE(log.Contains("DXError")) << c.what << ": reported in the usual device-error form";
    EXPECT_EQ(glow.IsEffectLoaded(0), c.firstLoads) << c.what;
    EXPECT_EQ(glow.IsEffectLoaded(1), c.secondLoads) << c.what;
    glow.CaptureScene();
    glow.Apply();
    EXPECT_EQ(static_cast<int>(recording.draws.size()), c.draws) << c.what << ": only the loaded effect's passes";
    EXPECT_EQ(recording.CountCalls("DrawTexturedScreenQuad"), 1u) << c.what << ": the result is still added";
    glow.Release();
  }
}

TEST_F(BloomTest, WithoutEitherEffectNothingIsMadeOrDrawn) {
  LogRecorder log;
  ASSERT_EQ(bloom.Create(&device), S_OK);
  EXPECT_FALSE(bloom.IsReady());
  EXPECT_EQ(device.CountCalls("CreateRenderTarget"), 0u) << "no targets for a bloom that cannot run";
  device.ClearCalls();
  bloom.CaptureScene();
  bloom.Apply();
  EXPECT_TRUE(device.calls.empty()) << "the back buffer is never copied and nothing is added";
}

TEST_F(BloomTest, ANullDeviceFails) {
  EXPECT_EQ(bloom.Create(nullptr), E_FAIL);
  EXPECT_FALSE(bloom.IsReady());
  EXPECT_EQ(bloom.CaptureScene(), S_OK);
  EXPECT_EQ(bloom.Apply(), S_OK) << "a bloom without a device does nothing";
}

TEST_F(BloomTest, ReleaseFreesEverythingAndTheScreenQuadFollowsTheNewSize) {
  WriteBloomEffects(EffectWithPasses(1), EffectWithPasses(1));
  ASSERT_EQ(bloom.Create(&device), S_OK);
  EXPECT_EQ(bloom.GetScreenQuad()[0].x, 639.5f) << "right edge of a 640-wide back buffer";
  EXPECT_EQ(bloom.GetScreenQuad()[1].y, 479.5f) << "bottom edge of a 480-high back buffer";
  EXPECT_EQ(bloom.GetScreenQuad()[2].x, -0.5f);
  EXPECT_EQ(bloom.GetScreenQuad()[2].y, -0.5f);
  bloom.Release();
  EXPECT_TRUE(device.textures.empty()) << "both targets are freed";
  EXPECT_TRUE(device.programs.empty()) << "both effects are freed";
  EXPECT_TRUE(device.buffers.empty()) << "the small quad is freed";
  EXPECT_FALSE(bloom.IsReady());

  CPRecordingDevice larger(800, 600);
  ASSERT_EQ(bloom.Create(&larger), S_OK);
  EXPECT_EQ(bloom.GetScreenQuad()[0].x, 799.5f) << "after a reset the quad follows the new back buffer";
  EXPECT_EQ(bloom.GetScreenQuad()[3].y, 599.5f);
  bloom.Release();
}

// Bloom inside the render task's frame.
class BloomFrameTest : public RenderFixture {
 protected:
  void RestartWithBloomEffects() {
    render->Stop();
    WriteEffect("bloom.fx", EffectWithPasses(1));
    WriteEffect("bloom2.fx", EffectWithPasses(1));
    ASSERT_TRUE(render->Start());
  }
};

TEST_F(BloomFrameTest, BloomIsOffWithoutItsEffects) {
  EXPECT_FALSE(render->IsBloomEnabled()) << "the fixture's folder has no bloom effects";
  Frame();
  EXPECT_EQ(device->CountCalls("CopyRenderTarget"), 0u);
}

TEST_F(BloomFrameTest, TheGlowLiesBetweenThe3DLayersAndThe2DLayers) {
  RestartWithBloomEffects();
  ASSERT_TRUE(render->IsBloomEnabled()) << "the effects load, so the task installs bloom";
  CPRef<CPMaterial> world = materials->GetMaterial(30, "a.fx", {});
  CPRef<CPMaterial> screen = materials->GetMaterial(200, "b.fx", {});
  CPRef<CPIVBlock> worldBatch = MakeBatch(3, 3);
  CPRef<CPIVBlock> screenBatch = MakeBatch(3, 3);
  worldBatch->baseVertex = 30;
  screenBatch->baseVertex = 200;
  world->AddToQueue(worldBatch.Get());
  screen->AddToQueue(screenBatch.Get());
  device->ClearCalls();
  device->draws.clear();
  Frame();
  std::vector<std::string> order;
  for (const std::string& call : device->calls) {
    if (call.rfind("DrawIndexedPrimitive 30 ", 0) == 0) {
      order.push_back("3-D");
    } else if (call.rfind("CopyRenderTarget", 0) == 0) {
      order.push_back("capture");
    } else if (call.rfind("DrawTexturedScreenQuad", 0) == 0) {
      order.push_back("add");
    } else if (call.rfind("DrawIndexedPrimitive 200 ", 0) == 0) {
      order.push_back("2-D");
    }
  }
  const std::vector<std::string> expected = {"3-D", "capture", "add", "2-D"};
  EXPECT_EQ(order, expected) << "the 3-D picture is captured and glows before the 2-D layer is drawn over it";
  ASSERT_FALSE(device->draws.empty());
  EXPECT_EQ(device->draws.back().target, 0u) << "the 2-D layer draws into the back buffer";
}

TEST_F(BloomFrameTest, ARestoredDeviceGetsItsBloomBack) {
  RestartWithBloomEffects();
  device->ClearCalls();
  render->RestoreDevice();
  EXPECT_EQ(device->CountCalls("DestroyTexture"), 2u) << "the targets are released before the reset";
  EXPECT_EQ(device->CountCalls("CreateRenderTarget"), 2u) << "and made again after it";
  device->ClearCalls();
  Frame();
  EXPECT_EQ(device->CountCalls("CopyRenderTarget"), 1u) << "the next frame glows again";
  render->Stop();
  EXPECT_FALSE(render->IsBloomEnabled()) << "no bloom without a device";
}

// On llvmpipe: a white quad in the 3-D picture lights up its dark
// surroundings, while a white quad of the 2-D layer keeps its sharp edges.
TEST(BloomPixels, ABrightQuadGlowsAndThe2DLayerStaysCrisp) {
  GlTestDevice gl(320, 240);
  if (gl.Get() == nullptr) {
    GTEST_SKIP() << "no OpenGL context here";
  }
  IGfxDevice& device = *gl.Get();
  ScratchFolder folder;
  for (const char* name : {"bloom.fx", "bloom2.fx"}) {
    std::ifstream in(ContentFolder() / "data" / "Effects" / name, std::ios::binary);
    folder.WriteFile(std::string("Data/Effects/") + name, std::string(std::istreambuf_iterator<char>(in), {}));
  }
  CPBloom bloom;
  ASSERT_EQ(bloom.Create(&device), S_OK);
  ASSERT_TRUE(bloom.IsEffectLoaded(0) && bloom.IsEffectLoaded(1)) << "the shipped bloom effects compile";

  auto quad = [&](float left, float top, float right, float bottom) {
    const GfxScreenVertex vertices[4] = {{right - 0.5f, top - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 0.0f},
                                         {right - 0.5f, bottom - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 1.0f, 1.0f},
                                         {left - 0.5f, top - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 0.0f},
                                         {left - 0.5f, bottom - 0.5f, 0.5f, 1.0f, 0xFFFFFFFFu, 0.0f, 1.0f}};
    GfxRenderState state;
    state.zEnable = false;
    state.cull = GfxCull::None;
    device.DrawScreenQuad(vertices, state);
  };
  device.BeginScene();
  device.Clear(0xFF000000u, 1.0f);
  // The 3-D picture: a bright quad at (100..140, 100..140).
  quad(100, 100, 140, 140);
  bloom.CaptureScene();
  bloom.Apply();
  // The 2-D layer: a bright quad at (250..270, 30..50), far from the glow.
  quad(250, 30, 270, 50);
  device.EndScene();

  const Rgba nearby = ReadPixel(device, 143, 120);
  EXPECT_GT(nearby.r, 15) << "three pixels right of the bright quad the dark floor glows";
  const Rgba above = ReadPixel(device, 120, 97);
  EXPECT_GT(above.g, 15) << "three pixels above the bright quad glow too: the blur runs both ways";
  EXPECT_TRUE(PixelNear(device, 120, 120, 255, 255, 255)) << "the bright quad itself stays white";
  EXPECT_TRUE(PixelNear(device, 20, 220, 0, 0, 0)) << "far away the picture stays black";
  EXPECT_TRUE(PixelNear(device, 260, 40, 255, 255, 255)) << "the 2-D quad is drawn as it is";
  EXPECT_TRUE(PixelNear(device, 272, 40, 0, 0, 0)) << "two pixels beside the 2-D quad nothing glows";
  EXPECT_TRUE(PixelNear(device, 260, 52, 0, 0, 0)) << "nor two pixels below it";
  bloom.Release();
}

// On llvmpipe: the shipped effects declare how far their passes reach, so
// bloom draws them only around bright texels. The picture is the one the
// passes over the whole target give (the same effects without those lines),
// with bright spots at the edges, just over and just under the threshold,
// and short bright bars whose glow ends six texels off, just past a cell of
// 16 (the screen is the small targets' size, so texels are pixels).
TEST(BloomPixels, PassesDrawnOnlyWhereBrightTexelsReachGiveTheSamePicture) {
  GlTestDevice gl(CPBloom::kSmallWidth, CPBloom::kSmallHeight);
  if (gl.Get() == nullptr) {
    GTEST_SKIP() << "no OpenGL context here";
  }
  IGfxDevice& device = *gl.Get();
  const auto shipped = [](const char* name, bool withReach) {
    std::ifstream in(ContentFolder() / "data" / "Effects" / name, std::ios::binary);
    std::istringstream lines(std::string(std::istreambuf_iterator<char>(in), {}));
    std::string text;
    for (std::string line; std::getline(lines, line);) {
      const size_t first = line.find_first_not_of(' ');
      const bool declaration = first != std::string::npos &&
                               (line.compare(first, 6, "reach ") == 0 || line.compare(first, 10, "threshold ") == 0);
      if (withReach || !declaration) {
        text += line + "\n";
      }
    }
    return text;
  };
  const auto load = [&](CPBloom& bloom, bool withReach) {
    ScratchFolder folder;
    for (const char* name : {"bloom.fx", "bloom2.fx"}) {
      folder.WriteFile(std::string("Data/Effects/") + name, shipped(name, withReach));
    }
    return bloom.Create(&device) == S_OK && bloom.IsEffectLoaded(0) && bloom.IsEffectLoaded(1);
  };
  CPBloom whole;
  CPBloom restricted;
  ASSERT_TRUE(load(whole, false));
  ASSERT_TRUE(load(restricted, true));
  struct Spot {
    float left, top, right, bottom;
    uint32_t colour;
  };
  const std::vector<Spot> kFirst = {
      {0, 0, 12, 9, 0xFFFFFFFFu},         // white in the top left corner
      {250, 188, 256, 192, 0xFFFFFFFFu},  // and in the bottom right one
      {120, 40, 123, 42, 0xFFFFFF00u},    // a small yellow spot
      {50, 120, 80, 140, 0xFFBDBDBDu},    // grey just over the threshold (0.74)
      {170, 120, 200, 140, 0xFFB3B3B3u},  // and just under it (0.70)
      {100, 10, 102, 11, 0xFFFFFFFFu},    // glows down to row 16
      {8, 100, 10, 101, 0xFFFFFFFFu},     // and across to column 15
  };
  // Then the spots move on (the yellow one a cell down, where the blur
  // reaches the cells it lit), go out and come back: what a frame left in a
  // target must not show in the next.
  const std::vector<Spot> kMoved = {{130, 150, 140, 160, 0xFFFFFFFFu}, {120, 56, 123, 58, 0xFFFFFF00u}};
  const std::vector<std::vector<Spot>> kFrames = {kFirst, kMoved, {}, kMoved, kFirst};
  const auto draw = [&](CPBloom& bloom, const std::vector<Spot>& spots) {
    device.BeginScene();
    device.Clear(0xFF666666u, 1.0f);
    for (const Spot& spot : spots) {
      const GfxScreenVertex vertices[4] = {
          {spot.right - 0.5f, spot.top - 0.5f, 0.5f, 1.0f, spot.colour, 1.0f, 0.0f},
          {spot.right - 0.5f, spot.bottom - 0.5f, 0.5f, 1.0f, spot.colour, 1.0f, 1.0f},
          {spot.left - 0.5f, spot.top - 0.5f, 0.5f, 1.0f, spot.colour, 0.0f, 0.0f},
          {spot.left - 0.5f, spot.bottom - 0.5f, 0.5f, 1.0f, spot.colour, 0.0f, 1.0f}};
      GfxRenderState state;
      state.zEnable = false;
      state.cull = GfxCull::None;
      device.DrawScreenQuad(vertices, state);
    }
    bloom.CaptureScene();
    bloom.Apply();
    device.EndScene();
    std::vector<uint8_t> pixels;
    EXPECT_TRUE(device.ReadPixels(0, 0, CPBloom::kSmallWidth, CPBloom::kSmallHeight, pixels));
    return pixels;
  };
  for (size_t frame = 0; frame < kFrames.size(); ++frame) {
    const std::vector<uint8_t> expected = draw(whole, kFrames[frame]);
    const std::vector<uint8_t> picture = draw(restricted, kFrames[frame]);
    ASSERT_EQ(expected.size(), static_cast<size_t>(CPBloom::kSmallWidth * CPBloom::kSmallHeight * 4));
    ASSERT_EQ(picture.size(), expected.size());
    int differing = 0;
    for (size_t i = 0; i < expected.size(); i += 4) {
      for (size_t c = 0; c < 3; ++c) {
        if (expected[i + c] != picture[i + c]) {
          ++differing;
          break;
        }
      }
    }
    EXPECT_EQ(differing, 0) << "frame " << frame << ": the same picture, to the bit";
    if (frame == 0) {
      EXPECT_TRUE(PixelNear(device, 185, 130, 0xB3, 0xB3, 0xB3)) << "the grey just under the threshold does not glow";
      EXPECT_GT(ReadPixel(device, 65, 130).r, 0xBD + 8) << "the grey just over it does";
      EXPECT_GT(ReadPixel(device, 100, 12).r, 0x66 + 3) << "the bar glows below it";
      EXPECT_GT(ReadPixel(device, 16, 4).r, 0x66 + 8) << "the corner's glow spreads along the top edge";
    }
  }
  whole.Release();
  restricted.Release();
}

}  // namespace
