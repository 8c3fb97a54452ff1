/*
 * Flies the homing rocket. Each Update, a player's rocket picks its target and steers toward it by
 * at most TURN_RATE times the frame time. It then tests a ray one step plus rayExtension long.
 * Without a hit it moves, lays smoke and may end at RANGE; with a hit it moves up to the hit,
 * reports it and fires its impact effect. The target persists across updates and is cleared
 * whenever the flight ends.
 */
#include "Game/Weapons/PSRocket.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Game/Weapons/ShotFlight.h"
#include "Game/World/PLevel.h"
#include "Game/World/PRayQuery.h"
#include "Physics/PPhysicData.h"

namespace {

// The line through p along a, as (a, b, c) of a x + b y + c: positive on the
// side that a turns toward counter-clockwise.
Vec3 LineAlong(const Vec3& p, const Vec3& a) { return Vec3(a.y, -a.x, a.x * p.y - a.y * p.x); }

}  // namespace

CPRef<CPShot> CPSRocket::Clone() {
  CPRef<CPSRocket> copy(new CPSRocket(shotName));
  CopyRocketTo(*copy);
  return CPRef<CPShot>(copy.Get());
}

void CPSRocket::Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                       const CPRef<CPGameObject>& owner, const float*) {
  travelled = 0.0f;
  target = nullptr;
  StartFlight(launchDamage);
  CPShot::Launch(position, launchDirection, launchDamage, owner, nullptr);
  // Done after the base Launch, which stores the direction as given. The step and the ray both
  // rely on a unit length.
  direction = Vec3Normalize(direction);
  SetPosition(position);
}

void CPSRocket::ChooseTarget(const Vec3& p, const Vec3& d) {
  CPLevel* level = CPLevel::GetInstance();
  if (level == nullptr) {
    target = nullptr;
    return;
  }
  // a and b lie 45 degrees to either side of d, turned about z. The lines along them bound the
  // wedge the level searches.
  const Vec3 a = Vec3TransformCoord(d, MatrixRotationZ(WEDGE_HALF_ANGLE));
  const Vec3 b = Vec3TransformCoord(d, MatrixRotationZ(-WEDGE_HALF_ANGLE));
  std::vector<CPRef<CPGameObject>> candidates;
  level->FindEnemiesBetweenLines(LineAlong(p, a), LineAlong(p, b), candidates);
  CPRef<CPGameObject> best;
  // Starting at the limit means only enemies nearer than sqrt(100000), about 316 units, can win.
  // With none, target ends up empty.
  float bestSquared = SEARCH_SQUARED;
  for (const CPRef<CPGameObject>& candidate : candidates) {
    // Meeting the current target keeps it and stops the search, so only candidates listed before
    // it get lifted.
    if (target && candidate.Get() == target.Get()) {
      return;
    }
    PushRigidBody(candidate, LIFT, candidate->position);
    const float squared = Vec3LengthSq(candidate->position - p);
    if (squared < bestSquared) {
      best = candidate;
      bestSquared = squared;
    }
  }
  target = best;
}

void CPSRocket::SteerToTarget(const Vec3& p, Vec3& d) const {
  const Vec3 toTarget = Vec3Normalize(target->position - p);
  // Clamped because the dot product of two unit vectors can round past 1, where acos gives NaN.
  const float angle = std::acos(std::clamp(Vec3Dot(toTarget, d), -1.0f, 1.0f));
  // At 0.02 s a frame, for example, the turn is at most 0.07 radians.
  const float limit = TURN_RATE * deltaTime;
  const float turn = std::fabs(angle) <= limit ? angle : std::copysign(limit, angle);
  d = Vec3Normalize(Vec3TransformNormal(d, MatrixRotationAxis(Vec3Cross(toTarget, d), -turn)));
}

bool CPSRocket::Finish(const Vec3& point) {
  target = nullptr;
  FireEffect(impactEffect, point, direction, damage);
  return false;
}

bool CPSRocket::Update() {
  Vec3& p = startPosition;
  Vec3& d = direction;
  if (playerShot) {
    ChooseTarget(p, d);
  }
  if (target) {
    SteerToTarget(p, d);
  }
  TurnAlong(d);

  flightTime += CLOCK_RATE * deltaTime;
  const float step = speed * deltaTime;
  CPRayQuery query;
  query.origin = p;
  query.direction = d;
  query.length = step + rayExtension;
  if (!CastShotRay(query, playerShot, true)) {
    const Vec3 drawn = position;
    p += d * step;
    if (shotName != SMOKELESS) {
      // Spread along the step: the first particle where the rocket was
      // drawn last, the later ones toward where it is now.
      const float backlog = flightTime - lastTrailTime;
      // With a backlog of 0.05 and an interval of 0.02, particles land at fractions 0, 0.4 and 0.8
      // of the way from drawn to p.
      LayTrail(flightTime, [&](float time) { return drawn + (p - drawn) * (1.0f - (flightTime - time) / backlog); });
    }
    SetPosition(p);
    travelled += step;
    if (travelled > RANGE) {
      return Finish(p);
    }
    UpdateTransform();
    return true;
  }

  // Back or forth to where the point rayExtension ahead of the rocket meets
  // what was hit.
  const float advance = query.length - rayExtension;
  p += d * advance;
  SetPosition(p);
  travelled += advance;
  if (travelled > RANGE) {
    return Finish(p);
  }
  ReportHit(query);
  FireEffect(impactEffect, query.hitPoint, d, damage);
  target = nullptr;
  UpdateTransform();
  return false;
}
