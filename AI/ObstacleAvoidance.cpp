// Obstacle avoidance: the enemies go round crates and walls on their way.
#include <vector>

#include "AI/AIWorld.h"
#include "AI/AI_Entity.h"
#include "AI/PAI.h"
#include "AI/SteeringMath.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PRayQuery.h"

namespace {

// The name of the ground, which is never in the way.
const char* const kGroundName = "land";

struct Obstacle {
  CPGameObject* object = nullptr;
  float distance = 0.0f;
  Vec3 normal;
};

}  // namespace

Vec3 AI_Entity::AvoidObstacles(float lookAhead, float searchHeight, const CPGameObject* ownModel) {
  IPAIWorld* world = GetAIWorld();
  const AI_Task* task = AI_Task::GetInstance();
  if (!vehicle || world == nullptr) {
    return kZeroVector;
  }
  const float range = vehicle->GetSpeed() * lookAhead;
  if (range <= 0.0f) {
    return kZeroVector;
  }
  const Vec3 own = vehicle->GetPosition();
  const Vec3 centre(own.x, own.y, searchHeight);
  CPGameObject* player = world->GetPlayerObject();
  std::vector<CPRef<CPGameObject>> near;
  world->FindObjectsNear(centre, range, near);

  Obstacle nearest;
  for (const CPRef<CPGameObject>& object : near) {
    if (object.Get() == ownModel || object.Get() == player || !object->collidable || object->name == kGroundName) {
      continue;
    }
    const Vec3 toObject = object->position - centre;
    const float distance = Vec3Length(toObject);
    if (distance >= range) {
      continue;
    }
    CPRayQuery query;
    query.origin = centre;
    query.direction = Vec3Normalize(toObject);
    query.length = range;
    query.ignored = CPRef<CPGameObject>(player);
    if (!object->IntersectRay(query) || query.length <= 0.0f) {
      continue;
    }
    if (nearest.object == nullptr || query.length < nearest.distance) {
      // The box planes' normals carry the face's size: only the way it faces counts.
      const Vec3 normal = Vec3Normalize(Vec3(query.hitPlane.a, query.hitPlane.b, query.hitPlane.c));
      nearest = Obstacle{object.Get(), query.length, normal};
    }
  }
  if (nearest.object == nullptr || nearest.distance >= range) {
    if (avoiding != nullptr) {
      LogEvent("clear of %s", avoidingName.c_str());
      avoiding = nullptr;
    }
    return kZeroVector;
  }
  vehicle->OnAvoidObstacle(range);

  const float strength = vehicle->GetMaxForce() + vehicle->GetRadius();
  const Vec3 toTarget = task != nullptr ? task->GetTarget()->GetPosition() - own : kZeroVector;
  const float targetDistance = Vec3Length(toTarget);
  CPRayQuery line;
  line.origin = own;
  line.direction = targetDistance > 0.0f ? toTarget / targetDistance : toTarget;
  line.length = targetDistance;
  line.ignored = model;
  const bool inTheWay = world->IntersectRayWithPlayer(line, true) && line.hitOwner.Get() == nearest.object;
  if (nearest.object != avoiding) {
    avoiding = nearest.object;
    avoidingName = nearest.object->name;
    LogEvent("steers round %s, %.1f ahead, %s", avoidingName.c_str(), nearest.distance,
             inTheWay ? "in the way to the car" : "beside its way");
  }
  if (inTheWay) {
    // In the way to the player: step aside, off the line toward the player.
    const Vec3 toObstacle = nearest.object->position - own;
    const Vec3 lateral = toObstacle - ParallelComponent(toObstacle, line.direction);
    return Vec3Normalize(-lateral) * strength;
  }
  // Elsewhere: away from it, bent along the face that was hit.
  const Vec3 away = Vec3Normalize(own - nearest.object->position);
  return FlattenDirection(away + nearest.normal) * strength;
}
