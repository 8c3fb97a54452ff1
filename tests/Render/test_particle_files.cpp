// The particle files: type lines with their frames, layers and keys, decal
// types, emitter lines and flame systems, and what Start does when one of
// the four files is missing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Render/PDecalList.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticleSystem.h"
#include "Render/PParticlesManager.h"
#include "RenderTestSupport.h"

namespace {

// Fixture that builds a fresh particle manager after the base fixture is set up; its helpers hand
// a string's bytes and length to the manager's three loaders.
class ParticleFilesTest : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    manager = new CPParticlesManager();
  }
  void TearDown() override {
    // The manager reference is dropped before the base fixture tears down, so the manager is
    // released first.
    manager = nullptr;
    RenderFixture::TearDown();
  }

  // Only the string's bytes are passed, with no terminator; decals set to true loads the text as
  // decal types, as the spots file does, and not as particle types.
  void LoadTypes(const std::string& text, bool decals = false) {
    manager->LoadParticleTypes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), decals);
  }
  void LoadEmitters(const std::string& text) {
    manager->LoadEmitters(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }
  void LoadFlames(const std::string& text) {
    manager->LoadFlames(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  }

  CPRef<CPParticlesManager> manager;
};

// Tokens read as: name, texture, effect, columns, rows, frame rate, flag, layer, then optional
// keys. Here the layer token 2 gives layer 22 + 2 = 24.
TEST_F(ParticleFilesTest, ALineWithoutKeysGivesAPlainTypeAtItsLayer) {
  LoadTypes("smoke smoke.tga holey.fx 1 1 0 0 2\n");
  CPParticleRenderObject* smoke = manager->FindType("smoke");
  ASSERT_NE(smoke, nullptr) << "the first token names the type";
  EXPECT_FALSE(smoke->animated) << "one column and one row: a plain texture";
  EXPECT_FALSE(smoke->hasKeys) << "no ninth token, no keys";
  ASSERT_TRUE(smoke->GetMaterial());
  EXPECT_EQ(smoke->GetMaterial()->GetLayer(), 24) << "particle layers count from 22";
  EXPECT_EQ(dynamic_cast<CPDecalList*>(smoke), nullptr) << "particles.dat makes particle types";
  EXPECT_EQ(smoke->GetClassName(), "CPRenderObject") << "a type reports itself as its base";
}

// Four columns and two rows give 8 cells, du = 1/4 and dv = 1/2. Frame i sits at u = (i % 4) *
// 0.25, v = (i / 4) * 0.5, so frame 5 is at (0.25, 0.5).
TEST_F(ParticleFilesTest, ASheetOfFourByTwoListsItsFramesRowByRow) {
  LoadTypes("fire fire.tga particle.fx 4 2 12 1 0\n");
  CPParticleRenderObject* fire = manager->FindType("fire");
  ASSERT_NE(fire, nullptr);
  ASSERT_TRUE(fire->animated);
  ASSERT_EQ(fire->cellCount, 8);
  EXPECT_FLOAT_EQ(fire->du, 0.25f);
  EXPECT_FLOAT_EQ(fire->dv, 0.5f);
  const float expectedU[8] = {0.0f, 0.25f, 0.5f, 0.75f, 0.0f, 0.25f, 0.5f, 0.75f};
  const float expectedV[8] = {0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.5f};
  for (int i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(fire->frameU[i], expectedU[i]) << "frame " << i;
    EXPECT_FLOAT_EQ(fire->frameV[i], expectedV[i]) << "frame " << i;
  }
  EXPECT_EQ(fire->storedFrameRate, 12);
  EXPECT_TRUE(fire->flag);
}

// Each bad sheet falls back to one cell with no frame table, and the line still makes a type.
TEST_F(ParticleFilesTest, SheetsWithoutFramesAreNotAnimated) {
  struct Case {
    const char* line;
    const char* why;
  };
  const Case cases[] = {
      {"t t.tga p.fx 0 4 0 0 0", "no columns"},
      {"t t.tga p.fx 4 0 0 0 0", "no rows"},
      {"t t.tga p.fx -2 -2 0 0 0", "negative counts multiply to a positive one"},
      {"t t.tga p.fx", "the counts are missing"},
      {"t t.tga p.fx many few 0 0 0", "the counts are not numbers"},
      {"t t.tga p.fx 100000 100000 0 0 0", "a sheet too large to be meant"},
  };
  // Every case reloads the name "t", so FindType returns the type made by the current line.
  for (const Case& c : cases) {
    LoadTypes(std::string(c.line) + "\n");
    CPParticleRenderObject* type = manager->FindType("t");
    ASSERT_NE(type, nullptr) << c.why;
    EXPECT_FALSE(type->animated) << c.why;
    EXPECT_EQ(type->cellCount, 1) << c.why;
    EXPECT_TRUE(type->frameU.empty()) << c.why;
  }
}

// The keys token holds keys split by commas, and each key holds numbers split by colons in the
// order alpha:red:green:blue:size. So "1:1:1:1:0.5" is opaque white of size 0.5, and "0:1:0" sets
// alpha 0, red 1 and green 0, with the rest left at 0.
TEST_F(ParticleFilesTest, KeysAreReadFromTheNinthToken) {
  LoadTypes("glow glow.tga p.fx 1 1 0 0 0 1:1:1:1:0.5,0:1:0\n");
  CPParticleRenderObject* glow = manager->FindType("glow");
  ASSERT_NE(glow, nullptr);
  ASSERT_TRUE(glow->hasKeys);
  ASSERT_EQ(glow->keys.size(), 2u);
  const ParticleKey& first = glow->keys[0];
  EXPECT_EQ(first.alpha, 1.0f);
  EXPECT_EQ(first.blue, 1.0f);
  EXPECT_EQ(first.size, 0.5f) << "opaque white of size 0.5";
  const ParticleKey& second = glow->keys[1];
  EXPECT_EQ(second.alpha, 0.0f);
  EXPECT_EQ(second.red, 1.0f);
  EXPECT_EQ(second.green, 0.0f);
  EXPECT_EQ(second.blue, 0.0f) << "a key of three numbers has no blue";
  EXPECT_EQ(second.size, 0.0f) << "and no size";
}

// The decal line has layer 3, which gives 20 + 3 = 23. Its 2 x 2 sheet makes it animated, while
// the particle line before it was not.
TEST_F(ParticleFilesTest, ADecalTypeReplacesAParticleTypeOfTheSameName) {
  LoadTypes("mark mark.tga p.fx 1 1 0 0 2\n");
  LoadTypes("mark mark.tga p.fx 2 2 0 0 3\n", true);
  CPParticleRenderObject* mark = manager->FindType("mark");
  ASSERT_NE(dynamic_cast<CPDecalList*>(mark), nullptr) << "the later decal line wins";
  EXPECT_EQ(mark->GetMaterial()->GetLayer(), 23) << "decal layers count from 20";
  EXPECT_TRUE(mark->animated);
  EXPECT_EQ(manager->types.size(), 1u) << "particles and decals share one namespace";
  EXPECT_EQ(manager->FindType("Mark"), nullptr) << "names are compared exactly";
}

// Emitter tokens read as: name, type, life, size base, size growth, fade, speed, cone angle, then
// direction, acceleration and spread as x y z each. A line starting with // is ignored.
TEST_F(ParticleFilesTest, EmitterLinesFillEveryField) {
  LoadEmitters(
      "// comment lines are skipped\n"
      "full fire 1.5 0.25 2 1 3 30 0 0 1 0 0 4 0.5 0.5 0.1\n"
      "short fire\n");
  const EmitterDef* full = manager->FindEmitter("full");
  ASSERT_NE(full, nullptr);
  EXPECT_EQ(full->typeName, "fire");
  EXPECT_EQ(full->life, 1.5f);
  EXPECT_EQ(full->sizeBase, 0.25f);
  EXPECT_EQ(full->sizeGrowth, 2.0f);
  EXPECT_TRUE(full->fade);
  EXPECT_EQ(full->speed, 3.0f);
  EXPECT_EQ(full->coneAngle, 30);
  EXPECT_EQ(full->direction, Vec3(0.0f, 0.0f, 1.0f));
  EXPECT_EQ(full->acceleration, Vec3(0.0f, 0.0f, 4.0f));
  EXPECT_EQ(full->spread, Vec3(0.5f, 0.5f, 0.1f));

  // A line with only a name and a type still makes an emitter, with every other field at zero.
  const EmitterDef* brief = manager->FindEmitter("short");
  ASSERT_NE(brief, nullptr);
  EXPECT_EQ(brief->typeName, "fire");
  EXPECT_EQ(brief->life, 0.0f);
  EXPECT_FALSE(brief->fade);
  EXPECT_EQ(brief->coneAngle, 0);
  EXPECT_EQ(brief->direction, Vec3(0.0f, 0.0f, 0.0f)) << "missing tokens read as 0, the direction too";
}

// Flame lines are split by semicolons into emitter names (split by commas), interval, lifetime and
// a stored number. An interval of 0, of -2 or one that is not a number leaves the interval at 0.5.
TEST_F(ParticleFilesTest, FlameLinesKeepTheirPlaceEvenWhenTheIntervalIsRefused) {
  LoadEmitters("a fire 1 1 0 0 1 0 0 0 1\nb smoke 1 1 0 0 1 0 0 0 1\n");
  // Records the log during the flame load, so the interval message written by the first line can
  // be checked.
  LogRecorder log;
  LoadFlames(
      "a,b;0.25;3;7\n"
      "a;0;-1;0\n"
      "b;-2\n"
      "a,unknown;nonsense\n");
  ASSERT_EQ(manager->GetFlameCount(), 4u) << "every line holds its index: models name flames by number";
  const CPParticleSystem& first = *manager->flames[0];
  EXPECT_EQ(first.emitters.size(), 2u);
  EXPECT_EQ(first.interval, 0.25f);
  EXPECT_EQ(first.lifetime, 3.0f);
  EXPECT_EQ(first.storedNumber, 7.0f);
  // Flames loaded from the file have no owner.
  EXPECT_EQ(first.owner, nullptr);
  EXPECT_TRUE(log.Contains("DTime - 0.250000")) << "the interval is logged as it is set";
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(manager->flames[i]->interval, 0.5f) << "flame " << i << ": an interval of 0 or less is refused";
  }
  EXPECT_EQ(manager->flames[3]->emitters.size(), 1u) << "an unknown emitter name is skipped";
  EXPECT_EQ(manager->flames[3]->names.size(), 2u) << "but its name is kept for clones";
}

// Start reads Data/particles.dat, Data/spots.dat, Data/particlesystems.dat and Data/flames.dat. It
// returns false as soon as one is missing, and what was already loaded stays loaded.
TEST_F(ParticleFilesTest, StartNeedsAllFourFiles) {
  folder->WriteFile("Data/particles.dat", "smoke smoke.tga p.fx 1 1 0 0 2\n");
  EXPECT_FALSE(manager->Start()) << "spots.dat is missing";
  EXPECT_NE(manager->FindType("smoke"), nullptr) << "what the files before the missing one gave stays";
  // A spots file holding only a comment line counts as present.
  folder->WriteFile("Data/spots.dat", "// no decals yet\n");
  folder->WriteFile("Data/particlesystems.dat", "puff smoke 1 1 0 0 1 0 0 0 1\n");
  folder->WriteFile("Data/flames.dat", "puff;0.5;2;0\n");
  EXPECT_TRUE(manager->Start());
  EXPECT_EQ(manager->GetFlameCount(), 1u);
  // Stop is called at the end because this test started the manager.
  EXPECT_FALSE(manager->Start()) << "a started manager does not start again";
  manager->Stop();
}

}  // namespace
