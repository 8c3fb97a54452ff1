/*
 * Runs the player's car each frame and keeps its engine sounds in step with the throttle. The
 * constructor takes the three engine sounds from the sound list and starts the idle hum.
 * SetCarParams switches between idle and the rising note when the throttle crosses zero, and Step
 * starts the running hum once that note ends. Step also heats or cools the engine and hands the
 * physics car a weaker drive once it has overheated. It runs the reloads, hides the muzzle flash,
 * regenerates armour and credits money.
 */
#include "Game/World/PPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"
#include "Render/PMaterialManager.h"
#include "Render/PParticlesManager.h"
#include "Render/PRenderObject.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NAudio.h"
#include "Sound/NSound.h"

namespace {

// The brass case: how fast it leaves, how it falls, its size and life.
constexpr char SHELL_PARTICLE[] = "gilze";
// Given in the weapon node's frame; EjectShell turns it by the node's world matrix before use.
const Vec3 SHELL_DIRECTION(-1.0f, 0.0f, 2.0f);
constexpr float SHELL_SPEED = 4.0f;
const Vec3 SHELL_GRAVITY(0.0f, 0.0f, -24.8f);
constexpr float SHELL_SIZE = 0.2f;
constexpr float SHELL_LIFE = 1.0f;

// With no audio system this gives an empty reference, which StopSound and PlaySound ignore, so
// callers need no checks of their own.
CPRef<CNSound> NamedSound(const char* name) {
  CNAudio* audio = CNAudio::GetInstance();
  return audio != nullptr ? audio->GetSound(name) : CPRef<CNSound>();
}

void StopSound(const CPRef<CNSound>& sound) {
  if (sound) {
    sound->Stop();
  }
}

void PlaySound(const CPRef<CNSound>& sound, int flags) {
  if (sound) {
    sound->Play(0, flags);
  }
}

void SendToGameMenu(const char* command, const std::string& params) {
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByName("gamemenu", command, params);
  }
}

// The engine sounds are the sound list's, one set for every car: the car
// made last holds them. An older car is only freed at the next collection,
// which may come after a new level's car has started its hum.
const CPPlayer* engineSoundsHolder = nullptr;

}  // namespace

CPPlayer::CPPlayer() : CPGameObject("PLAYER") {
  engineSoundsHolder = this;
  motorLow = NamedSound("motor_low");
  motorMed = NamedSound("motor_med");
  motorHigh = NamedSound("motor_high");
  PlaySound(motorLow, DSBPLAY_LOOPING);
}

CPPlayer::~CPPlayer() {
  // The engine sounds belong to the sound list and outlive the car: they
  // must not go on humming once the car is gone, unless a newer car has
  // taken them over.
  if (engineSoundsHolder != this) {
    return;
  }
  engineSoundsHolder = nullptr;
  // The flame thrower's sound is stopped with the engine sounds, so a burn cut short by the car's
  // end does not keep playing.
  for (const CPRef<CNSound>* sound : {&motorLow, &motorMed, &motorHigh, &flameSound}) {
    StopSound(*sound);
  }
}

void CPPlayer::Step() {
  if (dead) {
    return;
  }
  const float seconds = deltaTime;
  UpdateEngineTemperature(seconds);

  // The temperature is capped at 1, so only a fully hot engine loses power: a throttle of 1 then
  // drives at 0.4, and full power returns as soon as it cools below 1.
  const float power = engineTemperature < 1.0f ? 1.0f : OVERHEATED_POWER;
  // UpdateWeapons fires only once this has dropped below 0, and then sets it again from the fire
  // rate.
  weaponCooldown -= seconds;
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->SetCarDrive(CPRef<CPGameObject>(this), power * throttle, steering);
  }

  UpdateAmmunition(seconds);

  if (flareVisible && weaponSlot >= 0) {
    flareTimer -= seconds;
    if (flareTimer <= 0.0f) {
      // The modulo keeps the index inside the four flashes, and the null check covers a weapon
      // that SelectWeapon refused.
      if (const CPRef<CPGameObject>& flare = flares[static_cast<size_t>(flareIndex) % flares.size()]) {
        flare->visible = false;
      }
      flareVisible = false;
    }
  }

  // motorMed was started without looping, so it ends by itself; an absent motorMed counts as
  // ended, and the looping high hum takes over.
  if (motorHandOver && !(motorMed && motorMed->IsPlaying())) {
    StopSound(motorMed);
    PlaySound(motorHigh, DSBPLAY_LOOPING);
    motorHandOver = false;
  }

  armour += seconds * armourRegen;
  if (armour > maxArmour) {
    armour = maxArmour;
  }

  if (CPGameData* data = CPGameData::GetInstance()) {
    data->money += seconds * moneyRate;
    char text[64];
    // The display gets the money as text on every step, whether or not it changed.
    std::snprintf(text, sizeof(text), "%f", data->money);
    SendToGameMenu("change_money", text);
  }
}

void CPPlayer::UpdateEngineTemperature(float seconds) {
  const float before = engineTemperature;
  // Any non-zero throttle heats the engine, reverse included. With a heatRate of 0.5, a cold
  // engine reaches 1 after 2 seconds.
  if (std::fabs(throttle) > 0.0f) {
    engineTemperature = std::min(engineTemperature + seconds * engineRecord.heatRate, 1.0f);
  } else {
    engineTemperature = std::max(engineTemperature - seconds * engineRecord.coolRate, 0.0f);
  }
  const char* warning = nullptr;
  // The display is told only when the temperature crosses 0.8 in either direction, once per
  // crossing rather than every frame.
  if (before < WARNING_TEMPERATURE && engineTemperature >= WARNING_TEMPERATURE) {
    warning = "1";
  } else if (before >= WARNING_TEMPERATURE && engineTemperature < WARNING_TEMPERATURE) {
    warning = "0";
  }
  if (warning != nullptr) {
    LOG_PRINT(3, "Player: engine_temp %s at temperature %.3f\n", warning, engineTemperature);
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      scripts->SendCommandByName("gamemenu", "engine_temp", warning);
    }
  }
}

void CPPlayer::SetCarParams(float newThrottle, float newSteering) {
  const bool wasMoving = throttle != 0.0f;
  steering = newSteering;
  throttle = newThrottle;
  const bool moving = throttle != 0.0f;
  // Only a move across zero changes the sounds.
  if (moving == wasMoving) {
    return;
  }
  if (moving) {
    StopSound(motorHigh);
    StopSound(motorLow);
    // Played without looping so that it ends and Step's hand-over can follow.
    PlaySound(motorMed, 0);
    motorHandOver = true;
  } else {
    StopSound(motorMed);
    StopSound(motorHigh);
    PlaySound(motorLow, DSBPLAY_LOOPING);
  }
}

void CPPlayer::EjectShell(const CPRef<CPGameObject>& weaponNode) {
  if (!weaponNode) {
    return;
  }
  const Vec3 direction = Vec3TransformNormal(SHELL_DIRECTION, weaponNode->worldMatrix);
  const float u1 = RandomUnit();
  const float u2 = RandomUnit();
  CPParticlesManager* particles = CPParticlesManager::GetInstance();
  if (particles == nullptr) {
    return;
  }
  ParticleDesc shell;
  shell.name = SHELL_PARTICLE;
  const Mat4& world = weaponNode->worldMatrix;
  // The shell starts at the translation row of the node's world matrix.
  shell.position = Vec3(world.m[3][0], world.m[3][1], world.m[3][2]);
  shell.velocity = direction * (SHELL_SPEED + u1);
  shell.acceleration = SHELL_GRAVITY;
  shell.sizeBase = SHELL_SIZE;
  shell.sizeGrowth = 0.0f;
  shell.life = SHELL_LIFE + u2;
  shell.fade = false;
  particles->AddParticle(shell);
}
