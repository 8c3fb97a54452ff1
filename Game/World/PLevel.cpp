#include "Game/World/PLevel.h"

#include <algorithm>
#include <cmath>

#include "Core/Log.h"
#include "Core/Task.h"
#include "Game/Data/PGameData.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PPlayer.h"
#include "Render/PRender.h"
#include "Sound/NAudio.h"

CPLevel* CPLevel::instance = nullptr;

CPLevel::CPLevel() {
  instance = this;
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->SetSourcePointTable(this);
  }
}

CPLevel::~CPLevel() {
  player = nullptr;
  camera = nullptr;
  enemyObjects.clear();
  activeObjects.clear();
  root = nullptr;
  levelModel = nullptr;
  // The kernel may still hold the level's tasks (a level deleted without
  // being stopped): they must never call into a level that is gone.
  for (CPRef<CPObjUpdater>* updater : {&frameUpdater, &lightUpdater}) {
    if (*updater && (*updater)->IsStarted()) {
      (*updater)->Stop();
    }
    *updater = nullptr;
  }
  currentCheckpoint = nullptr;
  checkpoints.clear();
  enemySources.clear();
  if (CPGameObject::shadowMatrix == &shadowMatrix) {
    CPGameObject::shadowMatrix = nullptr;
  }
  // A level made while another still existed took over from it: the older
  // one going must not take the newer one's place with it.
  if (instance == this) {
    if (CPGameData* data = CPGameData::GetInstance()) {
      data->SetSourcePointTable(nullptr);
    }
    instance = nullptr;
  }
}

void CPLevel::OnResetDevice() { AddSunLight(); }

void CPLevel::ResetListener() {
  if (CNAudio* audio = CNAudio::GetInstance()) {
    audio->SetListenerPosition(Vec3(0.0f, 0.0f, 5.0f), Vec3());
  }
}

void CPLevel::AddSunLight() {
  CPRender* render = CPRender::GetInstance();
  if (render != nullptr && render->GetLightCount() < MAX_LIGHTS) {
    render->AddLight(sunLight);
  }
}

CPRef<CPCamera> CPLevel::GetCamera() const { return camera; }

CPRef<CPPlayer> CPLevel::GetPlayer() const { return player; }

void CPLevel::MakeGrid() {
  // A size that is not a positive number gives no cells.
  auto cells = [](float size) {
    const float count = size * 0.1f;
    return count >= 1.0f ? static_cast<int32_t>(std::min(count, 100000.0f)) : 0;
  };
  gridWidth = cells(sizeX);
  gridDepth = cells(sizeY);
  grid.assign(static_cast<size_t>(gridWidth) * static_cast<size_t>(gridDepth), {});
}

void CPLevel::FreeGrid() {
  grid.clear();
  grid.shrink_to_fit();
}

bool CPLevel::GridCellOf(const Vec3& position, int& cx, int& cy) const {
  if (grid.empty()) {
    return false;
  }
  const float halfX = sizeX * 0.5f;
  const float halfY = sizeY * 0.5f;
  // Outside [-size/2, size/2) on either axis (or not a number): no cell.
  if (!(position.x >= -halfX && position.x < halfX && position.y >= -halfY && position.y < halfY)) {
    return false;
  }
  cx = std::min(static_cast<int>((halfX + position.x) * 0.1f), gridWidth - 1);
  cy = std::min(static_cast<int>((halfY + position.y) * 0.1f), gridDepth - 1);
  return true;
}

GridRange CPLevel::GridRangeAround(const Vec3& point, float reach) const {
  // Computed in floats and clamped before the cut to whole cells, so that a
  // point far away (or not a number) cannot overflow the conversion.
  auto cell = [](float value, int cellCount) {
    if (!(value > -1.0f)) {
      return -1;
    }
    return value >= static_cast<float>(cellCount) ? cellCount : static_cast<int>(value);
  };
  const float halfX = sizeX * 0.5f;
  const float halfY = sizeY * 0.5f;
  GridRange range;
  range.x0 = std::max(cell((point.x - reach + halfX) * 0.1f, gridWidth), 0);
  range.x1 = std::min(cell((point.x + reach + halfX) * 0.1f, gridWidth), gridWidth - 1);
  range.y0 = std::max(cell((point.y - reach + halfY) * 0.1f, gridDepth), 0);
  range.y1 = std::min(cell((point.y + reach + halfY) * 0.1f, gridDepth), gridDepth - 1);
  return range;
}

std::list<CPRef<CPGameObject>>* CPLevel::GridCell(int cx, int cy) {
  if (cx < 0 || cy < 0 || cx >= gridWidth || cy >= gridDepth || grid.empty()) {
    return nullptr;
  }
  return &grid[static_cast<size_t>(cx) * static_cast<size_t>(gridDepth) + static_cast<size_t>(cy)];
}

bool CPLevel::AddToGrid(const CPRef<CPGameObject>& object) {
  if (!object) {
    return false;
  }
  int cx = 0;
  int cy = 0;
  if (!GridCellOf(object->position, cx, cy)) {
    LOG_PRINT(0, "Level: %s at (%.2f, %.2f) lies outside the level's %.0f x %.0f; it stays out of play\n",
              object->name.c_str(), object->position.x, object->position.y, sizeX, sizeY);
    return false;
  }
  GridCell(cx, cy)->push_back(object);
  return true;
}

void CPLevel::AddEnemyObject(const CPRef<CPGameObject>& object) {
  if (object) {
    enemyObjects.push_back(object);
  }
}

void CPLevel::RemoveEnemyObject(const CPRef<CPGameObject>& object) {
  std::erase_if(enemyObjects, [&](const CPRef<CPGameObject>& entry) { return entry.Get() == object.Get(); });
}

bool CPLevel::FindSourcePoint(const std::string& name, Vec3& position) const {
  auto it = enemySources.find(name);
  if (it == enemySources.end()) {
    return false;
  }
  position = it->second;
  return true;
}
