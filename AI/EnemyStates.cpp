// The enemy's state machine: how it chooses between wander, pursuit, fire,
// melee, evasion and death, and what each state does on a step.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "AI/AIWorld.h"
#include "AI/AI_Entity.h"
#include "AI/PAI.h"
#include "AI/SteeringMath.h"
#include "Game/World/PRayQuery.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NAudio.h"

namespace {

constexpr float kReachRayHeight = 1.5f;
constexpr float kFireMargin = 2.0f;
constexpr float kProgressInterval = 0.75f;
constexpr float kLeastProgress = 1.0f;
constexpr int32_t kFireLoopReport = 20;
constexpr float kStillTime = 4.0f;
constexpr float kSinkSpeed = 0.3f;
constexpr float kSinkTime = 10.0f;
constexpr float kUprightDownZ = -0.98f;
// How near the car's side an enemy counts as standing at the car (beyond its
// own half width), and the pace at which a striker steps up to it.
constexpr float kCarContactMargin = 0.4f;
constexpr float kStepUpSpeed = 2.0f;

void ClearShadows(CPGameObject& object) {
  object.castsShadow = false;
  for (const CPRef<CPGameObject>& child : object.children) {
    ClearShadows(*child);
  }
}

}  // namespace

void AI_Entity::ChangeState() {
  if (vehicle) {
    vehicle->SetSpeed(0.0f);
  }
  soundStarted = false;
}

void AI_Entity::ChooseNextState() {
  if (life <= 0.0f) {
    return;
  }
  if (currentState == nullptr) {
    EnterState(AI_STATE_PURSUIT);
    return;
  }
  IPAIWorld* world = GetAIWorld();
  CPGameObject* player = world != nullptr ? world->GetPlayerObject() : nullptr;
  if (player == nullptr || !model) {
    stateTime = 0.0f;
    return;
  }
  const int32_t current = currentState->id;
  int32_t next = current;
  const Vec3 offset = player->position - model->position;
  const float d = Vec3Length(offset);
  const Vec3 toPlayer = Vec3Normalize(offset);

  // How far the car's near side is: the ray meets the car alone.
  CPRayQuery reachRay;
  reachRay.origin = Vec3(model->position.x, model->position.y, kReachRayHeight);
  reachRay.direction = FlattenDirection(toPlayer);
  reachRay.length = 2.0f * d;
  reachRay.ignored = model;
  player->IntersectRay(reachRay);
  bool reach = false;
  if (canMelee) {
    float r = Vec3Length(melee1Attack.firstPoint);
    if (meleeAnimationCount > 1) {
      r = std::min(r, Vec3Length(melee2Attack.firstPoint));
    }
    reach = reachRay.length * AI_REACH_HIT_FACTOR <= r;
  }

  CPRayQuery sightRay;
  sightRay.origin = model->position;
  sightRay.direction = toPlayer;
  sightRay.length = d;
  sightRay.ignored = model;
  const bool sight = world->IntersectRayWithPlayer(sightRay, true) && sightRay.hitOwner.Get() == player;

  switch (current) {
    case AI_STATE_WANDER:
    case AI_STATE_EVASION:
      if (d > giveUpDistance) {
        next = AI_STATE_DEATH;
        gaveUp = true;
      } else {
        next = AI_STATE_PURSUIT;
      }
      ChangeState();
      break;
    case AI_STATE_PURSUIT:
      if (d > giveUpDistance) {
        next = AI_STATE_DEATH;
        gaveUp = true;
      } else if (!canMelee && d < keepAwayDistance) {
        next = AI_STATE_EVASION;
      } else if (canMelee && reach) {
        next = AI_STATE_MELEE;
      } else if (canFire && d + kFireMargin < fireRange && sight) {
        phaseTime = 0.0f;
        next = AI_STATE_FIRE;
      } else {
        break;
      }
      ChangeState();
      break;
    case AI_STATE_FIRE:
    case AI_STATE_5:
      if (!canMelee && d < keepAwayDistance) {
        next = AI_STATE_EVASION;
      } else if (canMelee && reach) {
        next = AI_STATE_MELEE;
      } else if (d < fireRange && sight) {
        next = AI_STATE_FIRE;
      } else if (!(d == fireRange && sight)) {
        next = AI_STATE_PURSUIT;
      }
      if (next != current) {
        ChangeState();
      }
      break;
    case AI_STATE_MELEE:
    case AI_STATE_6:
      next = reach ? AI_STATE_MELEE : canFire ? AI_STATE_FIRE : AI_STATE_PURSUIT;
      if (next != current) {
        ChangeState();
      }
      break;
    default:
      break;
  }
  if (next != current) {
    LogEvent("%s -> %s, %.1f from the car%s", AIStateName(current), AIStateName(next), d,
             gaveUp ? ", gives up" : "");
  }
  EnterState(next);
}

void AI_Entity::RunState(float dt) {
  if (dead) {
    RunDeadStep(dt);
    return;
  }
  if (!model || !vehicle) {
    return;
  }
  // Made while the game was paused, when the physics makes no bodies: the
  // body comes with the first step that runs (without it the enemy would
  // stand still, be driven through and shrug off every blast).
  if (CPPhysicData* physics = model->physics.Get(); physics != nullptr && !physics->HasBody()) {
    if (CPPhysics* task = CPPhysics::GetInstance()) {
      task->AddMovingObject(model);
      physics->AddToPhysics();
    }
  }
  if (model->position.z < 0.0f) {
    // Fell out of the world.
    LogEvent("fell out of the world");
    gaveUp = true;
    StartDeath();
    remove = true;
    return;
  }
  travelled += Vec3Length(position - model->position);
  previousPosition = position;
  position = model->position;
  vehicle->position = position;

  CPPhysicData* physics = model->physics.Get();
  if (!GroundTest()) {
    if (killed) {
      // Killed while knocked over: a body on its side or its back finds no
      // ground along its own down and gets no righting, so it would never
      // reach its death state and would be counted among the living for
      // good. It dies where it lies.
      StartDeath();
      return;
    }
    if (physics != nullptr && model->position.z < 2.0f * height) {
      physics->holdFlag = false;
    }
    Righting();
    IPAIWorld* world = GetAIWorld();
    const CPGameObject* player = world != nullptr ? world->GetPlayerObject() : nullptr;
    if (player != nullptr && Vec3Length(player->position - model->position) > giveUpDistance && !invisibleReported &&
        !deathReported) {
      LogEvent("off the ground and left behind");
      gaveUp = true;
      StartDeath();
      remove = true;
    }
    return;
  }
  if (physics != nullptr) {
    physics->holdFlag = true;
  }
  RunLivingState(dt);
  DriveBody();
}

void AI_Entity::RunLivingState(float dt) {
  const AI_Task* task = AI_Task::GetInstance();
  const auto faceTarget = [this, task]() {
    if (task != nullptr) {
      vehicle->SetForward(Vec3Normalize(task->GetTarget()->GetPosition() - vehicle->GetPosition()));
    }
  };
  switch (currentState != nullptr ? currentState->id : -1) {
    case AI_STATE_WANDER:
      Wander(dt);
      PlayAnimation("run", false, false, -1, -1);
      PlayStateSound("run");
      break;
    case AI_STATE_PURSUIT:
      PlayAnimation("run", false, false, -1, -1);
      PlayStateSound("run");
      Pursue(dt);
      phaseTime += dt;
      if (phaseTime > kProgressInterval) {
        if (travelled < kLeastProgress) {
          // Stuck: wander off a while, keeping the vehicle's speed.
          LogEvent("stuck (%.2f covered), pursuit -> wander", travelled);
          EnterState(AI_STATE_WANDER);
          soundStarted = false;
        }
        phaseTime = 0.0f;
        travelled = 0.0f;
      }
      break;
    case AI_STATE_FIRE:
      faceTarget();
      if (firePhase == 0) {
        PlayAnimation("fire_in", true, true, kFireLoopReport, -1);
      } else if (firePhase == 1) {
        PlayAnimation("fire", true, true, fireAttack.firstStrikeFrame, fireAttack.secondStrikeFrame);
      } else if (firePhase == 2) {
        PlayAnimation("fire_out", true, true, kFireLoopReport, -1);
      }
      PlayStateSound("fire");
      break;
    case AI_STATE_MELEE: {
      faceTarget();
      const AIAttack& attack = meleeAnimation == "melee1" ? melee1Attack : melee2Attack;
      PlayAnimation(meleeAnimation, true, true, attack.firstStrikeFrame, attack.secondStrikeFrame);
      PlayStateSound(meleeAnimation);
      break;
    }
    case AI_STATE_DEATH:
      StartDeath();
      break;
    case AI_STATE_EVASION:
      Evade(dt);
      PlayAnimation("run", false, false, -1, -1);
      PlayStateSound("run");
      break;
    default:
      break;
  }
}

void AI_Entity::DriveBody() {
  const Vec3 flat = FlattenDirection(vehicle->GetForward());
  const float angle = SignedAngleAboutZ(heading, flat);
  CPPhysicData* physics = model->physics.Get();
  if (down.z < kUprightDownZ && !dead) {
    TurnModel(angle);
    if (physics != nullptr && physics->rigidBody != NO_PHYSICS_HANDLE) {
      physics->storedLinearVelocity = HoldVelocity(flat * vehicle->GetSpeed());
    }
  } else if (physics != nullptr) {
    physics->holdFlag = false;
  }
}

bool AI_Entity::FindCarSide(Vec3& toCar, float& gap) const {
  IPAIWorld* world = GetAIWorld();
  CPGameObject* player = world != nullptr ? world->GetPlayerObject() : nullptr;
  if (player == nullptr || !model) {
    return false;
  }
  toCar = player->position - model->position;
  toCar.z = 0.0f;
  const float distance = Vec3Length(toCar);
  if (distance <= 0.0f) {
    return false;
  }
  toCar = toCar / distance;
  CPRayQuery side;
  side.origin = Vec3(model->position.x, model->position.y, player->position.z);
  side.direction = toCar;
  side.length = distance;
  side.ignored = model;
  if (!player->IntersectRay(side)) {
    return false;
  }
  gap = side.length;
  return true;
}

// The hold keeps the body at its velocity whatever it runs into, so a body
// held at running speed against the car pushes it with all the force the
// hold needs: a pursuing striker shoved a parked car across the level. Once
// the enemy stands at the car (the car's side within the enemy's own half
// width and a margin), the part of the velocity that points into the car
// is dropped: the enemy may go round the car and strike it, not lean on it.
// A striker steps up to the car until it stands there: it chose to strike
// where its reach ray first met the car, which may be short of where its
// blows land, and standing still it would swing at the air.
Vec3 AI_Entity::HoldVelocity(const Vec3& running) const {
  Vec3 toCar;
  float gap = 0.0f;
  const CPPhysicData* physics = model ? model->physics.Get() : nullptr;
  if (physics == nullptr || !FindCarSide(toCar, gap)) {
    return running;
  }
  const bool atCar = gap <= 0.5f * std::max(physics->boxSize1, physics->boxSize3) + kCarContactMargin;
  Vec3 velocity = running;
  if (!atCar && currentState != nullptr && currentState->id == AI_STATE_MELEE) {
    velocity = toCar * std::min(speed, kStepUpSpeed);
  }
  const float pressing = Vec3Dot(velocity, toCar);
  if (atCar && pressing > 0.0f) {
    velocity = velocity - toCar * pressing;
  }
  return velocity;
}

void AI_Entity::RunDeadStep(float dt) {
  if (!gaveUp) {
    phaseTime += dt;
    if (phaseTime > kStillTime && model) {
      if (sinkTime == 0.0f) {
        LogEvent("lay still %.1f s, sinks", phaseTime);
      }
      sinkTime += dt;
      ClearShadows(*model);
      model->SetPosition(model->position - Vec3(0.0f, 0.0f, dt * kSinkSpeed));
      model->UpdateTransform();
      if (sinkTime > kSinkTime) {
        LogEvent("sank %.1f s, removed", sinkTime);
        remove = true;
      }
    }
  } else if (!remove) {
    StartDeath();
    remove = true;
  }
}

void AI_Entity::StartDeath() {
  life = 0.0f;
  if (gaveUp && !invisibleReported && !deathReported) {
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      scripts->SendCommandByCategory("level", "enemy_invisible", name);
    }
    LogEvent("vanishes (enemy_invisible)");
    ReleaseKind();
    invisibleReported = true;
  }
  // Drawn every time, so the shared sequence moves the same way.
  const int n = RandomInt() % 2 + 1;
  if (!dead && !gaveUp) {
    const std::string deathName = n == 1 ? "death1" : "death2";
    LogEvent("dies (%s)", deathName.c_str());
    PlayAnimation(deathName, true, false, -1, -1);
    PlayStateSound(deathName);
  }
  dead = true;
  if (!model) {
    return;
  }
  if (CPPhysicData* physics = model->physics.Get()) {
    physics->holdFlag = false;
    physics->RemoveFromPhysics();
  }
  if (CPPhysics* world = CPPhysics::GetInstance()) {
    world->DeactivateObject(model);
  }
  model->collidable = false;
  model->renderKind = RENDER_KIND_GROUP;
}

void AI_Entity::PlayStateSound(const std::string& key) {
  CNAudio* audio = CNAudio::GetInstance();
  if (soundKey != key) {
    const auto playing = sounds.find(soundKey);
    if (playing != sounds.end() && audio != nullptr) {
      audio->StopSoundByName(playing->second);
    }
  }
  soundKey = key;
  const auto wanted = sounds.find(key);
  if (!soundStarted && wanted != sounds.end()) {
    soundStarted = true;
    if (audio != nullptr) {
      audio->PlaySoundAt(wanted->second, model ? model->position : position);
    }
  }
}
