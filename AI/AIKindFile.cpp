/*
 * Converts the enemy-kind file's text into line records and kind records, and line records back
 * into text. ReadAIKindFile splits the text into lines and parses each with ParseAIKindLine, which
 * reads the 19 fields in a fixed order. MakeAIKind turns one line record into a kind record and
 * scales three of its distances. WriteAIKindLine writes the fields in the same order as
 * ParseAIKindLine reads them, so both must change together.
 */
#include "AI/AIKindFile.h"

#include <cmath>

#include "AI/AIFileFields.h"
#include "Core/LineReader.h"

AIKindEntry ParseAIKindLine(const std::string& line) {
  AIFieldReader fields(line);
  AIKindEntry entry;
  // A line with fewer fields leaves each remaining field 0 or empty rather than failing.
  entry.name = fields.Text();
  entry.life = fields.Float();
  entry.height = fields.Float();
  entry.speed = fields.Float();
  entry.giveUpDistance = fields.Float();
  entry.fireRange = fields.Float();
  entry.keepAwayDistance = fields.Float();
  entry.canFire = fields.Int();
  entry.canMelee = fields.Int();
  entry.weaponKind = fields.Text();
  entry.meleeAnimationCount = fields.Int();
  entry.tiltFactor = fields.Float();
  entry.heading.x = fields.Float();
  entry.heading.y = fields.Float();
  entry.heading.z = fields.Float();
  entry.attackFile = fields.Text();
  entry.hitEffect = fields.Text();
  entry.groupSound = fields.Text();
  entry.reward = fields.Int();
  return entry;
}

std::vector<AIKindEntry> ReadAIKindFile(const uint8_t* data, size_t size) {
  std::vector<AIKindEntry> entries;
  CPLineReader lines(data, size);
  std::string line;
  // Each line the reader returns becomes an entry, and a repeated kind name is kept as a second
  // entry.
  while (lines.ReadLine(line)) {
    entries.push_back(ParseAIKindLine(line));
  }
  return entries;
}

// Attacks and sounds stay at their defaults, so each attack strikes at frame -1 and holds zeros.
AIKind MakeAIKind(const AIKindEntry& entry) {
  AIKind kind;
  kind.life = entry.life;
  kind.height = entry.height;
  kind.speed = entry.speed;
  // For example, giveUp 10, fireRange 10 and keepAway 10 become 30, 15 and 12. The entry keeps the
  // unscaled values, so writing it back does not scale them twice.
  kind.giveUpDistance = entry.giveUpDistance * 3.0f;
  kind.fireRange = entry.fireRange * 1.5f;
  kind.keepAwayDistance = entry.keepAwayDistance * 1.2f;
  // Any non-zero value, such as 2 or -1, counts as true.
  kind.canFire = entry.canFire != 0;
  kind.canMelee = entry.canMelee != 0;
  kind.weaponKind = entry.weaponKind;
  kind.meleeAnimationCount = entry.meleeAnimationCount;
  kind.tiltFactor = entry.tiltFactor;
  kind.heading = entry.heading;
  kind.hitEffect = entry.hitEffect;
  kind.reward = entry.reward;
  return kind;
}

namespace {

bool Finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool Finite(const AIAttack& attack) {
  return Finite(attack.firstPoint) && Finite(attack.secondPoint) && Finite(attack.pushDirection) &&
         std::isfinite(attack.pushStrength) && std::isfinite(attack.damage);
}

}  // namespace

// This also catches values such as "inf" or 1e39 that become non-finite only after scaling.
bool HasOnlyFiniteNumbers(const AIKind& kind) {
  for (const float value : {kind.life, kind.giveUpDistance, kind.fireRange, kind.keepAwayDistance, kind.height,
                            kind.speed, kind.tiltFactor}) {
    if (!std::isfinite(value)) {
      return false;
    }
  }
  return Finite(kind.heading) && Finite(kind.melee1Attack) && Finite(kind.melee2Attack) && Finite(kind.fireAttack);
}

std::string WriteAIKindLine(const AIKindEntry& entry) {
  AIFieldWriter fields;
  fields.Text(entry.name).Float(entry.life).Float(entry.height).Float(entry.speed);
  fields.Float(entry.giveUpDistance).Float(entry.fireRange).Float(entry.keepAwayDistance);
  fields.Int(entry.canFire).Int(entry.canMelee).Text(entry.weaponKind).Int(entry.meleeAnimationCount);
  fields.Float(entry.tiltFactor).Float(entry.heading.x).Float(entry.heading.y).Float(entry.heading.z);
  fields.Text(entry.attackFile).Text(entry.hitEffect).Text(entry.groupSound).Int(entry.reward);
  return fields.Line();
}
