#include "Game/Script/CameraFunctions.h"

#include <cmath>

#include "Game/World/PCamera.h"
#include "Game/World/PLevel.h"
#include "Render/PCamera.h"
#include "Render/PRender.h"

namespace {

// The layer scripts draw their own models in, seen from straight above.
constexpr int kDefaultCameraLayer = 19;

// A scene camera's lens: from half a unit to 200 units away.
constexpr float kSceneNear = 0.5f;
constexpr float kSceneFar = 200.0f;
constexpr float kPi = 3.14159265f;

// The camera SetSceneCamera makes, told apart from the level's own on the
// layer they both take.
class CPSceneCamera : public CPPerspectiveCamera {
 public:
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPSceneCamera"; }
};

// The scene camera the render task draws the world layers through, or null
// when that layer has another camera (or none).
CPSceneCamera* FindSceneCamera(const CPRender& render) {
  const auto& queue = render.GetRenderQueue();
  const auto layer = queue.find(SHADOW_LAYER);
  if (layer == queue.end() || !layer->second.camera) {
    return nullptr;
  }
  return dynamic_cast<CPSceneCamera*>(layer->second.camera.Get());
}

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

// SetCameraZAngle(angle): the direction the chase camera looks in. An
// angle that is no number or an infinite one is no direction: the camera
// would swing from it for the rest of the level and show nothing.
int LuaSetCameraZAngle(lua_State* state) {
  const float angle = static_cast<float>(ReadNumber(state, 1));
  if (!std::isfinite(angle)) {
    return 0;
  }
  if (CPRef<CPCamera> camera = LevelCamera()) {
    camera->SetYaw(angle);
  }
  return 0;
}

// SetSceneCamera(x, y, z, tx, ty, tz, fieldOfView): the camera of a scene
// that is no level, such as the menu's backdrop: its eye at (x, y, z)
// looking at (tx, ty, tz), z up, with the field of view in radians. It takes
// the layer the level's camera takes, so every world layer up to the 2-D
// ones is seen through it, and sprites and particles turn towards it. The
// camera is made at the first call and placed anew at each one after.
// Nothing changes while a level exists (its chase camera holds those
// layers), nor for a field of view outside 0 to pi or an eye on the point
// it would look at.
int LuaSetSceneCamera(lua_State* state) {
  const Vec3 eye(static_cast<float>(ReadNumber(state, 1)), static_cast<float>(ReadNumber(state, 2)),
                 static_cast<float>(ReadNumber(state, 3)));
  const Vec3 target(static_cast<float>(ReadNumber(state, 4)), static_cast<float>(ReadNumber(state, 5)),
                    static_cast<float>(ReadNumber(state, 6)));
  const float fieldOfView = static_cast<float>(ReadNumber(state, 7));
  const float distance = Vec3Length(target - eye);
  CPRender* render = CPRender::GetInstance();
  if (render == nullptr || CPLevel::GetInstance() != nullptr || !(fieldOfView > 0.0f && fieldOfView < kPi) ||
      !(distance > 0.0f) || !std::isfinite(distance)) {
    return 0;
  }
  CPSceneCamera* camera = FindSceneCamera(*render);
  if (camera == nullptr) {
    camera = new CPSceneCamera();
    camera->nearDistance = kSceneNear;
    camera->farDistance = kSceneFar;
    camera->up = Vec3(0.0f, 0.0f, 1.0f);
    render->SetLayerCamera(SHADOW_LAYER, CPRef<CPBaseCamera>(camera));
  }
  if (camera->fieldOfView != fieldOfView) {
    camera->fieldOfView = fieldOfView;
    camera->projectionDirty = true;
  }
  camera->eye = eye;
  camera->lookAt = target;
  camera->viewDirty = true;
  camera->UpdateMatrices();
  CurrentGameCamera = camera;
  return 0;
}
