// The player's weapon: mounting the selected one, turning it toward the aim
// and firing it; the ammunition between shots: mines dropped and reloaded,
// and the selected weapon's magazine refilled.
#include "Game/World/PPlayer.h"

#include <algorithm>
#include <cmath>

#include "Core/GeometryUtils.h"
#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Render/PMaterialManager.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

void CPPlayer::UpdateAmmunition(float seconds) {
  bool changed = false;
  if (mineMounted) {
    // A full load in ammunition units; the shares are single-precision, so
    // a load of 10 holds nine whole mines and a little less than the tenth.
    const float load = static_cast<float>(mineRecord.ammoCapacity) * capacityFactor;
    if (mineReloading) {
      mineAmmo = (load * mineAmmo + reloadFactor * mineRecord.ammoRegeneration * seconds) / load;
      if (mineAmmo > 1.0f) {
        mineAmmo = 1.0f;
        mineReloading = false;
      }
      changed = true;
    } else {
      mineCooldown -= seconds;
      if (mineTrigger && mineCooldown <= 0.0f) {
        // Counted in whole mines, not by comparing shares, so that the last
        // mine of a load is not lost to rounding.
        const int32_t perDrop = mineRecord.minesPerDrop;
        const float cost = static_cast<float>(perDrop) / load;
        if (WholeUnits(mineAmmo, load) >= perDrop) {
          mineCooldown = 1.0f / (fireRateFactor * mineRecord.dropRate);
          mineAmmo = std::max(mineAmmo - cost, 0.0f);
          if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
            weapons->FireByName(mineShotName, Vec3TransformCoord(MINE_DROP_POINT, worldMatrix),
                                Vec3TransformNormal(MINE_DROP_DIRECTION, worldMatrix), -1.0f, CPRef<CPGameObject>(),
                                nullptr);
          }
        }
        if (WholeUnits(mineAmmo, load) < perDrop) {
          mineReloading = true;
        }
        changed = true;
      }
    }
  }

  if (weaponReloading) {
    // A slot outside the three counts as none.
    if (weaponSlot < 0 || weaponSlot >= static_cast<int>(ammo.size()) || ammo[weaponSlot] >= 1.0f) {
      weaponReloading = false;
    } else {
      const float magazine = static_cast<float>(weaponRecord.ammoCapacity) * capacityFactor;
      float& share = ammo[weaponSlot];
      share = std::min((magazine * share + reloadFactor * weaponRecord.ammoRegeneration * seconds) / magazine, 1.0f);
      changed = true;
    }
  }

  if (changed) {
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      scripts->SendCommandByName("gamemenu", "update_game_interface", "");
    }
  }
}

int CPPlayer::WholeUnits(float share, float load) {
  constexpr float kForgiven = 0.001f;
  return std::max(0, static_cast<int>(std::floor(share * load + kForgiven)));
}

namespace {

const char* const kFlareSuffixes[] = {"_01", "_02", "_03"};

// The world position of a node: the translation of its world matrix.
Vec3 WorldPosition(const CPGameObject& node) {
  return Vec3(node.worldMatrix.m[3][0], node.worldMatrix.m[3][1], node.worldMatrix.m[3][2]);
}

}  // namespace

int CPPlayer::WeaponKindOf(const std::string& itemName) {
  if (itemName == "lgun" || itemName == "mgun" || itemName == "mgun2x") {
    return WEAPON_GUN;
  }
  if (itemName == "lgun2x") {
    return WEAPON_GUN_DOUBLE;
  }
  if (itemName == "hmgun") {
    return WEAPON_HEAVY_GUN;
  }
  if (itemName == "ssrlauncher") {
    return WEAPON_SHORT_ROCKET;
  }
  if (itemName == "rlauncher") {
    return WEAPON_ROCKET;
  }
  if (itemName == "plasma") {
    return WEAPON_PLASMA;
  }
  if (itemName == "shotgun" || itemName == "autoshotgun") {
    return WEAPON_SHOTGUN;
  }
  if (itemName == "gauss") {
    return WEAPON_GAUSS;
  }
  if (itemName == "firethrower") {
    return WEAPON_FLAME;
  }
  return WEAPON_NONE;
}

void CPPlayer::SelectWeapon() {
  if (dead) {
    return;
  }
  if (weaponModel) {
    weaponModel->visible = false;
  }
  // What flames touched is burnt by the flame thrower in hand, the frame
  // they touch it; a flame thrower taken up again burns nothing from before.
  burnSet.clear();
  // Until a weapon is mounted there is none in hand: no record, no kind, no
  // muzzle flashes, whatever model a script hands the car later.
  weaponModel = nullptr;
  for (CPRef<CPGameObject>& flare : flares) {
    flare = nullptr;
  }
  weaponRecord = WeaponRecord();
  weaponKind = WEAPON_NONE;
  if (weaponSlot >= 0 && weaponSlot < static_cast<int>(ammo.size())) {
    const CPGameData* data = CPGameData::GetInstance();
    weaponName = data != nullptr ? data->committedCar.weapons[static_cast<size_t>(weaponSlot)] : std::string();
    const WeaponRecord* record = data != nullptr ? data->FindWeapon(weaponName) : nullptr;
    CPRef<CPGameObject> model = FindChild(weaponName);
    std::array<CPRef<CPGameObject>, 4> found;
    found[0] = FindChild("flare_" + weaponName);
    for (size_t i = 1; i < found.size(); ++i) {
      found[i] = FindChild("flare_" + weaponName + kFlareSuffixes[i - 1]);
    }
    const bool flaresFound = std::all_of(found.begin(), found.end(), [](const auto& flare) { return bool(flare); });
    // The shots divide by the magazine and the rates: a weapon that cannot
    // be fired or reloaded is not mounted at all, nor one whose shots cost
    // nothing (it would fire without end) or add to the magazine.
    if (record == nullptr || !model || !flaresFound) {
      LOG_PRINT(0, "Player: the weapon %s has no %s; it is not mounted\n", weaponName.c_str(),
                record == nullptr ? "record" : (!model ? "node on the car" : "muzzle flashes on the car"));
    } else if (record->ammoCapacity <= 0 || record->fireRate <= 0.0f || record->ammoRegeneration <= 0.0f ||
               record->shotsPerFire <= 0) {
      LOG_PRINT(0, "Player: the weapon %s has magazine %d, fire rate %f, reload %f and %d a shot; it is not mounted\n",
                weaponName.c_str(), record->ammoCapacity, record->fireRate, record->ammoRegeneration,
                record->shotsPerFire);
    } else {
      weaponModel = model;
      weaponModel->visible = true;
      weaponRecord = *record;
      flares = found;
      for (const CPRef<CPGameObject>& flare : flares) {
        flare->visible = false;
      }
      flareIndex = 3;
      flareVisible = false;
      weaponKind = WeaponKindOf(weaponName);
      if (ammo[static_cast<size_t>(weaponSlot)] < 0.0f) {
        weaponReloading = true;
      }
    }
  }
  UpdateWeapons(lastAim, CPRef<CPGameObject>());
}

void CPPlayer::SetShot(bool pressed) {
  weaponTrigger = pressed && weaponSlot >= 0 && !weaponReloading;
  if (weaponTrigger && weaponKind == WEAPON_FLAME) {
    burnTimer = 0.0f;
  }
}

void CPPlayer::SetMineShot(bool pressed) { mineTrigger = pressed && mineMounted && !mineReloading; }

void CPPlayer::UpdateWeapons(const Vec3& aim, const CPRef<CPGameObject>& target) {
  if (dead) {
    return;
  }
  lastAim = aim;
  if (!weaponModel) {
    return;
  }
  const float seconds = deltaTime;
  if (weaponKind == WEAPON_FLAME) {
    // A broken clock must not hold the burn loop for ever.
    burnTimer = std::isfinite(burnTimer - seconds) ? burnTimer - seconds : 0.0f;
    while (burnTimer <= 0.0f) {
      for (const auto& entry : burnSet) {
        const CPRef<CPGameObject>& object = entry.second;
        object->Damage(object->position, object->position - position, weaponRecord.damage, false, false, false);
        object->Ignite();
      }
      burnTimer += BURN_INTERVAL;
    }
    burnSet.clear();
  } else {
    // Flames still in the air after a change of weapon burn nothing.
    burnSet.clear();
  }

  if (weaponKind == WEAPON_HEAVY_GUN && weaponTrigger) {
    barrelSpin += 10.5f * seconds;
    if (CPRef<CPGameObject> barrels = weaponModel->GetChild("stvol")) {
      barrels->SetRotation(QuaternionRotationAxis(Vec3(0.0f, 1.0f, 0.0f), barrelSpin));
    }
  }

  const bool targetHasBody = target && target->physics && target->physics->HasBody();
  const Vec3 mount = Vec3TransformCoord(weaponModel->position, worldMatrix);
  const Vec3 rest = Vec3TransformNormal(Vec3(0.0f, -1.0f, 0.0f), worldMatrix);
  Vec3 d(aim.x - mount.x, aim.y - mount.y, (targetHasBody ? target->collisionBox.centre.z : aim.z) - mount.z);
  const Vec3 n = Vec3Normalize(Vec3(d.x, d.y, 0.0f));
  const Vec3 g = Vec3Normalize(Vec3(rest.x, rest.y, 0.0f));
  const float s = n.x * g.y - n.y * g.x;
  const float yaw = SafeAcos(n.x * g.x + n.y * g.y) * (s > 0.0f ? -1.0f : 1.0f);

  // The rocket launcher lobs its rockets: the steeper of the two elevations
  // that reach the aim with gravity 9.8 at speed 17.
  float elevation = 0.0f;
  if (weaponKind == WEAPON_ROCKET) {
    const float range = std::sqrt(d.x * d.x + d.y * d.y);
    const float x = std::min(1.0f, 9.8f * range * 0.0034602077f);
    elevation = 1.5707964f - 0.5f * std::asin(x);
    weaponModel->SetRotation(QuaternionRotationMatrix(MatrixRotationX(-elevation) * MatrixRotationZ(yaw)));
  } else {
    weaponModel->SetRotation(QuaternionRotationAxis(Vec3(0.0f, 0.0f, 1.0f), yaw));
  }
  weaponModel->UpdateTransform();
  if (!targetHasBody) {
    d.z = 0.0f;
  }

  if (laserSight) {
    const CPRef<CPGameObject>& flare = flares[static_cast<size_t>(flareIndex) % flares.size()];
    DrawLaserSight(flare ? WorldPosition(*flare) : mount, d);
  }

  // A weapon that was refused has no magazine and fires nothing, whatever
  // model stands in its place.
  if (weaponReloading || !weaponTrigger || !(weaponCooldown < 0.0f) || weaponRecord.ammoCapacity <= 0) {
    return;
  }
  // Counted in whole rounds, as the mines are: a magazine of 3 spent a
  // third at a time leaves a hair under a third after two shots, and its
  // third round must still fire.
  const size_t slot = static_cast<size_t>(weaponSlot);
  const float load = static_cast<float>(weaponRecord.ammoCapacity) * capacityFactor;
  const int32_t perShot = weaponRecord.shotsPerFire;
  const float cost = static_cast<float>(perShot) / load;
  const float left = std::max(ammo[slot] - cost, 0.0f);
  if (WholeUnits(ammo[slot], load) >= perShot) {
    if (const CPRef<CPGameObject>& shown = flares[static_cast<size_t>(flareIndex)]) {
      shown->visible = false;
    }
    flareIndex = (flareIndex + 1) % static_cast<int>(flares.size());
    const CPRef<CPGameObject>& flare = flares[static_cast<size_t>(flareIndex)];
    if (flare) {
      flare->visible = true;
    }
    flareTimer = FLARE_TIME;
    flareVisible = true;
    const CPCar* vehicle = static_cast<const CPCar*>(car.Get());
    launcherSpeed = vehicle != nullptr ? vehicle->speed : 0.0f;
    FireWeapon(flare ? WorldPosition(*flare) : mount, Vec3Normalize(d), elevation);
    if (weaponKind != WEAPON_NONE) {
      weaponCooldown = 1.0f / (fireRateFactor * weaponRecord.fireRate);
      ammo[slot] = left;
    }
  }
  if (WholeUnits(left, load) < perShot) {
    weaponReloading = true;
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      scripts->SendCommandByName("gamemenu", "update_game_interface", "");
    }
  }
}
