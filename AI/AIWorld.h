#pragma once
// What the AI needs of the level it plays in: the player's car, and the list
// of enemy models that the level's rays and nearness queries walk.
//
// The current level answers through an adapter of its own; tests install a
// world of their own in its place.
#include "Core/MMObject.h"

class CPGameObject;

class IPAIWorld {
 public:
  virtual ~IPAIWorld() = default;
  // The player's car; null when the level has none.
  virtual CPGameObject* GetPlayerObject() const = 0;
  // Appends an enemy's model to the level's enemy objects (one reference held).
  virtual void AddEnemyObject(const CPRef<CPGameObject>& object) = 0;
  // Erases every entry that holds this model; an unknown one changes nothing.
  virtual void RemoveEnemyObject(const CPRef<CPGameObject>& object) = 0;
};

// The world the AI acts in: an installed one, else the current level; null
// while there is neither.
IPAIWorld* GetAIWorld();
// Installs a world in place of the current level (null gives the level back).
void SetAIWorld(IPAIWorld* world);
