/*
 * Keeps the tree of game objects and the links from each node to the tasks, scripts, enemies and
 * physics that act on it. The pose setters only mark a node dirty and move its body;
 * UpdateTransform then walks down the tree, handing each child its parent's world matrix, and
 * merges the children's boxes back up into the parent's. Activate and Deactivate register and stop
 * the node's animation, particle system and script with the kernel and tell the script with
 * "add_object" and "delete_object". Hits and animation events go on to the script through the
 * script manager, or to the driving enemy. The destructor clears the back-pointers that physics,
 * drawables and part animations hold, so that none of them reaches a freed node.
 */
#include "Game/World/PGameObject.h"

#include <cstdio>

#include "AI/AI_Entity.h"
#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"
#include "Render/PAnimatedObject.h"
#include "Render/PLight.h"
#include "Render/PMaterialManager.h"
#include "Render/PPartAnimation.h"
#include "Render/PParticleSystem.h"
#include "Render/PParticlesManager.h"
#include "Render/PRenderObject.h"
#include "Render/PSceneObject.h"
#include "Render/PSprite.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

// Starts at 1, so damage reaches an enemy unchanged until equipment raises it; with 1.5 a hit of
// 20 costs the enemy 30.
float weaponDamageFactor = 1.0f;

// Null while no level has set it; UpdateTransform then leaves the render box without a shadow.
const Mat4* CPGameObject::shadowMatrix = nullptr;

CPGameObject::CPGameObject(const std::string& name) : name(name) {}

CPGameObject::~CPGameObject() {
  // An object that goes while active (nothing holds it for its activation)
  // leaves its script as a deactivation does: "delete_object" follows the
  // "add_object" it sent.
  Deactivate();
  // The physics task keeps plain pointers to moving objects and hands bodies'
  // owners to the collision report: neither may outlive the object.
  if (CPPhysics* physicsTask = CPPhysics::GetInstance()) {
    physicsTask->ForgetObject(this);
  }
  // The owner checks here and below clear only links that still point at this node and leave alone
  // any that name another node.
  if (physics && physics->owner == this) {
    physics->owner = nullptr;
  }
  // A render block may still hold the drawable for this frame: it must not
  // reach back into a dead node.
  if (IPSceneObject* scene = GetSceneObject(); scene != nullptr && scene->owner == this) {
    scene->owner = nullptr;
  }
  if (CPLight* light = dynamic_cast<CPLight*>(renderObject.Get()); light != nullptr && light->owner == this) {
    light->owner = nullptr;
  }
  // A particle system may run on in the kernel until the kernel drops it
  // (it is stopped below): it must not place its particles by a dead node.
  if (CPParticleSystem* emitter = dynamic_cast<CPParticleSystem*>(renderObject.Get());
      emitter != nullptr && emitter->owner == this) {
    emitter->owner = nullptr;
  }
  // A child that other references keep alive stops at itself in GetParent and GetScriptedOwner.
  for (CPRef<CPGameObject>& child : children) {
    if (child->parent == this) {
      child->parent = nullptr;
    }
  }
  // The kernel may still hold the running part animation or particle
  // system: they must stop and never reach back into a dead node.
  if (renderKind == RENDER_KIND_PARTICLES) {
    // Deactivate stops the system only on an active node; an inactive node's system can still be
    // running, like the flame that Ignite hands the kernel directly.
    if (auto* system = dynamic_cast<IPTask*>(renderObject.Get())) {
      system->Stop();
    }
  }
  if (currentAnimation) {
    currentAnimation->Stop();
  }
  for (auto& entry : animations) {
    if (entry.second && entry.second->target == this) {
      entry.second->target = nullptr;
    }
  }
}

void CPGameObject::SetPosition(const Vec3& value) {
  position = value;
  dirty = true;
  // The world matrix is not rebuilt here: until the caller runs UpdateTransform the node reads as
  // moved but not yet rebuilt, while the physics body already sits at the new place.
  transformChanged = false;
  if (physics) {
    physics->SetBodyPosition(value);
  }
}

void CPGameObject::SetRotation(const Quat& value) {
  orientation = value;
  dirty = true;
  transformChanged = false;
  if (physics) {
    physics->SetBodyRotation(value);
  }
}

void CPGameObject::AddChild(const CPRef<CPGameObject>& child) {
  if (!child || child.Get() == this) {
    return;
  }
  // children keeps every child added, while childMap keeps the last one of each name: after two
  // children named "wheel", GetChild("wheel") gives the second.
  child->parent = this;
  children.push_back(child);
  childMap[child->name] = child;
}

CPRef<CPGameObject> CPGameObject::FindChild(const std::string& childName) const {
  // The direct map is tried first, so a direct child wins over a deeper node of the same name.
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
  if (!dirty) {
    return;
  }
  // With this order a point is turned by the orientation first and then moved to the position, and
  // the world matrix puts the parent's placement last.
  localMatrix = MatrixRotationQuaternion(orientation) * MatrixTranslation(position);
  worldMatrix = hasPartMatrix ? partMatrix * localMatrix * parentMatrix : localMatrix * parentMatrix;
  for (CPObb& box : partBoxes) {
    box.worldMatrix = box.localMatrix * worldMatrix;
    box.Update();
  }
  modelBox.worldMatrix = modelBox.localMatrix * worldMatrix;
  modelBox.Update();
  renderBox.SetFromObb(modelBox);
  collisionBox.SetFromObbs(partBoxes);
  // Each child is forced dirty, so the whole subtree rebuilds from this node's new matrix even
  // where a child's own flag was clear; its boxes are then merged into this node's.
  for (CPRef<CPGameObject>& child : children) {
    child->transformChanged = false;
    child->parentMatrix = worldMatrix;
    child->dirty = true;
    child->UpdateTransform();
    collisionBox.Union(child->collisionBox);
    renderBox.Merge(child->renderBox);
  }
  // The shadow of the whole subtree, children included.
  if (castsShadow && shadowMatrix != nullptr) {
    renderBox.IncludeShadow(*shadowMatrix);
  }
  renderBox.UpdateCentre();
  transformChanged = true;
  dirty = false;
  // Only these two kinds have the world matrix pushed to their scene object here.
  if (renderKind == RENDER_KIND_OBJECT || renderKind == RENDER_KIND_ANIMATED) {
    if (IPSceneObject* scene = GetSceneObject()) {
      scene->SetWorldMatrix(worldMatrix);
    }
  }
}

// Neither the collision box nor the world matrices change here; the render box is rebuilt from the
// copied model box alone.
void CPGameObject::SetBoundingData(const CPObb& box) {
  modelBox = box;
  modelBox.Update();
  renderBox.SetFromObb(modelBox);
  renderBox.UpdateCentre();
}

IPSceneObject* CPGameObject::GetSceneObject() const { return dynamic_cast<IPSceneObject*>(renderObject.Get()); }

void CPGameObject::Damage(const Vec3& hitPosition, const Vec3& direction, float amount, bool noHitEffect,
                          bool oilOnly, bool ramming) {
  // The enemy may drop its model when the hit kills it.
  CPRef<CPGameObject> self(this);
  if (script != nullptr && !oilOnly) {
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      char text[64];
      // The script gets the raw amount as text: 12.5 becomes "12.500000".
      std::snprintf(text, sizeof(text), "%f", amount);
      LOG_PRINT(1, "World: %s hears \"damage\" %s\n", name.c_str(), text);
      scripts->SendCommandByObject(CPRef<CPLuaScript>(script), "damage", text);
    }
  }
  if (aiEntity != nullptr) {
    // Only the enemy's share is scaled: with the factor at 2, a hit of 10 sends the script
    // "10.000000" and takes 20 from the enemy.
    aiEntity->Damage(hitPosition, direction, amount * weaponDamageFactor, noHitEffect, oilOnly, ramming);
  }
}

void CPGameObject::SetGibOnDeath(bool value) {
  if (aiEntity != nullptr && (RandomInt() & 1) != 0) {
    aiEntity->gibOnDeath = value;
  }
}

CPRef<CPCar> CPGameObject::GetCar() const { return CPRef<CPCar>(static_cast<CPCar*>(car.Get())); }

CPRef<CPMaterial> CPGameObject::GetShadowMaterial() const { return shadowMaterial; }

bool CPGameObject::IntersectRay(CPRayQuery& query) {
  if (!collidable || query.ignored.Get() == this) {
    return false;
  }
  // The collision box encloses the part boxes of the whole subtree, so a segment that misses it
  // misses every child too.
  if (!collisionBox.IntersectsSegment(query.origin, query.direction, query.length)) {
    return false;
  }
  // Every box is tried, since each can shorten the query, and hit records whether any did.
  bool hit = false;
  for (const CPObb& box : partBoxes) {
    // Each box takes only a hit nearer than the best so far.
    if (box.IntersectRay(query.origin, query.direction, query.length, query.hitPlane)) {
      hit = true;
    }
  }
  if (hit) {
    query.hitObject = this;
    query.hitOwner = GetScriptedOwner();
  }
  // The children are tested even after a hit here, because a nearer child box can shorten the
  // query further and take the hit over.
  for (const CPRef<CPGameObject>& child : children) {
    if (child->IntersectRay(query)) {
      hit = true;
    }
  }
  return hit;
}

void CPGameObject::CopyFrom(const CPRef<CPGameObject>& source) {
  if (!source || source.Get() == this) {
    return;
  }
  renderKind = source->renderKind;
  switch (renderKind) {
    case RENDER_KIND_OBJECT:
      if (auto* mesh = dynamic_cast<CPRenderObject*>(source->renderObject.Get())) {
        // The constructor is given this node, while the other kinds below have their owner set
        // afterwards.
        CPRef<CPRenderObject> copy(new CPRenderObject(this));
        copy->CopyFrom(CPRef<CPRenderObject>(mesh));
        renderObject = CPRef<IPMMObject>(copy.Get());
      }
      shadowMaterial = source->shadowMaterial;
      break;
    case RENDER_KIND_ANIMATED:
      if (auto* animated = dynamic_cast<CPAnimatedObject*>(source->renderObject.Get())) {
        CPRef<CPAnimatedObject> copy(new CPAnimatedObject());
        copy->CopyFrom(CPRef<CPAnimatedObject>(animated));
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
    case RENDER_KIND_PARTICLES:
      if (auto* system = dynamic_cast<CPParticleSystem*>(source->renderObject.Get())) {
        CPRef<IPTask> clone = system->Clone();
        if (auto* copy = dynamic_cast<CPParticleSystem*>(clone.Get())) {
          copy->owner = this;
          renderObject = CPRef<IPMMObject>(copy);
        }
      }
      break;
    default:
      break;
  }
  // The boxes keep their size and their place in the node; their world
  // placement comes with the transform rebuild below.
  for (const CPObb& box : source->partBoxes) {
    CPObb copy(box.centre, box.halfExtents);
    copy.localMatrix = box.localMatrix;
    partBoxes.push_back(copy);
  }
  for (const auto& entry : source->animations) {
    if (!entry.second) {
      continue;
    }
    CPRef<CPPartAnimation> copy(new CPPartAnimation());
    copy->CopyFrom(entry.second);
    copy->target = this;
    AddAnimation(entry.first, copy);
  }
  // Each child copy is a plain CPGameObject; the UpdateTransform at the end rebuilds it once more
  // from this node's world matrix.
  for (const CPRef<CPGameObject>& sourceChild : source->children) {
    CPRef<CPGameObject> child(new CPGameObject(sourceChild->name));
    child->parent = this;
    child->CopyFrom(sourceChild);
    AddChild(child);
  }
  shadowMaterial = source->shadowMaterial;
  fireMaterial = source->fireMaterial;
  flameIndex = source->flameIndex;
  position = source->position;
  orientation = source->orientation;
  parentMatrix = source->parentMatrix;
  localMatrix = source->localMatrix;
  worldMatrix = source->worldMatrix;
  partMatrix = source->partMatrix;
  hasPartMatrix = source->hasPartMatrix;
  transformChanged = false;
  dirty = true;
  name = source->name;
  visible = source->visible;
  isStatic = source->isStatic;
  castsShadow = source->castsShadow;
  script = source->script;
  if (source->physics) {
    physics = new CPPhysicData(this);
    physics->CopyParametersFrom(*source->physics);
  }
  // dirty was set above, so this rebuild always runs and places the copied boxes and children in
  // the world.
  UpdateTransform();
}

void CPGameObject::SetScript(CPLuaScript* newScript) {
  // Only the nodes in the tree now are made non-static; children added later keep their own flag.
  std::vector<CPRef<CPGameObject>> tree;
  CollectObjects(tree);
  for (const CPRef<CPGameObject>& node : tree) {
    node->isStatic = false;
  }
  script = newScript;
}

CPRef<CPLuaScript> CPGameObject::GetScript() const { return CPRef<CPLuaScript>(script); }

void CPGameObject::CollectObjects(std::vector<CPRef<CPGameObject>>& objects) {
  // The node comes before its children, and each entry is a counted reference that keeps its node
  // alive while the vector lives.
  objects.emplace_back(this);
  for (const CPRef<CPGameObject>& child : children) {
    child->CollectObjects(objects);
  }
}

void CPGameObject::Activate(int taskPriority) {
  if (active) {
    return;
  }
  // Set before any work, so a repeated call during activation returns at once.
  active = true;
  CPKernel* kernel = CPKernel::GetInstance();
  if (currentAnimation) {
    currentAnimation->SetPriority(taskPriority);
    if (kernel != nullptr) {
      kernel->AddTask(CPRef<IPTask>(currentAnimation.Get()));
    }
  }
  // A visible particle-system node starts its system (an invisible one
  // stays quiet until it is activated again while visible).
  if (renderKind == RENDER_KIND_PARTICLES && visible) {
    // IsStarted keeps a running system from being handed to the kernel a second time.
    if (auto* system = dynamic_cast<IPTask*>(renderObject.Get()); system != nullptr && !system->IsStarted()) {
      system->SetPriority(taskPriority);
      if (kernel != nullptr) {
        kernel->AddTask(CPRef<IPTask>(system));
      }
    }
  }
  // The children are activated before the script hears "add_object", so the subtree is live by the
  // time the script reacts.
  for (const CPRef<CPGameObject>& child : children) {
    child->Activate(taskPriority);
  }
  if (script != nullptr) {
    // Adding a script that already runs is refused by the kernel; its
    // priority changes all the same.
    script->SetPriority(taskPriority);
    if (kernel != nullptr) {
      kernel->AddTask(CPRef<IPTask>(script));
    }
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      // The node's pointer as text names it to the script; "delete_object" and "animation_end"
      // send the same text.
      scripts->SendCommandByObject(CPRef<CPLuaScript>(script), "add_object", PointerToString(this));
    }
  }
}

void CPGameObject::Deactivate() {
  if (!active) {
    return;
  }
  // The script stays in the kernel; only the node's own animation and particle system stop.
  if (renderKind == RENDER_KIND_PARTICLES) {
    if (auto* system = dynamic_cast<IPTask*>(renderObject.Get())) {
      system->Stop();
    }
  }
  active = false;
  if (currentAnimation) {
    currentAnimation->Stop();
  }
  for (const CPRef<CPGameObject>& child : children) {
    child->Deactivate();
  }
  if (script != nullptr) {
    if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
      scripts->SendCommandByObject(CPRef<CPLuaScript>(script), "delete_object", PointerToString(this));
    }
  }
}

void CPGameObject::AddAnimation(const std::string& animationName, const CPRef<CPPartAnimation>& animation) {
  isStatic = false;
  // A name other than "idle" never changes the current animation; a new "idle" takes over from the
  // old one.
  animations[animationName] = animation;
  if (animationName == "idle") {
    currentAnimation = animation;
    if (animation) {
      animation->looping = true;
    }
  }
}

void CPGameObject::StartAnimation(const AnimationRequest& request, bool force) {
  if (renderKind == RENDER_KIND_ANIMATED) {
    if (auto* animated = dynamic_cast<CPAnimatedObject*>(renderObject.Get())) {
      animated->Play(request, force);
    }
  }
  // A handler called from inside may change the tree: walk a copy.
  std::vector<CPRef<CPGameObject>> nodes(children.begin(), children.end());
  for (const CPRef<CPGameObject>& child : nodes) {
    child->StartAnimation(request, force);
  }
}

void CPGameObject::SetPartMatrix(const Mat4& matrix) {
  partMatrix = matrix;
  // The flag stays set from then on, so every later rebuild puts the part matrix first.
  hasPartMatrix = true;
  dirty = true;
}

void CPGameObject::OnAnimationEnd() {
  if (script == nullptr) {
    return;
  }
  if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
    scripts->SendCommandByObject(CPRef<CPLuaScript>(script), "animation_end", PointerToString(this));
  }
}

// The enemies time their attacks by these events; a node that no enemy
// drives ignores them.
void CPGameObject::OnAnimationStopped() {
  if (aiEntity != nullptr) {
    // The counted reference keeps the node alive while the enemy's handler runs, since that
    // handler may drop the model.
    CPRef<CPGameObject> self(this);
    aiEntity->OnAnimationEnd();
  }
}

void CPGameObject::OnAnimationReport(float scale) {
  if (aiEntity != nullptr) {
    CPRef<CPGameObject> self(this);
    aiEntity->OnAnimationFrame1(scale);
  }
}

void CPGameObject::OnAnimationReport2(float scale) {
  if (aiEntity != nullptr) {
    CPRef<CPGameObject> self(this);
    aiEntity->OnAnimationFrame2(scale);
  }
}

void CPGameObject::ApplyFireMaterial() {
  if (fireMaterial) {
    if (IPSceneObject* scene = GetSceneObject()) {
      scene->SetMaterial(fireMaterial);
    }
  }
  // Every child is visited, including those below a node that has no fire material.
  for (const CPRef<CPGameObject>& child : children) {
    child->ApplyFireMaterial();
  }
}

CPRef<CPGameObject> CPGameObject::GetScriptedOwner() {
  CPGameObject* node = this;
  // A wheel without a script under a scripted car body gives the body; a tree with no script gives
  // its root, so the result is never null.
  while (node->script == nullptr && node->parent != nullptr) {
    node = node->parent;
  }
  return CPRef<CPGameObject>(node);
}

void CPGameObject::Ignite() {
  if (flameIndex >= 0) {
    CPParticlesManager* manager = CPParticlesManager::GetInstance();
    CPRef<CPParticleSystem> flame = manager != nullptr ? manager->CloneFlameSystem(flameIndex) : nullptr;
    if (!flame) {
      LOG_PRINT(0, "CPGameObject: %s has flame type %d, which flames.dat does not have\n", name.c_str(), flameIndex);
    } else {
      // The flame goes to the kernel at once, whether or not the node is active.
      flame->SetPriority(200);
      if (CPKernel* kernel = CPKernel::GetInstance()) {
        kernel->AddTask(CPRef<IPTask>(flame.Get()));
      }
      CPRef<CPGameObject> flameNode(new CPGameObject("flame"));
      flameNode->renderKind = RENDER_KIND_PARTICLES;
      flameNode->renderObject = CPRef<IPMMObject>(flame.Get());
      flame->owner = flameNode.Get();
      AddChild(flameNode);
      // Setting the position again marks the node dirty, so the rebuild below does place the new
      // "flame" child.
      SetPosition(position);
      UpdateTransform();
    }
    // A node burns at most once.
    flameIndex = -1;
  }
  // The new "flame" child has index -1, so the recursion passes over it.
  for (const CPRef<CPGameObject>& child : children) {
    child->Ignite();
  }
}
