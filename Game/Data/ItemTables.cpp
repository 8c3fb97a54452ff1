/*
 * Turns the shop's item lines and car files into records. Each item parser copies fixed field
 * positions starting at 1, because field 0 is the name that FillItemTable keys on. The car readers
 * pass each slot through CarSlotName so that "none" becomes an empty slot. A field a short line
 * lacks reads as empty text or 0 through CPDataFields, so a record is always built.
 */
#include "Game/Data/ItemTables.h"

// Fields are read in record order with none skipped; for example the line "gun;key;100" gives
// price 100 and leaves every later field 0 or empty.
WeaponRecord ParseWeaponLine(const CPDataFields& fields) {
  WeaponRecord record;
  record.textKey = fields.Text(1);
  record.price = fields.Int(2);
  record.shotsPerFire = fields.Int(3);
  record.param3 = fields.Float(4);
  record.param4 = fields.Int(5);
  record.damage = fields.Float(6);
  record.ammoRegeneration = fields.Float(7);
  record.ammoCapacity = fields.Int(8);
  record.fireRate = fields.Float(9);
  record.param9 = fields.Float(10);
  record.textKey2 = fields.Text(11);
  record.firstMission = fields.Int(12);
  return record;
}

MineRecord ParseMineLine(const CPDataFields& fields) {
  MineRecord record;
  record.textKey = fields.Text(1);
  record.price = fields.Int(2);
  record.minesPerDrop = fields.Int(3);
  record.param3 = fields.Float(4);
  record.ammoRegeneration = fields.Float(5);
  record.ammoCapacity = fields.Int(6);
  record.dropRate = fields.Float(7);
  record.param7 = fields.Float(8);
  record.param8 = fields.Float(9);
  record.textKey2 = fields.Text(10);
  record.firstMission = fields.Int(11);
  return record;
}

SuperWeaponRecord ParseSuperWeaponLine(const CPDataFields& fields) {
  SuperWeaponRecord record;
  record.textKey = fields.Text(1);
  record.price = fields.Int(2);
  record.textKey2 = fields.Text(3);
  record.firstMission = fields.Int(4);
  return record;
}

ValueItemRecord ParseValueItemLine(const CPDataFields& fields) {
  ValueItemRecord record;
  record.textKey = fields.Text(1);
  record.price = fields.Int(2);
  record.value = fields.Float(3);
  record.textKey2 = fields.Text(4);
  record.firstMission = fields.Int(5);
  return record;
}

EngineRecord ParseEngineLine(const CPDataFields& fields) {
  EngineRecord record;
  record.textKey = fields.Text(1);
  record.price = fields.Int(2);
  record.carParam1 = fields.Float(3);
  record.carParam2 = fields.Float(4);
  record.carParam3 = fields.Float(5);
  record.heatRate = fields.Float(6);
  record.coolRate = fields.Float(7);
  record.textKey2 = fields.Text(8);
  record.firstMission = fields.Int(9);
  return record;
}

namespace {

// A negative charge count means nothing to the game; it reads as none.
int32_t SuperWeaponCount(const std::string& text) {
  // For example "-3" reads as 0, and a text with no leading number already reads as 0 through
  // TextToInt.
  const int32_t count = TextToInt(text);
  return count > 0 ? count : 0;
}

}  // namespace

// Only the exact lowercase text "none" is mapped; "None" stays an item name.
std::string CarSlotName(const std::string& text) { return text == "none" ? std::string() : text; }

// Here the fields start at 0 because a shop line carries no name of its own. The super weapon's
// name is never read from the line; only the count implies it.
CarConfig ParseShopLine(const CPDataFields& fields) {
  CarConfig car;
  car.weapons[0] = CarSlotName(fields.Text(0));
  car.weapons[1] = CarSlotName(fields.Text(1));
  car.weapons[2] = CarSlotName(fields.Text(2));
  car.equipment[0] = CarSlotName(fields.Text(3));
  car.equipment[1] = CarSlotName(fields.Text(4));
  car.bumper = CarSlotName(fields.Text(5));
  car.engine = CarSlotName(fields.Text(6));
  car.armor = CarSlotName(fields.Text(7));
  car.superWeaponCount = SuperWeaponCount(fields.Text(8));
  car.mine = CarSlotName(fields.Text(9));
  // For example a count field "2" gives superWeapon "smart" with count 2, while "0" or "none"
  // leaves the name empty and the count 0.
  if (car.superWeaponCount > 0) {
    car.superWeapon = "smart";
  }
  return car;
}

CarConfig ParsePlayerCar(const std::vector<std::string>& lines) {
  // Lines past the end read as empty text, which CarSlotName keeps empty, so a short file gives
  // empty slots rather than an out-of-range read.
  const auto line = [&lines](size_t index) -> std::string {
    return index < lines.size() ? lines[index] : std::string();
  };
  CarConfig car;
  car.weapons[0] = CarSlotName(line(0));
  car.weapons[1] = CarSlotName(line(1));
  car.weapons[2] = CarSlotName(line(2));
  car.mine = CarSlotName(line(3));
  car.armor = CarSlotName(line(4));
  car.bumper = CarSlotName(line(5));
  car.engine = CarSlotName(line(6));
  // Unlike ParseShopLine, the super weapon's name comes from its own line and is not tied to the
  // count, so a name with count 0 is kept as read.
  car.superWeapon = CarSlotName(line(7));
  car.superWeaponCount = SuperWeaponCount(line(8));
  car.equipment[0] = CarSlotName(line(9));
  car.equipment[1] = CarSlotName(line(10));
  return car;
}
