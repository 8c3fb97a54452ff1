#pragma once
// What the mission reader needs from the loaded level and from the AI. The
// level and the AI task implement these and register themselves with the game
// database (CPGameData::SetSourcePointTable, SetEnemyKindTable) while they hold
// the data; with nothing registered there is no level and no enemy kind.
#include <string>

#include "Platform/Maths.h"

// The loaded level's enemy source points, keyed by the name the level file
// gives them ("src_north" is the point "north").
class IPSourcePointTable {
 public:
  virtual ~IPSourcePointTable() = default;
  // The point's position; false when the level has no point of that name.
  virtual bool FindSourcePoint(const std::string& name, Vec3& position) const = 0;
};

// The enemy kinds the AI can build.
class IPEnemyKindTable {
 public:
  virtual ~IPEnemyKindTable() = default;
  virtual bool HasEnemyKind(const std::string& name) const = 0;
};
