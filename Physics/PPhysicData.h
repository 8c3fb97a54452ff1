#pragma once
// The physics side of one game-object node: its collision shapes, the kind of
// body it gets, the body once it exists, and the hold controller with which
// the AI steers a body at a stored velocity.
#include <string>
#include <vector>

#include "Core/MMObject.h"
#include "Platform/Maths.h"
#include "Platform/PhysicsWorld.h"

class CPGameObject;

// The shape kinds of a description and of its inertia.
enum PhysicShapeKind : int {
  PHYSIC_SHAPE_BOX = 0,
  PHYSIC_SHAPE_CYLINDER = 1,
};

// One collision shape. Box sizes follow the model files: a along the shape's
// x, c along its y and b along its z; b is also a cylinder's height. The
// shape's frame is turned by the conjugate of the stored rotation.
struct PhysicShape {
  int kind = PHYSIC_SHAPE_BOX;
  PhysicsHandle geometry = NO_PHYSICS_HANDLE;  // not used by the simulator: shapes belong to their body
  Vec3 position;
  Quat rotation;
  float sizeA = 0.0f;
  float sizeB = 0.0f;
  float sizeC = 0.0f;
  float diameter = 0.0f;
  float shapeMass = 0.0f;  // carried with the shape; the physics does not read it
};

// Damping of every rigid body: the fraction of its velocity lost per step.
constexpr float PHYSICS_BODY_DAMPING = 0.01f;

class CPPhysicData : public IPMMObject {
 public:
  explicit CPPhysicData(CPGameObject* owner);
  ~CPPhysicData() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPPhysicData"; }

  // Damping, inertia, mass and pose of a new rigid body, and the hold
  // controller when the hold request is set. Nothing without a rigid body.
  void SetupRigidBody();
  // Creates the body through the physics task when there is none.
  void AddToPhysics();
  // Hands the body to the physics task to park and free; nothing without one.
  void RemoveFromPhysics();
  // Move or turn an animated body; a rigid body is moved by the simulator only.
  void SetBodyPosition(const Vec3& value);
  void SetBodyRotation(const Quat& value);
  // The hold controller's step: forces the stored motion onto the body while
  // the hold flag is set.
  void OnController(PhysicsHandle controller, float stepSeconds);

  // Rigid-body services for shots, explosions and the level.
  void ApplyImpulse(const Vec3& impulse, const Vec3& worldPoint);
  void SetAngularMomentum(const Vec3& momentum);
  // A new line sensor of the rigid body (body frame); none without a body.
  PhysicsHandle AddLineSensor(const Vec3& origin, const Vec3& line);
  void UpdateBounds();

  // The inertia tensors the game's bodies were tuned with (diagonal): a box
  // uses its largest extent on every axis; a cylinder stands along y.
  static Vec3 BoxInertia(const Vec3& extents, float mass);
  static Vec3 CylinderInertia(float diameter, float height, float mass);

  // Takes the parameters a copied object carries: inertia kind, box sizes,
  // diameter, mass and the shapes (without bodies, flags or stored motion).
  void CopyParametersFrom(const CPPhysicData& source);

  // Forgets the body and controller handles: the simulator that held them is gone.
  void ForgetBodies();
  // Unregisters the hold controller (the body stays).
  void RemoveHoldController();

  std::vector<PhysicsHandle> sensors;  // sensors game code added to the body; the body owns them
  PhysicsHandle holdController = NO_PHYSICS_HANDLE;
  PhysicsHandle animatedBody = NO_PHYSICS_HANDLE;
  std::vector<PhysicShape> shapes;
  CPGameObject* owner = nullptr;  // not counted: the owner holds the description
  bool holdRequest = false;
  Vec3 storedAngularMomentum;
  Vec3 storedLinearVelocity;
  bool holdFlag = false;
  bool moving = false;
  PhysicsHandle rigidBody = NO_PHYSICS_HANDLE;
  int inertiaKind = PHYSIC_SHAPE_BOX;
  float boxSize1 = 0.0f;
  float boxSize2 = 0.0f;
  float boxSize3 = 0.0f;
  float cylinderDiameter = 0.0f;  // the cylinder's height is boxSize2
  float mass = 0.0f;  // below 0: an animated body
  bool particle = false;

  bool HasBody() const { return rigidBody != NO_PHYSICS_HANDLE || animatedBody != NO_PHYSICS_HANDLE; }
};
