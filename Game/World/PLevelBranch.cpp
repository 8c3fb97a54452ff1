/*
 * Holds the level's objects in a binary tree of boxes and answers drawing, activity, segment and
 * sphere questions by walking it. SetObjects must come before Build: it fills a branch's objects,
 * its box as the union of their render boxes, and the static and dynamic node lists. Build then
 * splits the objects into two new child branches and recurses. Queries prune whole branches by
 * that box and act only at the leaves. UpdateActivity keeps an active flag on every branch, inner
 * ones included, so that a later call can find and release what it switched on.
 */
#include "Game/World/PLevelBranch.h"

#include <cmath>

#include "Game/World/PGameObject.h"
#include "Game/World/PRayQuery.h"
#include "Physics/PPhysicData.h"
#include "Render/PCamera.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"

namespace {

// The box of a branch without objects: inside out, so that it holds nothing.
constexpr float EMPTY_EXTENT = 1000000.0f;

// Axis 0 gives x, 1 gives y, and any other value gives z.
float Component(const Vec3& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

}  // namespace

CPLevelBranch::CPLevelBranch() {
  box.minimum = Vec3(EMPTY_EXTENT, EMPTY_EXTENT, EMPTY_EXTENT);
  box.maximum = Vec3(-EMPTY_EXTENT, -EMPTY_EXTENT, -EMPTY_EXTENT);
  box.centre = Vec3();
  box.halfSize = Vec3(-EMPTY_EXTENT, -EMPTY_EXTENT, -EMPTY_EXTENT);
}

CPLevelBranch::~CPLevelBranch() = default;

void CPLevelBranch::SetObjects(const std::vector<CPRef<CPGameObject>>& newObjects) {
  objects = newObjects;
  if (objects.empty()) {
    return;
  }
  // The union starts from the first object's box, not from the inside-out empty box.
  box = objects.front()->renderBox;
  for (size_t i = 1; i < objects.size(); ++i) {
    box.Union(objects[i]->renderBox);
  }
  // Each root's CollectObjects fills nodes. Group nodes are dropped, static object-kind nodes go
  // to staticNodes, and any other kind or non-static node goes to dynamicNodes.
  std::vector<CPRef<CPGameObject>> nodes;
  for (const CPRef<CPGameObject>& object : objects) {
    object->CollectObjects(nodes);
  }
  for (const CPRef<CPGameObject>& node : nodes) {
    if (node->renderKind == RENDER_KIND_GROUP) {
      continue;
    }
    if (node->renderKind == RENDER_KIND_OBJECT && node->isStatic) {
      staticNodes.push_back(node);
    } else {
      dynamicNodes.push_back(node);
    }
  }
}

void CPLevelBranch::Build(int depth) {
  if (objects.size() < 2) {
    return;
  }
  // For example, centres at x 0, 4 and 10 with y and z spreads below 10 give axis 0 and split 5.
  // The object at 10 goes to beyond, and those at 0 and 4 go to rest.
  Vec3 low = objects.front()->renderBox.centre;
  Vec3 high = low;
  for (const CPRef<CPGameObject>& object : objects) {
    low = Vec3Minimize(low, object->renderBox.centre);
    high = Vec3Maximize(high, object->renderBox.centre);
  }
  const Vec3 middle = (low + high) * 0.5f;
  const Vec3 extent = high - low;
  int axis = 2;
  if (extent.x >= extent.y && extent.x >= extent.z) {
    axis = 0;
  } else if (extent.y >= extent.x && extent.y >= extent.z) {
    axis = 1;
  }
  const float split = Component(middle, axis);
  std::vector<CPRef<CPGameObject>> beyond;
  std::vector<CPRef<CPGameObject>> rest;
  for (const CPRef<CPGameObject>& object : objects) {
    // The test is strict, so a centre exactly on the split goes to rest. With at least two
    // distinct values on the axis, the largest always lands beyond.
    if (Component(object->renderBox.centre, axis) > split) {
      beyond.push_back(object);
    } else {
      rest.push_back(object);
    }
  }
  // Centres that cannot be told apart stay together in this leaf; every
  // split leaves fewer objects on each side, so the recursion ends.
  if (beyond.empty() || rest.empty()) {
    return;
  }
  left = new CPLevelBranch();
  right = new CPLevelBranch();
  left->SetObjects(beyond);
  right->SetObjects(rest);
  left->Build(depth + 1);
  right->Build(depth + 1);
}

void CPLevelBranch::UpdateActivity(float x, float y, float radius) {
  if (IsEmpty()) {
    return;
  }
  // The test uses only x and y. A box centred at x 50 with halfSize.x 10 is in reach of x 0 with
  // radius 80, since 50 < 90.
  const bool inReach =
      std::fabs(x - box.centre.x) < radius + box.halfSize.x && std::fabs(y - box.centre.y) < radius + box.halfSize.y;
  if (inReach) {
    if (!IsLeaf()) {
      left->UpdateActivity(x, y, radius);
      right->UpdateActivity(x, y, radius);
    } else if (!active) {
      // On activation only collidable objects with physics join the physics, but every object is
      // activated.
      for (const CPRef<CPGameObject>& object : objects) {
        if (object->collidable && object->physics) {
          object->physics->AddToPhysics();
        }
        object->Activate(TASK_PRIORITY);
      }
    }
    // Inner branches are flagged too, so that a later out-of-reach call walks down to release
    // their leaves.
    active = true;
    return;
  }
  // A branch turns inactive only after passing the release down, so an inactive branch out of
  // reach has no active leaf below it.
  if (!active) {
    return;
  }
  if (!IsLeaf()) {
    // Both children lie inside this box, so they are out of reach too.
    left->UpdateActivity(x, y, radius);
    right->UpdateActivity(x, y, radius);
  } else {
    for (const CPRef<CPGameObject>& object : objects) {
      if (object->physics) {
        object->physics->RemoveFromPhysics();
      }
      object->Deactivate();
    }
  }
  active = false;
}

void CPLevelBranch::Render(const CPPerspectiveCamera& camera) {
  // Any branch whose box the camera cannot see is skipped with everything below it.
  if (IsEmpty() || !camera.IsBoxVisible(box.minimum, box.maximum)) {
    return;
  }
  if (!IsLeaf()) {
    left->Render(camera);
    right->Render(camera);
    return;
  }
  CPRender* render = CPRender::GetInstance();
  CPRef<CPRenderBlock> block = render != nullptr ? render->GetRenderBlock() : CPRef<CPRenderBlock>();
  if (!block) {
    return;
  }
  for (const CPRef<CPGameObject>& node : dynamicNodes) {
    block->AddObject(node);
  }
  // Static nodes are queued a second time with their shadow material when they cast shadows.
  for (const CPRef<CPGameObject>& node : staticNodes) {
    block->AddObject(node);
    if (node->castsShadow) {
      block->AddObjectWithMaterial(node->GetShadowMaterial(), node);
    }
  }
}

bool CPLevelBranch::IntersectRay(CPRayQuery& query) {
  if (IsEmpty() || !box.IntersectsSegment(query.origin, query.direction, query.length)) {
    return false;
  }
  if (!IsLeaf()) {
    // Both sides are tested: a hit on the left shortens the segment, so the
    // right side only reports what lies nearer still.
    const bool hitLeft = left->IntersectRay(query);
    const bool hitRight = right->IntersectRay(query);
    return hitLeft || hitRight;
  }
  bool hit = false;
  // The loop does not stop at the first hit, so a later object lying nearer can still report.
  for (const CPRef<CPGameObject>& object : objects) {
    if (object->IntersectRay(query)) {
      hit = true;
    }
  }
  return hit;
}

void CPLevelBranch::CollectInSphere(const Vec3& centre, float radius, std::vector<CPRef<CPGameObject>>& list) const {
  if (IsEmpty() || !box.IntersectsSphere(centre, radius)) {
    return;
  }
  if (!IsLeaf()) {
    left->CollectInSphere(centre, radius, list);
    right->CollectInSphere(centre, radius, list);
    return;
  }
  for (const CPRef<CPGameObject>& object : objects) {
    // Leaves test each object's collision box; the branch boxes above them are render-box unions.
    if (object->collisionBox.IntersectsSphere(centre, radius)) {
      list.push_back(object);
    }
  }
}

void CPLevelBranch::DeactivateObjects() {
  for (const CPRef<CPGameObject>& node : dynamicNodes) {
    node->Deactivate();
  }
}
