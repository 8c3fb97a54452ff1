/*
 * Reads mines from weapons.dat and m_info.dat, lays them into the physics, and each step either
 * ends them when their lifetime runs out or sets them off when an object with an AI entity comes
 * within the trigger radius. Going off fires the named explosion through the weapons system and
 * takes the mine out of the physics; Update returning false ends the mine.
 */
#include "Game/Weapons/PMine.h"

#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/Weapons/ShotSupport.h"
#include "Game/World/PLevel.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"

bool CPMine::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  const CPGameData* data = CPGameData::GetInstance();
  // at() would throw for a name the table lacks, hence the count check before it.
  if (data == nullptr || data->mineMap.count(shotName) == 0) {
    LOG_PRINT(0, "Mine %s: m_info.dat has no mine of that name, so no trigger radius\n", shotName.c_str());
    return false;
  }
  mineInfo = data->mineMap.at(shotName);
  CopyModelInto(*this, shotName + ".rdf");
  explosionName = params[0];
  lifetime = static_cast<float>(std::atof(params[1].c_str()));
  // Any text other than exactly "timer", case included, makes the mine vanish quietly at the end
  // of its lifetime.
  timerMode = params[2] == "timer";
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPMine::Clone() {
  CPRef<CPMine> copy(new CPMine(shotName));
  CopySoundTo(*copy);
  copy->CopyFrom(CPRef<CPGameObject>(this));
  copy->mineInfo = mineInfo;
  copy->explosionName = explosionName;
  copy->lifetime = lifetime;
  copy->timerMode = timerMode;
  return CPRef<CPShot>(copy.Get());
}

void CPMine::Launch(const Vec3& at, const Vec3& launchDirection, float, const CPRef<CPGameObject>&, const float*) {
  SetPosition(at);
  SetRotation(Quat());
  UpdateTransform();
  // The timer restarts so a mine launched again gets its full lifetime.
  timer = 0.0f;
  AddPieceToPhysics(*this, launchDirection * 3.0f, at);
}

void CPMine::GoOff(const Vec3& upward, bool explode) {
  LOG_PRINT(3, "Mine %s %s at (%.1f, %.1f) after %.1f s\n", shotName.c_str(), explode ? "goes off" : "vanishes",
            static_cast<double>(position.x), static_cast<double>(position.y), static_cast<double>(timer));
  if (explode) {
    if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
      weapons->FireByName(explosionName, position, upward, -1.0f, CPRef<CPGameObject>(), nullptr);
    }
  }
  RemovePieceFromPhysics(*this);
}

bool CPMine::Update() {
  // With a lifetime of 0 the mine goes off or vanishes on its very first step, before any trigger
  // check.
  if (timer >= lifetime) {
    GoOff(Vec3(0.0f, 0.0f, 1.0f), timerMode);
    return false;
  }
  timer += deltaTime;
  if (CPRender* render = CPRender::GetInstance()) {
    if (CPRef<CPRenderBlock> block = render->GetRenderBlock()) {
      block->AddObjectWithMaterial(shadowMaterial, CPRef<CPGameObject>(this));
    }
  }
  CPLevel* level = CPLevel::GetInstance();
  if (level == nullptr) {
    return true;
  }
  std::vector<CPRef<CPGameObject>> found;
  level->FindObjectsNear(position, GetTriggerRadius(), found);
  // The first object found with an AI entity is enough; the rest are not looked at.
  for (const CPRef<CPGameObject>& object : found) {
    if (object->GetAIEntity() != nullptr) {
      GoOff(Vec3(0.0f, 0.0f, 5.0f), true);
      return false;
    }
  }
  return true;
}
