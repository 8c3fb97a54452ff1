#pragma once
// Mission files under "Data\\Levels": per checkpoint, the enemies and bonuses
// that may appear there with their chances; after a line "sources", the level's
// enemy source points grouped into sets with the enemies each one sends.
//
// Fields are separated by single blanks. A chance list is one field: items
// separated by ";", each a name and a whole percentage separated by ",", the
// percentages adding up to 100.
//   checkpoint line: value1 value2 value3 value4 enemies bonusPercent bonuses
//   source line:     point set flag value enemies
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/Data/GameDataTypes.h"
#include "Game/Data/MissionLinks.h"

using EnemySourceSets = std::unordered_map<std::string, std::vector<EnemySource>>;

// Reads a chance list field. Problems go to the log with the whole line: an
// enemy the AI does not know (checked only when enemyKinds is given for an
// enemy list; with no table every enemy is unknown), and percentages that do
// not add up to 100 (an empty list included). The list is kept as read.
ChanceList ParseChanceList(const std::string& field, const std::string& line, bool enemyList,
                           const IPEnemyKindTable* enemyKinds);

// Reads a mission's lines into fresh checkpoints and source sets. Sources
// take their positions from the level's points; a source whose point the level
// does not have is left out, and without a level no source is read (both are
// logged).
void ParseMission(const std::vector<std::string>& lines, const IPSourcePointTable* level,
                  const IPEnemyKindTable* enemyKinds, std::vector<MissionCheckpoint>& checkpoints,
                  EnemySourceSets& sources);
