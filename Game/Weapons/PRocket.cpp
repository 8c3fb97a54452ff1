#include "Game/Weapons/PRocket.h"

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Game/Weapons/ShotFlight.h"
#include "Game/World/PRayQuery.h"

CPRef<CPShot> CPRocket::Clone() {
  CPRef<CPRocket> copy(new CPRocket(shotName));
  CopyRocketTo(*copy);
  return CPRef<CPShot>(copy.Get());
}

void CPRocket::Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                      const CPRef<CPGameObject>& owner, const float*) {
  StartFlight(launchDamage);
  const float elevation = launchDirection.z;
  horizontalSpeed = speed * std::cos(elevation);
  verticalSpeed = speed * std::sin(elevation);
  // Without a heading the horizontal direction is zero: the rocket goes up
  // and comes down where it started.
  const Vec3 heading = Vec3Normalize(Vec3(launchDirection.x, launchDirection.y, 0.0f));
  CPShot::Launch(position, heading, launchDamage, owner, nullptr);
}

Vec3 CPRocket::ArcPoint(float time) const {
  const Vec3& p = startPosition;
  const Vec3& h = direction;
  return Vec3(p.x + horizontalSpeed * time * h.x, p.y + horizontalSpeed * time * h.y,
              verticalSpeed * time - HALF_GRAVITY * time * time);
}

bool CPRocket::Update() {
  const float t0 = flightTime;
  const Vec3 from = ArcPoint(t0);
  const float t1 = t0 + CLOCK_RATE * deltaTime;
  // A stopped clock (the pause) moves the rocket nowhere: its arc starts at
  // height 0, so the end test would burst it at once on the ground.
  if (t1 == t0) {
    return true;
  }
  flightTime = t1;
  const Vec3 to = ArcPoint(t1);
  Vec3 landed = to;
  if (landed.z < 0.0f) {
    landed.z = 0.0f;
  }

  CPRayQuery query;
  query.origin = from;
  query.direction = Vec3Normalize(landed - from);
  query.length = Vec3Length(landed - from) + rayExtension;
  // An enemy's rocket is meant for the player and passes through enemies.
  if (CastShotRay(query, playerShot, false)) {
    ReportHit(query);
    FireEffect(impactEffect, query.hitPoint, direction, damage);
    return false;
  }

  TurnAlong(query.direction);
  LayTrail(t1, [this](float time) { return ArcPoint(time); });
  SetPosition(landed);
  UpdateTransform();
  if (to.z <= 0.0f) {
    FireEffect(impactEffect, landed, direction, damage);
    return false;
  }
  return true;
}
