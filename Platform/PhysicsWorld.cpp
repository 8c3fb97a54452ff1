#include "Platform/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

// Collision groups. Particles skip each other; the static and kinematic
// groups follow the library's own, so that its broadphase filters stay right.
constexpr int GROUP_DYNAMIC = btBroadphaseProxy::DefaultFilter;
constexpr int GROUP_STATIC = btBroadphaseProxy::StaticFilter;
constexpr int GROUP_KINEMATIC = btBroadphaseProxy::KinematicFilter;
constexpr int GROUP_PARTICLE = 64;
constexpr int GROUP_ALL = btBroadphaseProxy::AllFilter;
// Debris at rest, kept out of the simulated world: rays find it, and awake
// rigid bodies and animated bodies wake it when they come near.
constexpr int GROUP_RESTING = 128;
constexpr int MASK_RESTING = GROUP_DYNAMIC | GROUP_KINEMATIC;
// How far beyond an awake body's bounds resting debris wakes: the
// simulator's own broadphase pairs bodies a little before their bounds meet.
constexpr float WAKE_MARGIN = 0.05f;

// A contact point further apart than this is a near miss, not a touch.
constexpr float CONTACT_DISTANCE = 0.01f;

// Handles are unique for the whole process, so that a handle kept past its
// world cannot name a body of the next one.
PhysicsHandle nextHandle = 1;

PhysicsHandle NewHandle() {
  PhysicsHandle handle = nextHandle++;
  if (nextHandle == NO_PHYSICS_HANDLE) {
    nextHandle = 1;
  }
  return handle;
}

btVector3 ToBt(const Vec3& v) { return btVector3(v.x, v.y, v.z); }
Vec3 FromBt(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }
btQuaternion ToBt(const Quat& q) {
  const float length = QuaternionLength(q);
  if (!(length > 0.0f) || !std::isfinite(length)) {
    return btQuaternion::getIdentity();
  }
  return btQuaternion(q.x / length, q.y / length, q.z / length, q.w / length);
}
Quat FromBt(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }

struct Body {
  PhysicsHandle handle = NO_PHYSICS_HANDLE;
  PhysicsBodyKind kind = PhysicsBodyKind::Rigid;
  std::vector<std::unique_ptr<btCollisionShape>> children;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btRigidBody> body;
  void* user = nullptr;
  bool inWorld = false;
  // A particle at rest, kept out of the simulation until woken, and its
  // pose then. A resting body still counts as in the simulation (inWorld).
  bool resting = false;
  Vec3 restPosition;
  Quat restRotation;
  bool report = false;
  float mass = 1.0f;
  btVector3 inertia{1.0f, 1.0f, 1.0f};
  std::vector<PhysicsHandle> sensors;
  int controllers = 0;
  // An animated body's move, spread over the steps of the frame.
  bool hasTarget = false;
  btTransform target;
};

struct Sensor {
  PhysicsHandle handle = NO_PHYSICS_HANDLE;
  PhysicsHandle body = NO_PHYSICS_HANDLE;
  Vec3 origin;
  Vec3 line;
  PhysicsSensorState state;
};

struct Controller {
  PhysicsHandle handle = NO_PHYSICS_HANDLE;
  PhysicsHandle body = NO_PHYSICS_HANDLE;
  int period = 0;
  int countdown = 0;
  PhysicsControllerCallback callback;
  btVector3 force{0.0f, 0.0f, 0.0f};
  btVector3 torque{0.0f, 0.0f, 0.0f};
  bool removed = false;
};

// Nearest hit of a segment that ignores one collision object.
struct RayIgnoring : btCollisionWorld::ClosestRayResultCallback {
  RayIgnoring(const btVector3& from, const btVector3& to, const btCollisionObject* ignored)
      : ClosestRayResultCallback(from, to), ignore(ignored) {}
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == ignore) {
      return false;
    }
    return ClosestRayResultCallback::needsCollision(proxy);
  }
  const btCollisionObject* ignore = nullptr;
};

// The library's world, except that bodies at rest are not integrated: the
// library would damp and predict every dynamic body every step, asleep or
// not, and a field of resting debris would cost as much as a moving one.
// Nothing reads a resting body's prediction (only awake bodies are moved and
// swept), so leaving it out changes no outcome.
//
// Between finding the overlapping pairs and testing them, a hook may change
// bodies (the world wakes resting debris there, before any contact with it
// is found or solved: a woken body's pairs are found as it is added).
class RestingWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

  std::function<void()> afterPairs;

  void performDiscreteCollisionDetection() override {
    updateAabbs();
    computeOverlappingPairs();
    if (afterPairs) {
      afterPairs();
    }
    if (btDispatcher* dispatcher = getDispatcher()) {
      dispatcher->dispatchAllCollisionPairs(m_broadphasePairCache->getOverlappingPairCache(), getDispatchInfo(),
                                            dispatcher);
    }
  }

 protected:
  void predictUnconstraintMotion(btScalar timeStep) override {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
      btRigidBody* body = m_nonStaticRigidBodies[i];
      if (!body->isStaticOrKinematicObject() && body->isActive()) {
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
      }
    }
  }
};

// The library's own pools (4,096 contact pairs and as many pair algorithms)
// are written through when the world is made, 4.4 MB resident from the
// start; a level keeps a few hundred pairs.
btDefaultCollisionConstructionInfo PoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = PHYSICS_CONTACT_POOL;
  info.m_defaultMaxCollisionAlgorithmPoolSize = PHYSICS_CONTACT_POOL;
  return info;
}

}  // namespace

struct PhysicsWorld::Impl {
  float step = 1.0f / 150.0f;
  float hardFriction = 1.0f;
  float hardRestitution = 1.0f;
  float defaultFriction = 0.5f;
  float defaultRestitution = 0.2f;

  btDefaultCollisionConfiguration configuration{PoolSizes()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  RestingWorld world{&dispatcher, &broadphase, &solver, &configuration};
  // Debris at rest lies in a collision world of its own that is never
  // stepped, so the library's per-step passes over every object (bounds,
  // islands, activation) never see it. The step looks it up with the bounds
  // of the few bodies that could move it; rays look into it too.
  btDbvtBroadphase restingBroadphase;
  btCollisionWorld restingWorld{&dispatcher, &restingBroadphase, &configuration};
  // Animated bodies in the simulation, in the order they entered it.
  std::vector<Body*> animatedInWorld;

  // The terrain's arrays live as long as the shape that reads them.
  std::vector<float> terrainVertices;
  std::vector<int> terrainIndices;
  std::unique_ptr<btTriangleIndexVertexArray> terrainMesh;
  std::unique_ptr<btBvhTriangleMeshShape> terrainShape;
  std::unique_ptr<btRigidBody> terrainBody;
  int terrainTriangles = 0;
  int droppedTriangles = 0;

  std::unordered_map<PhysicsHandle, std::unique_ptr<Body>> bodies;
  std::vector<PhysicsHandle> bodyOrder;  // creation order, for a stable sensor pass
  std::unordered_map<PhysicsHandle, Sensor> sensors;
  std::vector<Controller> controllers;
  bool inStep = false;
  int stepsPending = 0;
  // Whether some animated body still has a pose to reach.
  bool anyTarget = false;

  std::vector<PhysicsContactReport> reports;
  std::unordered_set<uint64_t> reportedPairs;
  // Particles at rest (see Rest), and the ones a step found to wake.
  int restingCount = 0;
  std::vector<Body*> toWake;

  // Collects the resting bodies whose bounds a query meets.
  struct RestingFinder : btBroadphaseAabbCallback {
    explicit RestingFinder(std::vector<Body*>& out) : found(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
      const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
      found.push_back(static_cast<Body*>(object->getUserPointer()));
      return true;
    }
    std::vector<Body*>& found;
  };

  // The last body found through each slot: handles are handed out in
  // order, so the bodies of a level mostly have slots of their own, and the
  // per-frame reads of every moving body's pose skip the hash table.
  static constexpr size_t FOUND_SLOTS = 1024;
  mutable std::array<Body*, FOUND_SLOTS> found{};

  Body* Find(PhysicsHandle handle) const {
    Body*& slot = found[handle % FOUND_SLOTS];
    if (slot != nullptr && slot->handle == handle) {
      return slot;
    }
    auto it = bodies.find(handle);
    if (it == bodies.end()) {
      return nullptr;
    }
    slot = it->second.get();
    return slot;
  }
  void Forget(PhysicsHandle handle) {
    Body*& slot = found[handle % FOUND_SLOTS];
    if (slot != nullptr && slot->handle == handle) {
      slot = nullptr;
    }
    bodies.erase(handle);
  }
  Controller* FindController(PhysicsHandle handle) {
    for (Controller& controller : controllers) {
      if (controller.handle == handle && !controller.removed) {
        return &controller;
      }
    }
    return nullptr;
  }

  void GroupOf(const Body& body, int& group, int& mask) const {
    if (body.resting) {
      group = GROUP_RESTING;
      mask = MASK_RESTING;
    } else if (body.kind == PhysicsBodyKind::Animated) {
      group = GROUP_KINEMATIC;
      mask = GROUP_ALL ^ (GROUP_STATIC | GROUP_KINEMATIC);
    } else if (body.body->isStaticObject()) {
      group = GROUP_STATIC;
      mask = GROUP_ALL ^ (GROUP_STATIC | GROUP_KINEMATIC);
    } else if (body.kind == PhysicsBodyKind::Particle) {
      group = GROUP_PARTICLE;
      mask = GROUP_ALL ^ GROUP_PARTICLE;
    } else {
      group = GROUP_DYNAMIC;
      mask = GROUP_ALL;
    }
  }

  void AddToWorld(Body& body) {
    if (body.inWorld) {
      return;
    }
    int group = 0;
    int mask = 0;
    GroupOf(body, group, mask);
    world.addRigidBody(body.body.get(), group, mask);
    body.inWorld = true;
    if (body.kind == PhysicsBodyKind::Animated) {
      animatedInWorld.push_back(&body);
    } else if (!body.body->isStaticObject()) {
      body.body->activate(true);
    }
  }

  void RemoveFromWorld(Body& body) {
    if (!body.inWorld) {
      return;
    }
    body.inWorld = false;
    if (body.resting) {
      restingWorld.removeCollisionObject(body.body.get());
      body.resting = false;
      --restingCount;
      return;
    }
    world.removeRigidBody(body.body.get());
    if (body.kind == PhysicsBodyKind::Animated) {
      animatedInWorld.erase(std::find(animatedInWorld.begin(), animatedInWorld.end(), &body));
    }
  }

  // A sleeping particle leaves the simulation: it moves to the world of
  // resting debris, where only rays and the bounds of awake rigid and
  // animated bodies reach it, until one comes near or the game pushes or
  // moves it (Wake). Particles ignore each other, so nothing else could have
  // moved it anyway; a field of resting debris then costs the step almost
  // nothing.
  void Rest(Body& body) {
    world.removeRigidBody(body.body.get());
    body.body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    body.resting = true;
    body.restPosition = FromBt(body.body->getWorldTransform().getOrigin());
    body.restRotation = FromBt(body.body->getWorldTransform().getRotation());
    ++restingCount;
    restingWorld.addCollisionObject(body.body.get(), GROUP_RESTING, MASK_RESTING);
  }

  void Wake(Body& body) {
    if (!body.resting) {
      return;
    }
    restingWorld.removeCollisionObject(body.body.get());
    body.resting = false;
    --restingCount;
    body.body->setInterpolationWorldTransform(body.body->getWorldTransform());
    body.inWorld = false;
    AddToWorld(body);
  }

  // Refreshes a body's bounds in whichever world holds it.
  void UpdateAabb(Body& body) {
    if (body.resting) {
      restingWorld.updateSingleAabb(body.body.get());
    } else if (body.inWorld) {
      world.updateSingleAabb(body.body.get());
    }
  }

  // The nearest hit of a segment over the simulated world and the resting debris.
  void CastRay(const btVector3& from, const btVector3& to, RayIgnoring& ray) const {
    world.rayTest(from, to, ray);
    if (restingCount > 0) {
      restingWorld.rayTest(from, to, ray);
    }
  }

  // After a step: the particles the library has put to sleep come to rest.
  // Bodies that sense or are driven stay in the simulation.
  void RestSleepingParticles() {
    btAlignedObjectArray<btRigidBody*>& moving = world.getNonStaticRigidBodies();
    toWake.clear();
    for (int i = 0; i < moving.size(); ++i) {
      Body* body = static_cast<Body*>(moving[i]->getUserPointer());
      if (body != nullptr && body->kind == PhysicsBodyKind::Particle &&
          moving[i]->getActivationState() == ISLAND_SLEEPING && body->controllers == 0 && body->sensors.empty()) {
        toWake.push_back(body);
      }
    }
    for (Body* body : toWake) {
      Rest(*body);
    }
    toWake.clear();
  }

  // Inside a step, once every moving body's bounds are known for the step:
  // a resting particle that an awake rigid body or an animated body has come
  // near wakes before any contact is solved, as a sleeping body joins the
  // island of what touches it. Awake particles pass through debris and leave
  // it be.
  void WakeApproachedParticles() {
    if (restingCount == 0) {
      return;
    }
    RestingFinder finder(toWake);
    const btVector3 margin(WAKE_MARGIN, WAKE_MARGIN, WAKE_MARGIN);
    const auto lookAround = [&](const btCollisionObject& mover) {
      if (const btBroadphaseProxy* proxy = mover.getBroadphaseHandle()) {
        restingBroadphase.aabbTest(proxy->m_aabbMin - margin, proxy->m_aabbMax + margin, finder);
      }
    };
    btAlignedObjectArray<btRigidBody*>& moving = world.getNonStaticRigidBodies();
    for (int i = 0; i < moving.size(); ++i) {
      const Body* body = static_cast<const Body*>(moving[i]->getUserPointer());
      if (body != nullptr && body->kind == PhysicsBodyKind::Rigid && moving[i]->isActive()) {
        lookAround(*moving[i]);
      }
    }
    for (const Body* body : animatedInWorld) {
      lookAround(*body->body);
    }
    // A piece near two movers is found twice; waking it once is enough.
    for (Body* body : toWake) {
      Wake(*body);
    }
    toWake.clear();
  }

  // Applies mass and inertia; the body leaves and re-enters the world so the
  // library files it again as static or dynamic.
  void ApplyMass(Body& body) {
    const bool wasIn = body.inWorld;
    RemoveFromWorld(body);
    if (body.mass > 0.0f) {
      body.body->setMassProps(body.mass, body.inertia);
    } else {
      body.body->setMassProps(0.0f, btVector3(0.0f, 0.0f, 0.0f));
      body.body->setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
      body.body->setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    }
    body.body->updateInertiaTensor();
    if (wasIn) {
      AddToWorld(body);
    }
  }

  void UpdateSensors() {
    if (sensors.empty()) {
      return;
    }
    for (PhysicsHandle handle : bodyOrder) {
      Body* body = Find(handle);
      if (body == nullptr || body->sensors.empty()) {
        continue;
      }
      const btTransform& transform = body->body->getWorldTransform();
      for (PhysicsHandle sensorHandle : body->sensors) {
        Sensor& sensor = sensors[sensorHandle];
        sensor.state.depth = 0.0f;
        if (!body->inWorld) {
          continue;
        }
        const btVector3 from = transform * ToBt(sensor.origin);
        const btVector3 to = transform * ToBt(sensor.origin + sensor.line);
        RayIgnoring ray(from, to, body->body.get());
        CastRay(from, to, ray);
        if (ray.hasHit()) {
          const float length = Vec3Length(sensor.line);
          sensor.state.depth = length * (1.0f - ray.m_closestHitFraction);
          sensor.state.point = FromBt(ray.m_hitPointWorld);
          sensor.state.normal = FromBt(ray.m_hitNormalWorld.normalized());
        }
      }
    }
  }

  void RunControllers(float seconds) {
    // Controllers added during the pass wait for the next step.
    const size_t count = controllers.size();
    for (size_t i = 0; i < count; ++i) {
      if (controllers[i].removed) {
        continue;
      }
      Body* body = Find(controllers[i].body);
      if (body == nullptr || !body->inWorld) {
        continue;
      }
      if (controllers[i].countdown == 0) {
        controllers[i].countdown = controllers[i].period;
        // The callback may add controllers: copy what the call needs first.
        const PhysicsHandle handle = controllers[i].handle;
        PhysicsControllerCallback callback = controllers[i].callback;
        if (callback) {
          callback(handle, seconds);
        }
      } else {
        --controllers[i].countdown;
      }
    }
    for (Controller& controller : controllers) {
      if (controller.removed) {
        continue;
      }
      Body* body = Find(controller.body);
      if (body == nullptr || !body->inWorld || body->body->isStaticOrKinematicObject()) {
        continue;
      }
      body->body->applyCentralForce(controller.force);
      body->body->applyTorque(controller.torque);
    }
  }

  void CollectContacts() {
    const int manifolds = dispatcher.getNumManifolds();
    std::unordered_set<uint64_t>& seen = reportedPairs;
    seen.clear();
    for (int i = 0; i < manifolds; ++i) {
      btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
      const btCollisionObject* a = manifold->getBody0();
      const btCollisionObject* b = manifold->getBody1();
      Body* bodyA = static_cast<Body*>(a->getUserPointer());
      Body* bodyB = static_cast<Body*>(b->getUserPointer());
      if (bodyA == nullptr || bodyB == nullptr || !bodyA->report || !bodyB->report) {
        continue;
      }
      bool touching = false;
      for (int p = 0; p < manifold->getNumContacts() && !touching; ++p) {
        touching = manifold->getContactPoint(p).getDistance() <= CONTACT_DISTANCE;
      }
      if (!touching) {
        continue;
      }
      const PhysicsHandle low = std::min(bodyA->handle, bodyB->handle);
      const PhysicsHandle high = std::max(bodyA->handle, bodyB->handle);
      if (!seen.insert((static_cast<uint64_t>(low) << 32) | high).second) {
        continue;
      }
      reports.push_back(PhysicsContactReport{bodyA->handle, bodyB->handle, bodyA->user, bodyB->user});
    }
  }

  // Each step takes an animated body an equal share of the way to where it
  // was last put, so that what rides on it is carried smoothly.
  void MoveAnimatedBodies() {
    const int share = stepsPending;
    if (stepsPending > 0) {
      --stepsPending;
    }
    if (!anyTarget) {
      return;
    }
    anyTarget = false;
    for (PhysicsHandle handle : bodyOrder) {
      Body* body = Find(handle);
      if (body == nullptr || !body->hasTarget) {
        continue;
      }
      anyTarget = true;
      btTransform next = body->target;
      if (share > 1) {
        const btTransform& now = body->body->getWorldTransform();
        const btScalar fraction = btScalar(1) / btScalar(share);
        next.setOrigin(now.getOrigin().lerp(body->target.getOrigin(), fraction));
        next.setRotation(now.getRotation().slerp(body->target.getRotation(), fraction));
      } else {
        body->hasTarget = false;
      }
      body->body->setWorldTransform(next);
      UpdateAabb(*body);
    }
  }

  static void PreTick(btDynamicsWorld* world, btScalar seconds) {
    Impl* self = static_cast<Impl*>(world->getWorldUserInfo());
    self->UpdateSensors();
    self->RunControllers(seconds);
  }

  static void PostTick(btDynamicsWorld* world, btScalar) {
    static_cast<Impl*>(world->getWorldUserInfo())->CollectContacts();
  }

  void ForgetController(size_t index) {
    Body* body = Find(controllers[index].body);
    if (body != nullptr && body->controllers > 0) {
      --body->controllers;
      if (body->controllers == 0 && body->kind != PhysicsBodyKind::Animated) {
        body->body->forceActivationState(ACTIVE_TAG);
      }
    }
    controllers[index].removed = true;
    controllers[index].callback = nullptr;
  }

  void PruneControllers() {
    if (inStep) {
      return;
    }
    controllers.erase(std::remove_if(controllers.begin(), controllers.end(),
                                     [](const Controller& controller) { return controller.removed; }),
                      controllers.end());
  }
};

PhysicsWorld::PhysicsWorld(const Vec3& gravity, float stepSeconds) : impl(std::make_unique<Impl>()) {
  impl->step = stepSeconds > 0.0f ? stepSeconds : 1.0f / 150.0f;
  impl->world.setGravity(ToBt(gravity));
  // Resting bodies keep their bounds: everything that moves a body by hand
  // (SetPose, the animated bodies' steps, re-adding) refreshes them itself.
  impl->world.setForceUpdateAllAabbs(false);
  impl->world.setInternalTickCallback(&Impl::PreTick, impl.get(), true);
  impl->world.setInternalTickCallback(&Impl::PostTick, impl.get(), false);
  Impl* self = impl.get();
  impl->world.afterPairs = [self] { self->WakeApproachedParticles(); };
}

PhysicsWorld::~PhysicsWorld() {
  for (auto& entry : impl->bodies) {
    impl->RemoveFromWorld(*entry.second);
  }
  if (impl->terrainBody) {
    impl->world.removeRigidBody(impl->terrainBody.get());
  }
}

float PhysicsWorld::GetStepSeconds() const { return impl->step; }

void PhysicsWorld::SetHardMaterial(float friction, float restitution) {
  impl->hardFriction = friction;
  impl->hardRestitution = restitution;
  if (impl->terrainBody) {
    impl->terrainBody->setFriction(friction);
    impl->terrainBody->setRestitution(restitution);
  }
}

void PhysicsWorld::SetDefaultMaterial(float friction, float restitution) {
  impl->defaultFriction = friction;
  impl->defaultRestitution = restitution;
}

int PhysicsWorld::SetTerrain(std::vector<Vec3> vertices, std::vector<int> indices) {
  if (impl->terrainBody) {
    impl->world.removeRigidBody(impl->terrainBody.get());
  }
  impl->terrainBody.reset();
  impl->terrainShape.reset();
  impl->terrainMesh.reset();
  impl->terrainVertices.clear();
  impl->terrainIndices.clear();
  impl->terrainTriangles = 0;

  int dropped = 0;
  const int vertexCount = static_cast<int>(vertices.size());
  for (size_t i = 0; i + 2 < indices.size(); i += 3) {
    const int a = indices[i];
    const int b = indices[i + 1];
    const int c = indices[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) {
      ++dropped;
      continue;
    }
    impl->terrainIndices.push_back(a);
    impl->terrainIndices.push_back(b);
    impl->terrainIndices.push_back(c);
  }
  impl->droppedTriangles = dropped;
  impl->terrainTriangles = static_cast<int>(impl->terrainIndices.size() / 3);
  if (impl->terrainTriangles == 0) {
    return dropped;
  }
  impl->terrainVertices.reserve(vertices.size() * 3);
  for (const Vec3& v : vertices) {
    impl->terrainVertices.push_back(v.x);
    impl->terrainVertices.push_back(v.y);
    impl->terrainVertices.push_back(v.z);
  }
  btIndexedMesh part;
  part.m_numTriangles = impl->terrainTriangles;
  part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(impl->terrainIndices.data());
  part.m_triangleIndexStride = 3 * sizeof(int);
  part.m_numVertices = vertexCount;
  part.m_vertexBase = reinterpret_cast<const unsigned char*>(impl->terrainVertices.data());
  part.m_vertexStride = 3 * sizeof(float);
  part.m_indexType = PHY_INTEGER;
  part.m_vertexType = PHY_FLOAT;
  impl->terrainMesh = std::make_unique<btTriangleIndexVertexArray>();
  impl->terrainMesh->addIndexedMesh(part, PHY_INTEGER);
  impl->terrainShape = std::make_unique<btBvhTriangleMeshShape>(impl->terrainMesh.get(), true);
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, impl->terrainShape.get());
  info.m_friction = impl->hardFriction;
  info.m_restitution = impl->hardRestitution;
  impl->terrainBody = std::make_unique<btRigidBody>(info);
  impl->terrainBody->setUserPointer(nullptr);
  impl->world.addRigidBody(impl->terrainBody.get(), GROUP_STATIC, GROUP_ALL ^ (GROUP_STATIC | GROUP_KINEMATIC));
  return dropped;
}

PhysicsHandle PhysicsWorld::CreateBody(PhysicsBodyKind kind, const std::vector<PhysicsShapeDesc>& shapes) {
  auto body = std::make_unique<Body>();
  body->handle = NewHandle();
  body->kind = kind;

  bool hard = false;
  auto compound = std::make_unique<btCompoundShape>();
  for (const PhysicsShapeDesc& desc : shapes) {
    std::unique_ptr<btCollisionShape> child;
    if (desc.kind == PhysicsShapeKind::Box) {
      const btVector3 half(std::max(std::fabs(desc.extents.x), 0.01f) * 0.5f,
                           std::max(std::fabs(desc.extents.y), 0.01f) * 0.5f,
                           std::max(std::fabs(desc.extents.z), 0.01f) * 0.5f);
      child = std::make_unique<btBoxShape>(half);
      // The margin sits inside a box; keep it small for thin boxes.
      const float smallest = std::min(half.x(), std::min(half.y(), half.z()));
      child->setMargin(std::min(0.04f, smallest * 0.5f));
    } else {
      const float radius = std::max(std::fabs(desc.diameter) * 0.5f, 0.005f);
      child = std::make_unique<btCapsuleShape>(radius, std::max(desc.height, 0.0f));
    }
    compound->addChildShape(btTransform(ToBt(desc.rotation), ToBt(desc.position)), child.get());
    body->children.push_back(std::move(child));
    hard = hard || desc.hardMaterial;
  }
  if (compound->getNumChildShapes() > 0) {
    body->shape = std::move(compound);
  } else {
    body->shape = std::make_unique<btEmptyShape>();
  }

  btRigidBody::btRigidBodyConstructionInfo info(kind == PhysicsBodyKind::Animated ? 0.0f : 1.0f, nullptr,
                                                body->shape.get(),
                                                kind == PhysicsBodyKind::Animated ? btVector3(0, 0, 0) : body->inertia);
  info.m_friction = hard ? impl->hardFriction : impl->defaultFriction;
  info.m_restitution = hard ? impl->hardRestitution : impl->defaultRestitution;
  body->body = std::make_unique<btRigidBody>(info);
  body->body->setUserPointer(body.get());
  if (kind == PhysicsBodyKind::Animated) {
    body->mass = 0.0f;
    body->body->setCollisionFlags(body->body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    body->body->setActivationState(DISABLE_DEACTIVATION);
  } else if (!body->children.empty()) {
    // Fast small bodies sweep a sphere between steps so they cannot pass through the terrain.
    btVector3 low;
    btVector3 high;
    body->shape->getAabb(btTransform::getIdentity(), low, high);
    const btVector3 size = high - low;
    const float smallest = std::min(size.x(), std::min(size.y(), size.z()));
    body->body->setCcdMotionThreshold(smallest * 0.5f);
    body->body->setCcdSweptSphereRadius(smallest * 0.4f);
  }
  Body& stored = *body;
  const PhysicsHandle handle = body->handle;
  impl->bodies.emplace(handle, std::move(body));
  impl->bodyOrder.push_back(handle);
  impl->AddToWorld(stored);
  return handle;
}

void PhysicsWorld::FreeBody(PhysicsHandle handle) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return;
  }
  impl->RemoveFromWorld(*body);
  for (PhysicsHandle sensor : body->sensors) {
    impl->sensors.erase(sensor);
  }
  for (size_t i = 0; i < impl->controllers.size(); ++i) {
    if (impl->controllers[i].body == handle && !impl->controllers[i].removed) {
      impl->ForgetController(i);
    }
  }
  impl->PruneControllers();
  impl->bodyOrder.erase(std::find(impl->bodyOrder.begin(), impl->bodyOrder.end(), handle));
  impl->Forget(handle);
}

bool PhysicsWorld::IsBody(PhysicsHandle handle) const { return impl->Find(handle) != nullptr; }

void PhysicsWorld::SetUserData(PhysicsHandle handle, void* user) {
  if (Body* body = impl->Find(handle)) {
    body->user = user;
  }
}

void* PhysicsWorld::GetUserData(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  return body == nullptr ? nullptr : body->user;
}

void PhysicsWorld::SetContactReport(PhysicsHandle handle, bool report) {
  if (Body* body = impl->Find(handle)) {
    body->report = report;
  }
}

void PhysicsWorld::SetMass(PhysicsHandle handle, float mass) {
  Body* body = impl->Find(handle);
  if (body == nullptr || body->kind == PhysicsBodyKind::Animated || !std::isfinite(mass)) {
    return;
  }
  body->mass = std::max(mass, 0.0f);
  impl->ApplyMass(*body);
}

void PhysicsWorld::SetInertia(PhysicsHandle handle, const Vec3& inertia) {
  Body* body = impl->Find(handle);
  // As with the mass, a value that is not a number (or a negative one)
  // would send the body to no place at its first contact: it is ignored.
  const auto usable = [](float value) { return std::isfinite(value) && value >= 0.0f; };
  if (body == nullptr || body->kind == PhysicsBodyKind::Animated || !usable(inertia.x) || !usable(inertia.y) ||
      !usable(inertia.z)) {
    return;
  }
  impl->Wake(*body);
  body->inertia = ToBt(inertia);
  if (body->mass > 0.0f) {
    body->body->setMassProps(body->mass, body->inertia);
    body->body->updateInertiaTensor();
  }
}

float PhysicsWorld::GetMass(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  return body == nullptr ? 0.0f : body->mass;
}

Vec3 PhysicsWorld::GetInertia(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  return body == nullptr ? Vec3() : FromBt(body->inertia);
}

void PhysicsWorld::SetDampingPerStep(PhysicsHandle handle, float linear, float angular) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return;
  }
  // The library damps by (1 - d) to the power of the elapsed seconds; keeping
  // (1 - perStep) per step means d = 1 - (1 - perStep)^(steps per second).
  const float stepsPerSecond = 1.0f / impl->step;
  const auto perSecond = [stepsPerSecond](float perStep) {
    const float kept = std::clamp(1.0f - perStep, 0.0f, 1.0f);
    return 1.0f - std::pow(kept, stepsPerSecond);
  };
  body->body->setDamping(perSecond(linear), perSecond(angular));
}

void PhysicsWorld::SetPose(PhysicsHandle handle, const Vec3& position, const Quat& rotation, bool teleport) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return;
  }
  const btTransform transform(ToBt(rotation), ToBt(position));
  if (!teleport && body->kind == PhysicsBodyKind::Animated) {
    body->hasTarget = true;
    body->target = transform;
    impl->anyTarget = true;
    return;
  }
  body->hasTarget = false;
  impl->Wake(*body);
  body->body->setWorldTransform(transform);
  body->body->setInterpolationWorldTransform(transform);
  impl->UpdateAabb(*body);
  if (body->inWorld && body->kind != PhysicsBodyKind::Animated) {
    body->body->activate(true);
  }
}

void PhysicsWorld::SetPosition(PhysicsHandle handle, const Vec3& position, bool teleport) {
  SetPose(handle, position, GetRotation(handle), teleport);
}

void PhysicsWorld::SetRotation(PhysicsHandle handle, const Quat& rotation, bool teleport) {
  SetPose(handle, GetPosition(handle), rotation, teleport);
}

Vec3 PhysicsWorld::GetPosition(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  if (body == nullptr) {
    return Vec3();
  }
  return FromBt((body->hasTarget ? body->target : body->body->getWorldTransform()).getOrigin());
}

void PhysicsWorld::GetPose(PhysicsHandle handle, Vec3& position, Quat& rotation) const {
  const Body* body = impl->Find(handle);
  if (body == nullptr) {
    position = Vec3();
    rotation = Quat();
  } else if (body->resting) {
    position = body->restPosition;
    rotation = body->restRotation;
  } else {
    const btTransform& transform = body->hasTarget ? body->target : body->body->getWorldTransform();
    position = FromBt(transform.getOrigin());
    rotation = FromBt(transform.getRotation());
  }
}

Quat PhysicsWorld::GetRotation(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  if (body == nullptr) {
    return Quat();
  }
  return FromBt((body->hasTarget ? body->target : body->body->getWorldTransform()).getRotation());
}

Vec3 PhysicsWorld::GetLinearVelocity(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  return body == nullptr ? Vec3() : FromBt(body->body->getLinearVelocity());
}

Vec3 PhysicsWorld::GetAngularVelocity(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  return body == nullptr ? Vec3() : FromBt(body->body->getAngularVelocity());
}

Vec3 PhysicsWorld::GetVelocityAtPoint(PhysicsHandle handle, const Vec3& relative) const {
  const Body* body = impl->Find(handle);
  return body == nullptr ? Vec3() : FromBt(body->body->getVelocityInLocalPoint(ToBt(relative)));
}

void PhysicsWorld::SetLinearVelocity(PhysicsHandle handle, const Vec3& velocity) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return;
  }
  impl->Wake(*body);
  if (body->body->isStaticOrKinematicObject()) {
    return;
  }
  body->body->setLinearVelocity(ToBt(velocity));
  body->body->activate(true);
}

void PhysicsWorld::SetAngularMomentum(PhysicsHandle handle, const Vec3& momentum) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return;
  }
  impl->Wake(*body);
  if (body->body->isStaticOrKinematicObject()) {
    return;
  }
  body->body->updateInertiaTensor();
  body->body->setAngularVelocity(body->body->getInvInertiaTensorWorld() * ToBt(momentum));
  body->body->activate(true);
}

void PhysicsWorld::ApplyImpulse(PhysicsHandle handle, const Vec3& impulse, const Vec3& worldPoint) {
  Body* body = impl->Find(handle);
  // A push that is not a number (a script's, a blast's from broken data)
  // would send the body to no place: it is no push.
  const bool finite = std::isfinite(impulse.x) && std::isfinite(impulse.y) && std::isfinite(impulse.z) &&
                      std::isfinite(worldPoint.x) && std::isfinite(worldPoint.y) && std::isfinite(worldPoint.z);
  if (body == nullptr || !finite) {
    return;
  }
  impl->Wake(*body);
  if (body->body->isStaticOrKinematicObject()) {
    return;
  }
  const btVector3 relative = ToBt(worldPoint) - body->body->getWorldTransform().getOrigin();
  body->body->updateInertiaTensor();
  body->body->applyImpulse(ToBt(impulse), relative);
  body->body->activate(true);
}

void PhysicsWorld::SetActive(PhysicsHandle handle, bool active) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return;
  }
  if (active) {
    impl->AddToWorld(*body);
  } else {
    impl->RemoveFromWorld(*body);
  }
}

bool PhysicsWorld::IsActive(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  return body != nullptr && body->inWorld;
}


void PhysicsWorld::UpdateBounds(PhysicsHandle handle) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return;
  }
  if (auto* compound = dynamic_cast<btCompoundShape*>(body->shape.get())) {
    compound->recalculateLocalAabb();
  }
  impl->UpdateAabb(*body);
}

PhysicsHandle PhysicsWorld::AddLineSensor(PhysicsHandle handle, const Vec3& origin, const Vec3& line) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return NO_PHYSICS_HANDLE;
  }
  impl->Wake(*body);
  Sensor sensor;
  sensor.handle = NewHandle();
  sensor.body = handle;
  impl->sensors.emplace(sensor.handle, sensor);
  body->sensors.push_back(sensor.handle);
  SetLineSensor(sensor.handle, origin, line);
  return sensor.handle;
}

void PhysicsWorld::SetLineSensor(PhysicsHandle handle, const Vec3& origin, const Vec3& line) {
  auto it = impl->sensors.find(handle);
  if (it == impl->sensors.end()) {
    return;
  }
  it->second.origin = origin;
  it->second.line = line;
  it->second.state.lineOrigin = origin;
  it->second.state.lineUnit = Vec3Normalize(line);
}

std::vector<PhysicsHandle> PhysicsWorld::GetSensors(PhysicsHandle handle) const {
  const Body* body = impl->Find(handle);
  return body == nullptr ? std::vector<PhysicsHandle>() : body->sensors;
}

PhysicsSensorState PhysicsWorld::GetSensorState(PhysicsHandle handle) const {
  auto it = impl->sensors.find(handle);
  return it == impl->sensors.end() ? PhysicsSensorState() : it->second.state;
}

PhysicsHandle PhysicsWorld::AddController(PhysicsHandle handle, int period, PhysicsControllerCallback callback) {
  Body* body = impl->Find(handle);
  if (body == nullptr) {
    return NO_PHYSICS_HANDLE;
  }
  impl->Wake(*body);
  Controller controller;
  controller.handle = NewHandle();
  controller.body = handle;
  controller.period = std::max(period, 0);
  controller.countdown = controller.period;
  controller.callback = std::move(callback);
  impl->controllers.push_back(std::move(controller));
  // A body driven by a controller must not fall asleep: a sleeping body
  // ignores the forces its controller applies.
  ++body->controllers;
  if (body->kind != PhysicsBodyKind::Animated) {
    body->body->setActivationState(DISABLE_DEACTIVATION);
  }
  return impl->controllers.back().handle;
}

void PhysicsWorld::RemoveController(PhysicsHandle handle) {
  for (size_t i = 0; i < impl->controllers.size(); ++i) {
    if (impl->controllers[i].handle == handle && !impl->controllers[i].removed) {
      impl->ForgetController(i);
    }
  }
  impl->PruneControllers();
}

void PhysicsWorld::SetControllerForce(PhysicsHandle handle, const Vec3& force, const Vec3& torque) {
  if (Controller* controller = impl->FindController(handle)) {
    controller->force = ToBt(force);
    controller->torque = ToBt(torque);
  }
}

void PhysicsWorld::SetStepsPending(int steps) { impl->stepsPending = std::max(steps, 0); }

void PhysicsWorld::Step() {
  impl->MoveAnimatedBodies();
  impl->inStep = true;
  impl->world.stepSimulation(impl->step, 0);
  impl->inStep = false;
  impl->RestSleepingParticles();
  impl->PruneControllers();
}

std::vector<PhysicsContactReport> PhysicsWorld::TakeContactReports() {
  std::vector<PhysicsContactReport> taken;
  taken.swap(impl->reports);
  return taken;
}

bool PhysicsWorld::RayTest(const Vec3& from, const Vec3& to, Vec3& hitPoint, Vec3& hitNormal,
                           PhysicsHandle ignore) const {
  const Body* ignored = impl->Find(ignore);
  RayIgnoring ray(ToBt(from), ToBt(to), ignored == nullptr ? nullptr : ignored->body.get());
  impl->CastRay(ToBt(from), ToBt(to), ray);
  if (!ray.hasHit()) {
    return false;
  }
  hitPoint = FromBt(ray.m_hitPointWorld);
  hitNormal = FromBt(ray.m_hitNormalWorld.normalized());
  return true;
}

PhysicsWorldStats PhysicsWorld::GetStats() const {
  PhysicsWorldStats stats;
  stats.bodies = static_cast<int>(impl->bodies.size());
  for (const auto& entry : impl->bodies) {
    stats.activeBodies += entry.second->inWorld ? 1 : 0;
    stats.restingBodies += entry.second->resting ? 1 : 0;
    const btRigidBody& rigid = *entry.second->body;
    stats.awakeBodies += entry.second->inWorld && rigid.isActive() && !rigid.isStaticOrKinematicObject() ? 1 : 0;
  }
  for (const Controller& controller : impl->controllers) {
    stats.controllers += controller.removed ? 0 : 1;
  }
  stats.steppedObjects = impl->world.getNumCollisionObjects();
  stats.sensors = static_cast<int>(impl->sensors.size());
  stats.terrainTriangles = impl->terrainTriangles;
  stats.droppedTriangles = impl->droppedTriangles;
  stats.contactPairs = impl->dispatcher.getNumManifolds();
  return stats;
}
