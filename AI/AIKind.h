#pragma once
// An enemy kind as "Data\ai.dat" and its attack file describe it: what every
// enemy of the kind starts with.
#include <cstdint>
#include <string>
#include <unordered_map>

#include "Platform/Maths.h"

// One attack of a kind: a hand-to-hand blow or a firing. Points and the push
// are in the model's own space. A record that no line of the attack file
// filled strikes at no frame (-1) and holds zeros.
struct AIAttack {
  int32_t firstStrikeFrame = -1;   // frame of the animation at which the first strike is made
  int32_t secondStrikeFrame = -1;  // -1: no second strike
  Vec3 firstPoint;
  Vec3 secondPoint;
  Vec3 pushDirection;
  float pushStrength = 0.0f;
  float damage = 0.0f;
};

// Sound names of a kind by key ("run", "fire", "melee1", "death1", "hit1" ...).
using AISoundMap = std::unordered_map<std::string, std::string>;

struct AIKind {
  float life = 0.0f;
  // Already multiplied as the file is read (by 3, 1.5 and 1.2).
  float giveUpDistance = 0.0f;
  float fireRange = 0.0f;
  float keepAwayDistance = 0.0f;
  bool canFire = false;
  bool canMelee = false;
  std::string weaponKind;
  int32_t meleeAnimationCount = 0;
  float height = 0.0f;     // of the model's origin above the ground
  float speed = 0.0f;      // maximum speed and maximum force of the enemies' vehicles
  float tiltFactor = 0.0f;
  std::string hitEffect;   // weapons-system entry fired where an enemy of the kind is hit
  int32_t reward = 0;
  Vec3 heading;            // the direction the model faces
  AIAttack melee1Attack;
  AIAttack melee2Attack;
  AIAttack fireAttack;
  AISoundMap sounds{100};
};
