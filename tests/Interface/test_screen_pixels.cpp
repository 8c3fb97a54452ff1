// A screen drawn on a real OpenGL device: a button face and a glyph land on
// the pixels they are placed on.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../Render/GlTestSupport.h"
#include "Core/GlobalTimer.h"
#include "Core/Settings.h"
#include "Game/World/PGameObject.h"
#include "Interface/FontFiles.h"
#include "Interface/InterfaceFile.h"
#include "Interface/PFontManager.h"
#include "Interface/PInterface.h"
#include "Platform/Image.h"
#include "Platform/Services.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "TestSupport.h"

namespace {

// Each test gets a real OpenGL device of 160 by 120 pixels and a scratch folder holding the
// effects, two textures, one font and one screen file, with the renderer and font manager started
// on top of them.
class ScreenPixelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSettingsToDefaults();
    screenWidth = 160;
    screenHeight = 120;
    gl = std::make_unique<GlTestDevice>(screenWidth, screenHeight);
    // Machines without an OpenGL context skip the test instead of failing it.
    if (gl->Get() == nullptr) {
      GTEST_SKIP() << "no OpenGL context here";
    }
    // The test window is kept but the test device is dropped, and device creation is redirected to
    // that window, so the renderer started below draws on the window whose pixels the test reads
    // back.
    NativeWindow* window = gl->windows->GetWindow();
    gl->device.reset();
    GetPlatformServices().createGfxDevice = [window](NativeWindow*, const GfxDeviceDesc& desc) {
      return CreateGlDevice(window, desc);
    };
    folder = std::make_unique<ScratchFolder>();
    // The four effect files are copied byte for byte from the content folder into the scratch
    // folder's Data/Effects.
    for (const char* effect : {"interface.fx", "_default.fx", "error.fx", "shad.fx"}) {
      std::ifstream in(ContentFolder() / "data" / "Effects" / effect, std::ios::binary);
      folder->WriteFile(std::string("Data/Effects/") + effect, std::string(std::istreambuf_iterator<char>(in), {}));
    }
    // The screen's texture: a red face in its top-left 16 x 16 texels, the
    // rest green. The font's: the glyph "I" fills cell 0 in white, cell 1
    // (the space) stays clear.
    WriteTexture("ui.tga", 32, 32, [](int x, int y) { return x < 16 && y < 16 ? 0xFF0000FFu : 0xFF00FF00u; });
    // The font texture is 160 by 160 and is cut into cells of 10 by 16, so the white 8 by 10 block
    // lies inside cell 0 and everything else has alpha 0.
    WriteTexture("pix.tga", 160, 160, [](int x, int y) { return x < 8 && y < 10 ? 0xFFFFFFFFu : 0x00FFFFFFu; });
    FontMetrics metrics;
    metrics.textureWidth = 160;
    metrics.textureHeight = 160;
    metrics.cellWidth = 10;
    metrics.cellHeight = 16;
    metrics.glyphs = {{'I', 8.0f}, {' ', 8.0f}};
    // The font list names the font "pix", and the text block below refers to it by that name.
    folder->WriteFile("Data/Fonts/fonts.dat", WriteFontList({{"pix", 2.0f, 0, 0}}));
    folder->WriteFile("Data/Fonts/pix.fnt", WriteFontMetrics(metrics));

    InterfaceFileDesc desc;
    desc.texture = "ui.tga";
    desc.textureWidth = 32.0f;
    desc.textureHeight = 32.0f;
    InterfaceBlock face;
    // The face is placed at (20, 30) with size 16 by 16 and takes texels 0..16 of the 32-texel
    // texture, which is exactly the red corner written above.
    face.lines.push_back(InterfaceWindowLine{"face", 20.0f, 30.0f, 16.0f, 16.0f, 0.0f, 0.0f, 16.0f, 16.0f});
    desc.blocks.push_back(face);
    InterfaceBlock text;
    text.kind = InterfaceBlock::Kind::Text;
    text.name = "label";
    text.font = "pix";
    text.x = 80.0f;
    text.y = 60.0f;
    text.text = "I";
    desc.blocks.push_back(text);
    // The test loads this file as "probe", so the stored name carries the 1024 suffix.
    folder->WriteFile("Data/Interface/probe1024.int", WriteInterfaceFile(desc));

    // The material manager exists before the renderer starts, and the fonts are loaded only after
    // Start has succeeded.
    materials = new CPMaterialManager();
    render = new CPRender();
    ASSERT_TRUE(render->Start());
    fonts = new CPFontManager();
    fonts->LoadFonts();
  }

  void TearDown() override {
    // Teardown runs in reverse order of setup. The render reference is released and released
    // objects are collected before the material manager is deleted, and the device and platform
    // services go last.
    delete fonts;
    render = nullptr;
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    folder.reset();
    gl.reset();
    ResetPlatformServices();
    ResetSettingsToDefaults();
  }

  // The colour callback returns 32 bits per texel, and its bytes are written low byte first. For
  // example, 0xFF0000FF becomes FF, 00, 00, FF, which reads as opaque red, while 0x00FFFFFF has a
  // zero alpha byte. Rows are written from y = 0.
  void WriteTexture(const std::string& name, int width, int height, uint32_t (*colour)(int, int)) {
    std::vector<uint8_t> pixels;
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const uint32_t abgr = colour(x, y);
        for (int shift : {0, 8, 16, 24}) {
          pixels.push_back(static_cast<uint8_t>(abgr >> shift));
        }
      }
    }
    folder->WriteFile("Data/Textures/" + name, EncodeTga(width, height, pixels.data()));
  }

  std::unique_ptr<GlTestDevice> gl;
  std::unique_ptr<ScratchFolder> folder;
  CPMaterialManager* materials = nullptr;
  CPFontManager* fonts = nullptr;
  CPRef<CPRender> render;
};

TEST_F(ScreenPixelTest, AButtonFaceAndAGlyphLandOnTheirPixels) {
  CPRef<CPInterface> screen(new CPInterface());
  ASSERT_TRUE(screen->Load("probe", 0));
  for (int frame = 0; frame < 2; ++frame) {
    // The screen is added to the render block again before each of the two updates, with the frame
    // counter stepped before every update.
    render->GetRenderBlock()->AddObjectTree(CPRef<CPGameObject>(screen.Get()));
    ++frameCount;
    render->Update();
  }
  IGfxDevice& device = *render->GetDevice();
  // The face covers pixels 20..35 by 30..45 exactly.
  EXPECT_TRUE(PixelNear(device, 20, 30, 255, 0, 0)) << "the face's first pixel";
  EXPECT_TRUE(PixelNear(device, 35, 45, 255, 0, 0)) << "the face's last pixel";
  // Pixels just outside the face must read black, the cleared background, which proves the quad
  // neither bleeds nor falls short by one pixel.
  EXPECT_TRUE(PixelNear(device, 19, 30, 0, 0, 0)) << "left of the face";
  EXPECT_TRUE(PixelNear(device, 36, 45, 0, 0, 0)) << "right of the face";
  EXPECT_TRUE(PixelNear(device, 20, 46, 0, 0, 0)) << "below the face";
  // The glyph: the text sits at (80.5, 60.5), so its 8 white columns and 10
  // white rows cover pixels 81..88 and 61..70.
  EXPECT_TRUE(PixelNear(device, 81, 61, 255, 255, 255)) << "the glyph's first pixel";
  EXPECT_TRUE(PixelNear(device, 87, 69, 255, 255, 255)) << "inside the glyph";
  EXPECT_TRUE(PixelNear(device, 80, 65, 0, 0, 0)) << "left of the glyph";
  // Row 72 lies below the glyph's last white row, 70, although it is still inside the 16-pixel
  // cell.
  EXPECT_TRUE(PixelNear(device, 84, 72, 0, 0, 0)) << "below the glyph's ink";
  ++frameCount;
}

}  // namespace
