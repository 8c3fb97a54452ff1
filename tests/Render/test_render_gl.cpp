// The render task on a real OpenGL device: the clip through a screen that
// shows it, and the fade as the game draws, pipelined. The menu's backdrop
// on a real device is in test_menu_backdrop.cpp.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Game/World/PGameObject.h"
#include "GlTestSupport.h"
#include "Interface/InterfaceFile.h"
#include "Interface/PInterface.h"
#include "Platform/Image.h"
#include "Platform/Services.h"
#include "Platform/VideoEncoder.h"
#include "Render/GeometryNode.h"
#include "Render/MeshGeometry.h"
#include "Render/PAVIPlayer.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "TestSupport.h"

namespace {

// The GL device, keeping a copy of each frame as it is presented: pipelined,
// the back buffer read after an update holds the next frame's picture, not
// the frame that went out.
class PresentedFrames : public IGfxDevice {
 public:
  explicit PresentedFrames(std::unique_ptr<IGfxDevice> device) : device(std::move(device)) {}

  bool keep = false;
  std::vector<std::vector<uint8_t>> frames;

  int GetWidth() const override { return device->GetWidth(); }
  int GetHeight() const override { return device->GetHeight(); }
  bool TestCooperativeLevel() override { return device->TestCooperativeLevel(); }
  bool Reset() override { return device->Reset(); }
  GfxHandle CreateTexture(const GfxImage& image) override { return device->CreateTexture(image); }
  bool UpdateTexture(GfxHandle texture, int width, int height, const uint8_t* rgba) override {
    return device->UpdateTexture(texture, width, height, rgba);
  }
  void DestroyTexture(GfxHandle texture) override { device->DestroyTexture(texture); }
  GfxHandle CreateProgram(const GfxProgramDesc& desc, std::string* errors) override {
    return device->CreateProgram(desc, errors);
  }
  void DestroyProgram(GfxHandle program) override { device->DestroyProgram(program); }
  GfxHandle CreateBuffer(GfxBufferKind kind, size_t bytes, const void* data, bool dynamic) override {
    return device->CreateBuffer(kind, bytes, data, dynamic);
  }
  bool UpdateBuffer(GfxHandle buffer, size_t offset, const void* data, size_t bytes) override {
    return device->UpdateBuffer(buffer, offset, data, bytes);
  }
  void DestroyBuffer(GfxHandle buffer) override { device->DestroyBuffer(buffer); }
  void BeginScene() override { device->BeginScene(); }
  void EndScene() override { device->EndScene(); }
  void Clear(uint32_t colour, float z) override { device->Clear(colour, z); }
  void SetTransform(GfxTransform which, const Mat4& matrix) override { device->SetTransform(which, matrix); }
  void SetLight(int index, const GfxLight& light) override { device->SetLight(index, light); }
  void LightEnable(int index, bool enable) override { device->LightEnable(index, enable); }
  void SetMaterial(const GfxMaterial& material) override { device->SetMaterial(material); }
  void SetAmbient(uint32_t colour) override { device->SetAmbient(colour); }
  void SetRenderState(const GfxRenderState& state) override { device->SetRenderState(state); }
  void SetProgram(GfxHandle program) override { device->SetProgram(program); }
  void SetTexture(int stage, GfxHandle texture) override { device->SetTexture(stage, texture); }
  void SetTime(float seconds) override { device->SetTime(seconds); }
  void SetStreamSource(GfxHandle vertexBuffer) override { device->SetStreamSource(vertexBuffer); }
  void SetIndices(GfxHandle indexBuffer) override { device->SetIndices(indexBuffer); }
  bool DrawIndexedPrimitive(int minIndex, int numVertices, int startIndex, int primitiveCount) override {
    return device->DrawIndexedPrimitive(minIndex, numVertices, startIndex, primitiveCount);
  }
  void DrawScreenQuad(const GfxScreenVertex (&vertices)[4], const GfxRenderState& state) override {
    device->DrawScreenQuad(vertices, state);
  }
  void Present() override {
    if (keep) {
      frames.emplace_back();
      if (!device->ReadPixels(0, 0, device->GetWidth(), device->GetHeight(), frames.back())) {
        frames.back().clear();
      }
    }
    device->Present();
  }
  bool ReadPixels(int x, int y, int width, int height, std::vector<uint8_t>& rgba) override {
    return device->ReadPixels(x, y, width, height, rgba);
  }
  GfxFrameStats GetFrameStats() const override { return device->GetFrameStats(); }
  void Finish() override { device->Finish(); }
  void Flush() override { device->Flush(); }
  GfxHandle CreateRenderTarget(int width, int height) override { return device->CreateRenderTarget(width, height); }
  bool SetRenderTarget(GfxHandle target) override { return device->SetRenderTarget(target); }
  void SetScissor(int x, int y, int width, int height) override { device->SetScissor(x, y, width, height); }
  bool CopyRenderTarget(GfxHandle source, GfxHandle destination) override {
    return device->CopyRenderTarget(source, destination);
  }
  void DrawTexturedScreenQuad(const GfxScreenVertex (&vertices)[4], GfxHandle texture,
                              const GfxRenderState& state) override {
    device->DrawTexturedScreenQuad(vertices, texture, state);
  }
  bool ReadRenderTarget(GfxHandle target, std::vector<uint8_t>& rgba) override {
    return device->ReadRenderTarget(target, rgba);
  }

 private:
  std::unique_ptr<IGfxDevice> device;
};

class RenderGlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedWidth = screenWidth;
    savedHeight = screenHeight;
    screenWidth = 320;
    screenHeight = 240;
    const std::filesystem::path gameTextures = std::filesystem::current_path() / ".." / "game" / "Data" / "Textures";
    gl = std::make_unique<GlTestDevice>(screenWidth, screenHeight);
    if (gl->Get() == nullptr) {
      GTEST_SKIP() << "no OpenGL context here";
    }
    // The task makes its own device on the test's window.
    NativeWindow* window = gl->windows->GetWindow();
    gl->device.reset();
    GetPlatformServices().createGfxDevice = [this, window](NativeWindow*, const GfxDeviceDesc& desc) {
      std::unique_ptr<IGfxDevice> device = CreateGlDevice(window, desc);
      if (!device) {
        return device;
      }
      auto kept = std::make_unique<PresentedFrames>(std::move(device));
      presented = kept.get();
      return std::unique_ptr<IGfxDevice>(std::move(kept));
    };
    folder = std::make_unique<ScratchFolder>();
    for (const auto& entry : std::filesystem::directory_iterator(ContentFolder() / "data" / "Effects")) {
      std::ifstream in(entry.path(), std::ios::binary);
      folder->WriteFile("Data/Effects/" + entry.path().filename().string(),
                        std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // Plain textures of known colours stand in for the painted ones.
    WriteSolidTexture("demo_ground.tga", 200, 200, 200, 255);
    WriteSolidTexture("demo_crate.tga", 180, 120, 60, 255);
    materials = new CPMaterialManager();
    render = new CPRender();
    ASSERT_TRUE(render->Start());
  }

  void TearDown() override {
    render = nullptr;
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    folder.reset();
    gl.reset();
    ResetPlatformServices();
    screenWidth = savedWidth;
    screenHeight = savedHeight;
    totalTime = 0.0;
  }

  void WriteSolidTexture(const std::string& name, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
      pixels[i] = r;
      pixels[i + 1] = g;
      pixels[i + 2] = b;
      pixels[i + 3] = a;
    }
    folder->WriteFile("Data/Textures/" + name, EncodeTga(8, 8, pixels.data()));
  }

  void Frame() { render->Update(); }

  // A copy of the frame for a person to look at, when asked for.
  void Snapshot(const char* name) {
    const char* where = std::getenv("KORDAVAN_SNAPSHOT_DIR");
    std::vector<uint8_t> pixels;
    if (where == nullptr || !render->GetDevice()->ReadPixels(0, 0, screenWidth, screenHeight, pixels)) {
      return;
    }
    std::ofstream out(std::string(where) + "/" + name, std::ios::binary);
    out << EncodeTga(screenWidth, screenHeight, pixels.data());
  }

  // A pixel of a frame as it was presented, within +-2 of the expected
  // colour in each channel.
  static ::testing::AssertionResult Near(const std::vector<uint8_t>& frame, int x, int y, int r, int g, int b) {
    const size_t at = (static_cast<size_t>(y) * static_cast<size_t>(screenWidth) + static_cast<size_t>(x)) * 4;
    if (at + 3 >= frame.size()) {
      return ::testing::AssertionFailure() << "no frame was kept";
    }
    const int p[3] = {frame[at], frame[at + 1], frame[at + 2]};
    if (std::abs(p[0] - r) <= 2 && std::abs(p[1] - g) <= 2 && std::abs(p[2] - b) <= 2) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is (" << p[0] << ", " << p[1] << ", "
                                         << p[2] << "), expected (" << r << ", " << g << ", " << b << ") +-2";
  }

  std::unique_ptr<GlTestDevice> gl;
  PresentedFrames* presented = nullptr;
  std::unique_ptr<ScratchFolder> folder;
  CPMaterialManager* materials = nullptr;
  CPRef<CPRender> render;
  int savedWidth = 0;
  int savedHeight = 0;
};

// The clip reaches the screen once, through a screen whose material names
// "video": the player draws nothing of its own.
TEST_F(RenderGlTest, TheClipShowsOnceThroughAScreenOfTheVideoTexture) {
  VideoClipDesc clip;
  clip.frameCount = 10;
  std::string error;
  std::filesystem::create_directories("Data/Video");
  ASSERT_TRUE(WriteVideoPatternClip("Data/Video/bars.mpg", clip, error)) << error;
  ASSERT_EQ(clip.width, screenWidth);
  ASSERT_EQ(clip.height, screenHeight);
  // The screen: the clip's 320 x 240 texels, at the top left of its texture
  // of 512 x 256, over the whole screen.
  InterfaceFileDesc desc;
  desc.texture = "video";
  desc.textureWidth = 512.0f;
  desc.textureHeight = 256.0f;
  InterfaceBlock picture;
  picture.lines.push_back(InterfaceWindowLine{"clip", 0.0f, 0.0f, 320.0f, 240.0f, 0.0f, 0.0f, 320.0f, 240.0f});
  desc.blocks.push_back(picture);
  folder->WriteFile("Data/Interface/clip1024.int", WriteInterfaceFile(desc));

  ManualClock clock;
  CPAVIPlayer* player = CPAVIPlayer::GetInstance();
  ASSERT_NE(player, nullptr) << "the texture manager made the player";
  ASSERT_TRUE(SUCCEEDED(player->Play("bars.mpg")));
  player->Start();
  for (int i = 0; i < 3 && !player->HasFrame(); ++i) {
    clock.AdvanceSeconds(0.04);
    player->Update();
  }
  ASSERT_TRUE(player->HasFrame());
  totalTime = 1.0;
  // What is queued goes into the frame's shared buffer, which the render
  // task writes from its second frame on.
  for (int frame = 0; frame < 2; ++frame) {
    player->Update();
    Frame();
  }
  EXPECT_EQ(render->GetDrawCalls(), 0) << "the player draws nothing itself";
  EXPECT_TRUE(PixelNear(*render->GetDevice(), screenWidth / 8, screenHeight / 6, 0, 0, 0));

  CPRef<CPInterface> screen(new CPInterface());
  ASSERT_TRUE(screen->Load("clip", 0));
  for (int frame = 0; frame < 2; ++frame) {
    player->Update();
    render->GetRenderBlock()->AddObjectTree(CPRef<CPGameObject>(screen));
    Frame();
  }
  Snapshot("video_frame.tga");
  EXPECT_EQ(render->GetDrawCalls(), 1) << "the clip is drawn once, by the screen";
  // The still bars fill the top third: red, green, blue, white from the left.
  const int y = screenHeight / 6;
  const int expected[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int bar = 0; bar < 4; ++bar) {
    const int x = screenWidth * (2 * bar + 1) / 8;
    EXPECT_TRUE(PixelNear(*render->GetDevice(), x, y, expected[bar][0], expected[bar][1], expected[bar][2], 24))
        << "bar " << bar << " (compressed video: a wider tolerance)";
  }
  // A screen showing the clip lets its pictures go when it is hidden: the
  // clip's own has no file to come back from, and stays.
  CPTexture* video = CPTextureManager::GetInstance()->GetVideoTexture();
  const GfxHandle shown = video->GetHandle();
  ASSERT_NE(shown, 0u);
  video->SetEvictable(true);
  video->Evict();
  EXPECT_FALSE(video->IsEvicted());
  EXPECT_EQ(video->GetHandle(), shown);
  player->Stop();
  screen = nullptr;
}

// The game draws pipelined: a frame's picture goes out with the next
// update's screens, and the fade as it stands then lies over both. A fade
// in and a fade out, frame by frame, as presented: black over the whole
// frame at 0, the picture and the screen darkened alike between, untouched
// at 1.
TEST_F(RenderGlTest, TheFadeCoversThePipelinedFrameInAndOut) {
  // Colours too dark for the glow, so that only the fade changes them.
  WriteSolidTexture("fade_picture.tga", 160, 100, 40, 255);
  WriteSolidTexture("fade_screen.tga", 40, 120, 200, 255);
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  // The picture fills the screen in a layer under the screens, seen through
  // a camera in pixels; the screen covers its left half.
  CPRef<CPBaseCamera> pixels(new CPBaseCamera());
  pixels->SetViewMatrix(MatrixOrthoOffCenterLH(0.0f, w, h, 0.0f, 0.0f, 1.0f));
  render->SetLayerCamera(30, pixels);
  MeshGeometry whole;
  AddScreenRect(whole, 0.0f, 0.0f, w, h, 1.0f, 1.0f);
  CPRef<CPGameObject> picture =
      MakeGeometryNode("picture", whole, materials->GetMaterial(30, "interface.fx", {"fade_picture.tga"}));
  MeshGeometry left;
  AddScreenRect(left, 0.0f, 0.0f, w / 2.0f, h, 1.0f, 1.0f);
  CPRef<CPGameObject> screen =
      MakeGeometryNode("screen", left, materials->GetMaterial(200, "interface.fx", {"fade_screen.tga"}));
  picture->UpdateTransform();
  screen->UpdateTransform();
  ASSERT_NE(presented, nullptr);
  render->SetPipelined(true);
  const auto frame = [&](float fade) {
    render->SetFade(fade);
    render->GetRenderBlock()->AddObject(picture);
    render->GetRenderBlock()->AddObject(screen);
    Frame();
  };
  // The shared buffer is written from the task's second frame, and the
  // first picture goes out a frame after it is given.
  for (int i = 0; i < 3; ++i) {
    frame(1.0f);
  }
  presented->keep = true;
  // Black with alpha 255 - 256 x fade (truncated) over colour c leaves
  // c x (255 - alpha) / 255.
  const struct {
    float fade;
    int left;
  } steps[] = {{0.0f, 0},    {0.25f, 64},  {0.5f, 128}, {0.75f, 192}, {1.0f, 255},
               {1.0f, 255},  {0.75f, 192}, {0.5f, 128}, {0.25f, 64},  {0.0f, 0}};
  for (const auto& step : steps) {
    presented->frames.clear();
    frame(step.fade);
    ASSERT_EQ(presented->frames.size(), 1u) << "one frame goes out each update";
    const std::vector<uint8_t>& shown = presented->frames[0];
    const auto scaled = [&](int c) { return (c * step.left + 127) / 255; };
    for (const int y : {1, screenHeight / 2, screenHeight - 2}) {
      EXPECT_TRUE(Near(shown, 1, y, scaled(40), scaled(120), scaled(200))) << "the screen at fade " << step.fade;
      EXPECT_TRUE(Near(shown, screenWidth / 4, y, scaled(40), scaled(120), scaled(200)))
          << "the screen at fade " << step.fade;
      EXPECT_TRUE(Near(shown, screenWidth * 3 / 4, y, scaled(160), scaled(100), scaled(40)))
          << "the picture at fade " << step.fade;
      EXPECT_TRUE(Near(shown, screenWidth - 2, y, scaled(160), scaled(100), scaled(40)))
          << "the picture at fade " << step.fade;
    }
  }
  presented->keep = false;
  render->SetPipelined(false);
}

}  // namespace
