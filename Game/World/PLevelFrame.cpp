// The running level's frame: the clock, the physical objects moving in and
// out of play around the car, the car's step, the camera and the listener,
// the current checkpoint, and the drawing of what the camera sees.
#include <cmath>
#include <cstdio>

#include "Core/GeometryUtils.h"
#include "Core/GlobalTimer.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PPlayer.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Render/PCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"
#include "Sound/NAudio.h"

namespace {

// A checkpoint is passed within this squared distance in x and y.
constexpr float CHECKPOINT_REACH_SQUARED = 8.0f;
constexpr float CAMERA_TARGET_HEIGHT = 0.1f;
constexpr float ZOOM_PER_SPEED = -0.01f;

// Reach is a square, not a circle: each axis is tested on its own, edges included, so an object at
// (PLAYER_REACH, PLAYER_REACH) from the centre is still in reach.
bool InReach(const Vec3& position, const Vec3& centre) {
  return std::fabs(position.x - centre.x) <= CPLevel::PLAYER_REACH &&
         std::fabs(position.y - centre.y) <= CPLevel::PLAYER_REACH;
}

// Without a script manager, the command is dropped.
void SendToCategory(const char* category, const char* command, const std::string& params) {
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByCategory(category, command, params);
  }
}

}  // namespace

void CPLevel::OnFrame() {
  // The clock runs down even for a level whose load failed; levelFailed makes the failure command
  // go out once, and the time is held at zero from then on.
  levelTime -= deltaTime;
  if (levelTime < 0.0f && !levelFailed) {
    levelTime = 0.0f;
    SendToCategory("main", "level_failed", "");
    levelFailed = true;
  }
  // A level whose load failed has nothing else to run.
  if (!player || !camera) {
    return;
  }
  // Objects change between active and waiting around the car's position before this step, while
  // the branch activity below uses the position after it.
  UpdateDynamicObjects();
  player->Step();
  const Vec3 position = player->position;
  if (root) {
    root->UpdateActivity(position.x, position.y, PLAYER_REACH);
  }
  camera->SetTarget(Vec3(position.x, position.y, CAMERA_TARGET_HEIGHT));

  // The listener rides in the car, facing the way it faces.
  const Mat4 rotation = MatrixRotationQuaternion(player->orientation);
  // The car's front is its rotated -y axis, and its top is the rotated +z axis.
  const Vec3 front = Vec3TransformNormal(Vec3(0.0f, -1.0f, 0.0f), rotation);
  const Vec3 top = Vec3TransformNormal(Vec3(0.0f, 0.0f, 1.0f), rotation);
  if (CNAudio* audio = CNAudio::GetInstance()) {
    audio->SetListenerOrientation(top, front);
    audio->SetListenerPosition(position, Vec3());
  }
  // The front is flattened onto the ground so that the yaw ignores pitch and roll.
  const Vec3 heading = Vec3Normalize(Vec3(front.x, front.y, 0.0f));

  if (currentCheckpoint) {
    const CPRef<CPGameObject> gate = currentCheckpoint;
    const CPPerspectiveCamera& view = *camera->perspective;
    CPRender* render = CPRender::GetInstance();
    CPRef<CPRenderBlock> block = render != nullptr ? render->GetRenderBlock() : CPRef<CPRenderBlock>();
    // The gate is drawn only while the camera can see its box; its shadow pass depends on its own
    // castsShadow flag.
    if (block && view.IsBoxVisible(gate->renderBox.minimum, gate->renderBox.maximum)) {
      block->AddObjectTree(gate);
      if (gate->castsShadow) {
        block->AddObjectTreeWithMaterial(render->GetShadowMaterial(), gate);
      }
    }
    const float dx = position.x - gate->position.x;
    const float dy = position.y - gate->position.y;
    // For example, dx = 2 and dy = 1.9 give 4 + 3.61 = 7.61, under 8, so the gate is passed.
    if (dx * dx + dy * dy < CHECKPOINT_REACH_SQUARED) {
      if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
        weapons->FireByName("check_sparks", gate->position, Vec3(0.0f, 0.0f, 1.0f), -1.0f, CPRef<CPGameObject>(),
                            nullptr);
      }
      gate->visible = false;
      // Past the end of the list, the text is empty and params starts with a comma.
      const std::string& text = nextCheckpoint < checkpoints.size() ? checkpoints[nextCheckpoint].text : std::string();
      char params[160];
      // params reads "text,x,y" and goes to both the level scripts and the game menu.
      std::snprintf(params, sizeof(params), "%s,%f,%f", text.c_str(), gate->position.x, gate->position.y);
      SendToCategory("level", "check_point", params);
      if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
        scripts->SendCommandByName("gamemenu", "check_point", params);
      }
      SendToCategory("main", "say_point", "");
      ++nextCheckpoint;
      // With currentCheckpoint cleared, this whole block is skipped on later frames for as long as
      // it stays null.
      currentCheckpoint = nullptr;
    }
  }

  // acos gives 0..π, and the sign of y picks the half-turn, so heading (0, -1) gives -π/2. The
  // camera gets the wrapped value, while playerHeading keeps the signed one.
  const float yaw = heading.y < 0.0f ? -SafeAcos(heading.x) : SafeAcos(heading.x);
  const CPCar* car = static_cast<const CPCar*>(player->car.Get());
  carSpeed = car != nullptr ? car->speed : 0.0f;
  camera->SetTargetYaw(WrapAngleTwoPi(yaw));
  playerHeading = yaw;
  // The zoom grows more negative with speed: at speed 20 it is -0.2.
  camera->SetTargetZoom(carSpeed * ZOOM_PER_SPEED);
  camera->Update();
  DrawFrame();
}

void CPLevel::DrawFrame() {
  CPRender* render = CPRender::GetInstance();
  CPRef<CPRenderBlock> block = render != nullptr ? render->GetRenderBlock() : CPRef<CPRenderBlock>();
  // Without a render block, nothing at all is drawn this frame.
  if (!block) {
    return;
  }
  const CPRef<CPMaterial> shadow = render->GetShadowMaterial();
  const CPPerspectiveCamera& view = *camera->perspective;
  auto drawSeen = [&](const CPRef<CPGameObject>& object) {
    if (view.IsBoxVisible(object->renderBox.minimum, object->renderBox.maximum)) {
      block->AddObjectTree(object);
      // Unlike the gate, every visible active object and enemy also gets a shadow pass.
      block->AddObjectTreeWithMaterial(shadow, object);
    }
  };
  for (const CPRef<CPGameObject>& object : activeObjects) {
    drawSeen(object);
  }
  for (const CPRef<CPGameObject>& enemy : enemyObjects) {
    drawSeen(enemy);
  }
  // The car is added without the visibility test.
  const CPRef<CPGameObject> car(player.Get());
  block->AddObjectTree(car);
  block->AddObjectTreeWithMaterial(shadow, car);
  if (root) {
    root->Render(view);
  }
}

void CPLevel::UpdateDynamicObjects() {
  if (!player) {
    return;
  }
  const Vec3 centre = player->position;
  CPPhysics* physics = CPPhysics::GetInstance();
  // First, objects that drifted out of reach go back to the grid. Because they are out of reach,
  // the second pass cannot pull them straight back in.
  for (auto it = activeObjects.begin(); it != activeObjects.end();) {
    const CPRef<CPGameObject> object = *it;
    if (InReach(object->position, centre)) {
      ++it;
      continue;
    }
    object->Deactivate();
    if (physics != nullptr) {
      physics->DeactivateObject(object);
    }
    if (object->physics) {
      object->physics->RemoveFromPhysics();
    }
    // One that left the level altogether has no cell and never returns.
    AddToGrid(object);
    // erase returns the next element, so the loop goes on without skipping an entry.
    it = activeObjects.erase(it);
  }

  // Only what lies inside the square comes into play: an object in a cell
  // that the square merely overlaps waits, rather than leaving and coming
  // back every frame.
  const GridRange range = GridRangeAround(centre, PLAYER_REACH);
  // GridRangeAround gives an inclusive range of cell indices, and GridCell may return null for a
  // cell that does not exist.
  for (int cx = range.x0; cx <= range.x1; ++cx) {
    for (int cy = range.y0; cy <= range.y1; ++cy) {
      std::list<CPRef<CPGameObject>>* cell = GridCell(cx, cy);
      if (cell == nullptr || cell->empty()) {
        continue;
      }
      for (auto it = cell->begin(); it != cell->end();) {
        const CPRef<CPGameObject> object = *it;
        if (!InReach(object->position, centre)) {
          ++it;
          continue;
        }
        // Waking an object takes it into the active list, the physics and the task priority, and
        // only then takes it out of its cell.
        activeObjects.push_back(object);
        if (object->physics) {
          object->physics->AddToPhysics();
        }
        if (physics != nullptr) {
          physics->AddMovingObject(object);
        }
        object->Activate(OBJECT_PRIORITY);
        it = cell->erase(it);
      }
    }
  }
}

// With no player, the aim and target are ignored.
void CPLevel::SetWeaponPos(const Vec3& aim, const CPRef<CPGameObject>& target) {
  if (player) {
    player->UpdateWeapons(aim, target);
  }
}
