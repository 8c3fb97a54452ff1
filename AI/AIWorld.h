#pragma once
// What the AI needs of the level it plays in: the player's car, and the list
// of enemy models that the level's rays and nearness queries walk.
//
// The current level answers through an adapter of its own; tests install a
// world of their own in its place.
#include <vector>

#include "Core/MMObject.h"
#include "Platform/Maths.h"

class CPGameObject;
struct CPRayQuery;

class IPAIWorld {
 public:
  virtual ~IPAIWorld() = default;
  // The player's car; null when the level has none.
  virtual CPGameObject* GetPlayerObject() const = 0;
  // Appends an enemy's model to the level's enemy objects (one reference held).
  virtual void AddEnemyObject(const CPRef<CPGameObject>& object) = 0;
  // Erases every entry that holds this model; an unknown one changes nothing.
  virtual void RemoveEnemyObject(const CPRef<CPGameObject>& object) = 0;
  // The level's ray through its objects, the player's car and, when asked,
  // the enemies; true on a hit (the query then holds it). No world: no hit.
  virtual bool IntersectRayWithPlayer(CPRayQuery& query, bool withEnemies);
  // The objects whose boxes come within radius of centre, appended to list.
  virtual void FindObjectsNear(const Vec3& centre, float radius, std::vector<CPRef<CPGameObject>>& list);
};

// The world the AI acts in: an installed one, else the current level; null
// while there is neither.
IPAIWorld* GetAIWorld();
// Installs a world in place of the current level (null gives the level back).
void SetAIWorld(IPAIWorld* world);
