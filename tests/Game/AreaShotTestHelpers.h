#pragma once
// Shared by the tests of the shots that act on an area or on the player:
// a small level with flat ground under real physics, its camera, the render
// task on the recording device, the particles manager with the types the
// shots lay, the weapons system, the game database and the scripts that
// hear the shots ("gamemenu", a "main" script and a target's own script).
// Objects are placed by the tests; shots that others fire are recorded.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../Physics/PhysicsTestHelpers.h"
#include "../Render/RenderTestSupport.h"
#include "../Script/ScriptTestHelpers.h"
#include "Core/GlobalTimer.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/Weapons/WeaponsFile.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "GameObjectTestHelpers.h"
#include "LevelTestHelpers.h"
#include "Render/PCamera.h"
#include "Render/PParticleRenderObject.h"
#include "Render/PParticlesManager.h"
#include "Script/ScriptManager.h"
#include "Sound/NSound.h"

// A shot that only notes where and which way it was launched, and is done
// at its first update: it stands for the effects the area shots fire.
class LaunchRecorder : public CPShot {
 public:
  struct Launched {
    std::string name;
    Vec3 position;
    Vec3 direction;
  };

  LaunchRecorder(const std::string& name, std::vector<Launched>& log) : CPShot(name), log(log) {}
  CPRef<CPShot> Clone() override { return CPRef<CPShot>(new LaunchRecorder(shotName, log)); }
  bool Update() override { return false; }
  void Launch(const Vec3& position, const Vec3& launchDirection, float, const CPRef<CPGameObject>&,
              const float*) override {
    log.push_back(Launched{shotName, position, launchDirection});
  }

  std::vector<Launched>& log;
};

class AreaShotFixture : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    deltaTime = 0.0f;
    timeScale = 1.0f;
    CNSound::SetFrequencyFactor(1.0f);
    scripts.FileScript("gamemenu", menu, {});
    scripts.FileScript("main", mainScript, {"main"});
    particles = new CPParticlesManager();
    LoadTypes(
        "sparks t.tga particle.fx 1 1 0 0 0\n"
        "smoke t.tga particle.fx 1 1 0 0 0\n"
        "gib1 t.tga particle.fx 1 1 0 0 0\n",
        false);
    LoadTypes("scorch t.tga particle.fx 2 2 0 0 0\nblood t.tga particle.fx 2 2 0 0 0\n", true);
    const std::string flames = "x;0.5;0;0\n";
    particles->LoadFlames(reinterpret_cast<const uint8_t*>(flames.data()), flames.size());
    weapons = new CPWeaponsSystem();
    level = std::make_unique<CPLevel>();
    level->sizeX = level->sizeY = 200.0f;
    level->MakeGrid();
    level->camera = new CPCamera();
    SetEye(Vec3(0.0f, -30.0f, 30.0f));
    physics = new CPPhysics();
    physics->AddTerrainMesh(MakeDemoTerrain(10, 10.0f, false));
    physics->Init();
  }

  void TearDown() override {
    weapons->ClearShots();
    placed.clear();
    level.reset();
    weapons = nullptr;
    physics = nullptr;
    particles = nullptr;
    IPMMObject::CollectGarbage();
    deltaTime = 0.0f;
    timeScale = 1.0f;
    CNSound::SetFrequencyFactor(1.0f);
    RenderFixture::TearDown();
  }

  void LoadTypes(const std::string& text, bool decals) {
    particles->LoadParticleTypes(reinterpret_cast<const uint8_t*>(text.data()), text.size(), decals);
  }
  // Living particles (or decals) of a type.
  size_t Particles(const std::string& type) const {
    const CPParticleRenderObject* found = particles->FindType(type);
    return found != nullptr ? found->particles.size() : 0;
  }
  const ParticleState& FirstParticle(const std::string& type) const {
    return particles->FindType(type)->particles.front();
  }

  void SetEye(const Vec3& eye) {
    CPRef<CPPerspectiveCamera> view = level->camera->GetPerspectiveCamera();
    view->eye = eye;
  }

  // A prototype from a weapons.dat line's parts, filed under its name.
  CPRef<CPShot> Define(const std::string& name, const std::string& type, const std::vector<std::string>& params) {
    std::string line;
    EXPECT_TRUE(WriteWeaponsLine(name, type, params, line)) << name;
    CPRef<CPShot> shot = weapons->CreateShot(name, type, ParseWeaponsLine(line).params);
    if (shot) {
      weapons->FilePrototype(shot);
    }
    return shot;
  }
  // A name whose launches are noted in `launched`.
  void Record(const std::string& name) {
    weapons->FilePrototype(CPRef<CPShot>(new LaunchRecorder(name, launched)));
  }
  size_t LaunchesOf(const std::string& name) const {
    size_t count = 0;
    for (const LaunchRecorder::Launched& entry : launched) {
      count += entry.name == name ? 1 : 0;
    }
    return count;
  }

  // Fires the name and answers the shot it launched.
  CPRef<CPShot> Fire(const std::string& name, const Vec3& at, const Vec3& direction = Vec3(0.0f, 0.0f, 1.0f)) {
    weapons->FireByName(name, at, direction, -1.0f, CPRef<CPGameObject>(), nullptr);
    const std::vector<CPRef<CPShot>>& live = weapons->GetLiveShots();
    return live.empty() ? CPRef<CPShot>() : live.back();
  }
  // One frame of the weapons system after frame seconds.
  void Step(float frame) {
    deltaTime = frame;
    weapons->Update();
  }
  bool IsLive(const CPRef<CPShot>& shot) const {
    for (const CPRef<CPShot>& live : weapons->GetLiveShots()) {
      if (live == shot) {
        return true;
      }
    }
    return false;
  }

  // A box of the half size in play near the centre of the level: an active
  // object (found by the sphere query), with a rigid body of the mass when
  // mass is not negative.
  CPRef<CPGameObject> PlaceBox(const std::string& name, const Vec3& at, float mass = 1.0f,
                               const Vec3& half = Vec3(0.5f, 0.5f, 0.5f)) {
    CPRef<CPGameObject> box = MakeBoxNode(name, Vec3(), half);
    box->SetPosition(at);
    if (mass >= 0.0f) {
      box->physics = MakeBoxData(box.Get(), half * 2.0f, mass);
    }
    box->UpdateTransform();
    if (box->physics) {
      physics->AddObject(box, true);
      box->physics->SetupRigidBody();
    }
    level->activeObjects.push_back(box);
    placed.push_back(box);
    return box;
  }
  // The same, driven by a recording enemy and listed with the enemies.
  CPRef<CPGameObject> PlaceEnemy(const std::string& name, const Vec3& at, RecordingEntity& enemy) {
    CPRef<CPGameObject> box = MakeBoxNode(name, Vec3(), Vec3(0.5f, 0.5f, 0.5f));
    box->SetPosition(at);
    box->UpdateTransform();
    box->SetAIEntity(&enemy);
    level->AddEnemyObject(box);
    placed.push_back(box);
    return box;
  }
  // The player's car, a 2 x 4 x 1 box.
  CPRef<CPPlayer> PlaceCar(const Vec3& at) { return PlaceBoxCar(*level, at); }

  Vec3 Velocity(const CPRef<CPGameObject>& object) const {
    return physics->GetWorld()->GetLinearVelocity(object->physics->rigidBody);
  }

  CPScriptManager scripts;
  CPRef<CPLuaScript> menu = MakeScript("gamemenu", "while true do Update() end");
  CPRef<CPLuaScript> mainScript = MakeScript("main", "while true do Update() end");
  CPRef<CPLuaScript> target = MakeScript("target", "while true do Update() end");
  CPGameData data;
  CPRef<CPParticlesManager> particles;
  CPRef<CPWeaponsSystem> weapons;
  CPRef<CPPhysics> physics;
  std::unique_ptr<CPLevel> level;
  std::vector<CPRef<CPGameObject>> placed;
  std::vector<LaunchRecorder::Launched> launched;
};
