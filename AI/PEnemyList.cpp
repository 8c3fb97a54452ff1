/*
 * Owns references to the live enemies in the order they were added. Update steps them and drops
 * the flagged ones in place. DamageAll and RemoveAll work on copies of the vector, so enemies can
 * change the list while they run. The owner pointer is used only by RemoveAll, and the static
 * instance points at this list from its construction until its destructor.
 */
#include "AI/PEnemyList.h"

#include "AI/AIWorld.h"
#include "AI/PAI.h"
#include "Core/GlobalTimer.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"

CPEnemyList* CPEnemyList::instance = nullptr;

CPEnemyList::CPEnemyList(AI_Task* owner) : owner(owner) { instance = this; }

CPEnemyList::~CPEnemyList() {
  enemies.clear();
  if (instance == this) {
    instance = nullptr;
  }
}

void CPEnemyList::Add(const CPRef<AI_Entity>& enemy) {
  if (enemy) {
    enemies.push_back(enemy);
  }
}

void CPEnemyList::Update() {
  size_t i = 0;
  // An index loop is used because of the erase: i is not advanced after an erase, so the next
  // enemy moves into slot i and is still stepped.
  while (i < enemies.size()) {
    // Held for the step: the enemy may be dropped while it runs.
    const CPRef<AI_Entity> enemy = enemies[i];
    if (enemy->remove) {
      // Its behaviour has already taken the body out and hidden the model.
      if (IPAIWorld* world = GetAIWorld()) {
        world->RemoveEnemyObject(enemy->model);
      }
      enemies.erase(enemies.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    enemy->Update(deltaTime);
    ++i;
  }
}

void CPEnemyList::DamageAll(float amount) {
  // The loop runs over a copy, so enemies that die or leave while taking damage do not disturb it.
  const std::vector<CPRef<AI_Entity>> hit = enemies;
  for (const CPRef<AI_Entity>& enemy : hit) {
    // Drawn x, y, z in this order; the direction is not normalised.
    const float x = RandomUnit() - 0.5f;
    const float y = RandomUnit() - 0.5f;
    const float z = RandomUnit() - 0.5f;
    // The model's position is used when the enemy has a model; otherwise the entity's own position
    // is used.
    const Vec3 at = enemy->model ? enemy->model->position : enemy->position;
    enemy->Damage(at, Vec3(x, y, z), amount, false, false, false);
  }
}

void CPEnemyList::RemoveAll() {
  // The vector is moved out first so the list is already empty while the removals run. The clear
  // afterwards gives a definite empty state after the move.
  const std::vector<CPRef<AI_Entity>> removed = std::move(enemies);
  enemies.clear();
  for (const CPRef<AI_Entity>& enemy : removed) {
    const CPRef<CPGameObject>& model = enemy->model;
    // An enemy without a model is simply dropped with the list.
    if (!model) {
      continue;
    }
    if (CPPhysicData* physics = model->physics.Get()) {
      physics->holdFlag = false;
      physics->RemoveFromPhysics();
      if (CPPhysics* task = CPPhysics::GetInstance()) {
        task->DeactivateObject(model);
      }
    }
    model->collidable = false;
    model->renderKind = RENDER_KIND_GROUP;
    if (IPAIWorld* world = GetAIWorld()) {
      world->RemoveEnemyObject(model);
    }
  }
  if (owner != nullptr) {
    owner->ResetKindCounts();
  }
}

void CPEnemyList::DumpAll() const {
  for (const CPRef<AI_Entity>& enemy : enemies) {
    enemy->Dump();
  }
}
