#include "Game/Data/PGameData.h"

#include <algorithm>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Game/Data/DataLines.h"
#include "Game/Data/ItemTables.h"
#include "Game/Data/ScoreTable.h"
#include "Platform/FileSystem.h"

CPGameData* CPGameData::instance = nullptr;

namespace {

constexpr const char* kScoresPath = "Data\\scores.dat";
// Put after the name of a score table that cannot be read, when it is kept aside.
constexpr const char* kDamagedScoresMark = ".damaged";

template <class Record>
void LoadItemFile(const char* path, Record (*parse)(const CPDataFields&), ItemMap<Record>& map,
                  ItemList<Record>& list) {
  std::vector<std::string> lines;
  if (ReadDataLines(path, lines)) {
    FillItemTable(lines, parse, map, list);
  }
}

template <class Record>
const Record* FindItem(const ItemMap<Record>& map, const std::string& name) {
  const auto found = map.find(name);
  return found != map.end() ? &found->second : nullptr;
}

// Adds an item's price; empty slots and unknown names add nothing.
template <class Record>
void AddPrice(float& sum, const ItemMap<Record>& map, const std::string& name) {
  if (name.empty()) {
    return;
  }
  if (const Record* record = FindItem(map, name)) {
    sum += static_cast<float>(record->price);
  }
}

}  // namespace

CPGameData::CPGameData()
    : scores(DefaultScoreTable()),
      weaponMap(100),
      mineMap(100),
      superWeaponMap(100),
      bumperMap(100),
      equipmentMap(100),
      armorMap(100),
      engineMap(100),
      sources(100),
      texts(100) {
  instance = this;
}

CPGameData::~CPGameData() {
  if (instance == this) {
    instance = nullptr;
  }
}

void CPGameData::LoadAll() {
  score = 0;
  LoadCoefficients();

  LoadItemFile("Data\\w_info.dat", ParseWeaponLine, weaponMap, weaponList);
  LoadItemFile("Data\\m_info.dat", ParseMineLine, mineMap, mineList);
  LoadItemFile("Data\\b_info.dat", ParseValueItemLine, bumperMap, bumperList);
  LoadItemFile("Data\\sw_info.dat", ParseSuperWeaponLine, superWeaponMap, superWeaponList);
  LoadItemFile("Data\\e_info.dat", ParseValueItemLine, equipmentMap, equipmentList);
  LoadItemFile("Data\\a_info.dat", ParseValueItemLine, armorMap, armorList);
  LoadItemFile("Data\\d_info.dat", ParseEngineLine, engineMap, engineList);

  LoadPlayerCar();

  std::vector<std::string> lines;
  if (ReadDataLines("Data\\strings.txt", lines)) {
    texts.clear();
    for (const std::string& line : lines) {
      const CPDataFields fields(line, "~");
      texts[fields.Text(0)] = fields.Text(1);
    }
  }

  LoadScores();

  if (ReadDataLines("Data\\shop.dat", lines)) {
    shopCars.clear();
    for (const std::string& line : lines) {
      shopCars.push_back(ParseShopLine(CPDataFields(line, ";")));
    }
  }

  LOG_PRINT(3,
            "Game database: %zu weapons, %zu mines, %zu bumpers, %zu super weapons, %zu equipment, "
            "%zu armour, %zu engines, %zu texts, %zu shop cars\n",
            weaponList.size(), mineList.size(), bumperList.size(), superWeaponList.size(),
            equipmentList.size(), armorList.size(), engineList.size(), texts.size(), shopCars.size());
}

const WeaponRecord* CPGameData::FindWeapon(const std::string& name) const { return FindItem(weaponMap, name); }
const MineRecord* CPGameData::FindMine(const std::string& name) const { return FindItem(mineMap, name); }
const SuperWeaponRecord* CPGameData::FindSuperWeapon(const std::string& name) const {
  return FindItem(superWeaponMap, name);
}
const BumperRecord* CPGameData::FindBumper(const std::string& name) const { return FindItem(bumperMap, name); }
const EquipmentRecord* CPGameData::FindEquipment(const std::string& name) const {
  return FindItem(equipmentMap, name);
}
const ArmorRecord* CPGameData::FindArmor(const std::string& name) const { return FindItem(armorMap, name); }
const EngineRecord* CPGameData::FindEngine(const std::string& name) const { return FindItem(engineMap, name); }

const std::string& CPGameData::GetText(const std::string& key) const {
  static const std::string none;
  const auto found = texts.find(key);
  return found != texts.end() ? found->second : none;
}

void CPGameData::LoadPlayerCar() {
  CarConfig car;
  std::vector<std::string> lines;
  if (ReadDataLines("DATA\\player.dat", lines)) {
    car = ParsePlayerCar(lines);
  }
  currentCar = car;
  CommitCar();
}

void CPGameData::CommitCar() { committedCar = currentCar; }

float CPGameData::GetCarPrice(const CarConfig& car) const {
  float sum = 0.0f;
  for (const std::string& weapon : car.weapons) {
    AddPrice(sum, weaponMap, weapon);
  }
  for (const std::string& item : car.equipment) {
    AddPrice(sum, equipmentMap, item);
  }
  AddPrice(sum, armorMap, car.armor);
  AddPrice(sum, bumperMap, car.bumper);
  AddPrice(sum, engineMap, car.engine);
  AddPrice(sum, mineMap, car.mine);
  if (!car.superWeapon.empty()) {
    if (const SuperWeaponRecord* record = FindItem(superWeaponMap, car.superWeapon)) {
      // Multiplied wide: a large count times a large price must not overflow.
      sum += static_cast<float>(static_cast<int64_t>(record->price) * car.superWeaponCount);
    }
  }
  return sum;
}

void CPGameData::LoadCoefficients() {
  if (difficulty != 0 && difficultFlag) {
    enemyLifeFactor = 1.0f;
    damageFactor = 1.0f;
    bonusFactor = 1.0f;
    levelTimeFactor = 1.0f;
    return;
  }
  std::vector<std::string> lines;
  if (!ReadDataLines("DATA\\coeff.dat", lines)) {
    return;
  }
  // File order; a line the file does not have leaves its factor as it was,
  // since a factor of 0 would make enemies die at once or levels end at once.
  float* const factors[4] = {&enemyLifeFactor, &damageFactor, &bonusFactor, &levelTimeFactor};
  for (size_t i = 0; i < 4 && i < lines.size(); ++i) {
    *factors[i] = TextToFloat(lines[i]);
  }
}

void CPGameData::LoadScores() {
  CPFile scoreFile(kScoresPath, true);
  if (SUCCEEDED(scoreFile.Load(kLargestScoreFile))) {
    if (ParseScoreTable(scoreFile.GetData(), scoreFile.GetSize(), scores)) {
      return;
    }
  } else if (!PathExists(kScoresPath)) {
    return;
  }
  // Cut short, grown, or unreadable: the rows that might still be read are
  // the player's, so the file goes aside and is never written over.
  scores = DefaultScoreTable();
  scoreTableNew = true;
  if (!PathExists(kScoresPath)) {
    // Only the archive holds it, and a write never reaches the archive.
    LOG_PRINT(0, "Damaged score table - %s; a new table begins\n", kScoresPath);
    return;
  }
  const std::string aside = KeepAside(kScoresPath, kDamagedScoresMark);
  if (aside.empty()) {
    scoreFileHeld = true;
    LOG_PRINT(0, "Damaged score table - %s; it cannot be moved aside and is not written over\n", kScoresPath);
  } else {
    LOG_PRINT(0, "Damaged score table - %s; kept as %s, a new table begins\n", kScoresPath, aside.c_str());
  }
}

bool CPGameData::SaveScores() const {
  if (scoreFileHeld) {
    LOG_PRINT(0, "Score table not written: the damaged %s is kept as it is\n", kScoresPath);
    return false;
  }
  CPFileWriter writer(kScoresPath, true);
  WriteScoreTable(writer, scores);
  return SUCCEEDED(writer.Save());
}

int32_t CPGameData::InsertScore(int32_t newScore) { return InsertScoreRow(scores, newScore); }

ScoreEntry* CPGameData::GetScoreEntry(int32_t place) {
  if (place < 0 || static_cast<size_t>(place) >= scores.size()) {
    return nullptr;
  }
  return &scores[static_cast<size_t>(place)];
}

void CPGameData::LoadMissionSources(const std::string& name) {
  checkpoints.clear();
  // The name comes from a script: it must stay inside the levels folder.
  if (!IsSafeRelativePath(name)) {
    LOG_PRINT(0, "Mission file name %s refused: it leaves Data\\Levels\n", name.c_str());
    return;
  }
  const std::string path = "Data\\Levels\\" + name;
  // Mission files come with mods, as levels do, and are judged as a level
  // is: on the real path, links followed. A loose file that lies outside the
  // game folder is refused like a missing one; an archived one has no path
  // of its own and is read as ever.
  if (IsRegularFile(path) && ResolveScriptReadPath(path).empty()) {
    LOG_PRINT(0, "Mission file %s leads outside the game folder; it is refused\n", path.c_str());
    return;
  }
  std::vector<std::string> lines;
  if (!ReadDataLines(path, lines)) {
    return;
  }
  ParseMission(lines, sourcePoints, enemyKinds, checkpoints, sources);
}

std::vector<std::string> CPGameData::GetMissionEnemyKinds() const {
  std::vector<std::string> names;
  const auto take = [&names](const ChanceList& list) {
    for (const EnemyChance& chance : list) {
      if (!chance.name.empty()) {
        names.push_back(chance.name);
      }
    }
  };
  for (const MissionCheckpoint& checkpoint : checkpoints) {
    take(checkpoint.enemies);
  }
  for (const auto& [set, points] : sources) {
    for (const EnemySource& point : points) {
      take(point.enemies);
    }
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

bool CPGameData::IsKnownEnemy(const std::string& name) const {
  return enemyKinds != nullptr && enemyKinds->HasEnemyKind(name);
}
