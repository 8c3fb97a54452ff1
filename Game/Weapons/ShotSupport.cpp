/*
 * Helpers shared by the shot families, drawing on the random generator, the tokenizer, the model
 * loader, the cameras and the physics instance. A helper whose instance is absent does nothing or
 * answers false. The physics pair goes in order: AddPieceToPhysics gives a piece its body,
 * registers it as moving and pushes it, and RemovePieceFromPhysics undoes these in reverse,
 * deactivating the piece before its body is removed.
 */
#include "Game/Weapons/ShotSupport.h"

#include <cstdlib>

#include "Core/Tokenizer.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Platform/Random.h"
#include "Render/PCamera.h"
#include "Render/PModelLoader.h"

float RandomAngle() { return RandomUnit() * 2.0f * MATHS_PI; }

Mat4 RandomTumble() {
  // Separate statements: the draws must come in this order.
  const float yaw = RandomAngle();
  const float pitch = RandomAngle();
  const float roll = RandomAngle();
  return MatrixRotationYawPitchRoll(yaw, pitch, roll);
}

std::vector<std::string> SplitNames(const std::string& text) {
  std::vector<std::string> names;
  CPTokenizer tokens(text, ",", true);
  std::string name;
  while (tokens.NextToken(name)) {
    names.push_back(name);
  }
  return names;
}

Vec3 ReadColour(const std::string& text) {
  CPTokenizer tokens(text, ",", true);
  std::string field;
  float rgb[3] = {0.0f, 0.0f, 0.0f};
  for (float& value : rgb) {
    tokens.NextToken(field);
    // atof reads the leading number of each field, so "0.5x" gives 0.5.
    value = static_cast<float>(std::atof(field.c_str()));
  }
  return Vec3(rgb[0], rgb[1], rgb[2]);
}

void CopyModelInto(CPGameObject& shot, const std::string& file) {
  CPModelLoader* loader = CPModelLoader::GetInstance();
  if (loader == nullptr) {
    return;
  }
  CPRef<CPGameObject> model = loader->LoadModel(file, SHOT_MODEL_LAYER);
  // A null model leaves the shot as it was.
  if (model) {
    shot.CopyFrom(model);
  }
}

bool GetViewerEye(Vec3& eye) {
  const CPLevel* level = CPLevel::GetInstance();
  // Each step falls back to a null reference, so a missing level, camera or perspective camera
  // drops through to CurrentGameCamera.
  CPRef<CPCamera> camera = level != nullptr ? level->GetCamera() : CPRef<CPCamera>();
  CPRef<CPPerspectiveCamera> perspective = camera ? camera->GetPerspectiveCamera() : CPRef<CPPerspectiveCamera>();
  if (perspective) {
    eye = perspective->eye;
    return true;
  }
  if (CurrentGameCamera != nullptr) {
    eye = CurrentGameCamera->eye;
    return true;
  }
  return false;
}

void AddPieceToPhysics(CPGameObject& piece, const Vec3& impulse, const Vec3& point) {
  if (!piece.physics) {
    return;
  }
  // The body is made first: the rigid body checked below for the impulse is the one this call
  // leaves.
  piece.physics->AddToPhysics();
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->AddMovingObject(CPRef<CPGameObject>(&piece));
  }
  // A piece that still has no rigid body is registered as moving but gets no push.
  if (piece.physics->rigidBody != NO_PHYSICS_HANDLE) {
    piece.physics->ApplyImpulse(impulse, point);
  }
}

void RemovePieceFromPhysics(CPGameObject& piece) {
  if (!piece.physics) {
    return;
  }
  // Out of the moving set before the body goes, so no pose is read from it.
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    physics->DeactivateObject(CPRef<CPGameObject>(&piece));
  }
  piece.physics->RemoveFromPhysics();
}
