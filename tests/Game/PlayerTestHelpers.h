#pragma once
// Shared by the player tests: a car with a vehicle to receive its drive, the
// script "gamemenu" to hear its commands, and a game database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Script/ScriptTestHelpers.h"
#include "Core/GlobalTimer.h"
#include "Game/Data/PGameData.h"
#include "Game/World/PPlayer.h"
#include "GameObjectTestHelpers.h"
#include "Physics/PCar.h"
#include "Physics/PPhysics.h"
#include "Script/ScriptManager.h"

// A command heard by "gamemenu" and the time of the step that sent it.
struct TimedCommand {
  float time = 0.0f;
  std::string text;
};

class PlayerFixture : public ::testing::Test {
 protected:
  PlayerFixture() {
    manager.FileScript("gamemenu", menu, {});
    player = new CPPlayer();
    player->car = new CPCar(player.Get());
  }
  ~PlayerFixture() override {
    player = nullptr;
    physics = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
    weaponDamageFactor = 1.0f;
  }

  // The drive the physics car last received.
  float Drive() const { return static_cast<const CPCar*>(player->car.Get())->throttle; }

  // Steps the car frames times at frame seconds a step, the clock starting
  // at start; every command "gamemenu" hears, but "change_money", with the
  // time of its step.
  std::vector<TimedCommand> Run(int frames, float frame, float start = 0.0f) {
    std::vector<TimedCommand> heard;
    deltaTime = frame;
    for (int i = 1; i <= frames; ++i) {
      player->Step();
      for (const std::string& text : TakeCommands(*menu)) {
        if (text.rfind("change_money", 0) != 0) {
          heard.push_back(TimedCommand{start + static_cast<float>(i) * frame, text});
        }
      }
    }
    return heard;
  }

  CPScriptManager manager;
  CPRef<CPLuaScript> menu = MakeScript("gamemenu", "while true do Update() end");
  CPGameData data;
  CPRef<CPPhysics> physics{new CPPhysics()};
  CPRef<CPPlayer> player;
};
