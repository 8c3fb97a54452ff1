// How an enemy moves: wander, pursuit and evasion through its vehicle, and
// the steps that keep its model upright and facing the way it goes.
#include <algorithm>
#include <cmath>

#include "AI/AIWorld.h"
#include "AI/AI_Entity.h"
#include "AI/PAI.h"
#include "AI/SteeringMath.h"
#include "Game/World/PRayQuery.h"
#include "Physics/PPhysicData.h"
#include "Platform/Random.h"

namespace {

constexpr float kAvoidLookAhead = 3.0f;
// Avoidance counts twice as much as the behaviour force when Steer adds the two.
constexpr float kAvoidWeight = 2.0f;
// Per-step wander drift scales with dt: at dt 0.05 each wander value moves by at most 0.6.
constexpr float kWanderRate = 12.0f;
// Caps the look-ahead passed to PursueForce and PredictPosition.
constexpr float kLongestPrediction = 1.0f;
// GroundTest calls Righting only while the tilt stays under this angle.
constexpr float kRightingTilt = 0.2617994f;  // 15 degrees
constexpr float kRadiansToDegrees = 57.295776f;
constexpr float kRightingScale = 0.002f;
constexpr float kGroundReach = 0.5f;

const SimpleVehicle* TargetVehicle() {
  const AI_Task* task = AI_Task::GetInstance();
  return task != nullptr ? task->GetTarget().Get() : nullptr;
}

// A random step in [-step, step].
float RandomStep(float step) { return (2.0f * static_cast<float>(RandomInt()) / RANDOM_MAX - 1.0f) * step; }

// Rotates a direction by the model's orientation without translating it.
Vec3 TurnByOrientation(const CPGameObject& model, const Vec3& v) {
  return Vec3TransformNormal(v, MatrixRotationQuaternion(model.orientation));
}

}  // namespace

// The z component is dropped, so the combined force acts only in the ground plane.
void AI_Entity::Steer(const Vec3& behaviourForce, float dt) {
  const Vec3 avoid = AvoidObstacles(kAvoidLookAhead, height, model.Get());
  const Vec3 force(behaviourForce.x + kAvoidWeight * avoid.x, behaviourForce.y + kAvoidWeight * avoid.y, 0.0f);
  vehicle->ApplyForce(force, dt);
}

void AI_Entity::Wander(float dt) {
  if (!vehicle) {
    return;
  }
  const float step = kWanderRate * dt;
  // Clamping keeps both wander values in [-1, 1], so they form a bounded random walk that weights
  // the side and up axes.
  vehicle->wanderSide = std::clamp(vehicle->wanderSide + RandomStep(step), -1.0f, 1.0f);
  vehicle->wanderUp = std::clamp(vehicle->wanderUp + RandomStep(step), -1.0f, 1.0f);
  Steer(vehicle->GetSide() * vehicle->wanderSide + vehicle->GetUp() * vehicle->wanderUp, dt);
}

void AI_Entity::Pursue(float dt) {
  const SimpleVehicle* target = TargetVehicle();
  if (!vehicle || target == nullptr) {
    return;
  }
  // pursuitPrediction works only as a switch: nonzero passes the kLongestPrediction cap, zero
  // passes a cap of 0.
  const float cap = pursuitPrediction != 0.0f ? kLongestPrediction : 0.0f;
  Steer(vehicle->PursueForce(*target, cap), dt);
}

void AI_Entity::Evade(float dt) {
  const SimpleVehicle* target = TargetVehicle();
  if (!vehicle || target == nullptr) {
    return;
  }
  const float distance = Vec3Length(target->GetPosition() - vehicle->GetPosition());
  // Logs once, on the state's first step.
  if (stateTime == 0.0f) {
    LogEvent("evade, %.1f from the car", distance);
  }
  // A target on the enemy's own spot gives no direction to flee.
  Vec3 flee = kZeroVector;
  if (distance > 0.0f) {
    const float targetSpeed = target->GetSpeed();
    // Worked example: distance 5 and target speed 10 gives 0.5; speed 2 gives 2.5, clamped to 1; a
    // stopped target uses 1.
    float time = targetSpeed > 0.0f ? distance / targetSpeed : kLongestPrediction;
    time = std::min(time, kLongestPrediction);
    flee = vehicle->FleeForce(target->PredictPosition(time));
  }
  Steer(flee, dt);
}

bool AI_Entity::GroundTest() {
  if (!model || !vehicle) {
    return false;
  }
  // down is the model's local -z in world space, so for an upright model c is 1 and the tilt is 0.
  down = Vec3Normalize(TurnByOrientation(*model, Vec3(0.0f, 0.0f, -1.0f)));
  const float c = -down.z;
  tilt = std::fabs(c) < 0.0001f ? 0.0f : std::acos(std::clamp(c, -1.0f, 1.0f));
  if (tilt < kRightingTilt) {
    Righting();
  }
  IPAIWorld* world = GetAIWorld();
  if (world == nullptr) {
    return false;
  }
  // The test passes when IntersectRayWithPlayer reports a hit within half a unit below the model's
  // height along down; the player's own object is ignored.
  CPRayQuery query;
  query.origin = vehicle->GetPosition();
  query.direction = down;
  query.length = height + kGroundReach;
  query.ignored = CPRef<CPGameObject>(world->GetPlayerObject());
  return world->IntersectRayWithPlayer(query, true);
}

void AI_Entity::Righting() {
  CPPhysicData* physics = model ? model->physics.Get() : nullptr;
  if (physics == nullptr || physics->rigidBody == NO_PHYSICS_HANDLE) {
    return;
  }
  // At a 10 degree tilt (about 0.1745 rad) with tiltFactor 1, k is 0.02; the momentum points along
  // top crossed with +z, which turns the top back toward vertical.
  const float k = tilt * kRadiansToDegrees * (tiltFactor * kRightingScale);
  const Vec3 top = TurnByOrientation(*model, Vec3(0.0f, 0.0f, height));
  physics->SetAngularMomentum(Vec3(k * top.y, -k * top.x, 0.0f));
}

void AI_Entity::TurnModel(float angle) {
  if (!model) {
    return;
  }
  // Each child gets the target angle minus the root's own yaw about z relative to heading.
  const Vec3 rootFacing = FlattenDirection(TurnByOrientation(*model, heading));
  const float rootYaw = SignedAngleAboutZ(heading, rootFacing);
  const Quat turn = QuaternionRotationYawPitchRoll(0.0f, 0.0f, angle - rootYaw);
  for (const CPRef<CPGameObject>& child : model->children) {
    child->SetRotation(turn);
    child->UpdateTransform();
  }
}
