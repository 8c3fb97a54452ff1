#pragma once
// The game database: the shop's item tables, the texts, the ready-made cars,
// the player's car, money, mission and score, the difficulty and the tuning
// coefficients, the high-score table, and the current mission's checkpoints
// and enemy sources. One instance, made at start-up and reached through
// GetInstance; the game code reads and changes its members directly.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Data/GameDataTypes.h"
#include "Game/Data/MissionFile.h"
#include "Game/Data/MissionLinks.h"

class CPGameData {
 public:
  CPGameData();
  virtual ~CPGameData();
  CPGameData(const CPGameData&) = delete;
  CPGameData& operator=(const CPGameData&) = delete;

  static CPGameData* GetInstance() { return instance; }

  // Fills the database from its files: coefficients, the seven item tables,
  // the starting car, the texts, the score table and the shop. A file that
  // cannot be opened leaves its part as it was; nothing is reported but a
  // score table that is there and cannot be read (see IsScoreTableNew).
  void LoadAll();
  // The start-up's name for LoadAll.
  void LoadDatabase() { LoadAll(); }

  // Lookups by item name; null when the table has no such item.
  const WeaponRecord* FindWeapon(const std::string& name) const;
  const MineRecord* FindMine(const std::string& name) const;
  const SuperWeaponRecord* FindSuperWeapon(const std::string& name) const;
  const BumperRecord* FindBumper(const std::string& name) const;
  const EquipmentRecord* FindEquipment(const std::string& name) const;
  const ArmorRecord* FindArmor(const std::string& name) const;
  const EngineRecord* FindEngine(const std::string& name) const;

  // The text of a key; a key without a text gives the empty text. Nothing is
  // entered for it: scripts ask for keys of their own making.
  const std::string& GetText(const std::string& key) const;
  size_t GetTextCount() const { return texts.size(); }

  // The starting car of "DATA\\player.dat" (an empty car when it is missing)
  // becomes the current car and is committed.
  void LoadPlayerCar();
  // The current car becomes the one taken into levels and saved with games.
  void CommitCar();
  // The sum of the prices of a car's items, the super weapon once per charge.
  // Empty slots and names the tables do not hold count nothing.
  float GetCarPrice(const CarConfig& car) const;
  // The four tuning factors from "DATA\\coeff.dat", or all 1 while the
  // difficulty setting is on and the difficult flag is set.
  void LoadCoefficients();

  // Writes the score table to "Data\\scores.dat", scrambled, through a
  // temporary file; false when it could not be written (the old file stays),
  // and false without writing while a damaged table that could not be moved
  // aside still lies there.
  bool SaveScores() const;
  // True when the stored score table could not be read at start-up: the
  // table began again from the default rows, and the stored file was moved
  // aside to "Data\\scores.dat.damaged" (or, when it could not be moved, is
  // left where it is and never written over).
  bool IsScoreTableNew() const { return scoreTableNew; }
  // Makes room in the score table; see InsertScoreRow.
  int32_t InsertScore(int32_t score);
  // The row at a place 0 to 11, for reading and writing; null outside.
  ScoreEntry* GetScoreEntry(int32_t place);

  // Reads "Data\\Levels\\<name>" into checkpoints and sources. A file that
  // does not open, or a loose one whose real path (links followed) lies
  // outside the game folder, leaves no checkpoints and the sources as they
  // were.
  void LoadMissionSources(const std::string& name);
  // Every enemy kind the checkpoint records and the source sets name, each
  // once, in name order.
  std::vector<std::string> GetMissionEnemyKinds() const;
  // Whether the AI knows an enemy kind of that name.
  bool IsKnownEnemy(const std::string& name) const;

  // The level and the AI register their tables here while they hold them;
  // null takes one away.
  void SetSourcePointTable(const IPSourcePointTable* table) { sourcePoints = table; }
  void SetEnemyKindTable(const IPEnemyKindTable* table) { enemyKinds = table; }

  std::vector<ScoreEntry> scores;
  ItemMap<WeaponRecord> weaponMap;
  ItemList<WeaponRecord> weaponList;
  ItemMap<MineRecord> mineMap;
  ItemList<MineRecord> mineList;
  ItemMap<SuperWeaponRecord> superWeaponMap;
  ItemList<SuperWeaponRecord> superWeaponList;
  ItemMap<BumperRecord> bumperMap;
  ItemList<BumperRecord> bumperList;
  ItemMap<EquipmentRecord> equipmentMap;
  ItemList<EquipmentRecord> equipmentList;
  ItemMap<ArmorRecord> armorMap;
  ItemList<ArmorRecord> armorList;
  ItemMap<EngineRecord> engineMap;
  ItemList<EngineRecord> engineList;
  CarConfig currentCar;
  CarConfig committedCar;
  float money = 0.0f;
  std::vector<MissionCheckpoint> checkpoints;
  EnemySourceSets sources;
  std::unordered_map<std::string, std::string> texts;
  int32_t mission = 1;
  std::vector<CarConfig> shopCars;
  // Neutral until "coeff.dat" is read.
  float enemyLifeFactor = 1.0f;
  float bonusFactor = 1.0f;
  float damageFactor = 1.0f;
  float levelTimeFactor = 1.0f;
  int32_t score = 0;
  bool difficultFlag = false;

 private:
  static CPGameData* instance;

  // The score table from its file (a missing file leaves the rows as they
  // are); a table that cannot be read is kept aside, never lost.
  void LoadScores();

  bool scoreTableNew = false;
  // A damaged score file that could not be moved aside: it is not written over.
  bool scoreFileHeld = false;

  const IPSourcePointTable* sourcePoints = nullptr;
  const IPEnemyKindTable* enemyKinds = nullptr;
};
