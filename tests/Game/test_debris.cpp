// Debris and splatter: pieces launched into the physics as rigid particles
// and retired after their lifetime, the "gib1" start raised out of the
// ground while its push keeps the given point, its spots laid only above
// ground, the lines refused for trails that never end or spots without a
// frame, pieces without physics, and the splatter's fanned trails.
#include <gtest/gtest.h>

#include <cmath>

#include "AreaShotTestHelpers.h"
#include "Game/Weapons/PGib.h"
#include "Game/Weapons/PSplatter.h"
#include "MathsMatchers.h"

namespace {

using Params = std::vector<std::string>;

// A "gib1" laying "blood" spots of size 0.5 and life 4 every 0.1 s, with
// three frames, for 2 s.
Params Gib1Params(const std::string& frames = "3") { return {"", "7", "blood", "0.5", "4", "0.1", frames, "2"}; }
// The fields go in this order: particle type, the "unread" field, trail count, 0.2, the largest
// spot size and the spread in degrees. The splatter test accepts each spot within half the spread
// on either side of the firing direction, so a spread of 40 allows 20 degrees each way.
Params SplatterParams(int trails, const std::string& largest = "0.5", const std::string& spread = "40") {
  return {"blood", "unread", std::to_string(trails), "0.2", largest, spread};
}

// Adds two things to the area-shot fixture: a way to fit a prototype with a physics box, and
// access to the physics world so tests can read a body's position and velocities.
class DebrisTest : public AreaShotFixture {
 protected:
  // The prototype gets a box body of half height 0.5: what its model would carry.
  void GiveBody(const CPRef<CPShot>& prototype, float mass = 1.0f) {
    prototype->partBoxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(0.5f, 0.5f, 0.5f, 0));
    // With the default mass of 1, the launch speed equals the push: firing with direction (2, 0,
    // 0) gives an x velocity of 6.
    prototype->physics = MakeBoxData(prototype.Get(), Vec3(1, 1, 1), mass);
    prototype->UpdateTransform();
  }
  PhysicsWorld& World() { return *physics->GetWorld(); }
};

// The fourth field is the piece's lifetime. After two 0.3 s steps (0.6 s) the piece is still live,
// and it is gone after the third step.
TEST_F(DebrisTest, PiecesFlyAsRigidParticlesAndLeaveThePhysicsAfterTheirLifetime) {
  CPRef<CPShot> prototype = Define("chunk", "gib", {"", "0.05", "smoke_trail", "0.5"});
  ASSERT_TRUE(prototype);
  GiveBody(prototype);
  CPRef<CPShot> chunk = Fire("chunk", Vec3(0, 0, 3), Vec3(2, 0, 0));
  ASSERT_TRUE(chunk->physics);
  EXPECT_TRUE(chunk->physics->particle) << "copies are rigid particles";
  // Only the copies are switched to particles; the prototype's own body keeps its setting.
  EXPECT_FALSE(prototype->physics->particle);
  ASSERT_NE(chunk->physics->rigidBody, NO_PHYSICS_HANDLE);
  EXPECT_TRUE(physics->IsMoving(chunk.Get()));
  EXPECT_TRUE(chunk->IsActive()) << "its own tasks run";
  // The push is 3 times the fired direction of 2, on a mass of 1. The tolerance of 0.05 allows for
  // float error only.
  EXPECT_NEAR(World().GetLinearVelocity(chunk->physics->rigidBody).x, 6.0f, 0.05f) << "3 x direction on a mass of 1";
  EXPECT_EQ(Particles("sparks") + Particles("smoke"), 0u);
  EXPECT_FALSE(chunk->sound) << "debris plays no sound";

  Step(0.3f);
  Step(0.3f);
  EXPECT_TRUE(IsLive(chunk)) << "elapsed 0.6 is checked at the next update";
  Step(0.3f);
  EXPECT_FALSE(IsLive(chunk));
  // A retired piece gives its body back, so its handle is reset rather than left pointing into the
  // world.
  EXPECT_EQ(chunk->physics->rigidBody, NO_PHYSICS_HANDLE) << "the body is parked";
  EXPECT_FALSE(physics->IsMoving(chunk.Get()));
  EXPECT_FALSE(chunk->IsActive());
}

// The prototype's box has half height 0.5. Fired at z 0, it is lifted to 0.51 so it starts clear
// of the ground. The push stays at z 0, 0.51 below the centre, so a push along +x gives it spin
// about y. At z 2 it needs no lift and the push passes near the centre.
TEST_F(DebrisTest, AGib1StartsAboveGroundButIsPushedAtTheGivenPoint) {
  CPRef<CPShot> prototype = Define("oily", "gib1", Gib1Params());
  ASSERT_TRUE(prototype);
  GiveBody(prototype);
  const struct {
    float height;
    float start;
    bool twisted;
  } cases[] = {
      {0.0f, 0.51f, true},   // raised: the push at z 0 comes from under its centre
      {2.0f, 2.0f, false},   // high enough: pushed at its centre, give or take the jitter
  };
  for (const auto& c : cases) {
    CPRef<CPShot> piece = Fire("oily", Vec3(5, 5, c.height), Vec3(1, 0, 0));
    ASSERT_NE(piece->physics->rigidBody, NO_PHYSICS_HANDLE);
    EXPECT_NEAR(piece->position.z, c.start, 1e-5f) << c.height;
    // The lift is checked on the physics body as well as on the object, so both agree on the
    // start.
    EXPECT_NEAR(World().GetPosition(piece->physics->rigidBody).z, c.start, 1e-5f);
    const float spin = std::fabs(World().GetAngularVelocity(piece->physics->rigidBody).y);
    if (c.twisted) {
      EXPECT_GT(spin, 1.0f) << "pushed at the unraised launch point";
    } else {
      EXPECT_LT(spin, 0.5f);
    }
  }
}

// No body is given here, so the piece has no physics. The cast reaches the gib1's spot timer.
TEST_F(DebrisTest, AGib1LaysSpotsOnlyAtHeightZeroOrAbove) {
  CPRef<CPShot> prototype = Define("oily", "gib1", Gib1Params());
  CPRef<CPGib1> piece(static_cast<CPGib1*>(Fire("oily", Vec3(0, 0, 1), Vec3()).Get()));
  EXPECT_EQ(piece->physics, nullptr) << "no model, no physics";
  Step(0.05f);
  Step(0.05f);
  EXPECT_EQ(Particles("blood"), 1u) << "one spot at 0.1 s";
  const ParticleState& spot = FirstParticle("blood");
  // Sizes run from 0.5 up to 20% more (0.6); lives run from 4 up to 20% more (4.8).
  EXPECT_GE(spot.size, 0.5f);
  EXPECT_LE(spot.size, 0.6f + 1e-5f);
  EXPECT_GE(spot.life, 4.0f);
  EXPECT_LE(spot.life, 4.8f + 1e-5f);

  // Six 0.05 s steps below ground cover three spot intervals, yet nothing is laid. The timer still
  // restarts each interval, so spots do not pile up for when the piece climbs back.
  piece->SetPosition(Vec3(0, 0, -0.5f));
  for (int i = 0; i < 6; ++i) {
    Step(0.05f);
    EXPECT_LT(piece->spotTimer, 0.1f) << "the timer keeps starting again";
  }
  EXPECT_EQ(Particles("blood"), 1u) << "no spots below ground";
  piece->SetPosition(Vec3(0, 0, 0.0f));
  Step(0.05f);
  Step(0.05f);
  EXPECT_EQ(Particles("blood"), 2u) << "height 0 counts as above";
}

TEST_F(DebrisTest, LinesThatWouldNeverEndOrShowNoFrameAreRefused) {
  const struct {
    const char* type;
    Params params;
    bool accepted;
    const char* what;
  } cases[] = {
      {"gib1", Gib1Params("1"), true, "one spot frame"},
      {"gib1", Gib1Params("0"), false, "no spot frame"},
      {"gib1", Gib1Params("-3"), false, "negative spot frames"},
      {"blood", SplatterParams(2, "0.1"), true, "the smallest largest size"},
      {"blood", SplatterParams(2, "0.01"), false, "a tiny largest size: hundreds of spots a trail"},
      {"blood", SplatterParams(2, "1e-8"), false, "a largest size that lays spots without end"},
      {"oil", SplatterParams(2, "0"), false, "a largest size of 0"},
      {"alien", SplatterParams(2, "-1"), false, "a negative largest size"},
      {"alien", SplatterParams(2, "inf"), false, "an endless largest size"},
      {"oil", SplatterParams(64), true, "64 trails"},
      {"oil", SplatterParams(65), false, "65 trails"},
  };
  for (const auto& c : cases) {
    // Each line goes through the text format and back before it reaches CreateShot, as a weapons
    // file line would; a refused line yields a null shot.
    EXPECT_EQ(static_cast<bool>(weapons->CreateShot("x", c.type, [&] {
                std::string line;
                WriteWeaponsLine("x", c.type, c.params, line);
                return ParseWeaponsLine(line).params;
              }())),
              c.accepted)
        << c.what;
  }
}

TEST_F(DebrisTest, APieceWithoutPhysicsFliesNowhereAndStillEnds) {
  for (const char* type : {"gib", "gib1"}) {
    // The gib here has a 0.1 s life and no trail, while a gib1 lives 2 s. The 30 steps of 0.1 s
    // bound the wait at 3 s, and the loop stops early once the piece is gone.
    const Params params = std::string(type) == "gib" ? Params{"", "0.05", "", "0.1"} : Gib1Params();
    Define(type, type, params);
    CPRef<CPShot> piece = Fire(type, Vec3(0, 0, 1), Vec3(0, 3, 0));
    EXPECT_FALSE(piece->physics) << type;
    EXPECT_FALSE(physics->IsMoving(piece.Get())) << type;
    for (int i = 0; i < 30 && IsLive(piece); ++i) {
      Step(0.1f);
    }
    EXPECT_FALSE(IsLive(piece)) << type;
  }
}

// With 0 trails nothing is laid. A spread of 0 keeps every spot on the firing line (+y), and a
// spread of 60 keeps them within 30 degrees of it.
TEST_F(DebrisTest, ASplatterLaysFannedTrailsAndEndsAtItsFirstUpdate) {
  const struct {
    int trails;
    const char* spread;
    bool any;
  } cases[] = {{0, "40", false}, {5, "0", true}, {5, "60", true}};
  for (const auto& c : cases) {
    // Cleared per case so each count sees only that case's spots.
    particles->ClearAll();
    Define("splat", "blood", SplatterParams(c.trails, "0.5", c.spread));
    CPRef<CPShot> splat = Fire("splat", Vec3(0, 0, 1), Vec3(0, 2, 0));
    EXPECT_FALSE(splat->sound);
    EXPECT_EQ(Particles("blood") > 0, c.any) << c.trails;
    for (const Particle& spot : particles->FindType("blood")->particles) {
      const Vec3 d = spot.position - Vec3(0, 0, 1);
      EXPECT_NEAR(d.z, 0.0f, 1e-5f);
      // The angle is measured from +y, the firing direction; taking the absolute x folds both
      // sides of the fan together.
      const float angle = ToDegree(std::atan2(std::fabs(d.x), d.y));
      EXPECT_LE(angle, 0.5f * static_cast<float>(std::atof(c.spread)) + 0.01f) << "within the fan";
      // The bound is 2.5 plus one step of 0.5, so 3.0 in all.
      EXPECT_LE(Vec3Length(d), 2.5f + 0.5f + 1e-4f) << "a trail runs at most 2.5 and one step past";
      EXPECT_LE(spot.size, 0.5f) << "growing toward the trail's size, at most the largest";
      EXPECT_GE(spot.life, 20.0f);
    }
    EXPECT_TRUE(IsLive(splat)) << "it still takes one update";
    Step(0.01f);
    // One update of any length, here 0.01 s, ends the splatter.
    EXPECT_FALSE(IsLive(splat));
  }
}

}  // namespace
