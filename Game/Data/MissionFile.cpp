/*
 * Parses a mission's lines in two passes over one index: checkpoint lines until the "sources"
 * marker, then source lines grouped by set name. Every chance list goes through ParseChanceList,
 * which builds running [lo, hi) bands and logs bad lists instead of rejecting them. The level and
 * enemy-kind tables are only read, and parsing goes on past every logged problem.
 */
#include "Game/Data/MissionFile.h"

#include <algorithm>
#include <cstdint>

#include "Core/Log.h"
#include "Core/Tokenizer.h"
#include "Game/Data/DataLines.h"

namespace {

// A null table makes every name unknown, so each enemy in the list gets logged.
bool IsKnownKind(const IPEnemyKindTable* enemyKinds, const std::string& name) {
  return enemyKinds != nullptr && enemyKinds->HasEnemyKind(name);
}

MissionCheckpoint ParseCheckpointLine(const std::string& line, const IPEnemyKindTable* enemyKinds) {
  const CPDataFields fields(line, " ");
  MissionCheckpoint checkpoint;
  checkpoint.value1 = fields.Float(0);
  checkpoint.value2 = fields.Int(1);
  checkpoint.value3 = fields.Int(2);
  checkpoint.value4 = fields.Int(3);
  checkpoint.enemies = ParseChanceList(fields.Text(4), line, true, enemyKinds);
  checkpoint.bonusPercent = fields.Int(5);
  // The bonuses are not checked against the enemy kinds because enemyList is false here.
  checkpoint.bonuses = ParseChanceList(fields.Text(6), line, false, enemyKinds);
  return checkpoint;
}

}  // namespace

ChanceList ParseChanceList(const std::string& field, const std::string& line, bool enemyList,
                           const IPEnemyKindTable* enemyKinds) {
  ChanceList list;
  CPTokenizer items(field, ";", true);
  std::string item;
  int64_t sum = 0;
  // For example "tank,30;jeep,70" gives tank [0,30) and jeep [30,100); the sum is 100, so nothing
  // is logged.
  while (items.NextToken(item)) {
    const CPDataFields parts(item, ",");
    EnemyChance chance;
    chance.name = parts.Text(0);
    if (enemyList && !IsKnownKind(enemyKinds, chance.name)) {
      LOG_PRINT(0, "WRONG ENEMY IN %s\n", line.c_str());
    }
    // The running sum is kept wide so absurd percentages cannot overflow it.
    chance.lo = static_cast<int32_t>(sum);
    // The sum is clamped to the int32 range so that the cast into hi stays defined. A list whose
    // sum clamps also fails the 100 test and is logged.
    sum = std::clamp<int64_t>(sum + parts.Int(1), INT32_MIN, INT32_MAX);
    chance.hi = static_cast<int32_t>(sum);
    list.push_back(chance);
  }
  if (list.empty() || sum != 100) {
    LOG_PRINT(0, "MUST BE 100%% in %s\n", line.c_str());
  }
  return list;
}

void ParseMission(const std::vector<std::string>& lines, const IPSourcePointTable* level,
                  const IPEnemyKindTable* enemyKinds, std::vector<MissionCheckpoint>& checkpoints,
                  EnemySourceSets& sources) {
  // Both outputs are cleared first, so a second call does not append to an earlier mission.
  checkpoints.clear();
  size_t index = 0;
  for (; index < lines.size(); ++index) {
    if (lines[index] == "sources") {
      // The index steps past the marker so the source loop starts at the first source line; with
      // no marker the index ends at the size and no source is read.
      ++index;
      break;
    }
    checkpoints.push_back(ParseCheckpointLine(lines[index], enemyKinds));
  }

  sources.clear();
  // This test runs only when a line follows the marker, so a missing level does no harm to a
  // mission without sources; the log names the first source line.
  if (index < lines.size() && level == nullptr) {
    LOG_PRINT(0, "NO LEVEL FOR THE SOURCES IN %s\n", lines[index].c_str());
    return;
  }
  for (; index < lines.size(); ++index) {
    const std::string& line = lines[index];
    const CPDataFields fields(line, " ");
    Vec3 position;
    if (!level->FindSourcePoint(fields.Text(0), position)) {
      // A phantom source at some made-up place would send enemies from where
      // the level has nothing: the line is left out.
      LOG_PRINT(0, "UNKNOWN SOURCE POINT IN %s\n", line.c_str());
      continue;
    }
    EnemySource source;
    source.x = position.x;
    source.y = position.y;
    source.z = position.z;
    // Only the exact text "0" clears the flag; a missing field reads as empty text and so sets it.
    source.flag = fields.Text(2) != "0";
    source.value = fields.Float(3);
    source.enemies = ParseChanceList(fields.Text(4), line, true, enemyKinds);
    // Sources naming the same set are appended to one vector in file order; operator[] creates the
    // set on its first source.
    sources[fields.Text(1)].push_back(std::move(source));
  }
}
