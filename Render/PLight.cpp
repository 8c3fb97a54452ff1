/*
 * Moves the light record to the owner's world translation, read from the matrix's fourth row, and
 * returns it.
 */
#include "Render/PLight.h"

#include "Game/World/PGameObject.h"

const GfxLight* CPLight::GetLight() {
  if (owner == nullptr) {
    return nullptr;
  }
  const Mat4& world = owner->worldMatrix;
  light.position = Vec3(world.m[3][0], world.m[3][1], world.m[3][2]);
  return &light;
}
