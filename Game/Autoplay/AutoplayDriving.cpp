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

bool IsInsideTurn(const Vec3& position, const Vec3& forward, const Vec3& target, float margin) {
  const float dx = target.x - position.x;
  const float dy = target.y - position.y;
  const float distance = std::sqrt(dx * dx + dy * dy);
  // The circle at full lock meets the points at 2 R sin(angle) along the
  // chord from the car; nearer than that lies inside it.
  return distance < margin * 2.0f * DRIVE_TURN_RADIUS * std::fabs(std::sin(TurnToward(position, forward, target)));
}

namespace {

float DistanceAcross(const Vec3& a, const Vec3& b) {
  const float dx = b.x - a.x;
  const float dy = b.y - a.y;
  return std::sqrt(dx * dx + dy * dy);
}

}  // namespace

void CPStuckWatch::Back(DriveControls& controls) {
  controls.ahead = false;
  controls.back = true;
  controls.left = turnLeft;
  controls.right = !turnLeft;
}

void CPStuckWatch::Apply(const Vec3& position, float seconds, DriveControls& controls) {
  if (backingLeft > 0.0f) {
    backingLeft -= seconds;
    Back(controls);
    return;
  }
  if (!controls.ahead) {
    watching = false;
    return;
  }
  if (!watching) {
    watching = true;
    anchor = position;
    watched = 0.0f;
    return;
  }
  watched += seconds;
  if (watched < DRIVE_STUCK_SECONDS) {
    return;
  }
  watching = false;
  if (DistanceAcross(anchor, position) < DRIVE_STUCK_DISTANCE) {
    backingLeft = DRIVE_BACK_SECONDS;
    turnLeft = !turnLeft;
    Back(controls);
  }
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
    const float enemyDistance = DistanceAcross(view.position, view.enemy);
    controls.fire = enemyDistance <= DRIVE_FIRE_RANGE;
    const bool fighting = enemyDistance >= DRIVE_FIGHT_NEAREST && enemyDistance <= DRIVE_FIGHT_RANGE;
    if (view.hasCheckpoint && fighting && view.hasTimeLeft && view.hasArmour && view.armour >= DRIVE_FIGHT_ARMOUR &&
        view.enemiesNear <= DRIVE_FIGHT_MOST &&
        view.timeLeft > DistanceAcross(view.position, view.checkpoint) / DRIVE_PACE + DRIVE_TIME_MARGIN) {
      controls.ahead = false;
      controls.left = false;
      controls.right = false;
    }
    const float angle = TurnToward(view.position, view.forward, view.enemy);
    if (controls.ahead && enemyDistance < DRIVE_SWERVE_RANGE && std::fabs(angle) < 1.5707964f &&
        enemyDistance * std::fabs(std::sin(angle)) < DRIVE_SWERVE_BERTH &&
        enemyDistance < DistanceAcross(view.position, view.checkpoint)) {
      // An enemy on the left (a negative angle) is passed on the right.
      controls.left = angle >= 0.0f;
      controls.right = angle < 0.0f;
    }
  }
  controls.super = view.enemiesNear >= DRIVE_SUPER_CROWD;
  return controls;
}
