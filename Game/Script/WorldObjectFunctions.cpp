#include "Game/Script/WorldObjectFunctions.h"

#include <string>

#include "Game/Script/ScriptWorld.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Physics/PPhysicData.h"
#include "Script/LuaScript.h"

namespace {

// A push from a script is this much stronger than the vector it gives.
constexpr float kJumpScale = 3.0f;

bool HasRigidBody(const CPGameObject* object) {
  return object != nullptr && object->physics && object->physics->rigidBody != NO_PHYSICS_HANDLE;
}

}  // namespace

// Shot(name, object, x, y, z, dx, dy, dz): fires the named shot or effect
// from the point (x, y, z) of the object's own frame toward the direction
// (dx, dy, dz) of that frame. It leaves at ground height and flies level.
int LuaShot(lua_State* state) {
  const std::string_view name = CheckText(state, 1);
  const CPGameObject* object = ToObject<CPGameObject>(state, 2);
  const Vec3 point(static_cast<float>(ReadNumber(state, 3)), static_cast<float>(ReadNumber(state, 4)),
                   static_cast<float>(ReadNumber(state, 5)));
  const Vec3 toward(static_cast<float>(ReadNumber(state, 6)), static_cast<float>(ReadNumber(state, 7)),
                    static_cast<float>(ReadNumber(state, 8)));
  if (object == nullptr) {
    return 0;
  }
  const Vec3 from = Vec3TransformCoord(point, object->worldMatrix);
  const Vec3 to = Vec3TransformCoord(point + toward, object->worldMatrix);
  const Vec3 direction = Vec3Normalize(Vec3(to.x - from.x, to.y - from.y, 0.0f));
  GetScriptWorld().FireShot(std::string(name), Vec3(from.x, from.y, 0.0f), direction);
  return 0;
}

// ChangeCheckpointPosition(x, y): moves the shown checkpoint onto the ground at (x, y).
int LuaChangeCheckpointPosition(lua_State* state) {
  const float x = static_cast<float>(ReadNumber(state, 1));
  const float y = static_cast<float>(ReadNumber(state, 2));
  const CPLevel* level = CPLevel::GetInstance();
  if (level != nullptr && level->currentCheckpoint) {
    level->currentCheckpoint->SetPosition(Vec3(x, y, 0.0f));
    level->currentCheckpoint->UpdateTransform();
  }
  return 0;
}

// PlayerShot(): kept for the scripts that call it; the car fires through
// SetWeaponPos.
int LuaPlayerShot(lua_State*) { return 0; }

// Jump(object, x, y, z): a push of three times (x, y, z) at the object's
// position, for an object that has a body of its own.
int LuaJump(lua_State* state) {
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  const Vec3 push(static_cast<float>(ReadNumber(state, 2)), static_cast<float>(ReadNumber(state, 3)),
                  static_cast<float>(ReadNumber(state, 4)));
  if (HasRigidBody(object)) {
    object->physics->ApplyImpulse(push * kJumpScale, object->position);
  }
  return 0;
}

// IsRigid(object): whether the object has a body of its own.
int LuaIsRigid(lua_State* state) {
  lua_pushboolean(state, HasRigidBody(ToObject<CPGameObject>(state, 1)) ? 1 : 0);
  return 1;
}

// StartAnimation(object, name, loops, callback): the object's animated parts
// play the animation at normal speed (loops 0 or less: endlessly) unless
// they play it already; the callback object hears when it stops.
int LuaStartAnimation(lua_State* state) {
  CPGameObject* object = ToObject<CPGameObject>(state, 1);
  const std::string_view name = ReadText(state, 2);
  const int loops = ReadInt(state, 3);
  CPGameObject* callback = ToObject<CPGameObject>(state, 4);
  if (object == nullptr) {
    return 0;
  }
  AnimationRequest request;
  request.name = std::string(name);
  request.speed = 1.0f;
  request.loopLimit = loops;
  request.callback = callback;
  request.firstReport = -1;
  request.secondReport = -1;
  request.startOffset = 0.0f;
  object->StartAnimation(request, false);
  return 0;
}

// FindObject(object, name): the part of that name anywhere below the
// object, or null. The script holds a found part until it gives it back
// with Release.
int LuaFindObject(lua_State* state) {
  const std::string_view name = CheckText(state, 2);
  const CPGameObject* object = ToObject<CPGameObject>(state, 1);
  const CPRef<CPGameObject> child = object != nullptr ? object->FindChild(std::string(name)) : CPRef<CPGameObject>();
  const bool held = child && CPObjectRegistry::GetInstance().TakeScriptReference(child.Get());
  PushObject(state, held ? child.Get() : nullptr);
  return 1;
}
