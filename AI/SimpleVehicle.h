#pragma once
// The enemies' motion model: a point mass with a frame of its own that
// integrates steering forces under a force limit and a speed limit, smooths
// its acceleration and keeps its forward axis along its velocity.
//
// The speed it reports is not the stored speed: any non-zero stored speed
// reads as the maximum speed. So after a step forward is velocity divided by
// the maximum speed (a vector of length up to 1), up shrinks with it, and
// the next GetVelocity gives that step's velocity back. The enemies' state
// machine and behaviours are tuned to this, so it stays.
#include "AI/LocalSpace.h"
#include "Core/MMObject.h"

class SimpleVehicle final : public LocalSpace, public IPMMObject {
 public:
  // A reset frame, mass 1, speed 0, radius 0.5, maximum force 0.1, maximum
  // speed 1 and no smoothed acceleration.
  SimpleVehicle();

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "SimpleVehicle"; }

  virtual float GetMass() const { return mass; }
  virtual float SetMass(float value) { return mass = value; }
  virtual float GetRadius() const { return radius; }
  virtual float SetRadius(float value) { return radius = value; }
  // Forward times GetSpeed.
  virtual Vec3 GetVelocity() const { return GetForward() * GetSpeed(); }
  // 0 for a stored speed of exactly 0, otherwise the maximum speed.
  virtual float GetSpeed() const { return speed == 0.0f ? 0.0f : maxSpeed; }
  virtual float SetSpeed(float value) { return speed = value; }
  // Where the vehicle will be after t seconds at its present velocity.
  virtual Vec3 PredictPosition(float t) const { return GetPosition() + GetVelocity() * t; }
  virtual float GetMaxForce() const { return maxForce; }
  virtual float SetMaxForce(float value) { return maxForce = value; }
  virtual float GetMaxSpeed() const { return maxSpeed; }
  virtual float SetMaxSpeed(float value) { return maxSpeed = value; }

  // Steering toward and away from a point: the plain offset less the present
  // velocity, neither normalised nor scaled (ApplyForce clips it).
  Vec3 SeekForce(const Vec3& point) const;
  Vec3 FleeForce(const Vec3& point) const;
  // Seeks where the quarry will be: the time to reach it at this speed,
  // scaled by how the two headings and the line between them lie, at most
  // maxPrediction seconds (0: its present position). A quarry at this very
  // position gives no force.
  Vec3 PursueForce(const SimpleVehicle& quarry, float maxPrediction) const;

  // Called by obstacle avoidance with its search range when it reacts to an
  // obstacle; a place for debug drawing, empty in the game.
  virtual void OnAvoidObstacle(float /*range*/) {}

  // Turns forward onto the velocity while the vehicle moves; dt is not used.
  virtual void AlignToVelocity(const Vec3& velocity, float dt);
  // The raw force as the vehicle takes it: a stopped vehicle has the force
  // turned onto its forward axis, length kept; a moving one takes it as it is.
  virtual Vec3 AdjustForce(const Vec3& force, float dt);

  // One step of dt seconds under the force: clip it to the maximum force,
  // blend it into the smoothed acceleration (at a rate of 9 dt held within
  // 0.15..0.4, so even dt 0 blends), integrate and clip the velocity, move,
  // and align forward with the velocity. A vehicle without a positive
  // maximum speed does not move.
  void ApplyForce(const Vec3& force, float dt);

  float wanderSide = 0.0f;  // random-walk state of the wander behaviour
  float wanderUp = 0.0f;
  Vec3 steeringForce;  // the force the last step applied, adjusted and clipped
  float mass = 1.0f;
  float radius = 0.5f;
  float speed = 0.0f;  // stored speed: the last step's |velocity|, or as set
  float maxForce = 0.1f;
  float maxSpeed = 1.0f;
  Vec3 smoothedAcceleration;
};
