#include "Game/Autoplay/AutoplayDriving.h"

#include <cmath>

float TurnToward(const Vec3& position, const Vec3& forward, const Vec3& target) {
  const float dx = target.x - position.x;
  const float dy = target.y - position.y;
  if ((dx == 0.0f && dy == 0.0f) || (forward.x == 0.0f && forward.y == 0.0f)) {
    return 0.0f;
  }
  // Seen from above with y ahead, x lies to the left in this world, so a
  // target whose cross product with the heading points down is on the left.
  const float cross = forward.x * dy - forward.y * dx;
  const float dot = forward.x * dx + forward.y * dy;
  return std::atan2(cross, dot);
}

DriveControls DecideDrive(const DriveView& view) {
  DriveControls controls;
  const Vec3* goal = nullptr;
  if (view.hasCheckpoint) {
    goal = &view.checkpoint;
    controls.ahead = true;
  } else if (view.hasEnemy) {
    goal = &view.enemy;
  }
  if (goal != nullptr) {
    const float turn = TurnToward(view.position, view.forward, *goal);
    controls.left = turn < -DRIVE_STRAIGHT_ANGLE;
    controls.right = turn > DRIVE_STRAIGHT_ANGLE;
  }
  if (view.hasEnemy) {
    const float dx = view.enemy.x - view.position.x;
    const float dy = view.enemy.y - view.position.y;
    controls.fire = dx * dx + dy * dy <= DRIVE_FIRE_RANGE * DRIVE_FIRE_RANGE;
  }
  return controls;
}
