// Starting a loaded level and stopping a running one.
#include <cstdio>

#include "AI/PAI.h"
#include "AI/PEnemyList.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Task.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PPlayer.h"
#include "Physics/PPhysics.h"
#include "Render/PParticlesManager.h"
#include "Render/PRender.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace {

constexpr int IDENTITY_LAYER = 17;
constexpr int MODEL_LAYER = 20;
// Where the starting time bonus lies from the car.
const Vec3 TIME_BONUS_OFFSET(10.0f, 10.0f, 0.0f);

void AddToKernel(IPTask* task) {
  CPKernel* kernel = CPKernel::GetInstance();
  if (kernel != nullptr && task != nullptr) {
    kernel->AddTask(CPRef<IPTask>(task));
  }
}

void SendToGameMenu(const char* command, const std::string& params) {
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByName("gamemenu", command, params);
  }
}

void ClearParticles() {
  if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
    particles->ClearAll();
  }
}

}  // namespace

void CPLevel::Start() {
  // A level runs once per loading: a second start would leave the first
  // start's tasks running beside new ones, each stepping the level, and
  // nothing could stop them before the level is gone.
  if (IsRunning()) {
    LOG_PRINT(0, "Level: it already runs; a second start is refused\n");
    return;
  }
  // The first frame after a long load counts as empty, and the load is not
  // counted in the frame after it either.
  if (CPGlobalTimer* timer = CPGlobalTimer::GetInstance()) {
    timer->RestartFrame();
  }
  deltaTime = 0.0f;

  AI_Task* ai = AI_Task::GetInstance();
  CPPhysics* physics = CPPhysics::GetInstance();
  if (ai != nullptr) {
    ai->SetPriority(AI_PRIORITY);
  }
  if (physics != nullptr) {
    physics->SetPriority(PHYSICS_PRIORITY);
    AddToKernel(physics);
  }
  if (camera) {
    camera->AttachToLayer(SHADOW_LAYER);
  }
  if (CPRender* render = CPRender::GetInstance()) {
    const Mat4 identity;
    render->SetLayerTransform(&identity, IDENTITY_LAYER);
    shadowMatrix =
        MatrixShadow(Vec4(sunDirection.x, sunDirection.y, sunDirection.z, 0.0f), Plane(0.0f, 0.0f, -1.0f, 0.0f));
    render->SetLayerTransform(&shadowMatrix, SHADOW_LAYER);
    // The shadows are drawn again through the same matrix after the ground,
    // and what follows them is drawn untransformed again.
    render->SetLayerTransform(&shadowMatrix, SHADE_LAYER);
    render->SetLayerTransform(&identity, MODEL_LAYER);
  }

  lightUpdater = nullptr;
  lightUpdater = new CPObjUpdater(this, &CPLevel::AddSunLight);
  lightUpdater->SetPriority(LIGHT_PRIORITY);
  AddToKernel(lightUpdater.Get());
  frameUpdater = nullptr;
  frameUpdater = new CPObjUpdater(this, &CPLevel::OnFrame);
  frameUpdater->SetPriority(FRAME_PRIORITY);
  AddToKernel(frameUpdater.Get());
  AddToKernel(ai);

  if (player) {
    player->Activate(OBJECT_PRIORITY);
  }
  if (levelModel) {
    levelModel->Activate(OBJECT_PRIORITY);
  }

  nextCheckpoint = 0;
  LOG_PRINT(3, "CHEECKPOINTS %d\n", static_cast<int>(checkpoints.size()));
  if (!checkpoints.empty()) {
    currentCheckpoint = checkpoints.front().object;
    if (currentCheckpoint) {
      currentCheckpoint->visible = true;
    }
  } else {
    currentCheckpoint = nullptr;
  }
  levelTime = START_TIME;

  // The shots are made now, while the level loads, rather than at the
  // first fire of the mission.
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    weapons->LoadPendingDefinitions();
  }
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance(); weapons != nullptr && player) {
    weapons->FireByName("time_bonus", player->position + TIME_BONUS_OFFSET, Vec3(0.0f, 0.0f, 1.0f), -1.0f,
                        CPRef<CPGameObject>(), nullptr);
  }
  CPGameData* data = CPGameData::GetInstance();
  char text[128];
  std::snprintf(text, sizeof(text), "%f", data != nullptr ? data->money : 0.0f);
  SendToGameMenu("set_money", text);
  SendToGameMenu("init_game_interface", "");
  if (data != nullptr && !data->committedCar.engine.empty()) {
    if (const EngineRecord* engine = data->FindEngine(data->committedCar.engine)) {
      std::snprintf(text, sizeof(text), "%f,%f,%f", engine->carParam1, engine->carParam2, engine->carParam3);
      if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
        scripts->SendCommandByName("jeep", "set_car_params", text);
      }
    }
  }
}

void CPLevel::Stop() {
  ClearParticles();
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    weapons->ClearShots();
    weapons->ClearShots();
  }
  if (levelModel) {
    levelModel->Deactivate();
  }
  // The objects in play go to sleep as they leave it, so that none of their
  // tasks runs on with the level gone.
  for (const CPRef<CPGameObject>& object : activeObjects) {
    object->Deactivate();
  }
  activeObjects.clear();
  if (player) {
    player->Deactivate();
  }
  if (AI_Task* ai = AI_Task::GetInstance()) {
    ai->GetEnemyList()->RemoveAll();
    if (ai->IsStarted()) {
      ai->Stop();
    }
  }
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->Stop();
  }
  if (root) {
    root->DeactivateObjects();
  }
  if (frameUpdater) {
    frameUpdater->Stop();
  }
  if (lightUpdater) {
    lightUpdater->Stop();
  }
  lightUpdater = nullptr;
  frameUpdater = nullptr;
  FreeGrid();
  ClearParticles();
}
