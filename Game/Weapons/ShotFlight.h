#pragma once
// What the flying shots share: the segment a step tests against the level,
// the push a hit gives a body, the camera eye that flat shots turn to, the
// quad that streaks, beams and balls are drawn with, and the effects they
// fire where they strike.
#include <string>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"
#include "Platform/Maths.h"

class CPGameObject;
class CPMaterial;
class CPRenderObject;
struct CPRayQuery;

// What a step's segment hits: a player's shot asks the world without the
// car, an enemy's shot the world with the car and, when withEnemies is set,
// the enemies too. Nothing is hit while there is no level.
bool CastShotRay(CPRayQuery& query, bool playerShot, bool withEnemies);

// Pushes the object's rigid body at the world point. An object without a
// physics description, or whose description has no rigid body, is not pushed.
void PushRigidBody(const CPRef<CPGameObject>& object, const Vec3& impulse, const Vec3& point);

// The normal of a struck face as it stands (not normalised), and its
// horizontal part at unit length: the direction a hit is reported along.
// A level face has no horizontal part and gives zero.
inline Vec3 FaceNormal(const Plane& plane) { return Vec3(plane.a, plane.b, plane.c); }
inline Vec3 FlatNormal(const Plane& plane) { return Vec3Normalize(Vec3(plane.a, plane.b, 0.0f)); }

// The damage of one flight: the launcher's when it gave one (0 or more),
// else the shot's own from its weapons.dat line. A value given once never
// sticks to the pooled shot.
inline float FlightDamage(float launchDamage, float ownDamage) {
  return launchDamage >= 0.0f ? launchDamage : ownDamage;
}

// The eye of the level camera, which camera-facing shots turn to; without a
// level camera the game camera's; without either, a point above the given one.
Vec3 ShotEyePosition(const Vec3& near);

// Fires an effect or follow-up shot by name, with no owner and no launcher
// speed; nothing when there is no weapons system.
void FireEffect(const std::string& name, const Vec3& position, const Vec3& direction, float damage);

// The material of a shot's quad or sprites; null without a material manager.
CPRef<CPMaterial> ShotMaterial(int layer, const std::string& effect, const std::string& texture);

// Makes the mesh one quad of opaque white corners with these first texture
// coordinates, in the model and the world arrays alike, indices 0, 1, 2,
// 0, 2, 3. The other vertex fields are fixed: normal up, second texture
// coordinates zero.
void MakeShotQuad(CPRenderObject& mesh, const Vec2 (&uv)[4]);

// Lays the quad's world corners: a + across, b + across, b - across,
// a - across. The shot then clears its transformChanged so that the render
// object keeps these positions.
void PlaceShotQuad(CPRenderObject& mesh, const Vec3& a, const Vec3& b, const Vec3& across);
