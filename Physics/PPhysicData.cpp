/*
 * Gives a game-object node's physics description its link to the simulator, which it reaches
 * through the physics task's singleton. The physics task creates and removes the bodies, and
 * SetupRigidBody then applies damping, inertia, mass and pose to a new rigid body and registers
 * the hold controller. While holdFlag is set, that controller writes the stored velocity and
 * angular momentum onto the body each step. The destructor unregisters the controller and hands
 * any body back, so no simulator entry still points at this object.
 */
#include "Physics/PPhysicData.h"

#include <algorithm>

#include "Game/World/PGameObject.h"
#include "Physics/PPhysics.h"

namespace {

// Every method here goes through this, so each does nothing when there is no physics task.
PhysicsWorld* World() {
  CPPhysics* physics = CPPhysics::GetInstance();
  return physics == nullptr ? nullptr : physics->GetWorld();
}

}  // namespace

CPPhysicData::CPPhysicData(CPGameObject* owner) : owner(owner) {}

CPPhysicData::~CPPhysicData() {
  // A description that dies with a body in the simulator would leave a
  // controller calling into freed memory and a body nobody can remove.
  RemoveHoldController();
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    if (HasBody()) {
      physics->RemoveBody(this);
    }
    physics->ForgetDescription(this);
  }
}

Vec3 CPPhysicData::BoxInertia(const Vec3& extents, float mass) {
  const float largest = std::max(extents.x, std::max(extents.y, extents.z));
  // Example: extents (1, 2, 3) and mass 3 give a largest extent of 3, so each axis gets 2/3 · 3 ·
  // 9 = 18.
  const float value = (2.0f / 3.0f) * mass * largest * largest;
  return Vec3(value, value, value);
}

Vec3 CPPhysicData::CylinderInertia(float diameter, float height, float mass) {
  const float radius = diameter * 0.5f;
  // Example: diameter 2, height 6 and mass 12 give across 12·36/12 + 0.25·12·1 = 39 and along 6,
  // so the result is (39, 6, 39).
  const float across = mass * height * height / 12.0f + 0.25f * mass * radius * radius;
  const float along = 0.5f * mass * radius * radius;
  return Vec3(across, along, across);
}

void CPPhysicData::SetupRigidBody() {
  PhysicsWorld* world = World();
  if (rigidBody == NO_PHYSICS_HANDLE || world == nullptr) {
    return;
  }
  world->SetDampingPerStep(rigidBody, PHYSICS_BODY_DAMPING, PHYSICS_BODY_DAMPING);
  // Inertia is set only for a positive mass and a known kind; otherwise the simulator's value
  // stays.
  if (mass > 0.0f) {
    if (inertiaKind == PHYSIC_SHAPE_BOX) {
      // The order follows the shape convention: size 1 on x, size 3 on y and size 2 on z.
      world->SetInertia(rigidBody, BoxInertia(Vec3(boxSize1, boxSize3, boxSize2), mass));
    } else if (inertiaKind == PHYSIC_SHAPE_CYLINDER) {
      world->SetInertia(rigidBody, CylinderInertia(cylinderDiameter, boxSize2, mass));
    }
  }
  // Mass 0 makes the body immovable rather than dividing by zero.
  world->SetMass(rigidBody, mass);
  if (owner != nullptr) {
    world->SetPose(rigidBody, owner->position, QuaternionNormalize(owner->orientation));
  }
  // This check means repeated setups register the controller only once.
  if (holdRequest && holdController == NO_PHYSICS_HANDLE) {
    holdController = world->AddController(
        rigidBody, 1, [this](PhysicsHandle controller, float seconds) { OnController(controller, seconds); });
  }
  world->UpdateBounds(rigidBody);
}

void CPPhysicData::AddToPhysics() {
  CPPhysics* physics = CPPhysics::GetInstance();
  if (HasBody() || physics == nullptr || owner == nullptr) {
    return;
  }
  // When AddObject makes no rigid body (an animated one, or none while the timer is stopped),
  // SetupRigidBody returns at once.
  physics->AddObject(CPRef<CPGameObject>(owner), true);
  SetupRigidBody();
}

void CPPhysicData::RemoveFromPhysics() {
  CPPhysics* physics = CPPhysics::GetInstance();
  if (!HasBody() || physics == nullptr) {
    return;
  }
  // The task parks the body, frees it some updates later and clears this description's handles.
  physics->RemoveObject(CPRef<CPPhysicData>(this));
}

void CPPhysicData::SetBodyPosition(const Vec3& value) {
  PhysicsWorld* world = World();
  if (animatedBody != NO_PHYSICS_HANDLE && world != nullptr) {
    world->SetPosition(animatedBody, value, false);
  }
}

void CPPhysicData::SetBodyRotation(const Quat& value) {
  PhysicsWorld* world = World();
  if (animatedBody != NO_PHYSICS_HANDLE && world != nullptr) {
    world->SetRotation(animatedBody, QuaternionNormalize(value), false);
  }
}

void CPPhysicData::OnController(PhysicsHandle, float) {
  PhysicsWorld* world = World();
  if (!holdFlag || world == nullptr) {
    return;
  }
  // The owner's description is normally this one; a node whose description
  // was replaced steers the new body.
  PhysicsHandle body = rigidBody;
  // This falls back to this description's own body when the owner has no rigid body.
  if (owner != nullptr && owner->physics && owner->physics->rigidBody != NO_PHYSICS_HANDLE) {
    body = owner->physics->rigidBody;
  }
  world->SetAngularMomentum(body, storedAngularMomentum);
  world->SetLinearVelocity(body, storedLinearVelocity);
}

void CPPhysicData::ApplyImpulse(const Vec3& impulse, const Vec3& worldPoint) {
  if (PhysicsWorld* world = World()) {
    world->ApplyImpulse(rigidBody, impulse, worldPoint);
  }
}

void CPPhysicData::SetAngularMomentum(const Vec3& momentum) {
  if (PhysicsWorld* world = World()) {
    world->SetAngularMomentum(rigidBody, momentum);
  }
}

PhysicsHandle CPPhysicData::AddLineSensor(const Vec3& origin, const Vec3& line) {
  PhysicsWorld* world = World();
  if (world == nullptr || rigidBody == NO_PHYSICS_HANDLE) {
    return NO_PHYSICS_HANDLE;
  }
  return world->AddLineSensor(rigidBody, origin, line);
}

void CPPhysicData::UpdateBounds() {
  if (PhysicsWorld* world = World()) {
    // This uses the rigid body when there is one, else the animated one.
    world->UpdateBounds(rigidBody != NO_PHYSICS_HANDLE ? rigidBody : animatedBody);
  }
}

void CPPhysicData::CopyParametersFrom(const CPPhysicData& source) {
  inertiaKind = source.inertiaKind;
  boxSize1 = source.boxSize1;
  boxSize2 = source.boxSize2;
  boxSize3 = source.boxSize3;
  cylinderDiameter = source.cylinderDiameter;
  mass = source.mass;
  shapes = source.shapes;
  // Copied shapes would otherwise carry the source's body handle.
  for (PhysicShape& shape : shapes) {
    shape.geometry = NO_PHYSICS_HANDLE;
  }
}

void CPPhysicData::ForgetBodies() {
  rigidBody = NO_PHYSICS_HANDLE;
  animatedBody = NO_PHYSICS_HANDLE;
  // These handles are dropped without removing anything, because the simulator they belonged to is
  // gone.
  holdController = NO_PHYSICS_HANDLE;
  sensors.clear();
  moving = false;
  for (PhysicShape& shape : shapes) {
    shape.geometry = NO_PHYSICS_HANDLE;
  }
}

void CPPhysicData::RemoveHoldController() {
  if (holdController == NO_PHYSICS_HANDLE) {
    return;
  }
  if (PhysicsWorld* world = World()) {
    world->RemoveController(holdController);
  }
  // The handle is cleared even without a world, so a later call cannot remove it twice.
  holdController = NO_PHYSICS_HANDLE;
}
