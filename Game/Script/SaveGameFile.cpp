#include "Game/Script/SaveGameFile.h"

#include <cmath>
#include <cstdio>

#include "Core/File.h"
#include "Core/Log.h"
#include "Core/StringUtils.h"
#include "Game/Data/PGameData.h"
#include "Platform/FileSystem.h"

namespace {

constexpr const char* kSavesFolder = "Data\\Saves";

template <class Record>
bool IsKnownItem(const ItemMap<Record>& table, const std::string& name) {
  return name.empty() || table.count(name) != 0;
}

// Every slot of the car names an item of its own table, or nothing.
bool IsKnownCar(const CPGameData& data, const CarConfig& car) {
  for (const std::string& weapon : car.weapons) {
    if (!IsKnownItem(data.weaponMap, weapon)) {
      return false;
    }
  }
  for (const std::string& item : car.equipment) {
    if (!IsKnownItem(data.equipmentMap, item)) {
      return false;
    }
  }
  return IsKnownItem(data.bumperMap, car.bumper) && IsKnownItem(data.engineMap, car.engine) &&
         IsKnownItem(data.armorMap, car.armor) && IsKnownItem(data.superWeaponMap, car.superWeapon) &&
         IsKnownItem(data.mineMap, car.mine);
}

// Reads a save file whole. A file that is there but cannot be read, is
// larger than any save, or does not hold one sound record is damaged.
SaveSlotState ReadSaveFile(const std::string& path, const CPGameData& data, SaveGameRecord& record) {
  CPFile file(path, true);
  if (FAILED(file.Load(kLargestSaveFile))) {
    return PathExists(path) ? SaveSlotState::Damaged : SaveSlotState::Empty;
  }
  return ReadSaveGame(file, data, record) ? SaveSlotState::Saved : SaveSlotState::Damaged;
}

// The campaign counts its missions from 1 and the slot titles write them in
// two digits ("MISSION 03"); the display writes a car's super-weapon charges
// in two digits too. The shop and the bonuses stop at three charges and the
// campaign has three missions: the room above is for a starting or
// ready-made car with more charges and for a longer campaign a mod brings.
constexpr int32_t kLastMission = 99;
constexpr int32_t kMostCharges = 99;
// The money is a float, which holds every whole unit only up to 2^24 either
// way; no game comes near it. It falls below 0 only where a kind's reward or
// a checkpoint's pay is negative.
constexpr int32_t kMostMoney = 1 << 24;

// The values a save may hold: the game never holds others.
bool IsLoadableRecord(const CPGameData& data, const SaveGameRecord& record) {
  return record.mission >= 1 && record.mission <= kLastMission && record.money >= -kMostMoney &&
         record.money <= kMostMoney && record.car.superWeaponCount >= 0 &&
         record.car.superWeaponCount <= kMostCharges && record.score >= 0 &&
         (record.difficult == 0 || record.difficult == 1) && IsKnownCar(data, record.car);
}

bool CheckSaveName(const std::string& name) {
  if (IsSaveName(name)) {
    return true;
  }
  LOG_PRINT(0, "Save name refused, it is not a plain file name - \"%s\"\n", name.c_str());
  return false;
}

}  // namespace

bool IsSaveName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") {
    return false;
  }
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') {
      return false;
    }
  }
  return true;
}

std::string SavePath(const std::string& name) { return std::string(kSavesFolder) + "\\" + name; }

std::string SaveSlotPath(int slot) { return SavePath("save" + std::to_string(slot) + ".sav"); }

std::string MakeSaveTitle(CPGameData& data, const std::string& name, const LocalTime& now) {
  if (name == kAutosaveName) {
    return data.GetText("autosave");
  }
  char mission[32] = {};
  std::snprintf(mission, sizeof(mission), "MISSION %02d", static_cast<int>(data.mission));
  char title[96] = {};
  std::snprintf(title, sizeof(title), "%s - %02d:%02d, %02d/%02d/%d", mission, now.hour, now.minute, now.day,
                now.month, now.year);
  return title;
}

SaveGameRecord MakeSaveRecord(const CPGameData& data, const std::string& title) {
  SaveGameRecord record;
  record.title = title;
  record.money = SaturateToInt(std::trunc(static_cast<double>(data.money)));
  record.mission = data.mission;
  record.car = data.committedCar;
  record.score = data.score;
  record.difficult = data.difficultFlag ? 1 : 0;
  return record;
}

void WriteSaveGame(CPFileWriter& writer, const SaveGameRecord& record) {
  writer.WriteString(record.title);
  writer.WriteInt(record.money);
  writer.WriteInt(record.mission);
  for (const std::string& weapon : record.car.weapons) {
    writer.WriteString(weapon);
  }
  for (const std::string& item : record.car.equipment) {
    writer.WriteString(item);
  }
  writer.WriteString(record.car.bumper);
  writer.WriteString(record.car.engine);
  writer.WriteString(record.car.armor);
  writer.WriteString(record.car.superWeapon);
  writer.WriteInt(record.car.superWeaponCount);
  writer.WriteString(record.car.mine);
  writer.WriteInt(record.score);
  writer.WriteInt(record.difficult);
}

bool ReadSaveGame(CPFile& file, const CPGameData& data, SaveGameRecord& record) {
  SaveGameRecord read;
  read.title = file.ReadString();
  read.money = file.ReadInt();
  read.mission = file.ReadInt();
  for (std::string& weapon : read.car.weapons) {
    weapon = file.ReadString();
  }
  for (std::string& item : read.car.equipment) {
    item = file.ReadString();
  }
  read.car.bumper = file.ReadString();
  read.car.engine = file.ReadString();
  read.car.armor = file.ReadString();
  read.car.superWeapon = file.ReadString();
  read.car.superWeaponCount = file.ReadInt();
  read.car.mine = file.ReadString();
  read.score = file.ReadInt();
  read.difficult = file.ReadInt();

  // A file cut short, grown, or with a length running past its end is not one
  // this game wrote; neither are values the game never holds.
  if (file.HasOverrun() || file.GetBytesLeft() != 0 || !IsLoadableRecord(data, read)) {
    return false;
  }
  record = std::move(read);
  return true;
}

bool SaveGameAs(CPGameData& data, const std::string& name) {
  if (!CheckSaveName(name)) {
    return false;
  }
  const SaveGameRecord record = MakeSaveRecord(data, MakeSaveTitle(data, name, GetClock().GetLocalTime()));
  // What would not be read back is not written over a good save: a script
  // may have set a mission, charges or an item no save can hold.
  if (!IsLoadableRecord(data, record)) {
    LOG_PRINT(0, "Game not saved, the game holds what no save can be loaded with - %s\n", SavePath(name).c_str());
    return false;
  }
  CPFileWriter writer(SavePath(name), true);
  WriteSaveGame(writer, record);
  if (writer.GetBuffer().size() > kLargestSaveFile) {
    LOG_PRINT(0, "Game not saved, the record is larger than a save may be - %s\n", SavePath(name).c_str());
    return false;
  }
  std::string why;
  if (!MakeFolders(kSavesFolder, &why)) {
    LOG_PRINT(0, "Game not saved, %s - %s\n", why.c_str(), SavePath(name).c_str());
    return false;
  }
  // The writer's own log line says why it failed.
  if (FAILED(writer.Save())) {
    LOG_PRINT(0, "Game not saved - %s\n", SavePath(name).c_str());
    return false;
  }
  return true;
}

bool LoadSavedGame(CPGameData& data, const std::string& name) {
  if (!CheckSaveName(name)) {
    return false;
  }
  SaveGameRecord record;
  const SaveSlotState state = ReadSaveFile(SavePath(name), data, record);
  if (state != SaveSlotState::Saved) {
    LOG_PRINT(0, "Save game %s, nothing loaded - %s\n", state == SaveSlotState::Empty ? "missing" : "damaged",
              SavePath(name).c_str());
    return false;
  }
  data.money = static_cast<float>(record.money);
  data.mission = record.mission;
  data.committedCar = record.car;
  data.score = record.score;
  data.difficultFlag = record.difficult == 1;
  data.LoadCoefficients();
  return true;
}

std::vector<SaveSlot> ReadSaveSlots(const CPGameData& data) {
  std::vector<SaveSlot> slots;
  slots.reserve(kSaveSlotCount);
  for (int slot = 1; slot <= kSaveSlotCount; ++slot) {
    SaveGameRecord record;
    const SaveSlotState state = ReadSaveFile(SaveSlotPath(slot), data, record);
    if (state == SaveSlotState::Damaged) {
      LOG_PRINT(0, "Save slot %d is damaged - %s\n", slot, SaveSlotPath(slot).c_str());
    }
    slots.push_back(SaveSlot{state, state == SaveSlotState::Saved ? record.title : std::string()});
  }
  return slots;
}
