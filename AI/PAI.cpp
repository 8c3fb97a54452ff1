/*
 * Keeps the enemy kinds from the data files in name-keyed tables and turns them into enemies in
 * three stages. ReadKinds fills kinds and kindSounds, GetPrototype builds a kind's prototype
 * through BuildPrototype the first time it is asked for and caches it, and AddEnemy copies that
 * prototype into the enemy list. AddEnemy raises the per-kind counts in kindCounts and
 * ReleaseKindCount lowers them, and the group sound is started and stopped at these counts. The
 * static instance and the game database's kind table point at this task from its constructor until
 * its destructor.
 */
#include "AI/PAI.h"

#include <algorithm>

#include "AI/AIKindFile.h"
#include "AI/AIWorld.h"
#include "AI/AttackFile.h"
#include "AI/PEnemyList.h"
#include "Core/File.h"
#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Platform/FileSystem.h"
#include "Render/PModelLoader.h"
#include "Sound/NAudio.h"

// Set by each constructor and cleared by a destructor only while it still points at that task, so
// an older task going away leaves a newer task's pointer in place.
AI_Task* AI_Task::instance = nullptr;

namespace {

constexpr const char* kKindFilePath = "Data\\ai.dat";
constexpr const char* kAttackFolder = "Data\\Ai\\";
// Every model the world loads starts at this layer.
constexpr int kModelBaseLayer = 20;
// Prototypes stand this far above their kind's height.
constexpr float kPrototypeLift = 0.3f;

}  // namespace

// The list gets this task as its owner, so that its RemoveAll can reset this task's kind counts
// and group sounds.
AI_Task::AI_Task() : enemyList(std::make_unique<CPEnemyList>(this)), target(new SimpleVehicle()) {
  instance = this;
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->SetEnemyKindTable(this);
  }
}

AI_Task::~AI_Task() {
  // The list goes first because it holds a raw pointer back to this task and references to enemies
  // copied from the prototypes.
  enemyList.reset();
  prototypes.clear();
  kinds.clear();
  target = nullptr;
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->SetEnemyKindTable(nullptr);
  }
  if (instance == this) {
    instance = nullptr;
  }
}

void AI_Task::Update() {
  if (CPGlobalTimer* timer = CPGlobalTimer::GetInstance(); timer != nullptr && timer->IsStopped()) {
    return;
  }
  // Without a level and its car there is nothing to steer toward.
  const IPAIWorld* world = GetAIWorld();
  if (world == nullptr || world->GetPlayerObject() == nullptr) {
    return;
  }
  enemyList->Update();
}

void AI_Task::LoadLevelData() {
  // The enemies of the last level have their own copies of the models.
  prototypes.clear();
  // The prototypes are cleared before this check, so every level load drops them even though the
  // files are read only once.
  if (loaded) {
    return;
  }
  loaded = true;
  // The database may have been made after the task.
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->SetEnemyKindTable(this);
  }
  ReadKinds();
  LOG_PRINT(1, "AI: %zu enemy kinds loaded\n", kinds.size());
}

void AI_Task::PrepareKinds(const std::vector<std::string>& kindNames) {
  for (const std::string& kindName : kindNames) {
    GetPrototype(kindName);
  }
}

void AI_Task::ReadKinds() {
  CPFile file(kKindFilePath, false);
  if (FAILED(file.Load())) {
    LOG_PRINT(0, "AI: cannot read %s; there are no enemy kinds\n", kKindFilePath);
    return;
  }
  // A name that appears twice is stored twice under the same key, so the later entry replaces both
  // the kind and its sound.
  for (const AIKindEntry& entry : ReadAIKindFile(file.GetData(), file.GetSize())) {
    // The kind's name names its model file.
    if (!IsSafeRelativePath(entry.name + ".rdf")) {
      LOG_PRINT(0, "AI: refused the enemy kind \"%s\": its model would lie outside Data\\Meshes\n",
                entry.name.c_str());
      continue;
    }
    AIKind kind = MakeAIKind(entry);
    // A missing, refused or unreadable attack file only logs: the kind is still kept with what
    // MakeAIKind gave it.
    if (entry.attackFile.empty()) {
      LOG_PRINT(0, "AI: the enemy kind %s names no attack file\n", entry.name.c_str());
    } else if (!IsSafeRelativePath(entry.attackFile)) {
      LOG_PRINT(0, "AI: refused the attack file \"%s\" of %s: it would lie outside Data\\Ai\n",
                entry.attackFile.c_str(), entry.name.c_str());
    } else {
      CPFile attacks(kAttackFolder + entry.attackFile, false);
      if (SUCCEEDED(attacks.Load())) {
        ReadAttackFile(attacks.GetData(), attacks.GetSize(), kind);
        LOG_PRINT(1, "AI: enemy kind %s with attack file %s\n", entry.name.c_str(), entry.attackFile.c_str());
      } else {
        LOG_PRINT(0, "AI: cannot read the attack file %s%s of %s\n", kAttackFolder, entry.attackFile.c_str(),
                  entry.name.c_str());
      }
    }
    // The check runs after the attack file has been merged, so a bad number from either source
    // drops the whole kind and its sound.
    if (!HasOnlyFiniteNumbers(kind)) {
      LOG_PRINT(0, "AI: refused the enemy kind %s: a number of its line or of its attack file is not finite\n",
                entry.name.c_str());
      continue;
    }
    kinds[entry.name] = std::move(kind);
    kindSounds[entry.name] = entry.groupSound;
  }
}

CPRef<AI_Entity> AI_Task::BuildPrototype(const std::string& kindName) {
  const auto found = kinds.find(kindName);
  // An unknown kind is not cached, so every later GetPrototype for it searches again and again
  // gets null.
  if (found == kinds.end()) {
    return CPRef<AI_Entity>();
  }
  const AIKind& kind = found->second;
  const std::string modelName = kindName + ".rdf";
  CPRef<CPGameObject> model;
  if (CPModelLoader* loader = CPModelLoader::GetInstance()) {
    model = loader->LoadModel(modelName, kModelBaseLayer);
  }
  // The prototype stands above the origin; for example, a kind height of 1.2 puts it at z 1.5.
  CPRef<AI_Entity> prototype(new AI_Entity(kindName, Vec3(0.0f, 0.0f, kind.height + kPrototypeLift), kind.heading));
  prototype->InitFromKind(kind);
  prototype->SetModel(model);
  // The prototype is cached even when its model failed to load, so the load is not tried again
  // until LoadLevelData clears the prototypes.
  prototypes[kindName] = prototype;
  LOG_PRINT(1, "AI: enemy kind %s: model %s%s\n", kindName.c_str(), modelName.c_str(),
            model ? "" : " could not be loaded");
  return prototype;
}

CPRef<AI_Entity> AI_Task::AddEnemy(const std::string& kindName, float x, float y) {
  // The cap is checked before GetPrototype, so a refused call also builds no prototype.
  if (enemyList->GetSize() >= MAX_ENEMIES) {
    // The scripts send the enemies, and nothing else holds their number: a
    // few thousand took a second a frame. Said once a frame, not once a call.
    if (lastRefusalFrame != frameCount) {
      // Because lastRefusalFrame starts at -1, the first refusal of a run is always logged.
      lastRefusalFrame = frameCount;
      LOG_PRINT(0, "AI: no %s added: %zu enemies are in the game already\n", kindName.c_str(),
                enemyList->GetSize());
    }
    return CPRef<AI_Entity>();
  }
  const CPRef<AI_Entity> prototype = GetPrototype(kindName);
  if (!prototype) {
    LOG_PRINT(0, "AI: no enemy kind \"%s\"; no enemy added\n", kindName.c_str());
    return CPRef<AI_Entity>();
  }
  CPRef<AI_Entity> enemy = prototype->CreateEnemy(x, y);
  if (!enemy) {
    return enemy;
  }
  enemyList->Add(enemy);
  // The pre-increment numbers enemies from 1, and the count runs across levels because nothing
  // resets it.
  enemy->serial = ++enemiesMade;
  enemy->LogEvent("comes in");
  // The map's operator[] starts an unseen kind at 0, so its first enemy counts 1. Only the step to
  // exactly 2 starts the sound, so a third enemy does not start it again.
  const int32_t count = ++kindCounts[kindName];
  if (count == 2) {
    const auto sound = kindSounds.find(kindName);
    CNAudio* audio = CNAudio::GetInstance();
    if (sound != kindSounds.end() && !sound->second.empty() && audio != nullptr) {
      LOG_PRINT(1, "AI: two %s about, group sound %s starts\n", kindName.c_str(), sound->second.c_str());
      audio->PlaySoundByName(sound->second, true);
    }
  }
  return enemy;
}

void AI_Task::ReleaseKindCount(const std::string& kindName) {
  // A kind that was never counted is created here at -1 and goes on to the stop path. Going from 2
  // to 1 logs and stops the sound, and going from 1 to 0 stops it without a log.
  const int32_t count = --kindCounts[kindName];
  if (count > 1) {
    return;
  }
  const auto sound = kindSounds.find(kindName);
  CNAudio* audio = CNAudio::GetInstance();
  if (sound != kindSounds.end() && !sound->second.empty() && audio != nullptr) {
    if (count == 1) {
      LOG_PRINT(1, "AI: one %s left, group sound %s stops\n", kindName.c_str(), sound->second.c_str());
    }
    audio->StopSoundByName(sound->second);
  }
}

void AI_Task::ResetKindCounts() {
  CNAudio* audio = CNAudio::GetInstance();
  for (const auto& [kindName, count] : kindCounts) {
    const auto sound = kindSounds.find(kindName);
    // Only kinds that reached 2 had their sound started, so only those are stopped.
    if (count >= 2 && sound != kindSounds.end() && !sound->second.empty() && audio != nullptr) {
      audio->StopSoundByName(sound->second);
    }
  }
  kindCounts.clear();
}

void AI_Task::SetTarget(const CPRef<CPGameObject>& player, Vec3& heading, float speed) {
  if (!player) {
    return;
  }
  target->position = player->position;
  const Vec3& half = player->collisionBox.halfSize;
  // For example, half sizes of (1, 2, 0.5) give a radius of 2.
  target->SetRadius(std::max(half.x, std::max(half.y, half.z)));
  // z is cleared before normalising, so a tilted heading still yields a unit horizontal forward.
  heading.z = 0.0f;
  heading = Vec3Normalize(heading);
  // For example, a speed of -3 with heading (0, 1, 0) becomes speed 3 with heading (0, -1, 0).
  if (speed < 0.0f) {
    speed = -speed;
    heading = -heading;
  }
  target->forward = Vec3(heading.x, heading.y, 0.0f);
  target->SetSpeed(speed);
  target->SetMaxSpeed(speed);
}

const AIKind* AI_Task::FindKind(const std::string& kindName) const {
  const auto found = kinds.find(kindName);
  return found == kinds.end() ? nullptr : &found->second;
}

CPRef<AI_Entity> AI_Task::GetPrototype(const std::string& kindName) {
  const auto found = prototypes.find(kindName);
  // This is the only path that builds prototypes; FindPrototype never builds one.
  return found != prototypes.end() ? found->second : BuildPrototype(kindName);
}

CPRef<AI_Entity> AI_Task::FindPrototype(const std::string& kindName) const {
  const auto found = prototypes.find(kindName);
  return found == prototypes.end() ? CPRef<AI_Entity>() : found->second;
}

int32_t AI_Task::GetKindCount(const std::string& kindName) const {
  const auto found = kindCounts.find(kindName);
  return found == kindCounts.end() ? 0 : found->second;
}
