#pragma once
// The records of the game database: shop items, car configurations, score
// rows, and the current mission's checkpoints and enemy sources.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// Every item record starts with a text key and a price and ends with a second
// text key and the first mission in which the shop offers the item.

struct WeaponRecord {
  std::string textKey;
  int32_t price = 0;
  int32_t shotsPerFire = 0;
  float param3 = 0.0f;
  int32_t param4 = 0;
  float damage = 0.0f;
  float ammoRegeneration = 0.0f;
  int32_t ammoCapacity = 0;
  float fireRate = 0.0f;
  float param9 = 0.0f;
  std::string textKey2;
  int32_t firstMission = 0;
};

struct MineRecord {
  std::string textKey;
  int32_t price = 0;
  int32_t minesPerDrop = 0;
  float param3 = 0.0f;
  float ammoRegeneration = 0.0f;
  int32_t ammoCapacity = 0;
  float dropRate = 0.0f;
  // The mine's trigger radius (field 8 of its line).
  float param7 = 0.0f;
  float param8 = 0.0f;
  std::string textKey2;
  int32_t firstMission = 0;
};

struct SuperWeaponRecord {
  std::string textKey;
  int32_t price = 0;
  std::string textKey2;
  int32_t firstMission = 0;
};

// Bumpers, equipment and armour share one layout: one strength value.
struct ValueItemRecord {
  std::string textKey;
  int32_t price = 0;
  float value = 0.0f;
  std::string textKey2;
  int32_t firstMission = 0;
};
using BumperRecord = ValueItemRecord;
using EquipmentRecord = ValueItemRecord;
using ArmorRecord = ValueItemRecord;

struct EngineRecord {
  std::string textKey;
  int32_t price = 0;
  // Handed to the car script at level start.
  float carParam1 = 0.0f;
  float carParam2 = 0.0f;
  float carParam3 = 0.0f;
  // Engine temperature rise while driving and fall otherwise, per second.
  float heatRate = 0.0f;
  float coolRate = 0.0f;
  std::string textKey2;
  int32_t firstMission = 0;
};

// One item table: the map finds a record by name, the list keeps every line in
// file order (a name given twice is listed twice; the map keeps the later one).
template <class Record>
using ItemMap = std::unordered_map<std::string, Record>;
template <class Record>
using ItemList = std::vector<std::pair<std::string, Record>>;

// The car's equipment by item name; an empty name is an empty slot.
struct CarConfig {
  std::array<std::string, 3> weapons;
  std::array<std::string, 2> equipment;
  std::string bumper;
  std::string engine;
  std::string armor;
  std::string superWeapon;
  int32_t superWeaponCount = 0;
  std::string mine;

  bool operator==(const CarConfig&) const = default;
};

struct ScoreEntry {
  std::string name;
  int32_t score = 0;

  bool operator==(const ScoreEntry&) const = default;
};

// One band of a chance list: a random number 0..99 in [lo, hi) picks the name.
struct EnemyChance {
  std::string name;
  int32_t lo = 0;
  int32_t hi = 0;

  bool operator==(const EnemyChance&) const = default;
};
using ChanceList = std::vector<EnemyChance>;

struct MissionCheckpoint {
  float value1 = 0.0f;
  int32_t value2 = 0;
  int32_t value3 = 0;
  int32_t value4 = 0;
  ChanceList enemies;
  int32_t bonusPercent = 0;
  ChanceList bonuses;
};

struct EnemySource {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  bool flag = false;
  float value = 0.0f;
  ChanceList enemies;
};
