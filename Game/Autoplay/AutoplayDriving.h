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
};

struct DriveControls {
  bool ahead = false;
  bool left = false;
  bool right = false;
  bool fire = false;

  bool operator==(const DriveControls& other) const = default;
};

// A target less than this far off the car's heading (radians) is straight
// ahead: no steering, so the car does not weave.
constexpr float DRIVE_STRAIGHT_ANGLE = 0.12f;
// Enemies nearer than this (units, across the ground) are fired at: the reach
// within which the world wakes up around the player.
constexpr float DRIVE_FIRE_RANGE = 80.0f;

// Drives on toward the next checkpoint, turning toward it; with none left,
// stands and turns toward the nearest enemy. Fires while an enemy is in range.
DriveControls DecideDrive(const DriveView& view);

// The signed angle (radians, -pi..pi) from the heading to the direction of
// the target across the ground: negative when the target lies to the
// driver's left. 0 when the target is where the car stands.
float TurnToward(const Vec3& position, const Vec3& forward, const Vec3& target);
