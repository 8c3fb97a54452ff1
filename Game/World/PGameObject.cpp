#include "Game/World/PGameObject.h"

#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"

CPGameObject::CPGameObject(const std::string& name) : name(name) {}

CPGameObject::~CPGameObject() {
  // The physics task keeps plain pointers to moving objects and hands bodies'
  // owners to the collision report: neither may outlive the object.
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->ForgetObject(this);
  }
  if (physicData && physicData->owner == this) {
    physicData->owner = nullptr;
  }
  for (CPRef<CPGameObject>& child : children) {
    if (child->parent == this) {
      child->parent = nullptr;
    }
  }
}

void CPGameObject::SetPosition(const Vec3& value) {
  position = value;
  transformDirty = true;
  worldVerticesStale = false;
  if (physicData) {
    physicData->SetBodyPosition(value);
  }
}

void CPGameObject::SetOrientation(const Quat& value) {
  orientation = value;
  transformDirty = true;
  worldVerticesStale = false;
  if (physicData) {
    physicData->SetBodyRotation(value);
  }
}

void CPGameObject::AddChild(const CPRef<CPGameObject>& child) {
  if (!child || child.Get() == this) {
    return;
  }
  child->parent = this;
  children.push_back(child);
  childMap[child->name] = child;
}

CPRef<CPGameObject> CPGameObject::FindChild(const std::string& childName) const {
  auto it = childMap.find(childName);
  if (it != childMap.end() && it->second) {
    return it->second;
  }
  for (const CPRef<CPGameObject>& child : children) {
    CPRef<CPGameObject> found = child->FindChild(childName);
    if (found) {
      return found;
    }
  }
  return CPRef<CPGameObject>();
}

// Looking a missing name up does not add an empty entry: nothing reads one,
// and a map that grows with every failed lookup only costs memory.
CPRef<CPGameObject> CPGameObject::GetChild(const std::string& childName) const {
  auto it = childMap.find(childName);
  return it == childMap.end() ? CPRef<CPGameObject>() : it->second;
}

CPRef<CPGameObject> CPGameObject::GetParent() const { return CPRef<CPGameObject>(parent); }

void CPGameObject::UpdateTransform() {
  if (!transformDirty) {
    return;
  }
  const Mat4 local = MatrixRotationQuaternion(orientation) * MatrixTranslation(position);
  worldMatrix = local * parentMatrix;
  for (CPRef<CPGameObject>& child : children) {
    child->parentMatrix = worldMatrix;
    child->transformDirty = true;
    child->UpdateTransform();
  }
  worldVerticesStale = true;
  transformDirty = false;
}

void CPGameObject::Damage(const Vec3&, const Vec3&, float, int, bool, int) {
  // Waiting on the script and AI parts of the object: unless quiet, "damage"
  // with the amount as "%f" goes to the object's script when it has one, and
  // the enemy entity that drives the object takes the hit. An object with
  // neither (all objects, until those parts exist) ignores the hit.
}
