// The super weapon: the flash that rises, holds and fades, the blow to every
// enemy that lands exactly once even when one long frame crosses its time,
// the quad that covers the whole screen wherever the weapon is fired, and
// what the scripts hear.
#include <gtest/gtest.h>

#include "AreaShotTestHelpers.h"
#include "Core/Settings.h"
#include "Game/Weapons/EnemyStrike.h"
#include "Game/Weapons/PSuperShot.h"
#include "MathsMatchers.h"
#include "Render/PRenderObject.h"

namespace {

// Stands in for the enemy side. Each DamageAll call is stored in blows, so a test can count how
// many times the super weapon struck and with what amount.
class StrikeRecorder : public IPEnemyStrike {
 public:
  void DamageAll(float amount) override { blows.push_back(amount); }
  std::vector<float> blows;
};

// Before each test it installs the recorder as the enemy strike target and defines a weapon named
// "super" of the super type. After each test it removes the recorder.
class SuperShotTest : public AreaShotFixture {
 protected:
  void SetUp() override {
    AreaShotFixture::SetUp();
    // Registered before Define, so every super shot fired in the test reaches the recorder.
    SetEnemyStrike(&enemies);
    ASSERT_TRUE(Define("super", "super", {"super"}));
  }
  void TearDown() override {
    // Cleared before the base teardown so no later code keeps a pointer to this fixture's
    // recorder, which is destroyed with the fixture.
    SetEnemyStrike(nullptr);
    AreaShotFixture::TearDown();
  }
  // Reads the flash colour from the first world vertex of the screen quad. The cast holds only for
  // shots fired from the "super" definition.
  static uint32_t Colour(const CPShot& shot) {
    return static_cast<const CPSuperShot&>(shot).screenQuad->worldVertices[0].diffuse;
  }
  StrikeRecorder enemies;
};

TEST_F(SuperShotTest, TheFlashRisesHoldsAndFadesAndTheBlowLandsOnceAtFullWhite) {
  // The opaque black quad and the script command exist as soon as the weapon fires, before any
  // Step.
  CPRef<CPShot> flash = Fire("super", Vec3(5, 5, 5));
  EXPECT_EQ(Colour(*flash), 0xFF000000u) << "opaque black: adds nothing";
  EXPECT_EQ(TakeCommands(*mainScript), std::vector<std::string>{"say_super:"});
  // Each row is one frame: its length in seconds, then the colour, the count of blows and whether
  // the shot is live after that frame. The times add up to 0.1, 0.2, 0.7, 1.2, 1.6 and 2.1
  // seconds.
  const struct {
    float frame;
    uint32_t colour;
    size_t blows;
    bool live;
  } steps[] = {
      {0.1f, 0xFF646464u, 0, true},   // 100
      {0.1f, 0xFFFFFFFFu, 1, true},   // 0.2 s: full, the blow
      {0.5f, 0xFFFFFFFFu, 1, true},
      {0.5f, 0xFFFFFFFFu, 1, true},   // 1.2 s: fading from the next update
      {0.4f, 0xFF999999u, 1, true},   // 255 - 102 = 153
      {0.5f, 0xFF000000u, 1, false},  // 2.1 s: over
  };
  for (const auto& s : steps) {
    Step(s.frame);
    EXPECT_EQ(Colour(*flash), s.colour);
    EXPECT_EQ(enemies.blows.size(), s.blows);
    EXPECT_EQ(IsLive(flash), s.live);
  }
  // The one blow carries an amount of 100.
  EXPECT_FLOAT_EQ(enemies.blows.front(), 100.0f);
}

// A 0.7 s frame passes the 0.2 s moment where the blow lands, yet the blow still lands exactly
// once, and two more long frames add none.
TEST_F(SuperShotTest, OneLongFrameAcrossTheRiseDealsTheBlowOnce) {
  CPRef<CPShot> flash = Fire("super", Vec3());
  Step(0.7f);
  EXPECT_EQ(enemies.blows.size(), 1u);
  Step(0.7f);
  Step(0.7f);
  EXPECT_EQ(enemies.blows.size(), 1u);
  // With no strike target set, the next flash has nothing to strike, and it must not end at the
  // moment it would have struck.
  SetEnemyStrike(nullptr);
  Fire("super", Vec3());
  Step(0.3f);
  EXPECT_TRUE(IsLive(weapons->GetLiveShots().back())) << "without enemies the flash goes on";
}

// Fires from an off-centre point along three different directions and checks each time that the
// quad sits on the screen's pixel corners.
TEST_F(SuperShotTest, TheQuadCoversTheScreenWhereverTheWeaponIsFired) {
  const Vec3 directions[] = {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0.3f, -0.8f, 0.2f)};
  const float w = static_cast<float>(screenWidth);
  const float h = static_cast<float>(screenHeight);
  // The screen corners in pixels, going round the rectangle in the vertex order the index list
  // below relies on.
  const Vec3 corners[] = {Vec3(0, 0, 0), Vec3(w, 0, 0), Vec3(w, h, 0), Vec3(0, h, 0)};
  for (const Vec3& direction : directions) {
    CPRef<CPShot> flash = Fire("super", Vec3(40, -7, 12), direction);
    // One short step, so the colour has risen above black before the vertices are read.
    Step(0.01f);
    CPRenderObject& quad = *static_cast<const CPSuperShot&>(*flash).screenQuad;
    EXPECT_EQ(flash->renderObject.Get(), &quad) << "the quad is what is drawn";
    EXPECT_EQ(quad.GetMaterial()->GetLayer(), FLASH_LAYER);
    // Moves the quad's model vertices into world space; the positions and colour checked below are
    // the results of that move.
    quad.TransformVertices();
    ASSERT_EQ(quad.worldVertices.size(), 4u);
    for (int i = 0; i < 4; ++i) {
      EXPECT_TRUE(Near(quad.worldVertices[i].position, corners[i])) << i;
    }
    // Two triangles that share the 0–2 diagonal cover the whole quad.
    EXPECT_EQ(quad.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(quad.worldVertices[2].diffuse, 0xFF0A0A0Au) << "colours survive the move into place";
    // Cleared so the next direction starts with no shot in the air.
    weapons->ClearShots();
  }
  // The flash layer must share the screen layer's camera, so the quad is drawn in pixel
  // coordinates.
  const auto& queue = render->GetRenderQueue();
  ASSERT_TRUE(queue.count(FLASH_LAYER));
  EXPECT_EQ(queue.at(FLASH_LAYER).camera, queue.at(SCREEN_LAYER).camera)
      << "drawn in pixels, also in a frame with no interface";
}

}  // namespace
