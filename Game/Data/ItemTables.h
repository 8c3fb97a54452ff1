#pragma once
// Parsers of the shop's item tables ("w_info.dat" and its siblings, ";" between
// fields, field 0 the item name), the ready-made cars of "shop.dat" and the
// starting car of "player.dat".
#include <string>
#include <vector>

#include "Game/Data/DataLines.h"
#include "Game/Data/GameDataTypes.h"

// Each reads fields 1 onward of an item line into the record's fields in order.
WeaponRecord ParseWeaponLine(const CPDataFields& fields);
MineRecord ParseMineLine(const CPDataFields& fields);
SuperWeaponRecord ParseSuperWeaponLine(const CPDataFields& fields);
ValueItemRecord ParseValueItemLine(const CPDataFields& fields);
EngineRecord ParseEngineLine(const CPDataFields& fields);

// Replaces a table with the item lines given: the map keeps the last record of
// a name, the list every line in order.
template <class Record>
void FillItemTable(const std::vector<std::string>& lines, Record (*parse)(const CPDataFields&),
                   ItemMap<Record>& map, ItemList<Record>& list) {
  map.clear();
  list.clear();
  for (const std::string& line : lines) {
    const CPDataFields fields(line, ";");
    Record record = parse(fields);
    map[fields.Text(0)] = record;
    list.emplace_back(fields.Text(0), std::move(record));
  }
}

// An item name as the car files write it: "none" is an empty slot.
std::string CarSlotName(const std::string& text);

// One "shop.dat" line: three weapons, two pieces of equipment, bumper, engine,
// armour, super-weapon count and mine. A count above 0 carries the one super
// weapon there is, "smart".
CarConfig ParseShopLine(const CPDataFields& fields);

// "player.dat": one value per line in the order weapons 1-3, mine, armour,
// bumper, engine, super weapon, super-weapon count, equipment 1-2. Lines the
// file does not have leave their slots empty.
CarConfig ParsePlayerCar(const std::vector<std::string>& lines);
