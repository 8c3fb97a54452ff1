// Fitting the player's car with what the committed car configuration holds,
// and the laser sight's beam.
#include <cmath>

#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderObject.h"
#include "Sound/NAudio.h"
#include "Sound/NSound.h"

namespace {

constexpr char FLAME_SOUND[] = "fire_gun_flame.wav";
constexpr char LASER_EFFECT[] = "trasser.fx";
constexpr char LASER_TEXTURE[] = "lazer.tga";
// The plain bumper's item and node; every other bumper shows the thorns.
constexpr char PLAIN_BUMPER_ITEM[] = "bamper1";
constexpr char PLAIN_BUMPER_NODE[] = "bumper1";
constexpr char THORN_BUMPER_NODE[] = "bumper_thorn";
constexpr float NO_ARMOUR = 100.0f;

// An item whose value cannot be meant is left out, with a line in the log.
bool LeftOut(const std::string& item, float value) {
  LOG_PRINT(0, "Equipment: %s has the value %f, which cannot be used; the item is left out\n", item.c_str(), value);
  return false;
}

// A factor that the ammunition divides by must be above 0: anything else
// would stop reloads or fire for good.
bool UsableFactor(const std::string& item, float value) { return value > 0.0f || LeftOut(item, value); }

// A rate that adds to the armour or the money every second: below 0 it would
// drain them instead, the armour past death unnoticed.
bool UsableRate(const std::string& item, float value) { return value >= 0.0f || LeftOut(item, value); }

}  // namespace

bool CPPlayer::SetupEquipment() {
  if (CNAudio* audio = CNAudio::GetInstance()) {
    flameSound = audio->LoadSound(FLAME_SOUND, false, false);
  }
  deathReported = false;
  engineTemperature = 0.0f;
  MakeLaserObject();

  armourRegen = 0.0f;
  capacityFactor = 1.0f;
  fireRateFactor = 1.0f;
  reloadFactor = 1.0f;
  moneyRate = 0.0f;
  weaponDamageFactor = 1.0f;
  laserSight = false;

  CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    armour = maxArmour = NO_ARMOUR;
    return true;
  }
  const CarConfig& car = data->committedCar;
  for (const std::string& item : car.equipment) {
    ApplyEquipmentItem(item);
  }
  if (laserSight && laserObject) {
    laserObject->visible = true;
  }

  if (!car.mine.empty()) {
    MountMine(car.mine);
  }

  armour = maxArmour = NO_ARMOUR;
  if (!car.armor.empty()) {
    const ArmorRecord* record = data->FindArmor(car.armor);
    if (record != nullptr && record->value > 0.0f) {
      armour = maxArmour = record->value;
    } else if (record != nullptr) {
      // None or less would leave the car dead at its first hit.
      LOG_PRINT(0, "Equipment: the armour %s has the value %f, which cannot be used; the car keeps %.0f\n",
                car.armor.c_str(), record->value, NO_ARMOUR);
    } else {
      LOG_PRINT(0, "Equipment: there is no armour %s; the car keeps %.0f\n", car.armor.c_str(), NO_ARMOUR);
    }
  }

  if (!car.bumper.empty()) {
    const char* nodeName = car.bumper == PLAIN_BUMPER_ITEM ? PLAIN_BUMPER_NODE : THORN_BUMPER_NODE;
    if (CPRef<CPGameObject> node = FindChild(nodeName)) {
      node->visible = true;
    } else {
      LOG_PRINT(0, "Equipment: the car has no node %s for the bumper %s\n", nodeName, car.bumper.c_str());
    }
  }

  if (!car.engine.empty()) {
    if (const EngineRecord* record = data->FindEngine(car.engine)) {
      engineRecord = *record;
    } else {
      LOG_PRINT(0, "Equipment: there is no engine %s; the engine never heats\n", car.engine.c_str());
    }
  }
  return true;
}

void CPPlayer::ApplyEquipmentItem(const std::string& name) {
  if (name.empty()) {
    return;
  }
  const CPGameData* data = CPGameData::GetInstance();
  const EquipmentRecord* record = data != nullptr ? data->FindEquipment(name) : nullptr;
  if (record == nullptr) {
    LOG_PRINT(0, "Equipment: there is no item %s; it is left out\n", name.c_str());
    return;
  }
  const float value = record->value;
  // A later slot sets its effect again; nothing adds up.
  if (name == "repair") {
    if (UsableRate(name, value)) {
      armourRegen = value;
    }
  } else if (name == "bullets") {
    if (UsableFactor(name, value)) {
      capacityFactor = value;
    }
  } else if (name == "firerate") {
    if (UsableFactor(name, value)) {
      fireRateFactor = value;
    }
  } else if (name == "damage") {
    // Below 0 the player's shots would heal what they hit.
    if (UsableRate(name, value)) {
      weaponDamageFactor = value;
    }
  } else if (name == "regeneration") {
    if (UsableFactor(name, value)) {
      reloadFactor = value;
    }
  } else if (name == "analyzer") {
    if (UsableRate(name, value)) {
      moneyRate = value;
    }
  } else if (name == "laser") {
    laserSight = true;
  }
}

void CPPlayer::MountMine(const std::string& name) {
  const CPGameData* data = CPGameData::GetInstance();
  const MineRecord* record = data != nullptr ? data->FindMine(name) : nullptr;
  if (record == nullptr) {
    LOG_PRINT(0, "Equipment: there is no mine %s; none is mounted\n", name.c_str());
    return;
  }
  // The drop and the reload divide by these; a drop that costs nothing
  // would drop mines without end.
  if (record->ammoCapacity <= 0 || record->ammoRegeneration <= 0.0f || record->dropRate <= 0.0f ||
      record->minesPerDrop <= 0) {
    LOG_PRINT(0, "Equipment: the mine %s has load %d, reload %f, drop rate %f and %d a drop; it is not mounted\n",
              name.c_str(), record->ammoCapacity, record->ammoRegeneration, record->dropRate, record->minesPerDrop);
    return;
  }
  mineShotName = name;
  mineRecord = *record;
  mineMounted = true;
  mineAmmo = 1.0f;
  mineReloading = false;
}

void CPPlayer::MakeLaserObject() {
  laserObject = new CPGameObject("laser");
  laserObject->renderKind = RENDER_KIND_OBJECT;
  // Shown only once the laser sight is fitted.
  laserObject->visible = false;
  laserObject->castsShadow = false;
  laserMesh = new CPRenderObject(laserObject.Get());
  laserObject->renderObject = CPRef<IPMMObject>(laserMesh.Get());
  if (CPMaterialManager* materials = CPMaterialManager::GetInstance()) {
    laserMesh->SetMaterial(materials->GetMaterial(LASER_LAYER, LASER_EFFECT, {LASER_TEXTURE}));
  }
  const Vec2 corners[4] = {Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(1.0f, 1.0f), Vec2(0.0f, 1.0f)};
  laserMesh->modelVertices.resize(4);
  for (size_t i = 0; i < 4; ++i) {
    Vertex48& vertex = laserMesh->modelVertices[i];
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.tex0 = corners[i];
  }
  laserMesh->worldVertices = laserMesh->modelVertices;
  laserMesh->indices = {0, 1, 2, 0, 2, 3};
}

void CPPlayer::DrawLaserSight(const Vec3& muzzle, const Vec3& aim) {
  if (!laserSight || !laserObject || !laserMesh || laserMesh->worldVertices.size() < 4) {
    return;
  }
  const Vec3 heading = Vec3Normalize(Vec3(aim.x, aim.y, 0.0f));
  const Vec3 end = muzzle + heading * LASER_LENGTH;
  const CPPerspectiveCamera* eyeCamera = CurrentGameCamera;
  if (CPLevel* level = CPLevel::GetInstance(); level != nullptr && level->GetCamera()) {
    eyeCamera = level->GetCamera()->perspective.Get();
  }
  const Vec3 eye = eyeCamera != nullptr ? eyeCamera->eye : muzzle + Vec3(0.0f, 0.0f, 1.0f);
  const Vec3 across = Vec3Normalize(Vec3Cross(end - muzzle, eye - muzzle)) * LASER_HALF_WIDTH;
  std::vector<Vertex48>& vertices = laserMesh->worldVertices;
  vertices[0].position = muzzle + across;
  vertices[1].position = end + across;
  vertices[2].position = end - across;
  vertices[3].position = muzzle - across;
  // The positions are the world's already: the node's matrix must not move them.
  laserObject->transformChanged = false;
  if (CPRender* render = CPRender::GetInstance()) {
    if (CPRef<CPRenderBlock> block = render->GetRenderBlock()) {
      block->AddObjectTree(laserObject);
    }
  }
}
