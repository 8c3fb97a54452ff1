#pragma once
// The rigid-body simulator behind the physics task.
//
// The game was tuned on a simulator with a particular set of services: fixed
// steps, a static triangle-mesh terrain, compound bodies of boxes and capsules,
// kinematic ("animated") bodies that take a pose at once, rigid particles that
// ignore each other, line sensors, per-step controllers and a collision report
// per body pair. This class offers exactly those services; nothing outside
// Platform/ sees the library that does the work.
//
// Everything is named by handles: small numbers that are never reused in the
// life of the process. A handle of a freed body (or of a world that is gone)
// names nothing, and every operation on it does nothing or answers a neutral
// value, so a stale handle in game data can never reach freed memory.
//
// Units and frames: z-up world; a body's frame has its origin at the body's
// centre of mass; positions of shapes and sensors are given in that frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "Platform/Maths.h"

using PhysicsHandle = uint32_t;
constexpr PhysicsHandle NO_PHYSICS_HANDLE = 0;

enum class PhysicsBodyKind {
  Rigid,     // a dynamic body
  Particle,  // a dynamic body that does not collide with other particles
  Animated,  // a kinematic body: it goes where it is put and pushes dynamic bodies
};

enum class PhysicsShapeKind { Box, Capsule };

// One collision shape of a body, placed in the body's frame.
struct PhysicsShapeDesc {
  PhysicsShapeKind kind = PhysicsShapeKind::Box;
  Vec3 extents;           // box: full extents along the shape's x, y and z
  float diameter = 0.0f;  // capsule: diameter of the round part
  float height = 0.0f;    // capsule: distance between the centres of its caps, along the shape's y
  Vec3 position;          // centre of the shape in the body frame
  Quat rotation;          // orientation of the shape in the body frame
  bool hardMaterial = false;  // the terrain's friction and restitution instead of the default material
};

// What a line sensor saw in the last step.
struct PhysicsSensorState {
  float depth = 0.0f;   // how far the line reaches into what it hit; 0 when it hit nothing
  Vec3 point;           // world contact point (valid when depth > 0)
  Vec3 normal;          // world surface normal at the contact (valid when depth > 0)
  Vec3 lineUnit;        // the line's unit direction, body frame
  Vec3 lineOrigin;      // the line's start, body frame
};

// Two bodies that touched during one step. Reported once per pair per step,
// only when both bodies asked for reports.
struct PhysicsContactReport {
  PhysicsHandle bodyA = NO_PHYSICS_HANDLE;
  PhysicsHandle bodyB = NO_PHYSICS_HANDLE;
  void* userA = nullptr;
  void* userB = nullptr;
};

// Counters for tests and diagnostics.
struct PhysicsWorldStats {
  int bodies = 0;             // every body, in the simulation or not
  int activeBodies = 0;       // bodies taking part in the simulation
  int restingBodies = 0;      // particles at rest, filed with the scenery until woken
  int awakeBodies = 0;        // dynamic bodies the simulator moves in each step
  int steppedObjects = 0;     // what the simulator's per-step passes go over (the terrain included)
  int controllers = 0;
  int sensors = 0;
  int terrainTriangles = 0;
  int droppedTriangles = 0;   // terrain triangles refused for bad indices
  int contactPairs = 0;       // pairs of bodies near enough to keep contact points
};

// Contact pairs kept in the memory the world sets aside when it is made; a
// level that brings more bodies together takes more memory as it needs it.
constexpr int PHYSICS_CONTACT_POOL = 512;

// Called for a controller inside a step, before the step integrates.
using PhysicsControllerCallback = std::function<void(PhysicsHandle controller, float stepSeconds)>;

class PhysicsWorld {
 public:
  // stepSeconds is the fixed step every Step advances by.
  PhysicsWorld(const Vec3& gravity, float stepSeconds);
  ~PhysicsWorld();
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  float GetStepSeconds() const;

  // Friction and restitution of the terrain (and of shapes marked hard), and of every other shape.
  void SetHardMaterial(float friction, float restitution);
  void SetDefaultMaterial(float friction, float restitution);

  // Replaces the static terrain by the triangles over the given vertices
  // (three indices a triangle). Triangles with an index outside the vertex
  // array are dropped; the count is returned. The arrays are kept by the world.
  int SetTerrain(std::vector<Vec3> vertices, std::vector<int> indices);

  // Bodies. A new body is in the simulation at the origin, unrotated; rigid
  // bodies and particles start with mass 1 and a unit inertia.
  PhysicsHandle CreateBody(PhysicsBodyKind kind, const std::vector<PhysicsShapeDesc>& shapes);
  // Frees the body with its sensors and controllers.
  void FreeBody(PhysicsHandle body);
  bool IsBody(PhysicsHandle body) const;

  void SetUserData(PhysicsHandle body, void* user);
  void* GetUserData(PhysicsHandle body) const;
  // Bodies that both ask for it are reported when they touch.
  void SetContactReport(PhysicsHandle body, bool report);

  // Mass 0 makes a rigid body immovable (static); a mass above 0 uses the
  // inertia last set. Ignored for animated bodies.
  void SetMass(PhysicsHandle body, float mass);
  // Diagonal inertia tensor in the body frame.
  void SetInertia(PhysicsHandle body, const Vec3& inertia);
  // Mass (0 for immovable and animated bodies) and inertia as last set.
  float GetMass(PhysicsHandle body) const;
  Vec3 GetInertia(PhysicsHandle body) const;
  // Damping as the fraction of velocity lost in each fixed step.
  void SetDampingPerStep(PhysicsHandle body, float linear, float angular);

  // Places a body at once. An animated body moved without teleport goes
  // there during the next steps (see SetStepsPending) and carries the velocity
  // of the move into its contacts; it reads back at its new pose at once.
  void SetPose(PhysicsHandle body, const Vec3& position, const Quat& rotation, bool teleport = true);
  void SetPosition(PhysicsHandle body, const Vec3& position, bool teleport = true);
  void SetRotation(PhysicsHandle body, const Quat& rotation, bool teleport = true);
  Vec3 GetPosition(PhysicsHandle body) const;
  Quat GetRotation(PhysicsHandle body) const;
  // Both at once (the origin and no rotation for a handle that names nothing).
  void GetPose(PhysicsHandle body, Vec3& position, Quat& rotation) const;

  Vec3 GetLinearVelocity(PhysicsHandle body) const;
  Vec3 GetAngularVelocity(PhysicsHandle body) const;
  // Velocity of the body's point at `relative` (world axes, from the body's position).
  Vec3 GetVelocityAtPoint(PhysicsHandle body, const Vec3& relative) const;
  void SetLinearVelocity(PhysicsHandle body, const Vec3& velocity);
  // Replaces the spin by the one this angular momentum (world axes) gives.
  void SetAngularMomentum(PhysicsHandle body, const Vec3& momentum);
  // Changes the linear momentum by the impulse and the angular momentum by
  // (point - body position) x impulse.
  void ApplyImpulse(PhysicsHandle body, const Vec3& impulse, const Vec3& worldPoint);

  // An inactive body leaves the simulation (no motion, no contacts, its
  // controllers and sensors pause) until made active again.
  void SetActive(PhysicsHandle body, bool active);
  bool IsActive(PhysicsHandle body) const;
  // Refreshes the body's bounds after its pose or shapes changed.
  void UpdateBounds(PhysicsHandle body);

  // Line sensors: a segment from origin along line, both in the body frame,
  // tested against everything but the own body before each step.
  PhysicsHandle AddLineSensor(PhysicsHandle body, const Vec3& origin, const Vec3& line);
  void SetLineSensor(PhysicsHandle sensor, const Vec3& origin, const Vec3& line);
  // The body's sensors in the order they were added.
  std::vector<PhysicsHandle> GetSensors(PhysicsHandle body) const;
  PhysicsSensorState GetSensorState(PhysicsHandle sensor) const;

  // Controllers run in the order they were added, inside each step after the
  // sensors were tested. Period 0 runs in every step; period n skips n steps
  // between two runs (the first n steps after adding included).
  PhysicsHandle AddController(PhysicsHandle body, int period, PhysicsControllerCallback callback);
  void RemoveController(PhysicsHandle controller);
  // World force and torque applied to the controller's body in every step until set again.
  void SetControllerForce(PhysicsHandle controller, const Vec3& force, const Vec3& torque);

  // Tells the world how many steps the coming frame will run, so that
  // animated bodies moved without teleport reach their new pose over those
  // steps instead of in the first one. Without it they move in the next step.
  void SetStepsPending(int steps);
  // One fixed step. Contacts found in it wait in the report list.
  void Step();
  // The contacts of the steps since the last call, once per pair per step.
  std::vector<PhysicsContactReport> TakeContactReports();

  // The first body (or terrain) a world segment meets; false when none.
  bool RayTest(const Vec3& from, const Vec3& to, Vec3& hitPoint, Vec3& hitNormal, PhysicsHandle ignore = NO_PHYSICS_HANDLE) const;

  PhysicsWorldStats GetStats() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl;
};
