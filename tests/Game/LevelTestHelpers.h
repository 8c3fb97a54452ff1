#pragma once
// Shared by the level tests: boxes placed in the world with both a collision
// part and a drawn extent, as the level's objects have them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/BoundingBox.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "GameObjectTestHelpers.h"

// A node at position whose part box and model box both reach half around
// it: its collision box and its render box are the same cube.
inline CPRef<CPGameObject> MakePlacedBox(const std::string& name, const Vec3& position,
                                         const Vec3& half = Vec3(1.0f, 1.0f, 1.0f),
                                         int renderKind = RENDER_KIND_GROUP) {
  CPRef<CPGameObject> node = MakeBoxNode(name, Vec3(), half);
  node->renderKind = renderKind;
  node->SetBoundingData(CPObb(Vec4(0.0f, 0.0f, 0.0f, 1.0f), Vec4(half.x, half.y, half.z, 0.0f)));
  node->SetPosition(position);
  node->UpdateTransform();
  return node;
}

// The names of the objects, in order.
inline std::vector<std::string> NamesOf(const std::vector<CPRef<CPGameObject>>& objects) {
  std::vector<std::string> names;
  for (const CPRef<CPGameObject>& object : objects) {
    names.push_back(object->name);
  }
  return names;
}

// Makes the level's car a 2 x 4 x 1 box at the position.
inline CPRef<CPPlayer> PlaceBoxCar(CPLevel& level, const Vec3& at) {
  level.player = new CPPlayer();
  CPPlayer& car = *level.player;
  car.partBoxes.emplace_back(Vec4(0, 0, 0, 1), Vec4(1, 2, 0.5f, 0));
  car.SetBoundingData(CPObb(Vec4(0, 0, 0, 1), Vec4(1, 2, 0.5f, 0)));
  car.SetPosition(at);
  car.UpdateTransform();
  return level.player;
}
