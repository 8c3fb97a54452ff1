// The car script drives the player's car and works its weapons through
// these: the throttle and steering, the aim point every frame, the two
// triggers, and the weapon slots.
#include "Game/Script/PlayerFunctions.h"

#include "Game/Data/PGameData.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Sound/NAudio.h"
#include "Sound/NSound.h"

namespace {

constexpr int WEAPON_SLOTS = 3;

// Plays a sound of the sound list once from its start.
void PlayFromStart(const char* name) {
  CNAudio* audio = CNAudio::GetInstance();
  CPRef<CNSound> sound = audio != nullptr ? audio->GetSound(name) : CPRef<CNSound>();
  if (!sound) {
    return;
  }
  if (sound->IsPlaying()) {
    sound->Stop();
    sound->Rewind();
  }
  sound->Play(0, 0);
}

// Steps the slot by step (wrapping) to the next one that holds a weapon of
// the committed car; none when the car has no weapon at all.
void ChangeWeapon(CPPlayer& player, int step) {
  const CPGameData* data = CPGameData::GetInstance();
  const int old = player.weaponSlot;
  bool any = false;
  if (data != nullptr) {
    for (const std::string& weapon : data->committedCar.weapons) {
      any = any || !weapon.empty();
    }
  }
  if (!any) {
    player.weaponSlot = -1;
  } else {
    int slot = old;
    do {
      slot += step;
      if (slot < 0) {
        slot = WEAPON_SLOTS - 1;
      } else if (slot >= WEAPON_SLOTS) {
        slot = 0;
      }
    } while (data->committedCar.weapons[static_cast<size_t>(slot)].empty());
    player.weaponSlot = slot;
  }
  PlayFromStart(player.weaponSlot == old ? "undo_weapon" : "change_weapon");
  player.SelectWeapon();
}

}  // namespace

// SetCarParams(car, throttle, steering)
int LuaSetCarParams(lua_State* state) {
  CPPlayer* player = ToObject<CPPlayer>(state, 1);
  const float throttle = static_cast<float>(ReadNumber(state, 2));
  const float steering = static_cast<float>(ReadNumber(state, 3));
  if (player != nullptr) {
    player->SetCarParams(throttle, steering);
  }
  return 0;
}

// SetWeaponPos(x, y, z, target): the aim point of this frame; the weapon
// turns and fires only through it.
int LuaSetWeaponPos(lua_State* state) {
  const Vec3 aim(static_cast<float>(ReadNumber(state, 1)), static_cast<float>(ReadNumber(state, 2)),
                 static_cast<float>(ReadNumber(state, 3)));
  const CPRef<CPGameObject> target(ToObject<CPGameObject>(state, 4));
  if (CPLevel* level = CPLevel::GetInstance()) {
    level->SetWeaponPos(aim, target);
  }
  return 0;
}

int LuaSetShot(lua_State* state) {
  if (CPPlayer* player = ToObject<CPPlayer>(state, 1)) {
    player->SetShot(ReadFlag(state, 2));
  }
  return 0;
}

int LuaSetMineShot(lua_State* state) {
  if (CPPlayer* player = ToObject<CPPlayer>(state, 1)) {
    player->SetMineShot(ReadFlag(state, 2));
  }
  return 0;
}

int LuaSetPrevWeapon(lua_State* state) {
  if (CPPlayer* player = ToObject<CPPlayer>(state, 1)) {
    ChangeWeapon(*player, -1);
  }
  return 0;
}

int LuaSetNextWeapon(lua_State* state) {
  if (CPPlayer* player = ToObject<CPPlayer>(state, 1)) {
    ChangeWeapon(*player, 1);
  }
  return 0;
}
