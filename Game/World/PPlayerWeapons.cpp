// The player's ammunition between shots: mines dropped and reloaded, and the
// selected weapon's magazine refilled.
#include "Game/World/PPlayer.h"

#include <algorithm>

#include "Game/Weapons/PWeaponsSystem.h"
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
        const float cost = static_cast<float>(mineRecord.minesPerDrop) / load;
        if (mineAmmo >= cost) {
          mineCooldown = 1.0f / (fireRateFactor * mineRecord.dropRate);
          mineAmmo -= cost;
          if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
            weapons->FireByName(mineShotName, Vec3TransformCoord(MINE_DROP_POINT, worldMatrix),
                                Vec3TransformNormal(MINE_DROP_DIRECTION, worldMatrix), -1.0f, CPRef<CPGameObject>(),
                                nullptr);
          }
        }
        if (mineAmmo < cost) {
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
