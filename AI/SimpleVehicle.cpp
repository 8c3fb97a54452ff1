/*
 * Integrates one steering step in ApplyForce. AdjustForce bends the force toward forward,
 * ApplyForce clips it, blends it into smoothedAcceleration, integrates and clips the velocity, and
 * then AlignToVelocity turns forward onto the result. smoothedAcceleration carries over from one
 * step to the next.
 */
#include "AI/SimpleVehicle.h"

#include <algorithm>
#include <cmath>

#include "AI/SteeringMath.h"

SimpleVehicle::SimpleVehicle() {
  ResetFrame();
  SetMass(1.0f);
  SetSpeed(0.0f);
  SetRadius(0.5f);
  SetMaxForce(0.1f);
  SetMaxSpeed(1.0f);
  smoothedAcceleration = kZeroVector;
}

void SimpleVehicle::AlignToVelocity(const Vec3& velocity, float /*dt*/) {
  if (GetSpeed() > 0.0f) {
    AlignToUnitForward(velocity / GetSpeed());
  }
}

Vec3 SimpleVehicle::AdjustForce(const Vec3& force, float /*dt*/) {
  const float limit = GetMaxSpeed() * 0.2f;
  // Without a positive speed limit the turn below would divide 0 by 0.
  if (!(limit > 0.0f) || GetSpeed() > limit || force == kZeroVector) {
    return force;
  }
  const float range = GetSpeed() / limit;
  // At speed 0 the range is 0 and the cosine is 1, and ClampToCone with cosine 1 returns forward
  // times the force's length.
  const float cosine = 1.0f + (-2.0f) * std::pow(range, 20.0f);
  return ClampToCone(force, cosine, GetForward());
}

void SimpleVehicle::ApplyForce(const Vec3& force, float dt) {
  Vec3 adjusted = AdjustForce(force, dt);
  const float forceLimit = GetMaxForce();
  // Squared lengths are compared so the square root is taken only when clipping. For example,
  // (0.3, 0.4, 0) against a limit of 0.1 scales by 0.2 to (0.06, 0.08, 0).
  if (Vec3Dot(adjusted, adjusted) > forceLimit * forceLimit) {
    adjusted = adjusted * (forceLimit / Vec3Length(adjusted));
  }
  steeringForce = adjusted;
  const Vec3 acceleration = steeringForce / GetMass();
  Vec3 velocity = GetVelocity();

  // For example, dt 0.02 gives a rate of 0.18, and dt 0.1 gives 0.9, which is held at 0.4.
  const float rate = std::clamp(std::clamp(9.0f * dt, 0.15f, 0.4f), 0.0f, 1.0f);
  smoothedAcceleration = Lerp(rate, smoothedAcceleration, acceleration);

  velocity = velocity + smoothedAcceleration * dt;
  const float speedLimit = GetMaxSpeed();
  if (!(speedLimit > 0.0f)) {
    // A negative limit would turn the velocity round; none keeps it still.
    velocity = kZeroVector;
  } else if (Vec3Dot(velocity, velocity) > speedLimit * speedLimit) {
    velocity = velocity * (speedLimit / Vec3Length(velocity));
  }
  SetSpeed(Vec3Length(velocity));
  SetPosition(GetPosition() + velocity * dt);
  AlignToVelocity(velocity, dt);
}
