#pragma once
// The band that tracers and the gauss beam are drawn as: one textured quad
// from a tail to a head, turned to face the camera, laid in world space by
// the shot itself after every move.
//
// The head is the shot base's startPosition and flies along the launch
// direction (used as given: launchers pass a unit vector). While the head
// flies the tail follows at a share of its speed; once the head has stopped
// the tail closes on it at the same share, the texture's u at the head
// falling with what is left of the band, and the shot ends when the tail
// counter reaches the head's distance.
//
// The weapons.dat parameters both read first: "enemy" for an enemy's shot
// (anything else is the player's); speed; damage; half width; texture;
// effect; layer; impact effect (a weapons.dat name).
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"

struct CPRayQuery;

class CPStreakShot : public CPShot {
 public:
  explicit CPStreakShot(const std::string& name);
  ~CPStreakShot() override;

  // Flies, or closes the band once the head has stopped; false when the
  // shot has ended. Any other state changes nothing.
  bool Update() override;
  virtual std::string GetType() const { return "simple"; }

  enum State : int32_t { FLYING = 0, CLOSING = 1 };

  float speed = 0.0f;
  // The damage of the current flight, and the line's own.
  float hitDamage = 0.0f;
  float ownDamage = 0.0f;
  float headDistance = 0.0f;
  float tailCounter = 0.0f;
  // headDistance - tailCounter when the head stopped: what closing shrinks.
  float gap = 0.0f;
  std::string impactEffect;
  std::string texture;
  std::string effect;
  bool playerShot = true;
  int32_t layer = 0;
  Vec3 tail;
  float halfWidth = 0.0f;
  int32_t state = FLYING;
  // The band's render object, which is also the shot's drawable.
  CPRef<CPRenderObject> streak;

 protected:
  // One step of the flying head.
  virtual bool Fly() = 0;
  // The tail's share of the head's speed, flying and closing.
  virtual float TailShare() const = 0;
  // The step's ray from the head along the flight: a player's asks the
  // world, an enemy's the world with the car and the enemies.
  bool CastStep(CPRayQuery& query, float length) const;

  // The eight leading parameters and the band's quad with its material.
  void ReadStreakParams(const std::vector<std::string>& params);
  // The clone's sound, its own copy of the band, and the fields a new
  // flight does not reset.
  void CopyStreakTo(CPStreakShot& copy);
  // A new flight from the position along the direction, the tail
  // tailBehind units behind the head (its counter starting there).
  void StartFlight(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                   const CPRef<CPGameObject>& owner, float tailBehind);
  // Moves the head and the tail on by their shares of a distance.
  void Advance(float headStep, float tailShare);
  // Turns the band to the camera after a move.
  void PlaceStreak();
  // One closing step with the tail at tailShare of the head's speed; false
  // once the tail counter has reached the head's distance.
  bool CloseStep(float tailShare);
  // The texture's u at the head end.
  void SetHeadU(float u);
};
