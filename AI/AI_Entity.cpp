#include "AI/AI_Entity.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "AI/AIWorld.h"
#include "AI/PAI.h"
#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// The name the debug dump gives the current state.
const char* StateName(const AIState* state) { return state == nullptr ? "" : AIStateName(state->id); }

void Fire(const std::string& shotName, const Vec3& position, const Vec3& direction) {
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    weapons->FireByName(shotName, position, direction, -1.0f, CPRef<CPGameObject>(), nullptr);
  }
}

}  // namespace

AI_Entity::AI_Entity(const std::string& name, const Vec3& position, const Vec3& heading)
    : heading(Vec3Normalize(Vec3(heading.x, heading.y, 0.0f))),
      position(position),
      previousPosition(position),
      name(name) {
  AddState(AI_STATE_WANDER, AI_WANDER_DURATION);
  AddState(AI_STATE_PURSUIT, AI_PURSUIT_DURATION);
  AddState(AI_STATE_EVASION, AI_EVASION_DURATION);
  AddState(AI_STATE_FIRE, AI_FIRE_DURATION);
  AddState(AI_STATE_MELEE, AI_MELEE_DURATION);
  AddState(AI_STATE_DEATH, AI_DEATH_DURATION);
  AddState(AI_STATE_5, AI_IDLE_STATE_DURATION);
  AddState(AI_STATE_6, AI_IDLE_STATE_DURATION);
  AddState(AI_STATE_7, AI_IDLE_STATE_DURATION);
}

AI_Entity::~AI_Entity() {
  if (model && model->GetAIEntity() == this) {
    model->SetAIEntity(nullptr);
  }
}

template <class Source>
void AI_Entity::TakeKindParameters(const Source& source) {
  giveUpDistance = source.giveUpDistance;
  fireRange = source.fireRange;
  keepAwayDistance = source.keepAwayDistance;
  canFire = source.canFire;
  canMelee = source.canMelee;
  weaponKind = source.weaponKind;
  meleeAnimationCount = source.meleeAnimationCount;
  height = source.height;
  speed = source.speed;
  tiltFactor = source.tiltFactor;
  melee1Attack = source.melee1Attack;
  melee2Attack = source.melee2Attack;
  fireAttack = source.fireAttack;
  hitEffect = source.hitEffect;
  reward = source.reward;
}

void AI_Entity::MakeVehicle() {
  vehicle = new SimpleVehicle();
  vehicle->SetSpeed(0.0f);
  vehicle->SetMaxSpeed(speed);
  vehicle->SetMaxForce(speed);
  vehicle->SetPosition(position);
  vehicle->SetForward(heading);
}

void AI_Entity::InitFromKind(const AIKind& kind) {
  life = kind.life;
  maxLife = kind.life;
  TakeKindParameters(kind);
  MakeVehicle();
  // A prototype draws whether its kind pursues a predicted position. Live
  // enemies are not given the result (they pursue the present position),
  // but the draw stays: it moves the shared random sequence.
  pursuitPrediction = canMelee && RandomInt() % 2 == 0 ? 1.0f : 0.0f;
  for (const auto& [key, sound] : kind.sounds) {
    sounds[key] = sound;
  }
}

CPRef<AI_Entity> AI_Entity::CreateEnemy(float x, float y) const {
  if (!model) {
    LOG_PRINT(0, "AI: the kind %s has no model; no enemy made\n", name.c_str());
    return CPRef<AI_Entity>();
  }
  const CPGameData* data = CPGameData::GetInstance();
  const float bornLife = life * (data != nullptr ? data->enemyLifeFactor : 1.0f);
  // An enemy born without life (a kind of life 0 in ai.dat, or an enemy
  // life factor of 0 in coeff.dat) would never choose a state: it would
  // stand for good among the living, holding the mission's next enemies back.
  if (!(bornLife > 0.0f) || !std::isfinite(bornLife)) {
    LOG_PRINT(0, "AI: an enemy of the kind %s would be born with a life of %g; no enemy made\n", name.c_str(),
              static_cast<double>(bornLife));
    return CPRef<AI_Entity>();
  }
  CPRef<AI_Entity> enemy(new AI_Entity(name, position, heading));
  enemy->life = bornLife;
  enemy->maxLife = enemy->life;
  enemy->TakeKindParameters(*this);
  enemy->MakeVehicle();

  CPRef<CPGameObject> body(new CPGameObject(name));
  body->CopyFrom(model);
  body->SetPosition(x, y, height);
  body->UpdateTransform();
  // Moving first: the body is then made as one whose pose is written back.
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->AddMovingObject(body);
    physics->AddObject(body, true);
  }
  if (IPAIWorld* world = GetAIWorld()) {
    world->AddEnemyObject(body);
  }
  enemy->SetModel(body);
  for (const auto& [key, sound] : sounds) {
    enemy->sounds[key] = sound;
  }
  return enemy;
}

void AI_Entity::SetModel(const CPRef<CPGameObject>& newModel) {
  model = newModel;
  if (!model) {
    return;
  }
  model->SetAIEntity(this);
  // A model without a physics description simply has no body to hold.
  if (CPPhysicData* physics = model->physics.Get()) {
    physics->holdRequest = true;
    if (physics->rigidBody != NO_PHYSICS_HANDLE) {
      physics->storedLinearVelocity = Vec3(0.0f, 0.0f, 0.0f);
    }
    physics->SetupRigidBody();
  }
  if (vehicle) {
    const Vec3& half = model->collisionBox.halfSize;
    vehicle->SetRadius(std::max(half.x, std::max(half.y, half.z)));
  }
}

void AI_Entity::Update(float dt) {
  if (updateSkip) {
    updateSkip = false;
    return;
  }
  updateSkip = true;
  if (currentState == nullptr) {
    ChooseNextState();
    return;
  }
  RunState(dt);
  if (currentState == nullptr) {
    // The behaviour left no state: the next step chooses one.
    return;
  }
  if (stateTime >= currentState->duration) {
    ChooseNextState();
  } else {
    stateTime += dt;
  }
}

void AI_Entity::Damage(const Vec3& hitPoint, const Vec3& direction, float amount, bool noHitEffect, bool oilOnly,
                       bool ramming) {
  if (dead) {
    return;
  }
  if (ramming) {
    if (life > AI_RAM_LIFE_LIMIT) {
      return;
    }
    // A ram that hurts takes its amount twice: here and below.
    life -= amount;
  }
  CPPhysicData* physics = model ? model->physics.Get() : nullptr;
  if (physics != nullptr) {
    physics->holdFlag = false;
  }
  if (!oilOnly || hitEffect == "oil1") {
    life -= amount;
    if (!noHitEffect) {
      Fire(hitEffect, hitPoint, -direction * amount);
    }
  }
  if (life > 0.0f) {
    return;
  }
  if (!killed) {
    OnKilled();
  }
  // Every blow that finds the enemy without life (until its behaviour
  // marks it dead) starts its death over.
  killed = true;
  EnterState(AI_STATE_DEATH);
}

void AI_Entity::OnKilled() {
  LogEvent("killed, reward %d", reward);
  ReleaseKind();
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->money += static_cast<float>(reward);
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      char text[64];
      std::snprintf(text, sizeof(text), "%f", data->money);
      scripts->SendCommandByName("gamemenu", "change_money", text);
    }
    // Held between 0 and the largest score: a large reward near the top
    // must not wrap round, and a kind that costs points leaves no debt.
    data->score = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(data->score) + reward, 0, std::numeric_limits<int32_t>::max()));
  }
  if (gibOnDeath && hitEffect == "blood1") {
    BurstIntoDebris();
  }
  if (!invisibleReported && !deathReported) {
    const Vec3 at = model ? model->position : position;
    char text[160];
    std::snprintf(text, sizeof(text), ",%f,%f,%f", at.x, at.y, at.z);
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      scripts->SendCommandByCategory("level", "enemy_death", name + text);
    }
    deathReported = true;
  }
}

void AI_Entity::ReleaseKind() {
  if (kindReleased) {
    return;
  }
  kindReleased = true;
  if (AI_Task* task = AI_Task::GetInstance()) {
    task->ReleaseKindCount(name);
  }
}

void AI_Entity::BurstIntoDebris() {
  Vec3 origin = position;
  if (model) {
    model->visible = false;
    origin = model->position;
  }
  origin.z += height;
  const int count = 5 + RandomInt() % 5;
  // Each piece flies off turned a random way further from the one before.
  Vec3 direction(0.0f, 0.0f, 1.0f);
  for (int piece = 0; piece < count; ++piece) {
    const float roll = static_cast<float>(RandomInt()) * kTwoPi / static_cast<float>(RANDOM_MAX);
    const float pitch = static_cast<float>(RandomInt()) * kTwoPi / static_cast<float>(RANDOM_MAX);
    const float yaw = static_cast<float>(RandomInt()) * kTwoPi / static_cast<float>(RANDOM_MAX);
    direction = Vec3TransformNormal(direction, MatrixRotationYawPitchRoll(yaw, pitch, roll));
    Fire(RandomInt() % 2 != 0 ? "gib1" : "gib2", origin, direction);
  }
}

void AI_Entity::Dump() const {
  LOG_PRINT(1, "name: %s\nposition: %f, %f, %f\nlife: %f\ndead: %s\nfalling: %s\n", name.c_str(), position.x,
            position.y, position.z, life, dead ? "yes" : "no", "no");
  LOG_PRINT(1, "state: %s\n", StateName(currentState));
}

void AI_Entity::LogEvent(const char* format, ...) const {
  if (!CPLog::GetInstance().IsOn()) {
    return;
  }
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  const Vec3 at = model ? model->position : position;
  LOG_PRINT(1, "AI: %s %d at %.1f, %.1f, %.1f: %s\n", name.c_str(), serial, at.x, at.y, at.z, text);
}
