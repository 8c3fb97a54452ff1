// The plasma charge and its ball: when the charge fires and from where, its
// atlas frames and fading in, letting go of the gun; the ball's range, its
// facing square, and what its hit pushes, damages and fires.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Weapons/PPlazma.h"
#include "Game/Weapons/PSPlazma.h"
#include "MathsMatchers.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "ShotRangeHelpers.h"

namespace {

// Charge time, radius 1.5, the sprite count, layer offset 0, a 2 x 2 atlas
// at the frame time, follow-up "plazma_ball".
std::string ChargeLine(float chargeTime, int sprites = 8, float frameTime = 0.1f, int columns = 2, int rows = 2) {
  // std::to_string writes six decimals, for example "1.000000". The atlas columns, rows and frame
  // time are the ninth to eleventh fields, placed after the texture, the effect and 0.6.
  return std::to_string(chargeTime) + ";1.5;" + std::to_string(sprites) + ";0;plasma.tga;light.fx;0.6;" +
         std::to_string(columns) + ";" + std::to_string(rows) + ";" + std::to_string(frameTime) +
         ";plazma_ball;none";
}

// Shooter, speed, damage 40, half size 0.75, five unread numbers.
std::string BallLine(const std::string& shooter, float speed) {
  // "rocket_exp" is the shot the tests expect when the ball ends or hits.
  return shooter + ";" + std::to_string(speed) + ";40;0.75;plasma.tga;light.fx;30;1;2;3;4;5;rocket_exp;none";
}

class PlasmaTest : public ShotRange {
 protected:
  // The gun's muzzle: turned a quarter about z and standing at (5, 6, 7).
  CPRef<CPGameObject> Muzzle() {
    CPRef<CPGameObject> muzzle(new CPGameObject("muzzle"));
    muzzle->SetPosition(Vec3(5, 6, 7));
    // 1.5707964f is π/2 as a float, a quarter turn.
    muzzle->SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), 1.5707964f));
    // Refreshes worldMatrix, which the charge uses to place and aim its ball.
    muzzle->UpdateTransform();
    return muzzle;
  }
};

TEST_F(PlasmaTest, TheChargeFiresItsBallAtTheFirstUpdateAfterItsTimeTurnedWithTheGun) {
  CPRef<CPGameObject> muzzle = Muzzle();
  // Launched at the origin along -y with damage -1, with the muzzle as the gun.
  CPRef<CPShot> shot = Fire("plazma", ChargeLine(1.0f), Vec3(0, 0, 0), Vec3(0, -1, 0), -1.0f, muzzle);
  auto& charge = static_cast<CPPlazma&>(*shot);
  // At 64 updates a second (a frame time that adds up without rounding) the
  // age reaches 1 s after the 64th update; the 65th fires.
  deltaTime = 1.0f / 64.0f;
  for (int i = 0; i < 64; ++i) {
    ASSERT_TRUE(charge.Update()) << i;
    ASSERT_TRUE(fired.empty()) << i;
  }
  // The top byte of colour is the sprite's alpha.
  EXPECT_GE(charge.sprites[0]->colour >> 24, 250u) << "the last picture is nearly opaque";
  EXPECT_LT(Vec3Length(charge.children.front()->position), 0.03f) << "and nearly at the centre";
  // The same update that returns false, ending the charge, fires the ball.
  EXPECT_FALSE(charge.Update());
  ASSERT_EQ(FiredNames(), std::vector<std::string>{"plazma_ball"});
  // The charge sits at the muzzle's origin, so its world position is (5, 6, 7).
  EXPECT_TRUE(Near(fired[0].position, Vec3(5, 6, 7), 1e-4f)) << "from the charge's world position";
  EXPECT_TRUE(Near(fired[0].direction, Vec3TransformNormal(Vec3(0, -1, 0), muzzle->worldMatrix)));
  // A quarter turn about z maps (x, y) to (-y, x), so (0, -1) becomes (1, 0).
  EXPECT_TRUE(Near(fired[0].direction, Vec3(1, 0, 0), 1e-5f)) << "the muzzle's -y turned a quarter";
  EXPECT_EQ(fired[0].damage, -1.0f);
  EXPECT_FALSE(fired[0].withOwner);
  EXPECT_FALSE(charge.owner) << "a charge back in its pool must not keep the gun alive";
}

TEST_F(PlasmaTest, TheSpritesPageThroughTheAtlasCloseInAndFadeIn) {
  CPRef<CPShot> shot = Fire("plazma", ChargeLine(0.5f), Vec3(0, 0, 0), Vec3(0, -1, 0), -1.0f, Muzzle());
  auto& charge = static_cast<CPPlazma&>(*shot);
  // The frame read at each age, mid-frame: 0.05, 0.15, ... 0.45 s.
  const struct {
    int update;
    float uMin, vMin;
  } frames[] = {{4, 0.0f, 0.0f}, {10, 0.5f, 0.0f}, {16, 0.0f, 0.5f}, {22, 0.5f, 0.5f}, {28, 0.0f, 0.0f}};
  int done = 0;
  for (const auto& frame : frames) {
    for (; done < frame.update; ++done) {
      ASSERT_TRUE(charge.Update());
    }
    // At a frame time of 1/60 the first update sees age 0, so update n sees (n - 1)/60 s.
    const float age = static_cast<float>(frame.update - 1) / 60.0f;
    // f falls from 1 to 0 over the 0.5 s charge. At update 4 the age is 0.05, so f = 0.9, the
    // children sit at 1.35 and alpha is 255 - 229 = 26.
    const float f = (0.5f - age) / 0.5f;
    for (const CPRef<CPSprite>& sprite : charge.sprites) {
      EXPECT_EQ(sprite->uMin, frame.uMin) << frame.update;
      EXPECT_EQ(sprite->vMin, frame.vMin) << frame.update;
      // Each frame spans 1 / columns of the atlas.
      EXPECT_EQ(sprite->uMax - sprite->uMin, 0.5f);
      // The age is a sum of frame times: allow its last bit in the fade.
      EXPECT_NEAR(static_cast<int>(sprite->colour >> 24), 255 - static_cast<int>(f * 255.0f), 1) << frame.update;
      // Only alpha changes; the colour stays white.
      EXPECT_EQ(sprite->colour & 0x00FFFFFFu, 0x00FFFFFFu);
    }
    for (const CPRef<CPGameObject>& child : charge.children) {
      EXPECT_NEAR(Vec3Length(child->position), 1.5f * f, 1e-4f) << frame.update;
    }
  }
  EXPECT_EQ(charge.sprites.size(), 8u);
  EXPECT_EQ(charge.children.size(), 8u);
  EXPECT_EQ(charge.children.front()->name, "plazma");
}

// Fired with no gun, the charge's first update returns false.
TEST_F(PlasmaTest, AChargeWithoutAGunEndsAtOnceFiringNothing) {
  CPRef<CPShot> shot = Fire("plazma", ChargeLine(0.5f), Vec3(0, 0, 0), Vec3(0, -1, 0));
  EXPECT_FALSE(shot->Update());
  EXPECT_TRUE(fired.empty());
}

TEST_F(PlasmaTest, AnUnhitBallEndsAfter150UnitsPointingUpWithItsLaunchDamage) {
  // 70 a second: 1.1667 a step, past 150 at the 129th.
  CPRef<CPShot> shot = Fire("s_plazma", BallLine("player", 70.0f), Vec3(0, 0, 5), Vec3(1, 0, 0), 3.0f);
  auto& ball = static_cast<CPSPlazma&>(*shot);
  ASSERT_TRUE(ball.Update());
  const std::vector<Vertex48>& corners = ball.quad->worldVertices;
  EXPECT_TRUE(Near(corners[1].position - corners[0].position, Vec3(1.5f, 0, 0), 1e-5f)) << "2 half sizes along";
  EXPECT_NEAR(Vec3Length(corners[0].position - corners[3].position), 1.5f, 1e-5f) << "2 half sizes across";
  // After one update the quad's centre has moved 70/60 along x.
  EXPECT_NEAR((corners[0].position + corners[2].position).x * 0.5f, 70.0f / 60.0f, 1e-5f) << "centred on the ball";
  // Steps 128 × 70/60 ≈ 149.3 fall short of 150, and 129 × 70/60 ≈ 150.5 passes it.
  EXPECT_EQ(RunOut(shot), 127);
  ASSERT_EQ(FiredNames(), std::vector<std::string>{"rocket_exp"});
  // An unhit ball fires its effect pointing up, along +z.
  EXPECT_TRUE(Near(fired[0].direction, Vec3(0, 0, 1)));
  EXPECT_EQ(fired[0].damage, 3.0f);
  EXPECT_NEAR(fired[0].position.x, 129 * 70.0f / 60.0f, 1e-3f);
}

TEST_F(PlasmaTest, AHitKnocksBackAndDamagesWhateverItStrikesWhoeverFired) {
  for (const char* shooter : {"player", "enemy"}) {
    SCOPED_TRACE(shooter);
    fired.clear();
    // A 50 kg crate 1.5 beyond the ball along its flight, so the first update hits it.
    CPRef<CPGameObject> crate = AddCrate("crate", Vec3(0, -33, 0), 50.0f);
    CPRef<CPLuaScript> script = Listen(crate);
    CPRef<CPShot> shot =
        Fire("s_plazma", BallLine(shooter, 60.0f), Vec3(0, -31.5f, 0), Vec3(0, -1, 0), 5.0f, CPRef<CPGameObject>(), shooter);
    EXPECT_FALSE(shot->Update());
    EXPECT_TRUE(Near(shot->startPosition, Vec3(0, -31.5f, 0))) << "the ball is not moved";
    // The damage is always the line's 40, never the launch damage of 5.
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"damage:40.000000"}) << "its own damage, always";
    // An impulse of 150 on 50 kg gives 3 units a second along -y.
    EXPECT_NEAR(VelocityOf(crate).y, -3.0f, 1e-3f) << "150 along the flight on 50 kg";
    ASSERT_EQ(FiredNames(), std::vector<std::string>{"rocket_exp"});
    // The effect appears at the hit point on the crate's face, y = -32.
    EXPECT_TRUE(Near(fired[0].position, Vec3(0, -32, 0), 1e-4f));
    EXPECT_TRUE(Near(Vec3Normalize(fired[0].direction), Vec3(0, 1, 0))) << "the struck face's normal";
    EXPECT_EQ(fired[0].damage, 5.0f) << "the launch damage travels on to the effect";
    // Clearing the active objects leaves the next shooter's crate alone in the level.
    level->activeObjects.clear();
  }
}

// CreateShot returns null for lines that would loop forever or divide by zero. An empty sprite
// list is still accepted.
TEST(FlyingShotLinesTest, LinesWhoseLoopsOrDivisionsWouldNeverEndAreRefused) {
  CPRef<CPWeaponsSystem> weapons(new CPWeaponsSystem());
  // The trail interval is the ninth field of a rocket line.
  const auto rocket = [](const char* interval) {
    return std::string("rocket.rdf;player;20;70;rocket_exp;smoke;0.5;0.8;") + interval + ";0.5;none";
  };
  const struct {
    const char* what;
    const char* type;
    std::string line;
    bool accepted;
  } cases[] = {
      {"a rocket's trail interval of 0", "rocket", rocket("0"), false},
      {"a homing rocket's negative trail interval", "s_rocket", rocket("-0.1"), false},
      {"a positive trail interval", "s_rocket", rocket("0.04"), true},
      {"no atlas columns", "plazma", ChargeLine(0.5f, 8, 0.1f, 0, 2), false},
      {"no atlas rows", "plazma", ChargeLine(0.5f, 8, 0.1f, 2, 0), false},
      {"a frame time of 0", "plazma", ChargeLine(0.5f, 8, 0.0f), false},
      {"a charge time of 0", "plazma", ChargeLine(0.0f), false},
      {"a negative sprite count", "plazma", ChargeLine(0.5f, -1), false},
      {"no sprites at all", "plazma", ChargeLine(0.5f, 0), true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<bool>(weapons->CreateShot("x", c.type, c.line)), c.accepted) << c.what;
  }
  // The system is released before collecting, so its shots can be freed.
  weapons = nullptr;
  IPMMObject::CollectGarbage();
}

}  // namespace
