#pragma once
// Cameras: the view and projection a render-queue layer is drawn with.
#include "Core/MMObject.h"
#include "Platform/Maths.h"

class CPBaseCamera : public IPMMObject {
 public:
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPBaseCamera"; }

  void SetViewMatrix(const Mat4& matrix) { view = matrix; }
  void SetProjectionMatrix(const Mat4& matrix) { projection = matrix; }
  const Mat4& GetViewMatrix() const { return view; }
  const Mat4& GetProjectionMatrix() const { return projection; }

 protected:
  Mat4 view;
  Mat4 projection;
};

enum FrustumPlane { FRUSTUM_NEAR, FRUSTUM_FAR, FRUSTUM_LEFT, FRUSTUM_RIGHT, FRUSTUM_TOP, FRUSTUM_BOTTOM };

// A placed camera with a lens and the six planes of its view frustum. The
// owner writes the placement and lens fields, sets the matching dirty flag
// and calls UpdateMatrices.
class CPPerspectiveCamera : public CPBaseCamera {
 public:
  // A camera that goes while it is the game camera takes that post with it.
  ~CPPerspectiveCamera() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPPerspectiveCamera"; }

  void UpdateMatrices();
  // False when all eight corners of the box lie on the outer side of one
  // plane (a value of exactly 0 counts as outside); conservative otherwise.
  bool IsBoxVisible(const Vec3& min, const Vec3& max) const;

  const Plane& GetPlane(int index) const { return planes[index]; }
  const Mat4& GetViewProjection() const { return viewProjection; }
  const Mat4& GetInverseView() const { return inverseView; }
  const Mat4& GetInverseViewProjection() const { return inverseViewProjection; }

  // Placement and lens, written by the owner.
  Vec3 lookAt;
  Vec3 eye;
  Vec3 up;
  float fieldOfView = 0.0f;
  float nearDistance = 0.0f;
  float farDistance = 0.0f;
  bool projectionDirty = false;
  bool viewDirty = false;

 private:
  Plane planes[6];
  Mat4 viewProjection;
  Mat4 inverseView;
  Mat4 inverseViewProjection;
};

// The perspective camera of the level's game camera, through which sprites
// and particles turn to face the viewer and decals find the eye; null while
// there is none. Whoever owns the scene's camera sets it; the camera clears
// it when it is destroyed.
extern CPPerspectiveCamera* CurrentGameCamera;
