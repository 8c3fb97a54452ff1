#pragma once
// The enemy that drives a game object, as the object sees it.
//
// A model that belongs to an enemy passes on the hits it takes and the events
// of its frame animations; the enemy decides what they do to it. The object
// keeps a plain pointer to the enemy (the enemy list owns it), so the enemy
// clears that pointer before it goes.
#include "Core/MMObject.h"
#include "Platform/Maths.h"

class AI_Entity : public IPMMObject {
 public:
  // A hit: where, from which direction, how hard (already scaled by the
  // weapons' damage factor), and three flags: no hit effect to show, only oil
  // can harm it (a second-variant explosion), and a ram by the player's car.
  virtual void Damage(const Vec3& hitPosition, const Vec3& direction, float amount, bool noHitEffect, bool oilOnly,
                      bool ramming) = 0;
  // An animation with a loop limit reached it.
  virtual void OnAnimationEnd() = 0;
  // The animation passed its first or its second report frame: the strike
  // frames of the enemy's attacks. The value is the model's scale.
  virtual void OnAnimationFrame1(float value) = 0;
  virtual void OnAnimationFrame2(float value) = 0;

  // Set by the model's SetGibOnDeath: the enemy bursts into debris when it dies.
  bool gibOnDeath = false;
};
