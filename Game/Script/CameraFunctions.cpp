#include "Game/Script/CameraFunctions.h"

#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Render/PCamera.h"
#include "Render/PRender.h"

namespace {

// The layer scripts draw their own models in, seen from straight above.
constexpr int kDefaultCameraLayer = 19;

CPRef<CPCamera> LevelCamera() {
  const CPLevel* level = CPLevel::GetInstance();
  return level != nullptr ? level->GetCamera() : CPRef<CPCamera>();
}

}  // namespace

// SetDefaultCamera(): a narrow lens 120.5 units above the origin looking
// straight down, screen-up along -y. The render task's layer keeps it.
int LuaSetDefaultCamera(lua_State*) {
  CPRender* render = CPRender::GetInstance();
  if (render == nullptr) {
    return 0;
  }
  CPRef<CPPerspectiveCamera> camera(new CPPerspectiveCamera());
  camera->fieldOfView = 0.17453294f;
  camera->nearDistance = 10.0f;
  camera->farDistance = 500.0f;
  camera->eye = Vec3(0.0f, 0.0f, 120.5f);
  camera->lookAt = Vec3(0.0f, 0.0f, 0.0f);
  camera->up = Vec3(0.0f, -1.0f, 0.0f);
  camera->projectionDirty = true;
  camera->viewDirty = true;
  camera->UpdateMatrices();
  render->SetLayerCamera(kDefaultCameraLayer, CPRef<CPBaseCamera>(camera.Get()));
  return 0;
}

// SetCameraPos(x, y, z): the chase camera's target; the level frame moves
// it back onto the car every frame.
int LuaSetCameraPos(lua_State* state) {
  const Vec3 point(static_cast<float>(ReadNumber(state, 1)), static_cast<float>(ReadNumber(state, 2)),
                   static_cast<float>(ReadNumber(state, 3)));
  if (CPRef<CPCamera> camera = LevelCamera()) {
    camera->SetTarget(point);
  }
  return 0;
}

// SetCameraZAngle(angle): the direction the chase camera looks in.
int LuaSetCameraZAngle(lua_State* state) {
  const float angle = static_cast<float>(ReadNumber(state, 1));
  if (CPRef<CPCamera> camera = LevelCamera()) {
    camera->SetYaw(angle);
  }
  return 0;
}
