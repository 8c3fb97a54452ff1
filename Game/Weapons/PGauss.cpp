/*
 * Moves the gauss head each frame: a ray as long as this frame's travel is cast ahead, and the
 * head, with the tail at TAIL_SHARE of its pace, advances either the whole step or only up to what
 * the ray struck. Past RANGE the beam turns to CLOSING; on a hit it damages the struck object,
 * sparks there and carries on.
 */
#include "Game/Weapons/PGauss.h"

#include "Core/GlobalTimer.h"
#include "Game/Weapons/ShotFlight.h"
#include "Game/World/PRayQuery.h"

bool CPGauss::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  ReadStreakParams(params);
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPGauss::Clone() {
  CPRef<CPGauss> copy(new CPGauss(shotName));
  CopyStreakTo(*copy);
  return CPRef<CPShot>(copy.Get());
}

void CPGauss::Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                     const CPRef<CPGameObject>& owner, const float*) {
  StartFlight(position, launchDirection, launchDamage, owner, 0.0f);
}

bool CPGauss::Fly() {
  const float step = speed * deltaTime;
  CPRayQuery query;
  if (!CastStep(query, step)) {
    Advance(step, TAIL_SHARE);
    PlaceStreak();
    if (headDistance > RANGE) {
      state = CLOSING;
      gap = headDistance - tailCounter;
      FireEffect(impactEffect, startPosition, Vec3(0.0f, 0.0f, 1.0f), -1.0f);
    }
    return true;
  }
  // The head goes on from just inside what it struck; the next step's ray
  // starts there and passes out of that box.
  Advance(query.length, TAIL_SHARE);
  // Without this nudge the next ray would start on the face itself and could strike the same box
  // again.
  startPosition += direction * PASS_THROUGH;
  PlaceStreak();
  // A hit with no owning object only sparks.
  if (query.hitOwner) {
    query.hitOwner->Damage(query.hitPoint, FlatNormal(query.hitPlane), hitDamage, false, false, false);
  }
  FireEffect(impactEffect, startPosition, FaceNormal(query.hitPlane), -1.0f);
  return true;
}
