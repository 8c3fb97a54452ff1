// The rockets: the ballistic arc and where it ends, the trail laid at the
// flight clock's own times, the "shot" command to what a rocket strikes,
// and the homing rocket's wedge, target, turn limit and range.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Weapons/PRocket.h"
#include "Game/Weapons/PSRocket.h"
#include "MathsMatchers.h"
#include "Physics/PPhysicData.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticlesManager.h"
#include "Script/ObjectRegistry.h"
#include "ShotRangeHelpers.h"

namespace {

// Model, shooter, speed, damage 70, impact, trail type "smoke" of size 0.5
// and life 0.8, the trail interval, ray extension 0.5.
std::string RocketLine(const std::string& shooter, float speed, float interval = 0.04f) {
  // std::to_string writes 20 as "20.000000"; the shooter field is what the tests vary to set an
  // enemy's rocket apart from the player's.
  return "rocket.rdf;" + shooter + ";" + std::to_string(speed) + ";70;rocket_exp;smoke;0.5;0.8;" +
         std::to_string(interval) + ";0.5;none";
}

// The particle manager gets a "smoke" type, so the trail named in every RocketLine lands in
// smoke->particles, where TrailPoints reads it.
class RocketTest : public ShotRange {
 protected:
  RocketTest() {
    particles = new CPParticlesManager();
    smoke = new CPParticleRenderObject();
    particles->types["smoke"] = smoke;
  }
  // The smoke type is released before the manager that also holds it.
  ~RocketTest() override {
    smoke = nullptr;
    particles = nullptr;
  }

  // Positions are returned in the order the particles were laid, oldest first.
  std::vector<Vec3> TrailPoints() const {
    std::vector<Vec3> points;
    for (const Particle& particle : smoke->particles) {
      points.push_back(particle.position);
    }
    return points;
  }

  CPRef<CPParticlesManager> particles;
  CPRef<CPParticleRenderObject> smoke;
};

// RunOut counts the updates the rocket survives, and the burst comes on the update after them, so
// the end point uses running + 1 updates of 1/30 s of clock. At 45 degrees that is 87 / 30 = 2.9 s
// at 20 cos 45 = 14.142 a second, about 41.0 along y.
TEST_F(RocketTest, TheArcIsMeasuredFromHeightZeroAndEndsWhereItComesDown) {
  const struct {
    const char* what;
    Vec3 from;
    Vec3 along;  // z: the elevation
    int running;
    Vec3 end;
  } cases[] = {
      // One update moves the clock 1/30 s: 20/30 along the heading, below 0.
      {"elevation 0 from any height ends at once", Vec3(3, 4, 7), Vec3(1, 0, 0), 0, Vec3(3 + 20.0f / 30, 4, 0)},
      // Up for 20 sin 45 / 4.9 = 2.886 s of clock: 86.6 updates.
      {"45 degrees", Vec3(0, 0, 0), Vec3(0, 2, 0.78539816f), 86, Vec3(0, 20 * 0.70710678f * 87 / 30, 0)},
            // 20 sin 1.2 / 4.9 = 3.804 s of clock: 114.1 updates.
      {"no heading goes up and down on the spot", Vec3(5, 6, 0), Vec3(0, 0, 1.2f), 114, Vec3(5, 6, 0)},
  };
  for (const auto& c : cases) {
    fired.clear();
    // along holds the heading in x and y and the elevation in z; the launch height is ignored, as
    // the first case, fired from height 7, bursts at height 0.
    CPRef<CPShot> shot = Fire("rocket", RocketLine("player", 20.0f), c.from, c.along);
    EXPECT_EQ(RunOut(shot), c.running) << c.what;
    ASSERT_EQ(FiredNames(), std::vector<std::string>{"rocket_exp"}) << c.what;
    EXPECT_TRUE(Near(fired[0].position, c.end, 1e-3f)) << c.what;
    EXPECT_TRUE(Near(shot->position, c.end, 1e-3f)) << c.what << ": drawn where it burst";
    // The impact effect carries the launch damage, which Fire leaves at -1 here.
    EXPECT_EQ(fired[0].damage, -1.0f) << c.what;
    Repool(shot);
  }
  // fired holds the last case's burst, the one fired straight up with no heading.
  EXPECT_TRUE(Near(fired[0].direction, Vec3(0, 0, 0))) << "no heading, no direction";
}

// The pause stops the clock while shots still update: a rocket launched
// then (or flying then) waits for the clock instead of bursting on the
// ground where its arc starts.
TEST_F(RocketTest, AStoppedClockHoldsTheRocketUntilTheClockMoves) {
  CPRef<CPShot> shot = Fire("rocket", RocketLine("player", 20.0f), Vec3(0, 0, 0), Vec3(0, 2, 0.78539816f));
  auto& rocket = static_cast<CPRocket&>(*shot);
  // The frame time is kept so it can be restored after each pause.
  const float frame = deltaTime;
  // The first pass pauses before any update, the second after 40 more; the 40 accumulate, so 40
  // updates have run when the loop ends.
  for (int flown : {0, 40}) {
    for (int i = 0; i < flown; ++i) {
      ASSERT_TRUE(rocket.Update());
    }
    const float clock = rocket.flightTime;
    deltaTime = 0.0f;
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(rocket.Update()) << "paused after " << flown << " updates";
    }
    EXPECT_TRUE(fired.empty()) << "paused after " << flown << " updates";
    EXPECT_EQ(rocket.flightTime, clock);
    deltaTime = frame;
  }
  // 86 updates of flight without the pause, 40 already flown, leave 46, the same as an unbroken
  // flight.
  EXPECT_EQ(RunOut(shot), 86 - 40) << "the flight goes on as if there had been no pause";
  EXPECT_EQ(FiredNames(), std::vector<std::string>{"rocket_exp"});
}

TEST_F(RocketTest, ALongFrameLaysSeveralTrailParticlesEachAtItsOwnClockTime) {
  // A trail interval of 0.0625 s, a quarter of the 0.25 s the clock moves in this one update.
  CPRef<CPShot> shot = Fire("rocket", RocketLine("player", 20.0f, 0.0625f), Vec3(0, 0, 0), Vec3(1, 0, 0.5f));
  auto& rocket = static_cast<CPRocket&>(*shot);
  deltaTime = 0.125f;  // the clock moves 0.25 s: particles at 0, 1/16, 2/16 and 3/16
  ASSERT_TRUE(rocket.Update());
  const std::vector<Vec3> points = TrailPoints();
  ASSERT_EQ(points.size(), 4u);
  for (size_t i = 0; i < points.size(); ++i) {
    // Each particle sits on the arc at its own clock time rather than at the rocket's position
    // when the update ends.
    EXPECT_TRUE(Near(points[i], rocket.ArcPoint(0.0625f * static_cast<float>(i)), 1e-4f)) << i;
  }
  // lastTrailTime is left at the clock's new value, 0.25 s.
  EXPECT_EQ(rocket.lastTrailTime, 0.25f);
}

TEST_F(RocketTest, AHitTellsTheStruckScriptShotWithTheIdsAndTheFlightsDamage) {
  // The crate at x 3 has its struck face at x 2, where the burst is expected.
  CPRef<CPGameObject> crate = AddBox("crate", Vec3(3, 0, 0));
  CPRef<CPLuaScript> script = Listen(crate);
  // The shot command names the struck object's pointer string twice, then the damage.
  const std::string id = PointerToString(crate.Get());
  // The launch damage counts for one flight; -1 brings the line's back.
  for (const float launchDamage : {-1.0f, 0.0f, -1.0f}) {
    fired.clear();
    CPRef<CPShot> shot = Fire("rocket", RocketLine("player", 20.0f), Vec3(0, 0, 0), Vec3(1, 0, 0.3f), launchDamage);
    RunOut(shot);
    // A launch damage of 0 or more is reported as given; -1 gives the line's own 70.
    const std::string damage = launchDamage >= 0.0f ? "0.000000" : "70.000000";
    EXPECT_EQ(TakeCommands(*script), std::vector<std::string>{"shot:" + id + "," + id + "," + damage});
    ASSERT_EQ(FiredNames(), std::vector<std::string>{"rocket_exp"});
    EXPECT_NEAR(fired[0].position.x, 2.0f, 1e-4f) << "at the struck face";
    EXPECT_TRUE(Near(fired[0].direction, Vec3(1, 0, 0))) << "along the heading";
    EXPECT_EQ(fired[0].damage, launchDamage);
    Repool(shot);
  }
}

using HomingRocketTest = RocketTest;

// An enemy of the level at the position, with a rigid body of 10 kg.
CPRef<CPGameObject> PlaceEnemy(CPLevel& level, const std::string& name, const Vec3& at) {
  // The rigid body is added to the physics world, so a homing rocket's effect on the enemy shows
  // in its velocity.
  CPRef<CPGameObject> enemy = MakePlacedBox(name, at);
  enemy->physics = MakeBoxData(enemy.Get(), Vec3(2, 2, 2), 10.0f);
  enemy->physics->AddToPhysics();
  level.enemyObjects.push_back(enemy);
  return enemy;
}

// What the rockets' rays meet: an enemy's arcing rocket is meant for the
// car and passes through enemies; its homing rocket strikes whatever it
// meets, enemies included; the player's rockets strike enemies.
TEST_F(HomingRocketTest, AnEnemysArcingRocketPassesThroughEnemiesItsHomingOneDoesNot) {
  // The box stands at x 3; a burst short of x 2.5 means the ray stopped at it, and a rocket that
  // passes through bursts further on.
  CPRef<CPGameObject> enemy = MakePlacedBox("enemy", Vec3(3, 0, 0));
  level->enemyObjects.push_back(enemy);
  CPRef<CPLuaScript> heard = Listen(enemy);
  const struct {
    const char* type;
    const char* shooter;
    Vec3 along;
    bool strikes;
  } cases[] = {
      {"rocket", "enemy", Vec3(1, 0, 0.3f), false},
      {"s_rocket", "enemy", Vec3(1, 0, 0), true},
      {"rocket", "player", Vec3(1, 0, 0.3f), true},
      {"s_rocket", "player", Vec3(1, 0, 0), true},
  };
  for (const auto& c : cases) {
    const std::string what = std::string(c.shooter) + " " + c.type;
    fired.clear();
    CPRef<CPShot> shot =
        Fire(c.type, RocketLine(c.shooter, 20.0f), Vec3(0, 0, 0), c.along, -1.0f, CPRef<CPGameObject>(), what);
    RunOut(shot);
    EXPECT_EQ(TakeCommands(*heard).size(), c.strikes ? 1u : 0u) << what;
    ASSERT_EQ(FiredNames(), std::vector<std::string>{"rocket_exp"}) << what;
    EXPECT_EQ(fired[0].position.x < 2.5f, c.strikes) << what << ": burst at " << fired[0].position.x;
    // ClearShots clears every shot at once, where the other tests use Repool for a single shot.
    weapons->ClearShots();
  }
}

// Distances from the origin: "near" at (30, -5, 10) is about 32.0 with its height counted, "kept"
// about 100.5, "far" 320, just past the 316 the test name gives; "behind" at -30 lies outside the
// wedge ahead.
TEST_F(HomingRocketTest, TheTargetIsKeptInsideTheWedgeThenTheNearestWithin316IsTaken) {
  CPRef<CPGameObject> near = PlaceEnemy(*level, "near", Vec3(30, -5, 10));
  CPRef<CPGameObject> kept = PlaceEnemy(*level, "kept", Vec3(100, 10, 0));
  CPRef<CPGameObject> far = PlaceEnemy(*level, "far", Vec3(320, 0, 0));
  PlaceEnemy(*level, "behind", Vec3(-30, 0, 0));
  CPRef<CPShot> shot = Fire("s_rocket", RocketLine("player", 30.0f), Vec3(0, 0, 0), Vec3(2, 0, 0));
  auto& rocket = static_cast<CPSRocket&>(*shot);
  // The launch direction (2, 0, 0) is stored as (1, 0, 0).
  EXPECT_TRUE(Near(rocket.direction, Vec3(1, 0, 0))) << "the direction is kept at unit length";

  rocket.target = kept;
  ASSERT_TRUE(rocket.Update());
  EXPECT_EQ(rocket.target.Get(), kept.Get()) << "kept though another is nearer";
  // "near" is checked before the held target, so it gets a lift while "kept", where the search
  // ends, gets none.
  EXPECT_GT(VelocityOf(near).z, 0.0f) << "a candidate before the target is lifted";
  EXPECT_EQ(VelocityOf(kept).z, 0.0f) << "the search stopped at the target";

  // Moving the held target behind the rocket leaves the wedge, so it is dropped and the nearest
  // one in the wedge is taken.
  kept->SetPosition(Vec3(-100, 0, 0));
  ASSERT_TRUE(rocket.Update());
  EXPECT_EQ(rocket.target.Get(), near.Get()) << "the nearest in the wedge, height included";

  // With "near" also behind, only "far" at 320 remains ahead, beyond the search, so no target is
  // found and the heading is left as it was.
  near->SetPosition(Vec3(-100, 5, 0));
  const Vec3 heading = rocket.direction;
  ASSERT_TRUE(rocket.Update());
  EXPECT_FALSE(rocket.target) << "320 units is beyond the search";
  EXPECT_EQ(rocket.direction, heading) << "nothing to follow: straight on";
}

TEST_F(HomingRocketTest, TheTurnTowardTheTargetIsAtMost3Point5RadiansASecond) {
  const struct {
    const char* what;
    Vec3 at;
    float turned;
  } cases[] = {
      {"a wide angle turns by the limit", Vec3(30, 25, 0), 3.5f / 60.0f},
      {"a small angle turns onto the target", Vec3(100, 2, 0), std::atan2(2.0f, 100.0f)},
  };
  for (const auto& c : cases) {
    level->enemyObjects.clear();
    PlaceEnemy(*level, "target", c.at);
    CPRef<CPShot> shot = Fire("s_rocket", RocketLine("player", 30.0f), Vec3(0, 0, 0), Vec3(1, 0, 0));
    ASSERT_TRUE(shot->Update());
    EXPECT_NEAR(std::atan2(shot->direction.y, shot->direction.x), c.turned, 1e-4f) << c.what;
    // Turning keeps the direction at unit length.
    EXPECT_NEAR(Vec3Length(shot->direction), 1.0f, 1e-5f) << c.what;
    Repool(shot);
  }
}

TEST_F(HomingRocketTest, AnEnemysRocketNeverSteers) {
  // The target sits at the same wide angle that makes the player's rocket turn by the limit, yet
  // the enemy's rocket keeps both its heading and its empty target.
  PlaceEnemy(*level, "target", Vec3(30, 25, 0));
  CPRef<CPShot> shot = Fire("s_rocket", RocketLine("enemy", 30.0f), Vec3(0, 0, 0), Vec3(1, 0, 0));
  ASSERT_TRUE(shot->Update());
  EXPECT_TRUE(Near(shot->direction, Vec3(1, 0, 0)));
  EXPECT_FALSE(static_cast<CPSRocket&>(*shot).target);
}

TEST_F(HomingRocketTest, TheTrailSpreadsFromWhereTheRocketWasDrawnAndSrocket3LeavesNone) {
  CPRef<CPShot> shot = Fire("s_rocket", RocketLine("player", 30.0f, 0.0625f), Vec3(0, 0, 0), Vec3(1, 0, 0));
  // At 30 a second the 0.125 s frame moves the rocket 3.75; the 0.25 s clock holds four intervals
  // of 0.0625, so the particles are spaced 3.75 / 4 = 0.9375 apart along x, starting at 0, where
  // the rocket was drawn.
  deltaTime = 0.125f;  // the clock moves 0.25 s over a step of 3.75
  ASSERT_TRUE(shot->Update());
  const std::vector<Vec3> points = TrailPoints();
  ASSERT_EQ(points.size(), 4u);
  for (size_t i = 0; i < points.size(); ++i) {
    EXPECT_TRUE(Near(points[i], Vec3(0.9375f * static_cast<float>(i), 0, 0), 1e-4f)) << i;
  }

  smoke->Clear();
  // The same rocket named "srocket3" through Fire's last argument leaves no smoke.
  CPRef<CPShot> smokeless = Fire("s_rocket", RocketLine("player", 30.0f, 0.0625f), Vec3(0, 0, 0), Vec3(1, 0, 0),
                                 -1.0f, CPRef<CPGameObject>(), "srocket3");
  ASSERT_TRUE(smokeless->Update());
  EXPECT_TRUE(smoke->particles.empty());
}

TEST_F(HomingRocketTest, MoreThanAHundredUnitsEndsTheFlightWhereverItIs) {
  // 36 units a second: 0.6 a step, past 100 at the 167th.
  CPRef<CPShot> shot = Fire("s_rocket", RocketLine("player", 36.0f), Vec3(0, 0, 0), Vec3(1, 0, 0));
  // 100 / 0.6 = 166.7, so the 167th update takes the distance to 100.2, past 100, and ends the
  // flight; RunOut counts the 166 before it.
  EXPECT_EQ(RunOut(shot), 166);
  ASSERT_EQ(FiredNames(), std::vector<std::string>{"rocket_exp"});
  EXPECT_TRUE(Near(fired[0].position, Vec3(100.2f, 0, 0), 1e-2f));
  EXPECT_TRUE(Near(fired[0].direction, Vec3(1, 0, 0)));
}

// The ray each update reaches the 0.6 step plus the 0.5 extension, 1.1 in all; a face inside that
// places the rocket 0.5 before it, so 1.0 gives 0.5 and 0.3 gives -0.2. In the third case 99.8 +
// 0.6 passes 100, so no shot is sent and the burst sits at the rocket, though the rocket still
// ends at 0.5.
TEST_F(HomingRocketTest, AHitBringsTheRayExtensionOntoTheFaceAndPast100SendsNoShot) {
  const struct {
    const char* what;
    float lane;
    float face;        // x of the struck face; the ray reaches 0.6 + 0.5
    float travelled;   // before the update
    bool shot;
    float end;         // the rocket's x afterwards
    float effectAt;    // x of the impact effect
  } cases[] = {
      {"a hit ahead", 0.0f, 1.0f, 0.0f, true, 0.5f, 1.0f},
      {"a face nearer than the extension moves the rocket back", 10.0f, 0.3f, 0.0f, true, -0.2f, 0.3f},
      {"an advance past 100 bursts where the rocket is", 20.0f, 1.0f, 99.8f, false, 0.5f, 0.5f},
  };
  std::vector<CPRef<CPLuaScript>> listening;
  for (const auto& c : cases) {
    // Each box is set on its own lane, at y 0, 10 and 20, so a rocket meets only its own box, and
    // listening[i] follows cases[i].
    listening.push_back(Listen(AddBox("box", Vec3(c.face + 1.0f, c.lane, 0))));
  }
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    fired.clear();
    CPRef<CPShot> shot = Fire("s_rocket", RocketLine("player", 36.0f), Vec3(0, c.lane, 0), Vec3(1, 0, 0));
    auto& rocket = static_cast<CPSRocket&>(*shot);
    // The distance is preset so a single update can cross 100.
    rocket.travelled = c.travelled;
    // Every case ends its flight on this one update.
    EXPECT_FALSE(rocket.Update()) << c.what;
    EXPECT_EQ(TakeCommands(*listening[i]).size(), c.shot ? 1u : 0u) << c.what;
    EXPECT_NEAR(rocket.position.x, c.end, 1e-4f) << c.what;
    ASSERT_EQ(FiredNames(), std::vector<std::string>{"rocket_exp"}) << c.what;
    EXPECT_NEAR(fired[0].position.x, c.effectAt, 1e-4f) << c.what;
    Repool(shot);
  }
}

}  // namespace
