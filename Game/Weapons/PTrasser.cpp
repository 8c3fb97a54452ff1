/*
 * Implements the tracer on the streak base. SetParams adds impulse and range to the eight streak
 * fields, and Launch sets the streak's starting length from the half width. Fly casts a ray for
 * each step, then either moves the band on or handles a hit. Both ways out set gap and CLOSING.
 */
#include "Game/Weapons/PTrasser.h"

#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Game/Weapons/ShotFlight.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Game/World/PRayQuery.h"

bool CPTrasser::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  ReadStreakParams(params);
  impulse = static_cast<float>(std::atof(params[8].c_str()));
  range = static_cast<float>(std::atof(params[9].c_str()));
  // Only a negative range takes the default; a range of 0 stops the head after its first step.
  if (range < 0.0f) {
    range = DEFAULT_RANGE;
  }
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPTrasser::Clone() {
  CPRef<CPTrasser> copy(new CPTrasser(shotName));
  CopyStreakTo(*copy);
  copy->impulse = impulse;
  copy->range = range;
  return CPRef<CPShot>(copy.Get());
}

void CPTrasser::Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                       const CPRef<CPGameObject>& owner, const float*) {
  // With a half width of 0.5, a player's streak starts 16 units long and an enemy's 4.
  const float length = (playerShot ? PLAYER_LENGTH : ENEMY_LENGTH) * halfWidth;
  StartFlight(position, launchDirection, launchDamage, owner, length);
}

bool CPTrasser::Fly() {
  const float step = speed * deltaTime;
  CPRayQuery query;
  if (!CastStep(query, step)) {
    Advance(step, TAIL_SHARE);
    PlaceStreak();
    if (headDistance > range) {
      state = CLOSING;
      gap = headDistance - tailCounter;
    }
    return true;
  }
  PushRigidBody(query.hitOwner, direction * (impulse * PUSH_FACTOR), query.hitPoint);
  gap = headDistance - tailCounter;
  // The head moves by the length the query holds after the cast, not by the full step.
  Advance(query.length, TAIL_SHARE);
  PlaceStreak();
  state = CLOSING;
  // An enemy's bullets are meant for the player: other things they strike
  // are pushed and spark, but take no harm.
  const CPLevel* level = CPLevel::GetInstance();
  const bool hitsCar = level != nullptr && level->player && query.hitOwner.Get() == level->player.Get();
  if (query.hitOwner && (playerShot || hitsCar)) {
    query.hitOwner->Damage(query.hitPoint, FlatNormal(query.hitPlane), hitDamage, false, false, false);
  }
  FireEffect(impactEffect, startPosition, FaceNormal(query.hitPlane), -1.0f);
  return true;
}
