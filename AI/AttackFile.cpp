/*
 * Turns the text of an attack file into an enemy kind's attack records and sound names, and writes
 * single attack and sound lines back out. ReadAttackFile splits each line into fields and lets the
 * first field pick the target; ParseAttack reads the numeric fields in a fixed order, and
 * WriteAttackLine emits them in that same order.
 */
#include "AI/AttackFile.h"

#include "AI/AIFileFields.h"
#include "Core/LineReader.h"

namespace {

AIAttack ParseAttack(AIFieldReader& fields) {
  AIAttack attack;
  attack.firstStrikeFrame = fields.Int();
  attack.firstPoint.x = fields.Float();
  attack.firstPoint.y = fields.Float();
  attack.firstPoint.z = fields.Float();
  attack.pushDirection.x = fields.Float();
  attack.pushDirection.y = fields.Float();
  attack.pushDirection.z = fields.Float();
  attack.pushStrength = fields.Float();
  attack.damage = fields.Float();
  std::string frame;
  // The second strike is optional: its frame and point are read only when a field follows the
  // damage; otherwise the record keeps its default-constructed second strike.
  if (fields.Next(frame)) {
    attack.secondStrikeFrame = ParseInt(frame.c_str());
    attack.secondPoint.x = fields.Float();
    attack.secondPoint.y = fields.Float();
    attack.secondPoint.z = fields.Float();
  }
  return attack;
}

}  // namespace

void ReadAttackFile(const uint8_t* data, size_t size, AIKind& kind) {
  int meleeLines = 0;
  int fireLines = 0;
  CPLineReader lines(data, size);
  std::string line;
  while (lines.ReadLine(line)) {
    AIFieldReader fields(line);
    const std::string keyword = fields.Text();
    // The first melee line fills melee1Attack and each later one overwrites melee2Attack;
    // fireLines is counted only once the keyword matches, so a second fire line drops to the sound
    // branch.
    if (keyword == "melee") {
      (meleeLines++ == 0 ? kind.melee1Attack : kind.melee2Attack) = ParseAttack(fields);
    } else if (keyword == "fire" && fireLines++ == 0) {
      kind.fireAttack = ParseAttack(fields);
    } else {
      // Any other keyword maps to its next field as a sound name, and a repeated key replaces the
      // earlier value.
      kind.sounds[keyword] = fields.Text();
    }
  }
}

// With withSecond false the four second-strike fields are left off, so ParseAttack finds nothing
// after the damage and skips them.
std::string WriteAttackLine(const std::string& keyword, const AIAttack& attack, bool withSecond) {
  AIFieldWriter fields;
  fields.Text(keyword).Int(attack.firstStrikeFrame);
  fields.Float(attack.firstPoint.x).Float(attack.firstPoint.y).Float(attack.firstPoint.z);
  fields.Float(attack.pushDirection.x).Float(attack.pushDirection.y).Float(attack.pushDirection.z);
  fields.Float(attack.pushStrength).Float(attack.damage);
  if (withSecond) {
    fields.Int(attack.secondStrikeFrame);
    fields.Float(attack.secondPoint.x).Float(attack.secondPoint.y).Float(attack.secondPoint.z);
  }
  return fields.Line();
}

std::string WriteSoundLine(const std::string& key, const std::string& sound) {
  AIFieldWriter fields;
  fields.Text(key).Text(sound);
  return fields.Line();
}
