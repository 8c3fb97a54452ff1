/*
 * Sets up, copies and flies the plasma ball. SetParams builds the square on the base's drawable,
 * and Clone re-points quad and mesh at the clone's render object. Launch resets the distance
 * flown. Update then steps the ball by speed times frame time, testing a ray exactly one step
 * long, until it hits or passes RANGE.
 */
#include "Game/Weapons/PSPlazma.h"

#include <cstdlib>

#include "Core/GlobalTimer.h"
#include "Game/Weapons/ShotFlight.h"
#include "Render/PMaterialManager.h"
#include "Game/World/PRayQuery.h"
#include "Render/PRenderObject.h"

namespace {

// The unit-square corners that MakeShotQuad lays on the square, one per corner.
const Vec2 kSquareCorners[4] = {Vec2(0.0f, 1.0f), Vec2(0.0f, 0.0f), Vec2(1.0f, 0.0f), Vec2(1.0f, 1.0f)};

}  // namespace

CPSPlazma::CPSPlazma(const std::string& name) : CPShot(name) {}

CPSPlazma::~CPSPlazma() = default;

bool CPSPlazma::SetParams(const std::vector<std::string>& params) {
  if (params.size() < GetParamCount()) {
    return false;
  }
  playerShot = params[0] != "enemy";
  speed = static_cast<float>(std::atof(params[1].c_str()));
  hitDamage = static_cast<float>(std::atof(params[2].c_str()));
  halfSize = static_cast<float>(std::atof(params[3].c_str()));
  texture = params[4];
  effect = params[5];
  layer = std::atoi(params[6].c_str());
  impactEffect = params[12];
  // The square is the base's own drawable, so setting it up here changes what the shot draws.
  quad = mesh;
  quad->SetMaterial(ShotMaterial(layer, effect, texture));
  MakeShotQuad(*quad, kSquareCorners);
  return CPShot::SetParams(params);
}

CPRef<CPShot> CPSPlazma::Clone() {
  CPRef<CPSPlazma> copy(new CPSPlazma(shotName));
  CopySoundTo(*copy);
  copy->CopyFrom(CPRef<CPGameObject>(this));
  // Taken from the clone's render object after CopyFrom, so that Update places the square the
  // clone draws. If the cast fails, quad is empty and Update skips the square.
  copy->quad = dynamic_cast<CPRenderObject*>(copy->renderObject.Get());
  copy->mesh = copy->quad;
  copy->speed = speed;
  copy->hitDamage = hitDamage;
  copy->impactEffect = impactEffect;
  copy->playerShot = playerShot;
  copy->halfSize = halfSize;
  copy->texture = texture;
  copy->effect = effect;
  copy->layer = layer;
  return CPRef<CPShot>(copy.Get());
}

void CPSPlazma::Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
                       const CPRef<CPGameObject>&, const float*) {
  // The base receives an empty owner. Resetting travelled lets a ball taken from the pool fly its
  // full range again.
  CPShot::Launch(position, launchDirection, launchDamage, CPRef<CPGameObject>(), nullptr);
  travelled = 0.0f;
}

bool CPSPlazma::Update() {
  Vec3& p = startPosition;
  const Vec3& d = direction;
  const float step = speed * deltaTime;
  CPRayQuery query;
  query.origin = p;
  query.direction = d;
  query.length = step;
  if (CastShotRay(query, playerShot, true)) {
    PushRigidBody(query.hitOwner, d * PUSH, query.hitPoint);
    if (query.hitOwner) {
      query.hitOwner->Damage(query.hitPoint, FlatNormal(query.hitPlane), hitDamage, false, false, false);
    }
    FireEffect(impactEffect, query.hitPoint, FaceNormal(query.hitPlane), damage);
    return false;
  }
  p += d * step;
  if (quad) {
    // Perpendicular both to the flight and to the line toward the eye, so the square turns its
    // face to the camera; scaled to halfSize.
    const Vec3 across = Vec3Normalize(Vec3Cross(d, ShotEyePosition(p) - p)) * halfSize;
    PlaceShotQuad(*quad, p - d * halfSize, p + d * halfSize, across);
    transformChanged = false;
  }
  travelled += step;
  // At speed 300 and 0.02 s a frame, each step is 6 units. After 25 steps travelled is exactly
  // 150, which still passes, and the 26th step ends the ball.
  if (travelled > RANGE) {
    FireEffect(impactEffect, p, Vec3(0.0f, 0.0f, 1.0f), damage);
    return false;
  }
  return true;
}
