#pragma once
// How the unattended driver handles the car in one frame: which direction
// keys it holds and whether it fires, from what it sees of the mission.
#include "Platform/Maths.h"

struct DriveView {
  Vec3 position;
  // The way the car faces; only its x and y count.
  Vec3 forward;
  bool hasCheckpoint = false;
  Vec3 checkpoint;
  bool hasEnemy = false;
  Vec3 enemy;
  // The seconds left on the mission's clock, when it has one.
  bool hasTimeLeft = false;
  float timeLeft = 0.0f;
  // The car's armour as a share of its most, when known.
  bool hasArmour = false;
  float armour = 0.0f;
  // Living enemies within DRIVE_SUPER_RANGE of the car.
  int enemiesNear = 0;
};

struct DriveControls {
  bool ahead = false;
  bool left = false;
  bool right = false;
  bool fire = false;
  // The super weapon's key, held while a crowd is about the car.
  bool super = false;
  // Backing away (the down arrow), to get free.
  bool back = false;

  bool operator==(const DriveControls& other) const = default;
};

// A target less than this far off the car's heading (radians) is straight
// ahead: no steering, so the car does not weave.
constexpr float DRIVE_STRAIGHT_ANGLE = 0.12f;
// Enemies nearer than this (units, across the ground) are fired at: the reach
// within which the world wakes up around the player.
constexpr float DRIVE_FIRE_RANGE = 80.0f;

// An enemy between these distances (units, across the ground) is fought:
// the car stands and fires at it while the clock leaves time to spare.
// Nearer, the car drives on, out of reach of blows.
constexpr float DRIVE_FIGHT_NEAREST = 12.0f;
constexpr float DRIVE_FIGHT_RANGE = 35.0f;
// What the clock must keep for the way to the checkpoint: the distance at
// this pace (units a second, well below the car's), and a margin (seconds).
constexpr float DRIVE_PACE = 8.0f;
constexpr float DRIVE_TIME_MARGIN = 12.0f;
// Below this share of its armour the car no longer stands to fight.
constexpr float DRIVE_FIGHT_ARMOUR = 0.75f;
// With more enemies than this about the car (within DRIVE_SUPER_RANGE), it
// drives on rather than stand among them.
constexpr int DRIVE_FIGHT_MOST = 1;
// This many enemies within DRIVE_SUPER_RANGE of the car are worth a charge
// of the super weapon.
constexpr int DRIVE_SUPER_CROWD = 3;
constexpr float DRIVE_SUPER_RANGE = 30.0f;

// An enemy ahead of the car, nearer than this (units, across the ground)
// and short of the checkpoint, that the car would pass closer than
// DRIVE_SWERVE_BERTH (units from the car's line) is in its way: the car
// steers away from it rather than into it (a car that brushes a little tank
// rides up on it and tips over).
constexpr float DRIVE_SWERVE_RANGE = 15.0f;
constexpr float DRIVE_SWERVE_BERTH = 5.0f;

// Drives on toward the next checkpoint, turning toward it; with none left,
// stands and turns toward the nearest enemy. Fires while an enemy is in
// range, stands to fight one in fighting range while the clock and the
// armour allow, steers round an enemy in its way, and uses the super weapon
// on a crowd.
DriveControls DecideDrive(const DriveView& view);

// A car driven ahead that has moved less than DRIVE_STUCK_DISTANCE units in
// DRIVE_STUCK_SECONDS is stuck (on a rock, a wall, a crowd of enemies): it
// backs away for DRIVE_BACK_SECONDS, turning to one side, the other side the
// next time.
constexpr float DRIVE_STUCK_SECONDS = 2.0f;
constexpr float DRIVE_STUCK_DISTANCE = 1.5f;
constexpr float DRIVE_BACK_SECONDS = 1.2f;

class CPStuckWatch {
 public:
  // Changes this frame's controls when the car is stuck or backing out:
  // where the car stands and the seconds of game time the frame took.
  void Apply(const Vec3& position, float seconds, DriveControls& controls);

 private:
  void Back(DriveControls& controls);

  bool watching = false;
  Vec3 anchor;
  float watched = 0.0f;
  float backingLeft = 0.0f;
  bool turnLeft = false;
};

// A car whose roof points less than this far up (the height of its up
// direction) lies on its side or its roof: no key rights it.
constexpr float DRIVE_TIPPED = 0.5f;

// About the radius of the circle the car drives at full lock and full
// speed, even in long frames (units), with a margin.
constexpr float DRIVE_TURN_RADIUS = 14.0f;

// True when the target lies inside the circle that the car would drive
// turning toward it at full lock: it would circle the target for ever, and
// must back away straight a while first. A margin above 1 widens the
// circle: a car already backing out goes on until the target is well
// outside, or it would only rock to and fro at the circle's edge.
bool IsInsideTurn(const Vec3& position, const Vec3& forward, const Vec3& target, float margin = 1.0f);
constexpr float DRIVE_TURN_CLEAR = 1.3f;

// The signed angle (radians, -pi..pi) from the heading to the direction of
// the target across the ground: negative when the target lies to the
// driver's left. 0 when the target is where the car stands.
float TurnToward(const Vec3& position, const Vec3& forward, const Vec3& target);
