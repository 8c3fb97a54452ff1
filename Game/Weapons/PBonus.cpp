/*
 * Launch resets a bonus to waiting and shows it. Update counts its lifetime and tests the player's
 * distance; once picked up, the bonus hides and gives its reward one update later, or for the time
 * kind drives the game's time scale and sound pitch down and back up. The given flag keeps Update
 * and OnDropped from granting twice.
 */
#include "Game/Weapons/PBonus.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/Weapons/ShotSupport.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NSound.h"

namespace {

// Fires with damage -1, no owner and no launcher speed; without a weapons system no effect
// appears.
void FireEffect(const std::string& name, const Vec3& at, const Vec3& direction) {
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    weapons->FireByName(name, at, direction, -1.0f, CPRef<CPGameObject>(), nullptr);
  }
}

void SendToDisplay(const std::string& command, const std::string& params) {
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByName("gamemenu", command, params);
  }
}

// The match is exact and case-sensitive: "Money" or "time " gives BONUS_NONE, which Grant ignores.
int KindOf(const std::string& text) {
  const struct {
    const char* word;
    int kind;
  } kinds[] = {{"time", BONUS_TIME}, {"money", BONUS_MONEY}, {"armor", BONUS_ARMOR}, {"super", BONUS_SUPER}};
  for (const auto& entry : kinds) {
    if (text == entry.word) {
      return entry.kind;
    }
  }
  return BONUS_NONE;
}

// The game runs, and every sound started from now on plays, at this speed.
void SetGameSpeed(float scale) {
  timeScale = scale;
  CNSound::SetFrequencyFactor(scale);
}

}  // namespace

bool CPBonus::SetParams(const std::vector<std::string>& params) {
  // Seven parameters at least; the seventh is not read here, and the shot base gets the whole
  // list.
  if (params.size() < GetParamCount()) {
    return false;
  }
  CopyModelInto(*this, params[0] + ".rdf");
  appearEffect = params[1];
  expireEffect = params[2];
  pickupEffect = params[3];
  // atof gives 0 for text that is no number, and a lifetime of 0 makes the bonus expire on its
  // first update.
  lifeTime = static_cast<float>(std::atof(params[4].c_str()));
  kindText = params[5];
  kind = KindOf(kindText);
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPBonus::Clone() {
  CPRef<CPBonus> copy(new CPBonus(shotName));
  CopySoundTo(*copy);
  copy->CopyFrom(CPRef<CPGameObject>(this));
  copy->appearEffect = appearEffect;
  copy->expireEffect = expireEffect;
  copy->pickupEffect = pickupEffect;
  copy->lifeTime = lifeTime;
  copy->timer = timer;
  copy->waiting = waiting;
  copy->given = given;
  copy->slowPhase = slowPhase;
  copy->slowScale = slowScale;
  copy->kind = kind;
  copy->kindText = kindText;
  return CPRef<CPShot>(copy.Get());
}

void CPBonus::Launch(const Vec3& at, const Vec3& launchDirection, float launchDamage, const CPRef<CPGameObject>&,
                     const float*) {
  timer = 0.0f;
  slowPhase = 0;
  slowScale = 1.0f;
  waiting = true;
  given = false;
  CPShot::Launch(at, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);
  // Placed at the launch point after the base launch, so it ends there; shown again, since a
  // pick-up hides it.
  SetPosition(at);
  UpdateTransform();
  visible = true;
  FireEffect(appearEffect, position, Vec3(0.0f, 0.0f, 1.0f));
}

bool CPBonus::Update() {
  if (!waiting) {
    if (kind == BONUS_TIME) {
      return StepSlowMotion();
    }
    Grant();
    return false;
  }
  // Expiry is tested before the pick-up, so a car arriving in the frame the lifetime runs out
  // finds nothing.
  timer += deltaTime;
  if (timer >= lifeTime) {
    LOG_PRINT(3, "Bonus %s (%s) expired unpicked after %.1f s\n", shotName.c_str(), kindText.c_str(),
              static_cast<double>(timer));
    FireEffect(expireEffect, position, Vec3(0.0f, 0.0f, 1.0f));
    return false;
  }
  const CPLevel* level = CPLevel::GetInstance();
  CPRef<CPPlayer> player = level != nullptr ? level->GetPlayer() : CPRef<CPPlayer>();
  if (player) {
    const float dx = player->position.x - position.x;
    const float dy = player->position.y - position.y;
    // Heights are ignored: 2 apart in x and 2 in y gives 8, not below 8, so no pick-up; 2 and 1.9
    // gives 7.61.
    if (dx * dx + dy * dy < PICKUP_DISTANCE_SQ) {
      FireEffect(pickupEffect, position, Vec3(0.0f, 0.0f, 5.0f));
      LOG_PRINT(3, "Bonus %s (%s) picked up\n", shotName.c_str(), kindText.c_str());
      // Returning true keeps the bonus for one more update, which gives the reward; timer restarts
      // at 0 for the slow motion.
      waiting = false;
      visible = false;
      timer = 0.0f;
    }
  }
  return true;
}

void CPBonus::Grant() {
  if (given) {
    return;
  }
  given = true;
  CPGameData* data = CPGameData::GetInstance();
  switch (kind) {
    case BONUS_MONEY:
      if (data != nullptr) {
        data->money += 100.0f;
        char text[64];
        std::snprintf(text, sizeof(text), "%f", static_cast<double>(data->money));
        SendToDisplay("change_money", text);
        LOG_PRINT(3, "Bonus %s: change_money %s\n", shotName.c_str(), text);
      }
      break;
    case BONUS_ARMOR: {
      const CPLevel* level = CPLevel::GetInstance();
      CPRef<CPPlayer> player = level != nullptr ? level->GetPlayer() : CPRef<CPPlayer>();
      if (player) {
        // An armour of 80 with a maximum of 100 becomes 100, not 130.
        player->armour = std::min(player->armour + 50.0f, player->maxArmour);
        SendToDisplay("update_game_interface", "");
      }
      break;
    }
    case BONUS_SUPER:
      if (data != nullptr) {
        // At 3 charges the count stays 3, but the display is still told to update.
        if (data->committedCar.superWeaponCount < MAX_SUPER_CHARGES) {
          data->committedCar.superWeaponCount += 1;
        }
        SendToDisplay("update_game_interface", "");
      }
      break;
    default:
      break;
  }
}

bool CPBonus::StepSlowMotion() {
  // The frame time is already slowed by the game's time scale: undone, it
  // is real time.
  const float real = deltaTime / slowScale;
  timer += real;
  switch (slowPhase) {
    case 0:
      // slowScale never falls below 0.5, so the division above never divides by zero; at 0.25 a
      // second, 1 falls to 0.5 in 2 s, when SLOW_FULL is also reached.
      slowScale -= SLOW_RATE * real;
      if (slowScale < SLOW_SCALE || timer >= SLOW_FULL) {
        slowScale = SLOW_SCALE;
        slowPhase = 1;
        LOG_PRINT(3, "Bonus %s: the game runs at half speed\n", shotName.c_str());
      }
      break;
    case 1:
      if (timer >= SLOW_HOLD_END) {
        slowPhase = 2;
      }
      break;
    default:
      slowScale += SLOW_RATE * real;
      // Rising at 0.25 a second from 18 s, the scale is back to 1 by 20 s and is set to exactly 1
      // before the bonus ends.
      if (slowScale > 1.0f || timer >= SLOW_END) {
        slowScale = 1.0f;
        SetGameSpeed(1.0f);
        LOG_PRINT(3, "Bonus %s: the game runs at full speed again\n", shotName.c_str());
        return false;
      }
      break;
  }
  SetGameSpeed(slowScale);
  return true;
}

void CPBonus::OnDropped() {
  if (!waiting && kind != BONUS_TIME) {
    // Picked up in the frame the level stopped: it counts all the same.
    Grant();
  }
  // Before the first slow-motion step slowScale is still 1, so IsSlowing is false and the
  // untouched speed is left alone.
  if (IsSlowing()) {
    slowScale = 1.0f;
    SetGameSpeed(1.0f);
    LOG_PRINT(3, "Bonus %s dropped while slowing: the game runs at full speed again\n", shotName.c_str());
  }
}
