#include "Game/World/PCamera.h"

#include <algorithm>
#include <cmath>

#include "Core/GlobalTimer.h"
#include "Render/PCamera.h"
#include "Render/PRender.h"

namespace {

constexpr float TWO_PI = 6.2831855f;
// Beyond this many turns the angle is folded at once rather than a turn at
// a time, so that an absurd angle from a script cannot hold the frame up.
constexpr float FOLD_AT = 64.0f * TWO_PI;

}  // namespace

float WrapAngleTwoPi(float angle) {
  if (!std::isfinite(angle)) {
    return angle;
  }
  if (std::fabs(angle) > FOLD_AT) {
    angle = std::fmod(angle, TWO_PI);
  }
  while (angle > TWO_PI) {
    angle -= TWO_PI;
  }
  while (angle < 0.0f) {
    angle += TWO_PI;
  }
  return angle;
}

float ShortTurn(float from, float to) {
  const float direct = to - from;
  if (!std::isfinite(direct)) {
    return 0.0f;
  }
  // The three ways round; the one of least magnitude is the short way.
  float best = direct;
  for (const float other : {direct - TWO_PI, direct + TWO_PI}) {
    if (std::fabs(other) < std::fabs(best)) {
      best = other;
    }
  }
  return best;
}

CPCamera::CPCamera() : perspective(new CPPerspectiveCamera()) {
  perspective->fieldOfView = 1.0471976f;
  perspective->nearDistance = 1.0f;
  perspective->farDistance = 500.0f;
  perspective->up = Vec3(0.0f, 1.0f, 0.0f);
  perspective->projectionDirty = true;
  perspective->viewDirty = true;
  CurrentGameCamera = perspective.Get();
}

CPCamera::~CPCamera() = default;

void CPCamera::Update() {
  const float dt = std::min(deltaTime, MAX_FRAME);
  zoom += (targetZoom - zoom) * dt * ZOOM_RATE;
  // Both angles are kept within one turn, so one of the three ways round
  // is the short one.
  turnRate += ShortTurn(WrapAngleTwoPi(yaw), WrapAngleTwoPi(targetYaw)) * SWING_GAIN * dt;
  yaw = WrapAngleTwoPi(yaw + turnRate * dt);
  turnRate *= 1.0f - TURN_DAMPING * dt;

  const float d = distance - ZOOM_DISTANCE * zoom;
  const Mat4 rotation = MatrixRotationY(TILT) * MatrixRotationZ(yaw);
  const Vec4 back = Vec4Transform(Vec4(0.0f, 0.0f, d, 1.0f), rotation);
  const Vec4 up = Vec4Transform(Vec4(1.0f, 0.0f, 0.0f, 1.0f), rotation);
  perspective->lookAt = target;
  perspective->eye = target + Vec3(back.x, back.y, back.z);
  perspective->up = Vec3(up.x, up.y, up.z);
  perspective->viewDirty = true;
  perspective->UpdateMatrices();
}

void CPCamera::AttachToLayer(int layer) {
  if (CPRender* render = CPRender::GetInstance()) {
    render->SetLayerCamera(layer, CPRef<CPBaseCamera>(perspective.Get()));
  }
}

CPRef<CPPerspectiveCamera> CPCamera::GetPerspectiveCamera() const { return perspective; }
