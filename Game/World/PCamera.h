#pragma once
// The level's chase camera: it owns the perspective camera through which the
// level's layers are drawn and places it every frame behind and above a
// target point (the player's car) at a fixed tilt of 40 degrees from the
// vertical, backing away as the car speeds up.
//
// The camera swings in behind the car: the level frame hands it the car's
// heading as targetYaw every frame, and the update turns the yaw toward it
// the short way round, easing in without overshoot, so that once it has
// settled the car drives up the screen. A yaw set directly (the level load,
// SetCameraZAngle) is where the swing starts from.
#include <string>

#include "Core/MMObject.h"
#include "Platform/Maths.h"

class CPPerspectiveCamera;

// Wraps an angle into [0, 2 pi] by whole turns; a value that is not a number
// comes back as it is.
float WrapAngleTwoPi(float angle);

// The signed turn (radians, -pi..pi) from one yaw to another the short way
// round; 0 when either is not a number.
float ShortTurn(float from, float to);

class CPCamera : public IPMMObject {
 public:
  // Makes a perspective camera of 60 degrees, near plane 1 and far plane
  // 500 and makes it the level's camera (CurrentGameCamera).
  CPCamera();
  ~CPCamera() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPCamera"; }

  // Swings the yaw toward targetYaw and places the perspective camera for
  // this frame from the fields.
  void Update();
  // The render task draws that layer through this camera.
  void AttachToLayer(int layer);
  CPRef<CPPerspectiveCamera> GetPerspectiveCamera() const;

  void SetTarget(const Vec3& point) { target = point; }
  // A yaw set directly holds still there: the swing toward the car starts
  // from it at rest.
  void SetYaw(float angle) {
    yaw = angle;
    turnRate = 0.0f;
  }
  void SetTargetYaw(float angle) { targetYaw = angle; }
  void SetTargetZoom(float value) { targetZoom = value; }
  void SetDistance(float value) { distance = value; }

  // The tilt of the line of sight from the vertical, and how fast the zoom
  // follows its target (per second). A frame counts at most MAX_FRAME
  // seconds, so a stall does not jerk the camera.
  static constexpr float TILT = -0.6981317f;
  static constexpr float ZOOM_RATE = 5.0f;
  static constexpr float ZOOM_DISTANCE = 30.0f;
  static constexpr float MAX_FRAME = 0.1f;
  // The turn rate dies away by this share per second.
  static constexpr float TURN_DAMPING = 5.7f;
  // How hard the turn rate is pulled toward the target yaw, per radian off
  // and second. With the damping above the swing is close to critically
  // damped: it settles behind a car that stops turning within about a
  // second, without swinging past it, and lags a turning car a little, so
  // the world turns under the crosshair gently rather than with every
  // twitch of the steering.
  static constexpr float SWING_GAIN = 9.0f;

  // Eye distance from the target at zoom 0 (the level sets 30).
  float distance = 0.0f;
  // The direction the camera looks in, in the x-y plane from +x toward +y.
  float yaw = -1.5707964f;
  // The car's heading, written by the level frame.
  float targetYaw = 0.0f;
  // Radians per second added to the yaw, steered toward targetYaw.
  float turnRate = 0.0f;
  // The eye sits distance - 30 x zoom from the target.
  float zoom = 0.0f;
  float targetZoom = 0.0f;
  Vec3 target;
  CPRef<CPPerspectiveCamera> perspective;
};
