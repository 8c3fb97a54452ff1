#pragma once
// The enemy-type table.
#include <string>
class CPEnemyTypes {
 public:
  CPEnemyTypes();
  ~CPEnemyTypes();
  CPEnemyTypes(const CPEnemyTypes&) = delete;
  CPEnemyTypes& operator=(const CPEnemyTypes&) = delete;

  static CPEnemyTypes* GetInstance() { return instance; }

  // Reads the enemy types; false when the file cannot be read.
  bool Load(const std::string& path);
 private:
  static CPEnemyTypes* instance;
};
