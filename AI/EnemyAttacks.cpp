// An enemy's attacks, timed by its animations: blows, the exploding kind and
// shots, and the chain of animations that keeps an attack going.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "AI/AIWorld.h"
#include "AI/AI_Entity.h"
#include "AI/SteeringMath.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PRayQuery.h"
#include "Physics/PPhysicData.h"
#include "Platform/Random.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NAudio.h"

namespace {

constexpr float kBlowHeight = 1.5f;
constexpr float kPushFactor = 3.0f;
constexpr float kAimHeight = 0.3f;
constexpr float kTwoPi = 6.2831855f;
constexpr int kShotgunPellets = 8;

// What a weapon kind fires at each strike.
struct WeaponShot {
  const char* kind;
  const char* shot;
  int count;
  float spread;  // 0: straight at the aim
};

constexpr WeaponShot kWeaponShots[] = {
    {"hmgun", "trasser22", 1, 0.1f},   {"hmgun2", "trasser222", 1, 0.1f}, {"rocket", "srocket2", 1, 0.0f},
    {"rocket2", "srocket3", 1, 0.0f},  {"plasma", "plazma_shot2", 1, 0.0f}, {"mgun", "trasser21", 1, 0.0f},
    {"lgun", "trasser21", 1, 0.0f},    {"shotgun", "trasser23", kShotgunPellets, 0.4f},
};

void FireShot(const std::string& shotName, const Vec3& position, const Vec3& direction) {
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    weapons->FireByName(shotName, position, direction, -1.0f, CPRef<CPGameObject>(), nullptr);
  }
}

// The turn that brings +y onto the unit aim. Straight along +y needs none;
// straight against it, a half turn about z.
Mat4 TurnOntoAim(const Vec3& aim) {
  const Vec3 axis(aim.z, 0.0f, -aim.x);
  if (Vec3LengthSq(axis) == 0.0f) {
    return aim.y >= 0.0f ? MatrixIdentity() : MatrixRotationAxis(Vec3(0.0f, 0.0f, 1.0f), kTwoPi * 0.5f);
  }
  return MatrixRotationAxis(axis, std::acos(std::clamp(aim.y, -1.0f, 1.0f)));
}

// A direction within spread of the unit aim, a random way round it.
Vec3 SpreadDirection(const Vec3& aim, float spread) {
  const float roll = RandomUnit() * spread;
  const float yaw = RandomUnit() * kTwoPi;
  const Vec3 cone = Vec3TransformNormal(Vec3(0.0f, 1.0f, 0.0f), MatrixRotationYawPitchRoll(yaw, 0.0f, roll));
  return Vec3TransformNormal(cone, TurnOntoAim(aim));
}

}  // namespace

void AI_Entity::PlayAnimation(const std::string& animationName, bool withReports, bool force, int32_t firstReport,
                              int32_t secondReport) {
  if (animationName == animation.name && !force) {
    return;
  }
  AnimationRequest request;
  request.name = animationName;
  if (withReports) {
    request.loopLimit = 1;
    request.firstReport = firstReport;
    request.secondReport = secondReport;
  }
  if (animationName == "death1" || animationName == "death2") {
    // The dying model's root stops being drawn as an animated object (it
    // becomes a group), so only the drawn body can tell when the death has
    // played through: it tells the root, which passes it on to the enemy.
    request.callback = model;
  }
  animation = request;
  if (model) {
    model->StartAnimation(request, false);
  }
}

void AI_Entity::OnAnimationEnd() {
  const std::string ended = animation.name;
  if (ended == "melee1" || ended == "melee2") {
    // Blows follow one another only in melee: a tipped enemy, whose state
    // plays no animation of its own, would otherwise chain them for ever.
    if (InMelee()) {
      // Only the two blows have attack records: larger counts pick among them.
      const int32_t count = std::clamp(meleeAnimationCount, 1, 2);
      const int32_t k = RandomInt() % count + 1;
      meleeAnimation = k == 1 ? "melee1" : "melee2";
      const AIAttack& attack = k == 1 ? melee1Attack : melee2Attack;
      PlayAnimation(meleeAnimation, true, true, attack.firstStrikeFrame, attack.secondStrikeFrame);
    }
    ChooseNextState();
  } else if (ended == "fire") {
    if (firePhase == 1) {
      PlayAnimation("fire", true, true, fireAttack.firstStrikeFrame, fireAttack.secondStrikeFrame);
      ChooseNextState();
    }
  } else if (ended == "fire_in") {
    PlayAnimation("fire", true, true, fireAttack.firstStrikeFrame, -1);
    firePhase = 1;
  } else if (ended == "fire_out") {
    EnterState(AI_STATE_PURSUIT);
    firePhase = 0;
  } else if (ended == "death1" || ended == "death2") {
    LogEvent("%s ended, lies still", ended.c_str());
    if (model) {
      model->collidable = false;
    }
    phaseTime = 0.0f;
  }
  soundStarted = false;
}

bool AI_Entity::InMelee() const { return currentState != nullptr && currentState->id == AI_STATE_MELEE; }

bool AI_Entity::Dying() const {
  return killed || dead || (currentState != nullptr && currentState->id == AI_STATE_DEATH);
}

void AI_Entity::OnAnimationFrame1(float /*value*/) { Strike(false); }

void AI_Entity::OnAnimationFrame2(float /*value*/) { Strike(true); }

void AI_Entity::Strike(bool second) {
  if (!vehicle) {
    return;
  }
  const float facing = SignedAngleAboutZ(heading, FlattenDirection(vehicle->GetForward()));
  const auto pointOf = [second](const AIAttack& attack) { return second ? attack.secondPoint : attack.firstPoint; };
  // A blow lands only in melee: a blow animation still playing after the
  // enemy left it strikes nothing.
  if (animation.name == "melee1" && InMelee()) {
    Blow(melee1Attack, pointOf(melee1Attack), "hit1", weaponKind == "explosion", facing);
  } else if (animation.name == "melee2" && InMelee()) {
    Blow(melee2Attack, pointOf(melee2Attack), "hit2", false, facing);
  } else if (animation.name == "fire" && !Dying()) {
    // The killing blow leaves "fire" playing until the death animation
    // starts at the enemy's next step: a corpse fires nothing.
    Shoot(pointOf(fireAttack), facing);
  }
}

void AI_Entity::Blow(const AIAttack& attack, const Vec3& point, const std::string& soundKey, bool explode,
                     float facing) {
  IPAIWorld* world = GetAIWorld();
  CPGameObject* player = world != nullptr ? world->GetPlayerObject() : nullptr;
  if (player == nullptr) {
    return;
  }
  const Vec3 own = vehicle->GetPosition();
  const Vec3 toPlayer = Vec3Normalize(player->position - own);
  CPRayQuery query;
  query.origin = Vec3(own.x, own.y, kBlowHeight);
  query.direction = FlattenDirection(toPlayer);
  query.length = Vec3Length(point) / AI_REACH_HIT_FACTOR;
  query.ignored = model;
  const bool hitPlayer = world->IntersectRayWithPlayer(query, true) && query.hitOwner.Get() == player;
  const Vec3 strike = TurnAboutZ(point, facing) + own;
  const Vec3 push = TurnAboutZ(attack.pushDirection, facing);

  if (explode) {
    LogEvent("blows itself up (rocket_exp2), %.1f from the car", Vec3Length(player->position - own));
    FireShot("rocket_exp2", strike, toPlayer);
    EnterState(AI_STATE_DEATH);
    ReleaseKind();
    if (!deathReported && !invisibleReported) {
      const Vec3 at = model ? model->position : own;
      char text[160];
      std::snprintf(text, sizeof(text), ",%f,%f,%f", at.x, at.y, at.z);
      if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
        scripts->SendCommandByCategory("level", "enemy_death", name + text);
      }
      deathReported = true;
    }
    return;
  }
  if (!hitPlayer) {
    LogEvent("%s misses the car", animation.name.c_str());
    return;
  }
  LogEvent("%s strikes the car: damage %.1f, push %.1f", animation.name.c_str(), attack.damage,
           attack.pushStrength * kPushFactor);
  if (CNAudio* audio = CNAudio::GetInstance()) {
    audio->PlaySoundByName(sounds[soundKey], false);
  }
  if (CPPhysicData* physics = player->physics.Get(); physics != nullptr && physics->rigidBody != NO_PHYSICS_HANDLE) {
    physics->ApplyImpulse(push * (attack.pushStrength * kPushFactor), strike);
  }
  player->Damage(strike, strike, attack.damage, false, false, false);
}

void AI_Entity::Shoot(const Vec3& point, float facing) {
  IPAIWorld* world = GetAIWorld();
  CPGameObject* player = world != nullptr ? world->GetPlayerObject() : nullptr;
  if (player == nullptr) {
    return;
  }
  const Vec3 muzzle = TurnAboutZ(point, facing) + vehicle->GetPosition();
  const Vec3 aim = Vec3Normalize(player->position + Vec3(0.0f, 0.0f, kAimHeight) - muzzle);
  for (const WeaponShot& weapon : kWeaponShots) {
    if (weaponKind != weapon.kind) {
      continue;
    }
    LogEvent("fires %d %s at the car %.1f away", weapon.count, weapon.shot, Vec3Length(player->position - muzzle));
    for (int shot = 0; shot < weapon.count; ++shot) {
      FireShot(weapon.shot, muzzle, weapon.spread > 0.0f ? SpreadDirection(aim, weapon.spread) : aim);
    }
    return;
  }
}
