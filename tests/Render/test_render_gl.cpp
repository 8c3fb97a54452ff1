// The render task on a real OpenGL device: the clip through a screen that
// shows it. The menu's backdrop on a real device is in
// test_menu_backdrop.cpp.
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
#include "Render/PAVIPlayer.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "TestSupport.h"

namespace {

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
    GetPlatformServices().createGfxDevice = [window](NativeWindow*, const GfxDeviceDesc& desc) {
      return CreateGlDevice(window, desc);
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

  std::unique_ptr<GlTestDevice> gl;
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

}  // namespace
