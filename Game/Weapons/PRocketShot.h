#pragma once
// What the two rockets share: a copy of a rocket model, the ray each step
// tests, the smoke trail it leaves, and what a hit does. A rocket harms
// nothing itself: at a hit it tells the struck object's script "shot" (the
// ids of the scripted owner and of the part struck, and the rocket's
// damage), may make a struck enemy burst into debris when it dies, and fires
// its impact effect, usually an explosion, which does the harm.
//
// weapons.dat parameters, the same for both: model file; "enemy" for an
// enemy's rocket (anything else is the player's); speed; damage; impact
// effect (a weapons.dat name); trail particle type; trail particle size;
// trail particle life (seconds); seconds of the flight clock between trail
// particles (above 0); ray extension (added to every step's ray); sound.
#include <cmath>
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"

struct CPRayQuery;

class CPRocketShot : public CPShot {
 public:
  explicit CPRocketShot(const std::string& name) : CPShot(name) {}

  size_t GetParamCount() const override { return 11; }
  // Refuses a trail interval of 0 or less: the trail would never catch up
  // with the flight clock.
  bool SetParams(const std::vector<std::string>& params) override;
  virtual std::string GetType() const { return "simple"; }

  // The flight clock runs at twice the frame time.
  static constexpr float CLOCK_RATE = 2.0f;
  // The most trail particles one update lays. A longer backlog (a very long
  // frame, or an interval so small that the clock's float steps swallow it)
  // is let go, so an update always ends.
  static constexpr int MAX_TRAIL_PER_UPDATE = 64;

  float speed = 0.0f;
  // The damage of the current flight, and the line's own.
  float hitDamage = 0.0f;
  float ownDamage = 0.0f;
  std::string impactEffect;
  bool playerShot = true;
  std::string trailType;
  float trailSize = 0.0f;
  float trailLife = 0.0f;
  float flightTime = 0.0f;
  float rayExtension = 0.0f;
  float trailInterval = 0.0f;
  float lastTrailTime = 0.0f;

 protected:
  // The clone's sound, its own copy of the model and the line's fields.
  void CopyRocketTo(CPRocketShot& copy);
  // Clock, trail and damage of a new flight.
  void StartFlight(float launchDamage);
  // Turns the model's nose (its -y axis) onto the direction; a zero
  // direction keeps the turn it has.
  void TurnAlong(const Vec3& flightDirection);
  // The "shot" command to the struck object's script, and the debris flag.
  void ReportHit(const CPRayQuery& query) const;
  // One smoke particle standing at the point.
  void DropTrail(const Vec3& point) const;
  // A particle for every trail interval the clock has passed since the last
  // one, each where place (its clock time) says.
  template <class Place>
  void LayTrail(float clock, Place place) {
    for (int laid = 0; clock - lastTrailTime >= trailInterval; ++laid) {
      if (laid == MAX_TRAIL_PER_UPDATE) {
        lastTrailTime = clock - std::fmod(clock - lastTrailTime, trailInterval);
        break;
      }
      DropTrail(place(lastTrailTime));
      lastTrailTime += trailInterval;
    }
  }
};
