// Materials, effects and textures: sharing by identity, the fallbacks for
// missing and broken files, retrying after the garbage collection, the
// texture parameters an effect declares, and the "video" entry.
#include <gtest/gtest.h>

#include "Platform/Image.h"
#include "Render/PAVIPlayer.h"
#include "Render/PEffect.h"
#include "Render/PRender.h"
#include "Render/PTexture.h"
#include "RenderTestSupport.h"

namespace {

// Adds a texture writer and short ways to reach the two singleton managers; folder, device,
// materials and render come from RenderFixture.
class MaterialTest : public RenderFixture {
 protected:
  // Every byte is 200, so each texture is a uniform square that differs from the others only in
  // its size, which the width checks read back.
  void WriteTexture(const std::string& name, int width = 4, int height = 4) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 200);
    folder->WriteFile("Data/Textures/" + name, EncodeTga(width, height, pixels.data()));
  }
  CPEffectManager& Effects() { return *CPEffectManager::GetInstance(); }
  CPTextureManager& Textures() { return *CPTextureManager::GetInstance(); }
};

// A material is keyed by layer, effect name and the ordered texture list; changing any one of the
// three gives a different object.
TEST_F(MaterialTest, EqualRequestsShareOneMaterial) {
  WriteTexture("t1.tga");
  WriteTexture("t2.tga");
  CPRef<CPMaterial> first = materials->GetMaterial(30, "a.fx", {"t1.tga", "t2.tga"});
  EXPECT_EQ(materials->GetMaterial(30, "a.fx", {"t1.tga", "t2.tga"}).Get(), first.Get());
  EXPECT_NE(materials->GetMaterial(31, "a.fx", {"t1.tga", "t2.tga"}).Get(), first.Get()) << "another layer";
  EXPECT_NE(materials->GetMaterial(30, "a.fx", {"t2.tga", "t1.tga"}).Get(), first.Get()) << "another order";
  EXPECT_NE(materials->GetMaterial(30, "b.fx", {"t1.tga", "t2.tga"}).Get(), first.Get()) << "another effect";
  EXPECT_EQ(materials->GetMaterial(30, "a.fx", {}).Get(), materials->GetMaterial(30, "a.fx", {}).Get())
      << "an empty texture list is valid and shared";
}

// _default.fx declares tex0 and tex1, so an effect built from it has two texture handles. The
// effect keeps the name it was asked for, and materials on the two names differ.
TEST_F(MaterialTest, AMissingEffectIsBuiltFromDefaultUnderItsOwnName) {
  WriteEffect("_default.fx", "texture tex0\ntexture tex1\ntechnique { pass { } }\n");
  CPRef<CPEffect> missing = Effects().GetEffect("missing.fx");
  EXPECT_EQ(missing->GetName(), "missing.fx");
  EXPECT_TRUE(missing->IsCompiled());
  EXPECT_EQ(missing->GetTextureHandles().size(), 2u) << "built from _default.fx, with its parameters";
  CPRef<CPEffect> fallback = Effects().GetEffect("_default.fx");
  EXPECT_NE(missing.Get(), fallback.Get()) << "each name is cached separately";
  EXPECT_NE(materials->GetMaterial(30, "missing.fx", {}).Get(), materials->GetMaterial(30, "_default.fx", {}).Get());
}

TEST_F(MaterialTest, ABrokenEffectGivesErrorFxUntilTheNextCollection) {
  WriteEffect("broken.fx", "technique { pass { blend sideways } }");
  // The program count before the loads: reloading after the collection compiles error.fx again, so
  // the count must grow.
  const size_t programs = device->programs.size();
  CPRef<CPEffect> first = Effects().GetEffect("broken.fx");
  EXPECT_EQ(first->GetName(), "error.fx") << "the broken file is replaced by error.fx";
  EXPECT_EQ(Effects().GetEffect("broken.fx").Get(), first.Get()) << "before the collection the entry stands";
  // The test still holds first, so the later lookup can only return a different object because the
  // cache let go of its failed entry while the effect itself stayed alive.
  IPMMObject::CollectGarbage();
  CPRef<CPEffect> second = Effects().GetEffect("broken.fx");
  EXPECT_EQ(second->GetName(), "error.fx");
  EXPECT_NE(second.Get(), first.Get()) << "after the collection the file is tried again";
  EXPECT_GT(device->programs.size(), programs);
}

TEST_F(MaterialTest, AnEffectWhosePassDoesNotCompileFailsLoad) {
  WriteEffect("glsl.fx", "fragment bad { void main() { BROKEN } }\ntechnique { pass { fragment bad } }\n");
  // The test device refuses any program whose source contains this text, so the pass's fragment
  // program fails to compile.
  device->failProgramsContaining = "BROKEN";
  // Built directly rather than through the manager, which would hide the failed Load behind
  // error.fx, as the last check shows.
  CPRef<CPEffect> effect(new CPEffect());
  EXPECT_FALSE(effect->Load("glsl.fx"));
  EXPECT_FALSE(effect->IsCompiled());
  EXPECT_EQ(Effects().GetEffect("glsl.fx")->GetName(), "error.fx");
}

// Handles are taken from tex0 upward and stop at the first missing number. tex0, tex1, tex3 gives
// 2 because tex2 is absent; tex1 alone gives 0; the order of the declarations in the file does not
// matter.
TEST_F(MaterialTest, TextureParametersAreFoundUpToTheFirstMissingNumber) {
  const struct {
    const char* declarations;
    size_t handles;
  } kCases[] = {
      {"texture tex0\ntexture tex1\ntexture tex3\n", 2},
      {"texture tex1\n", 0},
      {"", 0},
      {"texture tex1\ntexture tex0\n", 2},
  };
  int n = 0;
  for (const auto& c : kCases) {
    // A fresh file name for each case, so the manager's cache never hands back the effect of an
    // earlier case.
    const std::string name = "params" + std::to_string(n++) + ".fx";
    WriteEffect(name, std::string(c.declarations) + "technique { pass { fragment diffuse } }\n");
    CPRef<CPEffect> effect = Effects().GetEffect(name);
    ASSERT_TRUE(effect->IsCompiled()) << c.declarations;
    EXPECT_EQ(effect->GetTextureHandles().size(), c.handles) << c.declarations;
  }
}

TEST_F(MaterialTest, SetTexturesBindsAsFarAsBothGo) {
  WriteEffect("two.fx", "texture tex0\ntexture tex1\ntechnique { pass { } }\n");
  for (const char* name : {"x.tga", "y.tga", "z.tga"}) {
    WriteTexture(name);
  }
  CPRef<CPEffect> effect = Effects().GetEffect("two.fx");
  CPRef<CPTextureBlock> block = Textures().GetTextureBlock({"x.tga", "y.tga", "z.tga"});
  // Clears the call log, so only the binds that SetTextures makes are counted.
  device->ClearCalls();
  effect->SetTextures(*block);
  // The count is the smaller of the block's textures and the effect's parameters.
  EXPECT_EQ(device->CountCalls("SetTexture"), 2u) << "three textures, two parameters";
  EXPECT_EQ(device->stageTextures[1], block->GetTexture(1)->GetHandle());
}

TEST_F(MaterialTest, TexturesAreLoadedOnceAndMissingOnesShowErrorTga) {
  WriteTexture("here.tga");
  WriteTexture("error.tga", 8, 8);
  // The device's texture count before the first request, so the check counts only what here.tga
  // adds.
  const size_t before = device->textures.size();
  CPRef<CPTexture> here = Textures().GetTexture("here.tga");
  EXPECT_EQ(Textures().GetTexture("here.tga").Get(), here.Get());
  EXPECT_EQ(device->textures.size(), before + 1) << "the file is loaded once";
  EXPECT_EQ(here->GetWidth(), 4);

  // gone1.tga appears twice, which shows that a missing name is cached like a found one, while
  // gone2.tga gets an error texture of its own.
  CPRef<CPTextureBlock> block = Textures().GetTextureBlock({"gone1.tga", "gone2.tga", "gone1.tga"});
  ASSERT_EQ(block->GetCount(), 3);
  EXPECT_EQ(block->GetTexture(0)->GetName(), "error.tga");
  EXPECT_EQ(block->GetTexture(0)->GetWidth(), 8);
  EXPECT_NE(block->GetTexture(0), block->GetTexture(1)) << "two missing files give two textures";
  EXPECT_EQ(block->GetTexture(0), block->GetTexture(2)) << "the same missing file twice gives one";
  EXPECT_EQ(block->GetTexture(0)->GetClassName(), "CPTexture - error.tga");

  // Once the failed loads are collected, the names are tried again.
  WriteTexture("gone1.tga", 2, 2);
  // gone1.tga now exists as a 2 × 2 file; once its failed load is collected, the next request
  // reads that file instead of error.tga.
  IPMMObject::CollectGarbage();
  EXPECT_EQ(Textures().GetTexture("gone1.tga")->GetWidth(), 2);
}

// Blocks, like materials, are shared only for the same textures in the same order; the empty block
// is shared too.
TEST_F(MaterialTest, BlocksAreSharedByTextureIdentityAndOrder) {
  WriteTexture("p.tga");
  WriteTexture("q.tga");
  CPRef<CPTextureBlock> pq = Textures().GetTextureBlock({"p.tga", "q.tga"});
  EXPECT_EQ(Textures().GetTextureBlock({"p.tga", "q.tga"}).Get(), pq.Get());
  EXPECT_NE(Textures().GetTextureBlock({"q.tga", "p.tga"}).Get(), pq.Get());
  EXPECT_EQ(Textures().GetTextureBlock({}).Get(), Textures().GetTextureBlock({}).Get());
}

// Screen-layer textures are drawn 1:1 and come without a mip chain; the same
// name asked for a scene later gets its chain in the same object, so blocks
// that already hold it draw the new one.
TEST_F(MaterialTest, ScreenLayerTexturesAreFlatUntilASceneAsksForThem) {
  WriteTexture("screen.tga");
  WriteTexture("scene.tga");
  const struct {
    int layer;
    const char* texture;
    bool mipChain;
  } cases[] = {{SCREEN_LAYER, "screen.tga", false}, {SCREEN_LAYER + 6, "screen.tga", false},
               {SCREEN_LAYER - 1, "scene.tga", true}, {SCREEN_LAYER, "scene.tga", true}};
  // The cases run in order, and the order matters: scene.tga gets its chain on a scene layer
  // first, so asking for it on SCREEN_LAYER afterwards still finds the chain, while screen.tga is
  // asked for only on SCREEN_LAYER and above and stays flat.
  for (const auto& c : cases) {
    CPRef<CPMaterial> material = materials->GetMaterial(c.layer, "a.fx", {c.texture});
    const CPTexture* texture = material->GetTextureBlock()->GetTexture(0);
    EXPECT_EQ(texture->HasMipChain(), c.mipChain) << c.texture << " on layer " << c.layer;
    // The device's record of the upload has to agree with the texture's own flag.
    EXPECT_EQ(device->textures.at(texture->GetHandle()).image.makeMips, c.mipChain) << c.texture;
  }

  CPRef<CPMaterial> flat = materials->GetMaterial(SCREEN_LAYER, "a.fx", {"screen.tga"});
  CPTexture* texture = flat->GetTextureBlock()->GetTexture(0);
  // Kept because giving the texture its mip chain replaces its handle; afterwards the old handle
  // must be gone from the device's textures.
  const GfxHandle flatHandle = texture->GetHandle();
  // Layer 20 is treated here as a scene layer: the request asks for the chain, and the existing
  // flat object gets it in place instead of a second texture being made.
  CPRef<CPMaterial> scene = materials->GetMaterial(20, "a.fx", {"screen.tga"});
  EXPECT_EQ(scene->GetTextureBlock()->GetTexture(0), texture) << "one texture object for both";
  EXPECT_TRUE(texture->HasMipChain());
  EXPECT_EQ(device->textures.count(flatHandle), 0u) << "the flat upload is given back";
  EXPECT_TRUE(device->textures.at(texture->GetHandle()).image.makeMips);
  EXPECT_EQ(texture->GetWidth(), 4);
}

// A missing texture under any name, that of the clip's picture too, shows
// error.tga until the failed load is collected, and then is tried again.
TEST_F(MaterialTest, AMissingTextureIsTriedAgainUnderAnyName) {
  WriteTexture("error.tga", 8, 8);
  for (const char* name : {"VIDEO", "missing.tga"}) {
    CPRef<CPTexture> first = Textures().GetTexture(name);
    EXPECT_EQ(first->GetName(), "error.tga") << name;
    // With the test's reference dropped and two collections run, the name must still resolve to a
    // texture, and still to the 8 × 8 error.tga, since no file of that name was written.
    first = nullptr;
    IPMMObject::CollectGarbage();
    IPMMObject::CollectGarbage();
    CPRef<CPTexture> again = Textures().GetTexture(name);
    ASSERT_TRUE(again) << name;
    EXPECT_EQ(again->GetName(), "error.tga") << name;
    EXPECT_EQ(again->GetWidth(), 8) << name;
  }
}

TEST_F(MaterialTest, TheVideoEntryDrawsNothingBeforeAClipPlays) {
  CPRef<CPTexture> video = Textures().GetTexture("video");
  EXPECT_EQ(video.Get(), Textures().GetVideoTexture());
  EXPECT_EQ(video->GetHandle(), 0u) << "bound as no texture until a frame arrives";
  // With no clip playing, an update leaves the handle at 0.
  Textures().UpdateVideoTexture();
  EXPECT_EQ(video->GetHandle(), 0u);
}

TEST_F(MaterialTest, QueuesRegisterOnceAndClearWithoutReleasing) {
  CPRef<CPMaterial> material = materials->GetMaterial(30, "a.fx", {});
  CPRef<CPIVBlock> batch = MakeBatch(3, 3);
  // The layer's user count before this material registers; the count(30) check keeps at() from
  // throwing for a layer not yet in the queue.
  const int layerUsers = render->GetRenderQueue().count(30) ? render->GetRenderQueue().at(30).count : 0;
  material->AddToQueue(batch.Get());
  // The same batch added twice: the material's queue keeps both entries, but the material
  // registers with the render queue only on the first add.
  material->AddToQueue(batch.Get());
  EXPECT_EQ(material->GetQueue().size(), 2u);
  EXPECT_EQ(render->GetRenderQueue().at(30).count, layerUsers + 1) << "registered with the queue once";
  materials->ClearAllQueues();
  EXPECT_TRUE(material->GetQueue().empty());
  EXPECT_EQ(batch->GetRefCount(), 1) << "the queue holds no references";
}

TEST(VideoTextureSize, PowerOfTwoAbove) {
  // Strictly above: 2 gives 4, 256 gives 512, 240 gives 256 and 320 gives 512, and anything under
  // 2, negatives included, gives 2.
  const int kCases[][2] = {{-5, 2}, {0, 2}, {1, 2}, {2, 4}, {3, 4}, {240, 256}, {256, 512}, {320, 512}};
  for (const auto& c : kCases) {
    EXPECT_EQ(CPAVIPlayer::PowerOfTwoAbove(c[0]), c[1]) << "PowerOfTwoAbove(" << c[0] << ")";
  }
}

}  // namespace
