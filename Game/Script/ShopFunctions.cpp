// The shop's view of the item tables. A record comes back field by field in
// its file's order, with the two text keys replaced by their texts; a list
// holds the names the shop may offer now, leaving out what the car being
// fitted already carries.
#include "Game/Script/ShopFunctions.h"

#include <array>
#include <string>

#include "Game/Data/PGameData.h"

namespace {

// The highest availability mission offered while the game is played on the
// difficult setting: everything.
constexpr int32_t kDifficultOfferLimit = 15;

// The two fields every record starts with: the text of its key and its price.
template <class Record>
void PushHead(lua_State* state, CPGameData& data, const Record& record) {
  PushText(state, data.GetText(record.textKey));
  lua_pushnumber(state, record.price);
}

// The two fields every record ends with: the text of its second key and the
// first mission it is offered in.
template <class Record>
void PushTail(lua_State* state, CPGameData& data, const Record& record) {
  PushText(state, data.GetText(record.textKey2));
  lua_pushnumber(state, record.firstMission);
}

// Looks the argument's item up; null (and no results) when it is not there.
template <class Record>
const Record* FindRecord(lua_State* state, CPGameData*& data,
                         const Record* (CPGameData::*find)(const std::string&) const) {
  const std::string name(ReadText(state, 1));
  data = CPGameData::GetInstance();
  return data != nullptr ? (data->*find)(name) : nullptr;
}

template <class Record>
int PushValueRecord(lua_State* state, const Record* (CPGameData::*find)(const std::string&) const) {
  CPGameData* data = nullptr;
  const Record* record = FindRecord(state, data, find);
  if (record == nullptr) {
    return 0;
  }
  PushHead(state, *data, *record);
  lua_pushnumber(state, record->value);
  PushTail(state, *data, *record);
  return 5;
}

// The names the car being fitted already carries in a table's slots (at most
// three; the rest stay null).
using CarriedNames = std::array<const std::string*, 3>;

// The names of a table the shop may offer: available by now (or on the
// difficult setting) and not carried by the current car. The count, then the
// names.
template <class Record>
int OfferNames(lua_State* state, const ItemList<Record> CPGameData::*table,
               CarriedNames (*carried)(const CarConfig& car)) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  const CarriedNames leftOut = carried(data->currentCar);
  const int32_t limit = data->difficultFlag ? kDifficultOfferLimit : data->mission;
  lua_newtable(state);
  int count = 0;
  for (const auto& [name, record] : data->*table) {
    if (record.firstMission > limit) {
      continue;
    }
    bool isCarried = false;
    for (const std::string* left : leftOut) {
      isCarried = isCarried || (left != nullptr && name == *left);
    }
    if (!isCarried) {
      PushText(state, name);
      lua_rawseti(state, -2, ++count);
    }
  }
  lua_pushnumber(state, count);
  lua_insert(state, -2);
  return 2;
}

}  // namespace

int LuaGetWeaponInfo(lua_State* state) {
  CPGameData* data = nullptr;
  const WeaponRecord* record = FindRecord(state, data, &CPGameData::FindWeapon);
  if (record == nullptr) {
    return 0;
  }
  PushHead(state, *data, *record);
  lua_pushnumber(state, record->shotsPerFire);
  lua_pushnumber(state, record->param3);
  lua_pushnumber(state, record->param4);
  lua_pushnumber(state, record->damage);
  lua_pushnumber(state, record->ammoRegeneration);
  lua_pushnumber(state, record->ammoCapacity);
  lua_pushnumber(state, record->fireRate);
  lua_pushnumber(state, record->param9);
  PushTail(state, *data, *record);
  return 12;
}

int LuaGetMineInfo(lua_State* state) {
  CPGameData* data = nullptr;
  const MineRecord* record = FindRecord(state, data, &CPGameData::FindMine);
  if (record == nullptr) {
    return 0;
  }
  PushHead(state, *data, *record);
  lua_pushnumber(state, record->minesPerDrop);
  lua_pushnumber(state, record->param3);
  lua_pushnumber(state, record->ammoRegeneration);
  lua_pushnumber(state, record->ammoCapacity);
  lua_pushnumber(state, record->dropRate);
  lua_pushnumber(state, record->param7);
  lua_pushnumber(state, record->param8);
  PushTail(state, *data, *record);
  return 11;
}

int LuaGetSuperWeaponInfo(lua_State* state) {
  CPGameData* data = nullptr;
  const SuperWeaponRecord* record = FindRecord(state, data, &CPGameData::FindSuperWeapon);
  if (record == nullptr) {
    return 0;
  }
  PushHead(state, *data, *record);
  PushTail(state, *data, *record);
  return 4;
}

int LuaGetBumperInfo(lua_State* state) { return PushValueRecord(state, &CPGameData::FindBumper); }
int LuaGetEquipmentInfo(lua_State* state) { return PushValueRecord(state, &CPGameData::FindEquipment); }
int LuaGetArmorInfo(lua_State* state) { return PushValueRecord(state, &CPGameData::FindArmor); }

int LuaGetEngineInfo(lua_State* state) {
  CPGameData* data = nullptr;
  const EngineRecord* record = FindRecord(state, data, &CPGameData::FindEngine);
  if (record == nullptr) {
    return 0;
  }
  PushHead(state, *data, *record);
  lua_pushnumber(state, record->carParam1);
  lua_pushnumber(state, record->carParam2);
  lua_pushnumber(state, record->carParam3);
  lua_pushnumber(state, record->heatRate);
  lua_pushnumber(state, record->coolRate);
  PushTail(state, *data, *record);
  return 9;
}

int LuaGetWeaponNames(lua_State* state) {
  return OfferNames(state, &CPGameData::weaponList, [](const CarConfig& car) {
    return CarriedNames{&car.weapons[0], &car.weapons[1], &car.weapons[2]};
  });
}

int LuaGetMineNames(lua_State* state) {
  return OfferNames(state, &CPGameData::mineList, [](const CarConfig& car) { return CarriedNames{&car.mine}; });
}

// A car carries at most three charges: with three, none is offered.
int LuaGetSuperWeaponNames(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data != nullptr && data->currentCar.superWeaponCount >= 3) {
    lua_pushnumber(state, 0);
    lua_newtable(state);
    return 2;
  }
  return OfferNames(state, &CPGameData::superWeaponList, [](const CarConfig&) { return CarriedNames{}; });
}

int LuaGetBumperNames(lua_State* state) {
  return OfferNames(state, &CPGameData::bumperList, [](const CarConfig& car) { return CarriedNames{&car.bumper}; });
}

int LuaGetEquipmentNames(lua_State* state) {
  return OfferNames(state, &CPGameData::equipmentList,
                    [](const CarConfig& car) { return CarriedNames{&car.equipment[0], &car.equipment[1]}; });
}

int LuaGetArmorNames(lua_State* state) {
  return OfferNames(state, &CPGameData::armorList, [](const CarConfig& car) { return CarriedNames{&car.armor}; });
}

int LuaGetEngineNames(lua_State* state) {
  return OfferNames(state, &CPGameData::engineList, [](const CarConfig& car) { return CarriedNames{&car.engine}; });
}

// IsValidGameDataName(name): true for an item of any table, exactly so named.
int LuaIsValidGameDataName(lua_State* state) {
  const std::string name(ReadText(state, 1));
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  const bool valid = data->FindWeapon(name) != nullptr || data->FindMine(name) != nullptr ||
                     data->FindSuperWeapon(name) != nullptr || data->FindBumper(name) != nullptr ||
                     data->FindEquipment(name) != nullptr || data->FindArmor(name) != nullptr ||
                     data->FindEngine(name) != nullptr;
  lua_pushboolean(state, valid ? 1 : 0);
  return 1;
}

// GetString(key): the game's text for the key; "" for a key without one.
int LuaGetString(lua_State* state) {
  const std::string key(ReadText(state, 1));
  CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return 0;
  }
  PushText(state, data->GetText(key));
  return 1;
}
