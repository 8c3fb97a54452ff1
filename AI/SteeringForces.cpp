// The steering forces the enemies' behaviours are made of.
#include "AI/SimpleVehicle.h"
#include "AI/SteeringMath.h"

namespace {

// Prediction-time factors by where the quarry lies (ahead, aside, behind)
// and how its heading lies to ours (same, crossing, opposite).
constexpr float kPursuitFactors[3][3] = {
    {4.0f, 1.8f, 0.85f},
    {1.0f, 0.8f, 4.0f},
    {0.5f, 2.0f, 2.0f},
};

// Row or column of the factor table: +1 -> 0, 0 -> 1, -1 -> 2.
int FactorIndex(float alignment) { return 1 - CompareToInterval(alignment, -0.707f, 0.707f); }

}  // namespace

Vec3 SimpleVehicle::SeekForce(const Vec3& point) const { return (point - GetPosition()) - GetVelocity(); }

Vec3 SimpleVehicle::FleeForce(const Vec3& point) const { return (GetPosition() - point) - GetVelocity(); }

Vec3 SimpleVehicle::PursueForce(const SimpleVehicle& quarry, float maxPrediction) const {
  const Vec3 offset = quarry.GetPosition() - GetPosition();
  const float distance = Vec3Length(offset);
  if (distance == 0.0f) {
    return kZeroVector;
  }
  const Vec3 unitOffset = offset / distance;
  const float parallelness = Vec3Dot(GetForward(), quarry.GetForward());
  const float forwardness = Vec3Dot(GetForward(), unitOffset);
  const float speedNow = GetSpeed();
  float time = maxPrediction;
  if (speedNow > 0.0f) {
    time = distance / speedNow * kPursuitFactors[FactorIndex(forwardness)][FactorIndex(parallelness)];
    if (time > maxPrediction) {
      time = maxPrediction;
    }
  }
  return SeekForce(quarry.PredictPosition(time));
}
