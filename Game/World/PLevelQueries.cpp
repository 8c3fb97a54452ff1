// The world's questions: what a segment hits first, what a sphere touches,
// and which enemies lie between two lines.
//
// Moving things are only looked at near the car: the active objects, the
// enemies and the grid lie within the square of PLAYER_REACH around it. A
// level without a car (its load failed) answers from its tree and lists alone.
#include <cmath>

#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PPlayer.h"
#include "Game/World/PRayQuery.h"

namespace {

bool MeetsSphere(const CPGameObject& object, const Vec3& centre, float radius) {
  return object.collisionBox.IntersectsSphere(centre, radius);
}

}  // namespace

bool CPLevel::PassesNearPlayer(const CPRayQuery& query) const {
  if (!player) {
    return false;
  }
  const float half = query.length * 0.5f;
  const Vec3 middle = query.origin + query.direction * half;
  const Vec3 d = player->position - middle;
  const Vec3& dir = query.direction;
  if (std::fabs(d.x) > std::fabs(dir.x) * half + PLAYER_REACH) {
    return false;
  }
  if (std::fabs(d.y) > std::fabs(dir.y) * half + PLAYER_REACH) {
    return false;
  }
  return !(std::fabs(d.x * dir.y - d.y * dir.x) > (std::fabs(dir.x) + std::fabs(dir.y)) * PLAYER_REACH);
}

bool CPLevel::IntersectRay(CPRayQuery& query) { return QuerySegment(query, false, true); }

bool CPLevel::IntersectRayWithPlayer(CPRayQuery& query, bool withEnemies) {
  return QuerySegment(query, true, withEnemies);
}

bool CPLevel::QuerySegment(CPRayQuery& query, bool withPlayer, bool withEnemies) {
  bool hit = root && root->IntersectRay(query);
  // The tree's nearest hit has shortened the segment already.
  if (PassesNearPlayer(query)) {
    if (withPlayer && player->IntersectRay(query)) {
      hit = true;
    }
    for (const CPRef<CPGameObject>& object : activeObjects) {
      if (object->IntersectRay(query)) {
        hit = true;
      }
    }
    if (withEnemies) {
      for (const CPRef<CPGameObject>& enemy : enemyObjects) {
        if (enemy->IntersectRay(query)) {
          hit = true;
        }
      }
    }
  }
  query.hitPoint = query.origin + query.direction * query.length;
  return hit;
}

void CPLevel::FindObjectsNear(const Vec3& centre, float radius, std::vector<CPRef<CPGameObject>>& list) {
  if (root) {
    root->CollectInSphere(centre, radius, list);
  }
  if (player) {
    const Vec3& p = player->position;
    if (MeetsSphere(*player, centre, radius)) {
      list.emplace_back(player.Get());
    }
    if (std::fabs(p.x - centre.x) < radius + PLAYER_REACH && std::fabs(p.y - centre.y) < radius + PLAYER_REACH) {
      for (const CPRef<CPGameObject>& object : activeObjects) {
        if (MeetsSphere(*object, centre, radius)) {
          list.push_back(object);
        }
      }
    }
    // The cells round the car, not round the centre: what waits far from
    // the car is out of play and never found.
    const GridRange range = GridRangeAround(p, PLAYER_REACH);
    for (int cx = range.x0; cx <= range.x1; ++cx) {
      for (int cy = range.y0; cy <= range.y1; ++cy) {
        const std::list<CPRef<CPGameObject>>* cell = GridCell(cx, cy);
        if (cell == nullptr) {
          continue;
        }
        for (const CPRef<CPGameObject>& object : *cell) {
          if (MeetsSphere(*object, centre, radius)) {
            list.push_back(object);
          }
        }
      }
    }
  } else {
    for (const CPRef<CPGameObject>& object : activeObjects) {
      if (MeetsSphere(*object, centre, radius)) {
        list.push_back(object);
      }
    }
  }
  for (const CPRef<CPGameObject>& enemy : enemyObjects) {
    if (MeetsSphere(*enemy, centre, radius)) {
      list.push_back(enemy);
    }
  }
}

void CPLevel::FindEnemiesBetweenLines(const Vec3& lineA, const Vec3& lineB,
                                      std::vector<CPRef<CPGameObject>>& list) const {
  for (const CPRef<CPGameObject>& enemy : enemyObjects) {
    const float x = enemy->position.x;
    const float y = enemy->position.y;
    if (lineA.x * x + lineA.y * y + lineA.z > 0.0f && lineB.x * x + lineB.y * y + lineB.z < 0.0f) {
      list.push_back(enemy);
    }
  }
}
