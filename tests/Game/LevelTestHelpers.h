#pragma once
// Shared by the level tests: boxes placed in the world with both a collision
// part and a drawn extent, as the level's objects have them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/BoundingBox.h"
#include "Game/World/PGameObject.h"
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
