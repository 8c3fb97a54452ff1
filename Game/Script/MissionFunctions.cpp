#include "Game/Script/MissionFunctions.h"

#include <cmath>
#include <string>
#include <vector>

#include "Game/Data/PEnemyTypes.h"
#include "Game/Data/PGameData.h"
#include "Game/Script/ScriptEnemies.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Platform/Random.h"
#include "Script/ScriptWatch.h"

namespace {

// A source sends enemies only while the car is between these distances from
// it: near enough to arrive soon, far enough not to be seen appearing.
constexpr float kSourceNear = 60.0f;
constexpr float kSourceFar = 70.0f;
// New enemies stand this much beyond the distance at which they give up.
constexpr float kSpawnDistanceFactor = 1.05f;
// Spawn points keep this far from the level's edges.
constexpr float kEdgeMargin = 20.0f;
constexpr int kSpawnTries = 10;
// Below this spawn distance the draws have no range to spread over.
constexpr float kSmallestSpawnDistance = 4.0f;
// A car faster than this gets its enemies ahead of it most of the time.
constexpr float kMovingSpeed = 2.0f;

// The player of the current level; null without either.
const CPPlayer* LevelPlayer() {
  const CPLevel* level = CPLevel::GetInstance();
  return level != nullptr ? level->player.Get() : nullptr;
}

// The name of the first band of the list that the roll (0..99) falls in.
std::string PickByChance(const ChanceList& bands, int roll) {
  for (const EnemyChance& band : bands) {
    if (band.lo <= roll && roll < band.hi) {
      return band.name;
    }
  }
  return std::string();
}

// The points of the set with that flag that lie between the two distances.
std::vector<const EnemySource*> SourcesInReach(const std::string& setName, bool flag, const Vec3& from) {
  std::vector<const EnemySource*> found;
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr) {
    return found;
  }
  const auto set = data->sources.find(setName);
  if (set == data->sources.end()) {
    return found;
  }
  for (const EnemySource& source : set->second) {
    const float distance = Vec3Length(Vec3(source.x, source.y, source.z) - from);
    if (source.flag == flag && distance > kSourceNear && distance < kSourceFar) {
      found.push_back(&source);
    }
  }
  return found;
}

const MissionCheckpoint* CheckpointRecord(double index) {
  const CPGameData* data = CPGameData::GetInstance();
  if (data == nullptr || !(index >= 0.0) || index >= static_cast<double>(data->checkpoints.size())) {
    return nullptr;
  }
  return &data->checkpoints[static_cast<size_t>(index)];
}

// One draw of a place for an enemy around the car, D away.
Vec3 SpawnCandidate(const CPLevel& level, const CPPlayer& player, float distance) {
  const Vec3& at = player.position;
  if (level.carSpeed > kMovingSpeed && RandomInt() % 5 > 0) {
    // Ahead of the moving car (whose nose is its -y), within about 14 degrees.
    const int spread = static_cast<int>(distance * 0.25f);
    const float side = static_cast<float>(RandomInt() % spread) - distance * 0.125f;
    const Vec3 local(side, -distance * 0.5f, 0.0f);
    const Vec3 way = Vec3Normalize(Vec3TransformNormal(local, MatrixRotationQuaternion(player.orientation)));
    return Vec3(at.x + way.x * distance * 0.5f, at.y + way.y * distance * 0.5f, 0.0f);
  }
  // On the border of the square of half side D/2 around the car.
  const float half = distance * 0.5f;
  const int span = static_cast<int>(distance);
  float ox = 0.0f;
  float oy = 0.0f;
  if (RandomInt() % 2 == 1) {
    ox = static_cast<float>(RandomInt() % span) - half;
    oy = RandomInt() % 2 == 1 ? -half : half;
  } else {
    oy = static_cast<float>(RandomInt() % span) - half;
    ox = RandomInt() % 2 == 1 ? -half : half;
  }
  return Vec3(at.x + ox, at.y + oy, 0.0f);
}

}  // namespace

// GetEnemyData(kind): the kind's five values of the enemy-type table;
// zeros and empty texts for a kind it does not hold.
int LuaGetEnemyData(lua_State* state) {
  const std::string kind(CheckText(state, 1));
  CPEnemyTypes* types = CPEnemyTypes::GetInstance();
  const EnemyType blank;
  const EnemyType& type = types != nullptr ? types->GetEnemyType(kind) : blank;
  lua_pushnumber(state, type.number1);
  PushText(state, type.text2);
  lua_pushnumber(state, type.number3);
  PushText(state, type.text4);
  PushText(state, type.text5);
  return 5;
}

// AddEnemy(kind, x, y)
int LuaAddEnemy(lua_State* state) {
  const std::string kind(ReadText(state, 1));
  const float x = static_cast<float>(ReadNumber(state, 2));
  const float y = static_cast<float>(ReadNumber(state, 3));
  GetScriptEnemies().AddEnemy(kind, x, y);
  return 0;
}

// GetPositionForEnemy(kind, unused, fixed, x, y): a place for a new enemy of
// the kind and whether it lies inside the level (less a margin): with fixed
// given (text or number), (x + 2, y + 2); else up to ten draws around the
// car, the last one answered. A kind the AI cannot build, or one that gives
// up too near to spread the draws, answers (false, x, y) without drawing.
int LuaGetPositionForEnemy(lua_State* state) {
  const std::string kind(ReadText(state, 1));
  const bool fixed = IsText(state, 3);
  const float x = static_cast<float>(ReadNumber(state, 4));
  const float y = static_cast<float>(ReadNumber(state, 5));
  const CPLevel* level = CPLevel::GetInstance();
  const CPPlayer* player = LevelPlayer();
  if (player == nullptr) {
    return 0;
  }
  float giveUp = 0.0f;
  const bool known = GetScriptEnemies().FindGiveUpDistance(kind, giveUp);
  const float distance = giveUp * kSpawnDistanceFactor;
  if (!known || (!fixed && !(distance >= kSmallestSpawnDistance))) {
    lua_pushboolean(state, 0);
    lua_pushnumber(state, x);
    lua_pushnumber(state, y);
    return 3;
  }
  const float halfW = level->sizeX * 0.5f - kEdgeMargin;
  const float halfH = level->sizeY * 0.5f - kEdgeMargin;
  Vec3 candidate;
  bool accepted = false;
  for (int attempt = 0; attempt < kSpawnTries && !accepted; ++attempt) {
    candidate = fixed ? Vec3(x + 2.0f, y + 2.0f, 0.0f) : SpawnCandidate(*level, *player, distance);
    accepted = -halfW <= candidate.x && candidate.x <= halfW && -halfH <= candidate.y && candidate.y <= halfH;
  }
  lua_pushboolean(state, accepted ? 1 : 0);
  lua_pushnumber(state, candidate.x);
  lua_pushnumber(state, candidate.y);
  return 3;
}

// GetEnemyType(n, flag): the kind to send next. From a source of the set
// named n (the number's text, "3" for 3) with that flag near enough to the
// car when there is one, with its place; else drawn from checkpoint record
// n (counted from 1) at (0, 0). A record that does not exist gives no kind.
int LuaGetEnemyType(lua_State* state) {
  const double number = ReadNumber(state, 1);
  const std::string setName(ReadText(state, 1));
  const bool flag = ReadFlag(state, 2);
  const CPPlayer* player = LevelPlayer();
  if (player == nullptr) {
    return 0;
  }
  std::string kind;
  bool fromSource = false;
  float x = 0.0f;
  float y = 0.0f;
  const std::vector<const EnemySource*> sources = SourcesInReach(setName, flag, player->position);
  if (!sources.empty()) {
    const unsigned pick = static_cast<unsigned>(RandomInt());
    const int roll = RandomInt() % 100;
    const EnemySource& source = *sources[pick % sources.size()];
    x = source.x;
    y = source.y;
    kind = PickByChance(source.enemies, roll);
    fromSource = true;
  } else {
    const int roll = RandomInt() % 100;
    if (const MissionCheckpoint* record = CheckpointRecord(std::trunc(number) - 1.0)) {
      kind = PickByChance(record->enemies, roll);
    }
  }
  PushText(state, kind);
  lua_pushboolean(state, fromSource ? 1 : 0);
  lua_pushnumber(state, x);
  lua_pushnumber(state, y);
  return 4;
}

// IsEnemySourceNear(flag, set): whether a point of the set with that flag
// lies between 60 and 70 units from the car (heights count).
int LuaIsEnemySourceNear(lua_State* state) {
  const bool flag = ReadFlag(state, 1);
  const std::string setName(ReadText(state, 2));
  const CPPlayer* player = LevelPlayer();
  if (player == nullptr) {
    return 0;
  }
  lua_pushboolean(state, SourcesInReach(setName, flag, player->position).empty() ? 0 : 1);
  return 1;
}

// LoadMissionInfo(name): the mission's checkpoint records and source sets,
// from "Data\Levels\<name>"; the level must be loaded first, since the
// sources take their places from it. The enemy kinds the mission names are
// made ready now, while the level is still loading.
int LuaLoadMissionInfo(lua_State* state) {
  const std::string name(ReadText(state, 1));
  const CPHeavyScriptWork loading;
  if (CPGameData* data = CPGameData::GetInstance()) {
    data->LoadMissionSources(name);
    GetScriptEnemies().PrepareKinds(data->GetMissionEnemyKinds());
  }
  return 0;
}

// GetCheckPointInfo(index): record index's (from 0) second to fourth
// numbers, then its first; nothing for a record that does not exist.
int LuaGetCheckPointInfo(lua_State* state) {
  const MissionCheckpoint* record = CheckpointRecord(ReadInt(state, 1));
  if (record == nullptr) {
    return 0;
  }
  lua_pushnumber(state, record->value2);
  lua_pushnumber(state, record->value3);
  lua_pushnumber(state, record->value4);
  lua_pushnumber(state, record->value1);
  return 4;
}

int LuaGetCheckPointsCount(lua_State* state) {
  const CPGameData* data = CPGameData::GetInstance();
  lua_pushnumber(state, data != nullptr ? static_cast<double>(data->checkpoints.size()) : 0.0);
  return 1;
}

int LuaGetAICount(lua_State* state) {
  lua_pushnumber(state, GetScriptEnemies().GetCount());
  return 1;
}

int LuaDumpAIInfo(lua_State*) {
  GetScriptEnemies().DumpAll();
  return 0;
}
