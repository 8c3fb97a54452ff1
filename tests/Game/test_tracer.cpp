// The tracer and the gauss beam: the band's length and facing, what a hit
// pushes, damages and fires, the range, the closing of the tail, and the
// launch damage of one flight.
#include <gtest/gtest.h>

#include "Game/Weapons/PGauss.h"
#include "Game/Weapons/PTrasser.h"
#include "MathsMatchers.h"
#include "Render/PRenderObject.h"
#include "ShotRangeHelpers.h"

namespace {

// A tracer line: shooter, speed, damage 6, the half width, impulse 2, range.
std::string TracerLine(const std::string& shooter, float speed = 150.0f, float halfWidth = 0.5f,
                       float range = -1.0f) {
  // Fields are joined with ';' in the order the definition expects. std::to_string writes six
  // decimals, so the default range appears as "-1.000000".
  return shooter + ";" + std::to_string(speed) + ";6;" + std::to_string(halfWidth) +
         ";tracer.tga;trasser.fx;30;hit_sparks;2;" + std::to_string(range) + ";none";
}

// Gauss line: a player shooter, the given speed, damage 9, half width 0.3 and no range field.
std::string BeamLine(float speed) {
  return "player;" + std::to_string(speed) + ";9;0.3;gauss.tga;trasser.fx;30;hit_sparks;none";
}

using TracerTest = ShotRange;

// A player's streak is 32 half widths long and an enemy's 8: with half width 0.5 that is 16 and 4.
TEST_F(TracerTest, TheStreakTrailsItsHeadBy32Or8HalfWidthsAndFacesTheEye) {
  const struct {
    const char* shooter;
    float length;
  } cases[] = {{"player", 16.0f}, {"enemy", 4.0f}};
  for (const auto& c : cases) {
    // Fired from (0,0,5) along +x, so at launch the tail sits one streak length behind the head.
    CPRef<CPShot> shot = Fire("trasser", TracerLine(c.shooter), Vec3(0, 0, 5), Vec3(1, 0, 0), -1.0f,
                              CPRef<CPGameObject>(), c.shooter);
    auto& tracer = static_cast<CPTrasser&>(*shot);
    EXPECT_TRUE(Near(tracer.tail, Vec3(-c.length, 0, 5))) << c.shooter;
    // At 150 a second the head moves 2.5 units in one update, which is a step of 1/60 s.
    ASSERT_TRUE(tracer.Update()) << c.shooter;
    const std::vector<Vertex48>& corners = tracer.streak->worldVertices;
    // Head and tail moved 2.5 and 0.99 x 2.5: the band grew by 0.025.
    EXPECT_NEAR(corners[1].position.x - corners[0].position.x, c.length + 0.025f, 1e-4f) << c.shooter;
    EXPECT_NEAR(corners[1].position.x, 2.5f, 1e-4f) << c.shooter;
    // Corners 0 and 3 lie at the same end of the band, so the vector between them is the band's
    // width.
    const Vec3 across = corners[0].position - corners[3].position;
    EXPECT_NEAR(Vec3Length(across), 1.0f, 1e-5f) << c.shooter << ": twice the half width";
    EXPECT_NEAR(Vec3Dot(across, Vec3(0, 0, 1)), 0.0f, 1e-5f) << c.shooter << ": the eye above sees it flat";
    // Vertices are written straight in world space, so no transform is pending.
    EXPECT_FALSE(tracer.transformChanged) << "the corners are the world's";
    EXPECT_EQ(corners[1].tex0.x, 1.0f);
  }
}

TEST_F(TracerTest, AHitPushesFiresAlongTheFaceAndDamagesOnlyWhatTheShooterMayHarm) {
  const struct {
    const char* what;
    const char* shooter;
    bool crate;        // a crate ahead of the car, or the car alone
    bool damaged;      // the struck object's script hears "damage"
  } cases[] = {
      {"a player's tracer harms the crate", "player", true, true},
      {"an enemy's tracer only pushes the crate", "enemy", true, false},
      {"an enemy's tracer harms the car", "enemy", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Either a 10 kg crate at y = -33 or the player's car, which is the target when there is no
    // crate.
    CPRef<CPGameObject> target = c.crate ? AddCrate("crate", Vec3(0, -33, 0), 10.0f) : CPRef<CPGameObject>(level->player.Get());
    CPRef<CPLuaScript> script = Listen(target);
    // fired gathers the effects launched; it is emptied so each case counts only its own.
    fired.clear();
    CPRef<CPShot> shot = Fire("trasser", TracerLine(c.shooter), Vec3(0, -20, 0), Vec3(0, -1, 0), -1.0f,
                              CPRef<CPGameObject>(), c.shooter);
    // The struck face: the crate's near face at -32, or the car's at -38.
    const float face = c.crate ? -32.0f : -38.0f;
    // Flying 2.5 a step, the update that strikes still runs; the tail is
    // then ahead of the head, so the next one ends the tracer.
    EXPECT_EQ(RunOut(shot), static_cast<int>(std::ceil((-20.0f - face) / 2.5f)));
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].name, "hit_sparks");
    EXPECT_TRUE(Near(fired[0].position, Vec3(0, face, 0), 1e-4f));
    EXPECT_TRUE(Near(Vec3Normalize(fired[0].direction), Vec3(0, 1, 0))) << "the struck face's normal";
    EXPECT_EQ(fired[0].damage, -1.0f) << "the effect's own damage applies";
    const std::vector<std::string> heard = TakeCommands(*script);
    EXPECT_EQ(heard, c.damaged ? std::vector<std::string>{"damage:6.000000"} : std::vector<std::string>{});
    if (c.crate) {
      // 3 × impulse 2 is 6; on a 10 kg body that gives 0.6 along the flight, -y.
      EXPECT_NEAR(VelocityOf(target).y, -0.6f, 1e-3f) << "3 x impulse 2 along the flight on a 10 kg body";
      // The crate is removed so it does not stand in the next case's path.
      level->activeObjects.clear();
    }
  }
}

TEST_F(TracerTest, TheRangeStopsTheHeadWithoutEffect) {
  // 140 units a second: 2.333 a step. Below 0 means 150.
  const struct {
    float range;
    int running;
  } cases[] = {{-1.0f, 65}, {0.0f, 1}, {10.0f, 5}};
  for (const auto& c : cases) {
    const std::string name = "range" + std::to_string(c.range);
    CPRef<CPShot> shot =
        Fire("trasser", TracerLine("player", 140.0f, 0.5f, c.range), Vec3(0, 0, 5), Vec3(1, 0, 0), -1.0f,
             CPRef<CPGameObject>(), name);
    EXPECT_EQ(RunOut(shot), c.running) << "range " << c.range << ": the head stops, the tracer ends at once";
  }
  // Reaching the range end fires no effect.
  EXPECT_TRUE(fired.empty());
}

TEST_F(TracerTest, AHeadThatFlewMoreThanAHundredStreakLengthsClosesOverLaterUpdates) {
  // Half width 0.01: a streak of 0.32. At 60 a second the head stops at
  // 141 after the range of 140.5, 1.09 ahead of the tail counter.
  CPRef<CPShot> shot = Fire("trasser", TracerLine("player", 60.0f, 0.01f, 140.5f), Vec3(0, 0, 5), Vec3(1, 0, 0));
  auto& tracer = static_cast<CPTrasser&>(*shot);
  for (int i = 0; i < 141; ++i) {
    ASSERT_TRUE(tracer.Update());
  }
  // The head has stopped at the range and only the tail is still moving.
  EXPECT_EQ(tracer.state, CPStreakShot::CLOSING);
  EXPECT_NEAR(tracer.gap, 1.09f, 1e-3f);
  EXPECT_TRUE(tracer.Update()) << "the tail moved 0.99 of 1.09";
  EXPECT_NEAR(tracer.streak->worldVertices[1].tex0.x, 0.1f / 1.09f, 1e-3f) << "u at the head falls with the gap";
  // The second closing update ends the tracer.
  EXPECT_FALSE(tracer.Update());
}

TEST_F(TracerTest, ALaunchDamageCountsForThatFlightOnly) {
  CPRef<CPGameObject> crate = AddBox("crate", Vec3(10, 0, 0));
  CPRef<CPLuaScript> script = Listen(crate);
  const struct {
    const char* type;
    std::string line;
  } shots[] = {{"trasser", TracerLine("player")}, {"gauss", BeamLine(150.0f)}};
  for (const auto& s : shots) {
    // A positive damage, -1 to use the definition's own, and 0, which still counts as a launch
    // damage.
    for (const float launchDamage : {5.0f, -1.0f, 0.0f}) {
      CPRef<CPShot> shot = Fire(s.type, s.line, Vec3(0, 0, 0), Vec3(1, 0, 0), launchDamage, CPRef<CPGameObject>(), s.type);
      RunOut(shot);
      // Returned to its pool, so the next flight reuses the same copy and the pool does not grow.
      Repool(shot);
      const std::vector<std::string> heard = TakeCommands(*script);
      ASSERT_EQ(heard.size(), 1u) << s.type << " " << launchDamage;
      const std::string own = std::string(s.type) == "gauss" ? "damage:9.000000" : "damage:6.000000";
      // Any launch damage of 0 or more replaces the definition's damage, so 5 gives
      // "damage:5.000000". Below 0, the damage comes from the definition.
      const std::string expected = launchDamage >= 0.0f ? "damage:" + std::to_string(launchDamage) : own;
      EXPECT_EQ(heard[0], expected) << s.type << " launched with " << launchDamage;
    }
    EXPECT_EQ(weapons->GetPool(s.type).size(), 2u) << "one pooled copy flew all three flights";
  }
}

using GaussBeamTest = ShotRange;

TEST_F(GaussBeamTest, TheBeamPassesThroughTwoBoxesDamagingEachOnceAndFiresUpAtTheRangeEnd) {
  CPRef<CPLuaScript> first = Listen(AddBox("first", Vec3(20, 0, 0)));
  CPRef<CPLuaScript> second = Listen(AddBox("second", Vec3(40, 0, 0), Vec3(2, 2, 2)));
  CPRef<CPShot> shot = Fire("gauss", BeamLine(600.0f), Vec3(0, 0, 0), Vec3(1, 0, 0));
  auto& beam = static_cast<CPGauss&>(*shot);
  int flying = 0;
  // Counts updates while the beam is flying; the loop stops when the state changes or Update
  // returns false.
  while (beam.state == CPStreakShot::FLYING && beam.Update()) {
    ++flying;
  }
  // The extra 1 counts the final update, the one that ends the shot.
  const int closing = RunOut(shot) + 1;
  EXPECT_EQ(TakeCommands(*first), std::vector<std::string>{"damage:9.000000"});
  EXPECT_EQ(TakeCommands(*second), std::vector<std::string>{"damage:9.000000"});
  ASSERT_EQ(FiredNames(), (std::vector<std::string>{"hit_sparks", "hit_sparks", "hit_sparks"}));
  EXPECT_TRUE(Near(fired[0].position, Vec3(19.01f, 0, 0), 1e-4f)) << "the head goes on past the face";
  EXPECT_TRUE(Near(Vec3Normalize(fired[0].direction), Vec3(-1, 0, 0)));
  EXPECT_TRUE(Near(fired[1].position, Vec3(38.01f, 0, 0), 1e-4f));
  EXPECT_TRUE(Near(fired[2].direction, Vec3(0, 0, 1))) << "the range end fires straight up";
  EXPECT_GT(fired[2].position.x, 150.0f);
  // 10 units a step; the steps that hit count only the distance to the face.
  EXPECT_EQ(flying, 16);
  // The tail moves at 0.5 a step, so it needs 20 × headDistance / 10 steps in all. The flying
  // steps account for headDistance / 10 of them, which leaves 19 × headDistance / 10.
  EXPECT_NEAR(closing, 19.0f * beam.headDistance / 10.0f, 1.0f) << "the tail closes at a twentieth of the head's speed";
}

TEST_F(GaussBeamTest, TheTailStartsAtTheMuzzleAndCreepsAtAOneTwentiethShare) {
  CPRef<CPShot> shot = Fire("gauss", BeamLine(600.0f), Vec3(1, 2, 3), Vec3(0, 1, 0));
  auto& beam = static_cast<CPGauss&>(*shot);
  EXPECT_TRUE(Near(beam.tail, Vec3(1, 2, 3)));
  ASSERT_TRUE(beam.Update());
  // At 600 a second the head moves 10 a step, and the tail moves one twentieth of that, 0.5.
  EXPECT_TRUE(Near(beam.tail, Vec3(1, 2.5f, 3)));
  // startPosition follows the head: 2 + 10 = 12.
  EXPECT_TRUE(Near(beam.startPosition, Vec3(1, 12, 3)));
  EXPECT_TRUE(fired.empty()) << "no push, no effect in open air";
}

}  // namespace
