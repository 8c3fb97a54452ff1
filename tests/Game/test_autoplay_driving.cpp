// The unattended driver: which keys it holds for what it sees, and a whole
// mission driven through the keys in a small world that moves a car by them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "AutoplayTestSupport.h"
#include "Game/Autoplay/AutoplayDriving.h"
#include "Game/Autoplay/AutoplayWorld.h"

namespace {

struct DriveCase {
  const char* label;
  DriveView view;
  DriveControls controls;
};

DriveView Facing(Vec3 forward) {
  DriveView view;
  view.position = Vec3(10.0f, 10.0f, 0.0f);
  view.forward = forward;
  return view;
}

DriveView WithCheckpoint(DriveView view, Vec3 at) {
  view.hasCheckpoint = true;
  view.checkpoint = at;
  return view;
}

DriveView WithEnemy(DriveView view, Vec3 at) {
  view.hasEnemy = true;
  view.enemy = at;
  return view;
}

TEST(AutoplayDriving, SteersToTheCheckpointAndFiresAtEnemiesInRange) {
  const Vec3 north(0.0f, 1.0f, 0.0f);
  // Seen from above with y ahead, x lies to the left.
  const DriveCase cases[] = {
      {"nothing to do", Facing(north), {}},
      {"checkpoint ahead", WithCheckpoint(Facing(north), Vec3(10.0f, 50.0f, 3.0f)), {true, false, false, false}},
      {"checkpoint slightly off the heading", WithCheckpoint(Facing(north), Vec3(12.0f, 50.0f, 0.0f)),
       {true, false, false, false}},
      {"checkpoint on the left", WithCheckpoint(Facing(north), Vec3(40.0f, 20.0f, 0.0f)), {true, true, false, false}},
      {"checkpoint on the right", WithCheckpoint(Facing(north), Vec3(-40.0f, 20.0f, 0.0f)), {true, false, true, false}},
      {"checkpoint behind, to the left", WithCheckpoint(Facing(north), Vec3(11.0f, -50.0f, 0.0f)),
       {true, true, false, false}},
      {"facing east, the north is on the left", WithCheckpoint(Facing(Vec3(-2.0f, 0.0f, 0.0f)), Vec3(10.0f, 60.0f, 0.0f)),
       {true, true, false, false}},
      {"standing on the checkpoint", WithCheckpoint(Facing(north), Vec3(10.0f, 10.0f, 5.0f)), {true, false, false, false}},
      {"no checkpoint left: turn to the enemy and fire", WithEnemy(Facing(north), Vec3(-20.0f, 10.0f, 0.0f)),
       {false, false, true, true}},
      {"an enemy in range while driving on",
       WithEnemy(WithCheckpoint(Facing(north), Vec3(10.0f, 90.0f, 0.0f)), Vec3(10.0f - DRIVE_FIRE_RANGE, 10.0f, 50.0f)),
       {true, false, false, true}},
      {"an enemy out of range",
       WithEnemy(WithCheckpoint(Facing(north), Vec3(10.0f, 90.0f, 0.0f)), Vec3(10.0f, 10.0f - DRIVE_FIRE_RANGE - 1.0f, 0.0f)),
       {true, false, false, false}},
  };
  for (const DriveCase& c : cases) {
    const DriveControls got = DecideDrive(c.view);
    EXPECT_TRUE(got == c.controls) << c.label << ": ahead " << got.ahead << ", left " << got.left << ", right "
                                   << got.right << ", fire " << got.fire;
  }
}

// Time on the clock, and the car's armour whole unless said.
DriveView WithTime(DriveView view, float seconds, float armour = 1.0f) {
  view.hasTimeLeft = true;
  view.timeLeft = seconds;
  view.hasArmour = true;
  view.armour = armour;
  return view;
}

TEST(AutoplayDriving, StandsToFightWhileTheClockAllowsAndSpendsTheSuperWeaponOnACrowd) {
  const Vec3 north(0.0f, 1.0f, 0.0f);
  // The checkpoint 80 units ahead: 10 s at the driver's pace, 22 s with the margin.
  const DriveView onTheWay = WithCheckpoint(Facing(north), Vec3(10.0f, 90.0f, 0.0f));
  const Vec3 inFightingRange(10.0f, 30.0f, 0.0f);
  DriveView crowd = WithEnemy(onTheWay, inFightingRange);
  crowd.enemiesNear = DRIVE_SUPER_CROWD;
  const DriveCase cases[] = {
      {"an enemy 20 units off with time to spare: stand and fire",
       WithTime(WithEnemy(onTheWay, inFightingRange), 40.0f), {false, false, false, true}},
      {"the same with the clock short: drive on firing", WithTime(WithEnemy(onTheWay, inFightingRange), 21.0f),
       {true, false, false, true}},
      {"no clock: drive on", WithEnemy(onTheWay, inFightingRange), {true, false, false, true}},
      {"armour worn down: drive on", WithTime(WithEnemy(onTheWay, inFightingRange), 40.0f, DRIVE_FIGHT_ARMOUR - 0.01f),
       {true, false, false, true}},
      {"an enemy within reach of a blow, beside the way: drive on",
       WithTime(WithEnemy(onTheWay, Vec3(18.0f, 16.0f, 0.0f)), 40.0f), {true, false, false, true}},
      {"an enemy beyond fighting range: drive on",
       WithTime(WithEnemy(onTheWay, Vec3(10.0f, 10.0f - DRIVE_FIGHT_RANGE - 1.0f, 0.0f)), 40.0f),
       {true, false, false, true}},
      {"a crowd: the super weapon as well", crowd, {true, false, false, true, true}},
      {"a crowd with time to spare: no standing among them", WithTime(crowd, 40.0f), {true, false, false, true, true}},
  };
  for (const DriveCase& c : cases) {
    const DriveControls got = DecideDrive(c.view);
    EXPECT_TRUE(got == c.controls) << c.label << ": ahead " << got.ahead << ", left " << got.left << ", right "
                                   << got.right << ", fire " << got.fire << ", super " << got.super;
  }
}

TEST(AutoplayDriving, SteersRoundAnEnemyInTheWayToTheCheckpoint) {
  const Vec3 north(0.0f, 1.0f, 0.0f);
  const DriveView onTheWay = WithCheckpoint(Facing(north), Vec3(10.0f, 90.0f, 0.0f));
  // The car stands at (10, 10) facing north; x lies to the left.
  const DriveCase cases[] = {
      {"an enemy close ahead, a little to the left: pass it on the right",
       WithEnemy(onTheWay, Vec3(11.0f, 18.0f, 0.0f)), {true, false, true, true}},
      {"an enemy close ahead, a little to the right: pass it on the left",
       WithEnemy(onTheWay, Vec3(9.0f, 18.0f, 0.0f)), {true, true, false, true}},
      {"an enemy near, beside the car's line: pass it on the right",
       WithEnemy(onTheWay, Vec3(13.0f, 12.0f, 0.0f)), {true, false, true, true}},
      {"an enemy close ahead but well to the side: straight on",
       WithEnemy(onTheWay, Vec3(10.0f + DRIVE_SWERVE_BERTH + 1.0f, 16.0f, 0.0f)), {true, false, false, true}},
      {"an enemy close by, behind the car: straight on",
       WithEnemy(onTheWay, Vec3(11.0f, 4.0f, 0.0f)), {true, false, false, true}},
      {"an enemy ahead beyond the swerving distance: straight on",
       WithEnemy(onTheWay, Vec3(10.0f, 10.0f + DRIVE_SWERVE_RANGE + 1.0f, 0.0f)), {true, false, false, true}},
      {"an enemy ahead beyond the checkpoint: straight onto the checkpoint",
       WithEnemy(WithCheckpoint(Facing(north), Vec3(10.0f, 15.0f, 0.0f)), Vec3(10.5f, 18.0f, 0.0f)),
       {true, false, false, true}},
      {"no checkpoint left: the car turns to the enemy and fires, standing",
       WithEnemy(Facing(north), Vec3(11.0f, 18.0f, 0.0f)), {false, true, false, true}},
  };
  for (const DriveCase& c : cases) {
    const DriveControls got = DecideDrive(c.view);
    EXPECT_TRUE(got == c.controls) << c.label << ": ahead " << got.ahead << ", left " << got.left << ", right "
                                   << got.right << ", fire " << got.fire;
  }
}

TEST(AutoplayDriving, APointInsideTheCircleAtFullLockIsNotTurnedToYet) {
  // The car at the origin facing +y; the circle at full lock to either side
  // has its centre DRIVE_TURN_RADIUS off to that side.
  const float r = DRIVE_TURN_RADIUS;
  const struct {
    const char* label;
    Vec3 target;
    bool inside;
  } cases[] = {
      {"beside the car, nearer than the circle's far side", Vec3(-6.0f, 4.0f, 0.0f), true},
      {"the circle's centre, on the other side", Vec3(r, 0.0f, 0.0f), true},
      {"just beyond the circle's far side", Vec3(-2.0f * r - 0.5f, 0.0f, 0.0f), false},
      {"straight ahead, however near", Vec3(0.0f, 1.0f, 0.0f), false},
      {"straight behind", Vec3(0.0f, -5.0f, 0.0f), false},
      {"far off to a side", Vec3(30.0f, 10.0f, 0.0f), false},
      {"where the car stands", Vec3(), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInsideTurn(Vec3(), Vec3(0.0f, 1.0f, 0.0f), c.target), c.inside) << c.label;
  }
  // A car backing out goes on until the point is well outside the circle:
  // just outside it is still inside the wider one.
  const Vec3 justOutside(-2.0f * r - 0.5f, 0.0f, 0.0f);
  EXPECT_TRUE(IsInsideTurn(Vec3(), Vec3(0.0f, 1.0f, 0.0f), justOutside, DRIVE_TURN_CLEAR));
  EXPECT_FALSE(IsInsideTurn(Vec3(), Vec3(0.0f, 1.0f, 0.0f), justOutside * DRIVE_TURN_CLEAR * 1.05f, DRIVE_TURN_CLEAR));
}

TEST(AutoplayDriving, ACarThatDoesNotMoveWhileDrivenAheadBacksOutTurningEachWayInTurn) {
  CPStuckWatch watch;
  const float frame = 0.1f;
  const auto drive = [&](const Vec3& at) {
    DriveControls controls;
    controls.ahead = true;
    watch.Apply(at, frame, controls);
    return controls;
  };
  // Moving on: nothing changes.
  for (int i = 0; i < 40; ++i) {
    EXPECT_TRUE(drive(Vec3(0.0f, static_cast<float>(i), 0.0f)).ahead);
  }
  // Standing to fight is not being stuck.
  for (int i = 0; i < 40; ++i) {
    DriveControls standing;
    watch.Apply(Vec3(), frame, standing);
    EXPECT_FALSE(standing.back);
  }
  // Pinned: after the watched seconds it backs out, one way, for its seconds.
  const Vec3 pinned(5.0f, 5.0f, 0.0f);
  int frames = 0;
  while (!drive(pinned).back) {
    ASSERT_LT(++frames, 40) << "a pinned car is never backed out";
  }
  EXPECT_NEAR(frames * frame, DRIVE_STUCK_SECONDS, 2 * frame);
  int backing = 1;
  bool firstLeft = false;
  for (DriveControls c = drive(pinned); c.back; c = drive(pinned)) {
    EXPECT_FALSE(c.ahead);
    EXPECT_NE(c.left, c.right);
    firstLeft = c.left;
    ++backing;
  }
  EXPECT_NEAR(backing * frame, DRIVE_BACK_SECONDS, 2 * frame);
  // Still pinned: the next time it turns the other way.
  DriveControls again;
  while (!(again = drive(pinned)).back) {
  }
  EXPECT_NE(again.left, firstLeft);
}

// A car on a plane that the arrow keys drive: Up moves it ahead, Down back,
// Left and Right turn it. The mission is over when the last checkpoint is reached.
class KeyDrivenWorld : public IAutoplayWorld {
 public:
  static constexpr float SPEED = 1.5f;       // units a frame
  static constexpr float TURN_RATE = 0.08f;  // radians a frame
  static constexpr float REACHED = 4.0f;
  static constexpr float RISE = 10.0f;  // pixels a unit of height

  bool IsMissionRunning() override { return started && next < checkpoints.size(); }
  bool GetPlayer(Vec3& at, Vec3& facing) override {
    at = position;
    facing = forward;
    return true;
  }
  bool GetNextCheckpoint(Vec3& at) override {
    if (next >= checkpoints.size()) {
      return false;
    }
    at = checkpoints[next];
    return true;
  }
  bool GetNearestEnemy(Vec3& at) override {
    at = enemy;
    return true;
  }
  bool ProjectToScreen(const Vec3& point, float& x, float& y) override {
    // A map of the ground: one pixel a unit, the origin at the screen's
    // middle, seen from a little behind, so what stands higher shows higher.
    x = 320.0f + point.x;
    y = 240.0f - point.y - point.z * RISE;
    return true;
  }

  // One frame of the world, after the input task has read the keys.
  void Step() {
    if (!IsMissionRunning()) {
      return;
    }
    ++frames;
    // The fire key was pressed for where the car stood when the driver looked.
    const float dx = enemy.x - position.x;
    const float dy = enemy.y - position.y;
    const bool inRange = std::sqrt(dx * dx + dy * dy) <= DRIVE_FIRE_RANGE;
    const bool firing = IsKeyDown(0x1D);
    firedInRange += firing && inRange ? 1 : 0;
    firedOutOfRange += firing && !inRange ? 1 : 0;
    // Left turns the heading toward its left side, which is (fy, -fx) here.
    const float turn = (IsKeyDown(0xCB) ? TURN_RATE : 0.0f) - (IsKeyDown(0xCD) ? TURN_RATE : 0.0f);
    const Vec3 left(forward.y, -forward.x, 0.0f);
    forward = Vec3(forward.x * std::cos(turn) + left.x * std::sin(turn),
                   forward.y * std::cos(turn) + left.y * std::sin(turn), 0.0f);
    if (IsKeyDown(0xC8)) {
      position = Vec3(position.x + forward.x * SPEED, position.y + forward.y * SPEED, 0.0f);
    }
    if (IsKeyDown(0xD0)) {
      position = Vec3(position.x - forward.x * SPEED, position.y - forward.y * SPEED, 0.0f);
    }
    const float cx = checkpoints[next].x - position.x;
    const float cy = checkpoints[next].y - position.y;
    if (cx * cx + cy * cy < REACHED * REACHED) {
      ++next;
    }
  }

  bool started = false;
  Vec3 position{0.0f, 0.0f, 0.0f};
  Vec3 forward{0.0f, 1.0f, 0.0f};
  std::vector<Vec3> checkpoints{{0.0f, 60.0f, 0.0f}, {-80.0f, 120.0f, 0.0f}, {100.0f, 40.0f, 0.0f}};
  // Its origin stands above the ground, as the game's enemies' do.
  Vec3 enemy{-120.0f, 130.0f, 1.1f};
  size_t next = 0;
  int frames = 0;
  int firedInRange = 0;
  int firedOutOfRange = 0;
};

class AutoplayDriveTest : public AutoplayFixture {};

TEST_F(AutoplayDriveTest, DrivesAMissionThroughItsCheckpointsWithTheKeys) {
  auto made = std::make_unique<KeyDrivenWorld>();
  KeyDrivenWorld* world = made.get();
  bool upHeldAtEnd = true;
  Play("drive timeout 60\nwait 2 frames\n", std::move(made), [&](int frame) {
    // The mission begins a little after the step does, as a level loads.
    world->started = world->started || frame == 10;
    world->Step();
    if (autoplay->GetCurrentStep() == 1) {
      upHeldAtEnd = IsKeyDown(0xC8);
    }
  });
  EXPECT_FALSE(autoplay->HasFailed()) << autoplay->GetFailure();
  EXPECT_EQ(world->next, world->checkpoints.size()) << "every checkpoint is reached, in order";
  EXPECT_LT(world->frames, 1000) << "by a fairly straight road";
  EXPECT_GT(world->firedInRange, 0) << "the enemy is fired at while in range";
  EXPECT_EQ(world->firedOutOfRange, 0) << "and never from out of range";
  EXPECT_FALSE(upHeldAtEnd) << "the drive lets the keys go when the mission ends";
  const CNInput* cursor = input.Get();
  // The weapon aims at the ground under the crosshair: the crosshair is on
  // the ground under the enemy, not on its body.
  EXPECT_NEAR(cursor->GetCursorX(), 320.0f - 120.0f, 1.0f) << "the mouse aims at the enemy";
  EXPECT_NEAR(cursor->GetCursorY(), 240.0f - 130.0f, 1.0f);
}

TEST_F(AutoplayDriveTest, WithoutAMissionTheDriveFailsAtItsTimeout) {
  Play("drive timeout 1\n", std::make_unique<CPNullAutoplayWorld>());
  EXPECT_EQ(autoplay->GetFailure(), "Autoplay: test.plan line 1 (drive timeout 1): no mission began within 1 s");
  EXPECT_EQ(CPAutoplay::GetExitStatus(), CPAutoplay::EXIT_FAILED);
}

TEST_F(AutoplayDriveTest, DrivesToAPointAndAimsAtAnother) {
  auto made = std::make_unique<KeyDrivenWorld>();
  KeyDrivenWorld* world = made.get();
  world->started = true;
  bool upHeldAfterArriving = true;
  Vec3 arrivedAt;
  Play("drive to -20 40\naim 50 -40\nwait 2 frames\n", std::move(made), [&](int) {
    world->Step();
    if (autoplay->GetCurrentStep() == 1 && arrivedAt.x == 0.0f) {
      arrivedAt = world->position;
      upHeldAfterArriving = IsKeyDown(0xC8);
    }
  });
  EXPECT_FALSE(autoplay->HasFailed()) << autoplay->GetFailure();
  EXPECT_LE(std::hypot(arrivedAt.x + 20.0f, arrivedAt.y - 40.0f), AUTOPLAY_ARRIVED + KeyDrivenWorld::SPEED);
  EXPECT_FALSE(upHeldAfterArriving) << "the keys go up once the car is there";
  EXPECT_EQ(world->firedInRange + world->firedOutOfRange, 0) << "driving to a point fires nothing";
  const CNInput* cursor = input.Get();
  EXPECT_NEAR(cursor->GetCursorX(), 320.0f + 50.0f, AUTOPLAY_AIMED);
  EXPECT_NEAR(cursor->GetCursorY(), 240.0f + 40.0f, AUTOPLAY_AIMED);
}

TEST_F(AutoplayDriveTest, APointOffTheScreenOrWithoutALevelFailsAtTheTimeout) {
  Play("aim 5 5 timeout 1\n", std::make_unique<CPNullAutoplayWorld>());
  EXPECT_EQ(autoplay->GetFailure(),
            "Autoplay: test.plan line 1 (aim 5 5 timeout 1): the point (5, 5) did not show on the screen within 1 s");
  Play("drive to 5 5 timeout 1\n", std::make_unique<CPNullAutoplayWorld>());
  EXPECT_EQ(autoplay->GetFailure(),
            "Autoplay: test.plan line 1 (drive to 5 5 timeout 1): no level with a car began within 1 s");
}

}  // namespace
