#include "Game/Script/RayFunctions.h"

#include <algorithm>
#include <cmath>

#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PRayQuery.h"
#include "Render/PCamera.h"

namespace {

// Far enough to reach anything the camera can show.
constexpr float kInterfaceRayLength = 100000.0f;

void PushVec3(lua_State* state, const Vec3& v) {
  lua_pushnumber(state, v.x);
  lua_pushnumber(state, v.y);
  lua_pushnumber(state, v.z);
}

}  // namespace

// CrossPlayerRay(x, y, z, dx, dy, dz): true and the vector itself when
// nothing of the level lies along it (the car excepted); false and the unit
// direction when something does. A zero vector has the direction (0, 0, 0).
int LuaCrossPlayerRay(lua_State* state) {
  const Vec3 origin(static_cast<float>(ReadNumber(state, 1)), static_cast<float>(ReadNumber(state, 2)),
                    static_cast<float>(ReadNumber(state, 3)));
  const Vec3 vector(static_cast<float>(ReadNumber(state, 4)), static_cast<float>(ReadNumber(state, 5)),
                    static_cast<float>(ReadNumber(state, 6)));
  const float length = Vec3Length(vector);
  const Vec3 unit = length > 0.0f ? vector / length : Vec3();
  CPLevel* level = CPLevel::GetInstance();
  bool clear = false;
  CPRayQuery query;
  if (level != nullptr) {
    query.origin = origin;
    query.direction = unit;
    query.length = length;
    clear = !level->IntersectRay(query);
  }
  lua_pushboolean(state, clear ? 1 : 0);
  PushVec3(state, clear ? unit * query.length : unit);
  return 4;
}

// CrossInterfaceRay(sx, sy): from the camera's eye through a point of the
// screen (fractions of its width and height, y downward): whether it hits
// something, what (null for nothing), and where the line meets the ground
// plane z = 0. A line that never comes down to the ground answers the point
// below the eye.
int LuaCrossInterfaceRay(lua_State* state) {
  const float sx = static_cast<float>(ReadNumber(state, 1));
  const float sy = static_cast<float>(ReadNumber(state, 2));
  CPLevel* level = CPLevel::GetInstance();
  const CPRef<CPCamera> camera = level != nullptr ? level->GetCamera() : CPRef<CPCamera>();
  const CPRef<CPPerspectiveCamera> lens = camera ? camera->GetPerspectiveCamera() : CPRef<CPPerspectiveCamera>();
  if (!lens) {
    return 0;
  }
  const Vec4 clip(2.0f * sx - 1.0f, 1.0f - 2.0f * sy, 1.0f, 1.0f);
  const Vec4 far = Vec4Transform(clip, lens->GetInverseViewProjection());
  const Vec3 eye = lens->eye;
  const Vec3 direction = Vec3Normalize(Vec3(far.x / far.w, far.y / far.w, far.z / far.w) - eye);

  CPRayQuery query;
  query.origin = eye;
  query.direction = direction;
  query.length = kInterfaceRayLength;
  const bool hit = level->IntersectRayWithPlayer(query, true);

  float gx = eye.x;
  float gy = eye.y;
  if (direction.z != 0.0f && -eye.z / direction.z >= 0.0f) {
    gx = eye.x - direction.x * eye.z / direction.z;
    gy = eye.y - direction.y * eye.z / direction.z;
  }
  EnsureStack(state, 5);
  lua_pushboolean(state, hit ? 1 : 0);
  PushObject(state, query.hitObject.Get());
  lua_pushnumber(state, gx);
  lua_pushnumber(state, gy);
  lua_pushnumber(state, 0.0);
  return 5;
}

// GetMoveDirection(dx, dy): the heading of the direction; heading 0 points
// along -y and pi/2 along +x.
int LuaGetMoveDirection(lua_State* state) {
  const Vec3 v = Vec3Normalize(
      Vec3(static_cast<float>(ReadInt(state, 1)), static_cast<float>(ReadInt(state, 2)), 0.0f));
  float heading = std::acos(std::clamp(-v.y, -1.0f, 1.0f));
  if (v.x < 0.0f) {
    heading = -heading;
  }
  lua_pushnumber(state, WrapAngleTwoPi(heading));
  return 1;
}
