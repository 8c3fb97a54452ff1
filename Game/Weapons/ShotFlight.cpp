/*
 * Helpers that the shot classes call while they fly. Those that need the level, the cameras, the
 * weapons system or the material manager reach it through its instance and fall back to false,
 * null, nothing fired or a point above the given one when it is absent. The two quad helpers work
 * as a pair: MakeShotQuad sizes the mesh's arrays to four vertices, and PlaceShotQuad only
 * rewrites world positions, so it does nothing until MakeShotQuad has run on that mesh.
 */
#include "Game/Weapons/ShotFlight.h"

#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PRayQuery.h"
#include "Physics/PPhysicData.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"

bool CastShotRay(CPRayQuery& query, bool playerShot, bool withEnemies) {
  CPLevel* level = CPLevel::GetInstance();
  if (level == nullptr) {
    return false;
  }
  // withEnemies is read only on the enemy branch; a player's shot ignores it.
  return playerShot ? level->IntersectRay(query) : level->IntersectRayWithPlayer(query, withEnemies);
}

void PushRigidBody(const CPRef<CPGameObject>& object, const Vec3& impulse, const Vec3& point) {
  if (object && object->physics && object->physics->rigidBody != NO_PHYSICS_HANDLE) {
    object->physics->ApplyImpulse(impulse, point);
  }
}

Vec3 ShotEyePosition(const Vec3& near) {
  const CPPerspectiveCamera* camera = CurrentGameCamera;
  // A level camera that gives no perspective camera leaves CurrentGameCamera in place.
  if (CPLevel* level = CPLevel::GetInstance(); level != nullptr && level->GetCamera()) {
    if (CPRef<CPPerspectiveCamera> perspective = level->GetCamera()->GetPerspectiveCamera()) {
      camera = perspective.Get();
    }
  }
  // Without any camera the eye sits one unit above the given point: near (5, 2, 0) gives (5, 2,
  // 1).
  return camera != nullptr ? camera->eye : near + Vec3(0.0f, 0.0f, 1.0f);
}

void FireEffect(const std::string& name, const Vec3& position, const Vec3& direction, float damage) {
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    weapons->FireByName(name, position, direction, damage, CPRef<CPGameObject>(), nullptr);
  }
}

CPRef<CPMaterial> ShotMaterial(int layer, const std::string& effect, const std::string& texture) {
  CPMaterialManager* materials = CPMaterialManager::GetInstance();
  return materials != nullptr ? materials->GetMaterial(layer, effect, {texture}) : CPRef<CPMaterial>();
}

void MakeShotQuad(CPRenderObject& mesh, const Vec2 (&uv)[4]) {
  mesh.modelVertices.assign(4, Vertex48());
  for (size_t i = 0; i < 4; ++i) {
    Vertex48& vertex = mesh.modelVertices[i];
    vertex.normal = Vec3(0.0f, 0.0f, 1.0f);
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.tex0 = uv[i];
    vertex.tex1 = Vec2(0.0f, 0.0f);
  }
  // Copied after the loop, so both arrays carry the same fields; no positions are laid here,
  // PlaceShotQuad does that.
  mesh.worldVertices = mesh.modelVertices;
  // With PlaceShotQuad's corner order the two triangles share the diagonal from a + across to b -
  // across.
  mesh.indices = {0, 1, 2, 0, 2, 3};
}

void PlaceShotQuad(CPRenderObject& mesh, const Vec3& a, const Vec3& b, const Vec3& across) {
  // A mesh that MakeShotQuad has not yet shaped is left untouched.
  if (mesh.worldVertices.size() < 4) {
    return;
  }
  // For a = (0,0,0), b = (10,0,0) and across = (0,1,0) the corners are (0,1,0), (10,1,0),
  // (10,-1,0) and (0,-1,0): a strip two units wide along a to b.
  mesh.worldVertices[0].position = a + across;
  mesh.worldVertices[1].position = b + across;
  mesh.worldVertices[2].position = b - across;
  mesh.worldVertices[3].position = a - across;
}
