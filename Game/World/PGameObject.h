#pragma once
// The node of every model, level object, shot, pick-up and the player.
//
// A game object is a tree: each node has a pose in its parent's frame, a world
// matrix rebuilt from the pose and the parent's world matrix, and may own a
// drawable (a scene object, a light or a particle system), boxes for hit tests
// and culling, part animations, a script, a physics description and a
// vehicle. On an enemy's model it also knows the enemy that drives it, and
// passes the hits and animation events it receives on to it.
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/BoundingBox.h"
#include "Core/MMObject.h"
#include "Platform/Maths.h"
#include "Game/World/PRayQuery.h"
#include "Script/ObjectRegistry.h"

class AI_Entity;
class CPCar;
class CPLuaScript;
class CPMaterial;
class CPPartAnimation;
class CPPhysicData;
class IPCarBase;
class IPSceneObject;

// What a node's drawable is.
enum RenderKind : int {
  RENDER_KIND_NONE = -1,  // not set yet: whoever builds the node sets it
  RENDER_KIND_OBJECT = 0,
  RENDER_KIND_ANIMATED = 1,
  RENDER_KIND_LIGHT = 2,
  RENDER_KIND_SPRITE = 3,
  RENDER_KIND_PARTICLES = 4,
  RENDER_KIND_GROUP = 5,
};

// Scales every amount of damage that reaches an enemy through its model; the
// "damage" equipment raises it.
extern float weaponDamageFactor;

// What StartAnimation asks of the animated objects of a tree.
struct AnimationRequest {
  std::string name;
  float speed = 1.0f;
  int loopLimit = 0;                // 0 or less: endless
  CPRef<CPLuaScript> eventScript;   // hears "animation_stopped" and "animation_report"; may be null
  // Hears the same events through its OnAnimationStopped, OnAnimationReport
  // and OnAnimationReport2; null: the animated node itself hears them.
  CPRef<CPGameObject> callback;
  int firstReport = -1;             // frame numbers to report, -1 for none
  int secondReport = -1;
  float startOffset = 0.0f;         // seconds added to the current total time
};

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
  void SetRotation(const Quat& value);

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
  // The boxes follow: the collision box around the part boxes of the
  // subtree, the render box around the model boxes of the subtree and the
  // shadow; the drawable gets the new world matrix. A node that is not dirty
  // is left alone even when a child moved: whoever moves a node updates it.
  virtual void UpdateTransform();

  // The script the node sends its commands to; not counted (the script
  // manager keeps scripts alive). Attaching one makes the node and its whole
  // subtree non-static.
  void SetScript(CPLuaScript* newScript);
  CPRef<CPLuaScript> GetScript() const;
  // Appends the node, then every descendant, depth first in child order.
  virtual void CollectObjects(std::vector<CPRef<CPGameObject>>& objects);

  // Brings the node and its subtree to life: the current part animation and
  // the script join the kernel at that priority, and the script hears
  // "add_object". Nothing when already active.
  virtual void Activate(int taskPriority);
  // Stops the part animation, deactivates the subtree and sends
  // "delete_object"; the script keeps running. Nothing when not active.
  virtual void Deactivate();
  bool IsActive() const { return active; }

  // Files a part animation under the name (replacing one of that name) and
  // makes the node non-static; "idle" becomes the current, looping animation.
  void AddAnimation(const std::string& animationName, const CPRef<CPPartAnimation>& animation);
  // Switches every animated object of the tree that has an animation of the
  // request's name. Without force, one already playing that name (or stopped
  // on it) is left alone.
  void StartAnimation(const AnimationRequest& request, bool force);
  // The placement a part animation gives the node inside its own frame.
  void SetPartMatrix(const Mat4& matrix);

  // Animation events. The end of a part animation's run goes to the node's
  // script as "animation_end"; the frame-animation events (a loop limit
  // reached, the two report frames passed) go to the enemy that drives the
  // node, when there is one.
  virtual void OnAnimationEnd();
  virtual void OnAnimationStopped();
  virtual void OnAnimationReport(float scale);
  virtual void OnAnimationReport2(float scale);

  // Copies the box into modelBox and starts the render box from it.
  void SetBoundingData(const CPObb& box);

  // Makes this fresh node a deep copy of the source tree: its drawable (a
  // render object with clones of its texture animations, an animated object
  // with the same animations and play state, a sprite of the same size,
  // material and angle, a light with the same record, or a clone of its
  // particle system), its part boxes, its part animations bound to this
  // node, copies of its children (plain game objects whatever their class),
  // its pose, flags, materials, script, and its physics parameters without a
  // body. Not taken: param, the enemy, the vehicle and the model box (the
  // copy's render box covers its position, its children and its shadow);
  // the copy is collidable and inactive.
  virtual void CopyFrom(const CPRef<CPGameObject>& source);

  // The nearest hit of the query's segment with the part boxes of the tree.
  // A node that is not collidable, or is the query's ignored object, hides
  // its whole subtree; a segment that misses a node's collision box skips
  // it. A hit only shortens the query's length, and records the node and its
  // scripted owner. A segment that starts inside a box does not hit it.
  bool IntersectRay(CPRayQuery& query);

  // Switches the scene objects of the tree to their node's fireMaterial
  // (nodes without one keep theirs).
  void ApplyFireMaterial();

  // The node whose script speaks for this one: the nearest node up the
  // parent chain, starting with this one, that has a script; else the root.
  CPRef<CPGameObject> GetScriptedOwner();
  // Sets the node and its subtree on fire: a node with a flame index gets a
  // running copy of that flame system on a new child "flame", once. An index
  // the flame list does not have is reported and dropped.
  void Ignite();

  // The node's scene object (render object, animated object or sprite);
  // null for lights, particle systems and nodes without one.
  IPSceneObject* GetSceneObject() const;

  // A hit on the object: its script hears "damage" with the amount (not for
  // an oil-only hit), and the enemy that drives it takes the amount times
  // weaponDamageFactor with the three flags.
  virtual void Damage(const Vec3& hitPosition, const Vec3& direction, float amount, bool noHitEffect, bool oilOnly,
                      bool ramming);

  // The enemy that this model belongs to; not counted.
  void SetAIEntity(AI_Entity* entity) { aiEntity = entity; }
  AI_Entity* GetAIEntity() const { return aiEntity; }
  // Half the time (an odd draw of the random generator) sets the enemy's
  // burst-into-debris flag to the value; nothing without an enemy.
  void SetGibOnDeath(bool value);

  CPRef<CPCar> GetCar() const;
  CPRef<CPMaterial> GetShadowMaterial() const;

  std::string name;
  Vec3 position;
  Quat orientation;
  Mat4 localMatrix;   // rotation of the orientation, then translation to the position
  Mat4 worldMatrix;
  Mat4 parentMatrix;  // the parent's world matrix as last handed down
  CPGameObject* parent = nullptr;  // not counted: the parent owns the child
  std::list<CPRef<CPGameObject>> children;
  std::unordered_map<std::string, CPRef<CPGameObject>> childMap;

  // Replacing the description releases the old one.
  CPRef<CPPhysicData> physics;
  // The vehicle of the player's car; empty for every other object.
  CPRef<IPCarBase> car;

  // The drawable: what renderKind says it is.
  int renderKind = RENDER_KIND_NONE;
  CPRef<IPMMObject> renderObject;
  // The collision parts, placed in the node by their localMatrix.
  std::vector<CPObb> partBoxes;
  // The box around the node's own drawable.
  CPObb modelBox;
  // Around the part boxes of the subtree: rays and sphere queries test it.
  // Empty (minimum above maximum) when the subtree has no part boxes.
  CPAabb collisionBox;
  // Around the model boxes of the subtree and their shadow: drawing is
  // culled with it and the level tree is built from it.
  CPAabb renderBox;
  CPRef<CPMaterial> shadowMaterial;
  CPRef<CPMaterial> fireMaterial;
  std::string param;
  int flameIndex = -1;
  // The level's shadow matrix, while a level has one: the boxes of nodes that
  // cast shadows grow to cover them.
  static const Mat4* shadowMatrix;

  bool visible = true;
  bool collidable = true;
  bool castsShadow = true;
  bool isStatic = true;  // the node's mesh may join the level's merged static geometry
  bool dirty = true;             // the matrices and boxes must be rebuilt
  bool transformChanged = true;  // set by a rebuild; the drawable clears it once it moved its vertices

  CPLuaScript* script = nullptr;  // not counted
  std::unordered_map<std::string, CPRef<CPPartAnimation>> animations;
  CPRef<CPPartAnimation> currentAnimation;
  // Set by a part animation: world = partMatrix x local x parent.
  Mat4 partMatrix;
  bool hasPartMatrix = false;

  CPScriptHandle handle{this};

 private:
  AI_Entity* aiEntity = nullptr;  // not counted: the enemy list owns the enemy
  bool active = false;
};
