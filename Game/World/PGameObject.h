#pragma once
// The node of every model, level object, shot, pick-up and the player.
//
// A game object is a tree: each node has a pose in its parent's frame, a world
// matrix rebuilt from the pose and the parent's world matrix, and may own a
// physics description and a vehicle. The render, animation and script parts of
// a node are added by the subsystems that own them; the hooks they need
// (virtual operations, the dirty flags) are here.
#include <list>
#include <string>
#include <unordered_map>

#include "Core/MMObject.h"
#include "Platform/Maths.h"
#include "Script/ObjectRegistry.h"

class CPPhysicData;
class IPCarBase;

class CPGameObject : public IPMMObject {
 public:
  explicit CPGameObject(const std::string& name);
  ~CPGameObject() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPGameObject - " + name; }

  // Pose in the parent's frame. Assigning either flags the world matrix for
  // rebuilding and moves the node's animated physics body along.
  void SetPosition(const Vec3& value);
  void SetPosition(float x, float y, float z) { SetPosition(Vec3(x, y, z)); }
  void SetOrientation(const Quat& value);

  // Appends the child (kept in the order added) and files it under its name,
  // replacing an entry of the same name in the child map.
  void AddChild(const CPRef<CPGameObject>& child);
  // The child filed under the name, else the first match of a depth-first
  // search through the children; null when none.
  CPRef<CPGameObject> FindChild(const std::string& childName) const;
  // The direct child filed under the name only; null when none.
  CPRef<CPGameObject> GetChild(const std::string& childName) const;
  CPRef<CPGameObject> GetParent() const;

  // Rebuilds the world matrices of the node and its subtree when the node is
  // flagged dirty: local = rotation x translation, world = local x parent.
  virtual void UpdateTransform();

  // A hit on the object: the object's script hears of it (unless quiet) and
  // the enemy that drives it takes the damage.
  virtual void Damage(const Vec3& hitPoint, const Vec3& direction, float amount, int flag, bool quiet, int kind);

  std::string name;
  Vec3 position;
  Quat orientation;
  Mat4 worldMatrix;
  Mat4 parentMatrix;  // the parent's world matrix as last handed down
  CPGameObject* parent = nullptr;  // not counted: the parent owns the child
  std::list<CPRef<CPGameObject>> children;
  std::unordered_map<std::string, CPRef<CPGameObject>> childMap;

  // Replacing the description releases the old one.
  CPRef<CPPhysicData> physicData;
  // The vehicle of the player's car; empty for every other object.
  CPRef<IPCarBase> car;

  bool visible = true;
  bool collidable = true;
  bool isStatic = true;  // the node's mesh may join the level's merged static geometry
  bool transformDirty = true;
  bool worldVerticesStale = true;

  CPScriptHandle handle{this};
};
