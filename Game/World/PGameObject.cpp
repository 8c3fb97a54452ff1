#include "Game/World/PGameObject.h"

#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Render/PLight.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneObject.h"
#include "Render/PSprite.h"

const Mat4* CPGameObject::shadowMatrix = nullptr;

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
  // A render block may still hold the drawable for this frame: it must not
  // reach back into a dead node.
  if (IPSceneObject* scene = GetSceneObject(); scene != nullptr && scene->owner == this) {
    scene->owner = nullptr;
  }
  if (CPLight* light = dynamic_cast<CPLight*>(renderObject.Get()); light != nullptr && light->owner == this) {
    light->owner = nullptr;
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
  for (CPObb& box : obbs) {
    box.worldMatrix = box.localMatrix * worldMatrix;
    box.Update();
  }
  boundingBox.worldMatrix = boundingBox.localMatrix * worldMatrix;
  boundingBox.Update();
  aabb.SetFromObbs(obbs);
  CPAabb own;
  own.SetFromObb(boundingBox);
  own.UpdateCentre();
  aabb.Union(own);
  if (castsShadow && shadowMatrix != nullptr) {
    aabb.IncludeShadow(*shadowMatrix);
  }
  for (CPRef<CPGameObject>& child : children) {
    child->parentMatrix = worldMatrix;
    child->transformDirty = true;
    child->UpdateTransform();
    aabb.Merge(child->aabb);
  }
  aabb.UpdateCentre();
  worldVerticesStale = true;
  transformDirty = false;
  if (renderKind == RENDER_KIND_OBJECT || renderKind == RENDER_KIND_ANIMATED) {
    if (IPSceneObject* scene = GetSceneObject()) {
      scene->SetWorldMatrix(worldMatrix);
    }
  }
}

void CPGameObject::SetBoundingData(const CPObb& box) {
  boundingBox = box;
  boundingBox.Update();
  aabb.SetFromObb(boundingBox);
  aabb.UpdateCentre();
}

IPSceneObject* CPGameObject::GetSceneObject() const { return dynamic_cast<IPSceneObject*>(renderObject.Get()); }

void CPGameObject::Damage(const Vec3&, const Vec3&, float, int, bool, int) {
  // Waiting on the script and AI parts of the object: unless quiet, "damage"
  // with the amount as "%f" goes to the object's script when it has one, and
  // the enemy entity that drives the object takes the hit. An object with
  // neither (all objects, until those parts exist) ignores the hit.
}

void CPGameObject::CopyFrom(const CPRef<CPGameObject>& source) {
  if (!source || source.Get() == this) {
    return;
  }
  renderKind = source->renderKind;
  switch (renderKind) {
    case RENDER_KIND_OBJECT:
      if (auto* mesh = dynamic_cast<CPRenderObject*>(source->renderObject.Get())) {
        CPRef<CPRenderObject> copy(new CPRenderObject(this));
        copy->CopyFrom(CPRef<CPRenderObject>(mesh));
        // The copy is placed by this node, not by the source's.
        copy->owner = this;
        renderObject = CPRef<IPMMObject>(copy.Get());
      }
      break;
    case RENDER_KIND_SPRITE:
      if (auto* sprite = dynamic_cast<CPSprite*>(source->renderObject.Get())) {
        CPRef<CPSprite> copy(new CPSprite(sprite->size));
        copy->SetMaterial(sprite->GetMaterial());
        copy->angle = sprite->angle;
        copy->owner = this;
        renderObject = CPRef<IPMMObject>(copy.Get());
      }
      break;
    case RENDER_KIND_LIGHT:
      if (auto* light = dynamic_cast<CPLight*>(source->renderObject.Get())) {
        CPRef<CPLight> copy(new CPLight());
        copy->light = light->light;
        copy->owner = this;
        renderObject = CPRef<IPMMObject>(copy.Get());
      }
      break;
    default:
      break;
  }
  worldVerticesStale = true;
}

void CPGameObject::ApplyFireMaterial() {
  if (fireMaterial) {
    if (IPSceneObject* scene = GetSceneObject()) {
      scene->SetMaterial(fireMaterial);
    }
  }
  for (const CPRef<CPGameObject>& child : children) {
    child->ApplyFireMaterial();
  }
}
