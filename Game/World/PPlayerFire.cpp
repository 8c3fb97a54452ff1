// What each kind of weapon fires, and the flame thrower's flames.
#include <cmath>

#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Game/World/PRayQuery.h"
#include "Platform/Random.h"
#include "Render/PParticlesManager.h"
#include "Sound/NSound.h"

namespace {

constexpr float TWO_PI = 6.2831855f;
// How far each machine-gun round and each shotgun pellet may stray from the
// line of fire, and how low the shotgun holds its aim.
constexpr float HEAVY_GUN_SPREAD = 0.1f;
constexpr float SHOTGUN_SPREAD = 0.4f;
constexpr float SHOTGUN_DROP = -0.2f;
// The flame: its speed, how far each of its three turns may stray, its life.
constexpr char FLAME_PARTICLE[] = "firethrower";
constexpr float FLAME_SPEED = 25.0f;
constexpr float FLAME_STRAY = 0.1f;
constexpr float FLAME_LIFE = 0.8f;
constexpr float FLAME_LIFE_SPREAD = 0.3f;
constexpr float FLAME_DEAD_AGE = 1000.0f;

// A direction inside the cone of the given half-angle around the axis that
// A turns (0, 1, 0) onto: the first draw sets the angle off the axis, the
// second the direction round it.
Vec3 ConeDirection(const Mat4& turn, float spread) {
  const float u1 = RandomUnit();
  const float u2 = RandomUnit();
  const Mat4 stray = MatrixRotationYawPitchRoll(TWO_PI * u2, 0.0f, spread * u1);
  return Vec3TransformNormal(Vec3(0.0f, 1.0f, 0.0f), stray * turn);
}

// The turn of (0, 1, 0) about (d.z, 0, -d.x) by acos(d.y).
Mat4 TurnOnto(const Vec3& d) { return MatrixRotationAxis(Vec3(d.z, 0.0f, -d.x), std::acos(std::fmax(-1.0f, std::fmin(1.0f, d.y)))); }

}  // namespace

void CPPlayer::FireWeapon(const Vec3& muzzle, Vec3 direction, float elevation) {
  CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance();
  const float damage = weaponRecord.damage;
  const CPRef<CPGameObject> owner = weaponModel;
  auto fire = [&](const char* name, const Vec3& from, const Vec3& along) {
    if (weapons != nullptr) {
      weapons->FireByName(name, from, along, damage, owner, &launcherSpeed);
    }
  };
  switch (weaponKind) {
    case WEAPON_GUN:
    case WEAPON_GUN_DOUBLE:
      fire("trasser11", muzzle, direction);
      EjectShell(weaponModel);
      break;
    case WEAPON_HEAVY_GUN: {
      const Mat4 turn = TurnOnto(direction);
      for (int i = 0; i < 2; ++i) {
        fire("trasser12", muzzle, ConeDirection(turn, HEAVY_GUN_SPREAD));
      }
      EjectShell(weaponModel);
      break;
    }
    case WEAPON_SHORT_ROCKET:
      fire("srocket1", muzzle, direction);
      break;
    case WEAPON_ROCKET:
      // The rocket reads its third component as the elevation angle.
      fire("rocket1", muzzle, Vec3(direction.x, direction.y, elevation));
      break;
    case WEAPON_PLASMA:
      // The charge places itself from the muzzle-flash node it is handed.
      if (weapons != nullptr) {
        weapons->FireByName("plazma", Vec3(), Vec3(0.0f, -1.0f, 0.0f), damage,
                            flares[static_cast<size_t>(flareIndex)], &launcherSpeed);
      }
      break;
    case WEAPON_SHOTGUN: {
      // Held low, and left so: the cone leans toward the ground.
      direction.z = SHOTGUN_DROP;
      const Mat4 turn = TurnOnto(direction);
      for (int i = 0; i < weaponRecord.shotsPerFire; ++i) {
        fire("trasser13", muzzle, ConeDirection(turn, SHOTGUN_SPREAD));
        EjectShell(weaponModel);
      }
      break;
    }
    case WEAPON_GAUSS:
      fire("gauss1", muzzle, direction);
      break;
    case WEAPON_FLAME:
      EmitFlame(muzzle, direction);
      if (flameSound) {
        flameSound->Play(0, 0);
      }
      break;
    default:
      break;
  }
}

void CPPlayer::EmitFlame(const Vec3& muzzle, const Vec3& direction) {
  const float roll = 2.0f * FLAME_STRAY * RandomUnit() - FLAME_STRAY;
  const float pitch = 2.0f * FLAME_STRAY * RandomUnit() - FLAME_STRAY;
  const float yaw = 2.0f * FLAME_STRAY * RandomUnit() - FLAME_STRAY;
  const Vec3 strayed = Vec3TransformNormal(direction, MatrixRotationYawPitchRoll(yaw, pitch, roll));
  // The flame leaves with the car's own motion.
  const CPLevel* level = CPLevel::GetInstance();
  const float speed = level != nullptr ? level->carSpeed : 0.0f;
  Vec3 carMotion = Vec3TransformNormal(Vec3(0.0f, -1.0f, 0.0f), worldMatrix) * speed;
  if (throttle <= 0.0f) {
    carMotion = carMotion * -1.0f;
  }
  ParticleDesc flame;
  flame.name = FLAME_PARTICLE;
  flame.position = muzzle;
  flame.velocity = strayed * FLAME_SPEED + carMotion;
  flame.sizeBase = 0.0f;
  flame.sizeGrowth = 0.0f;
  flame.life = FLAME_LIFE + FLAME_LIFE_SPREAD * RandomUnit();
  flame.fade = false;
  flame.callback = &CPPlayer::OnFlameParticle;
  flame.userObject = CPRef<IPMMObject>(this);
  if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
    particles->AddParticle(flame);
  }
}

void CPPlayer::OnFlameParticle(IPMMObject* userObject, Vec3* position) {
  auto* player = dynamic_cast<CPPlayer*>(userObject);
  CPLevel* level = CPLevel::GetInstance();
  if (player == nullptr || level == nullptr || position == nullptr) {
    return;
  }
  ParticleState* particle = ParticleFromPosition(position);
  std::vector<CPRef<CPGameObject>> near;
  level->FindObjectsNear(particle->position, particle->size, near);

  const Vec3 travel = particle->position - particle->startPosition;
  CPRayQuery query;
  query.ignored = CPRef<CPGameObject>(player);
  query.origin = particle->startPosition;
  query.direction = Vec3Normalize(travel);
  query.length = Vec3Length(travel);
  if (level->IntersectRayWithPlayer(query, true) && query.hitOwner) {
    player->burnSet.try_emplace(query.hitOwner.Get(), query.hitOwner);
    // Flames stop at walls and targets.
    particle->age = FLAME_DEAD_AGE;
  }
  for (const CPRef<CPGameObject>& object : near) {
    if (object.Get() != player) {
      player->burnSet.try_emplace(object.Get(), object);
    }
  }
}
