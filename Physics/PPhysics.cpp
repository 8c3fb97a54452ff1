#include "Physics/PPhysics.h"

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Log.h"
#include "Game/World/PGameObject.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"

namespace {

// Removed bodies rest far below the level, each at its own height.
constexpr float PARK_STEP = 500.0f;
constexpr float PARK_LOWEST = -100000.0f;
// Updates a removed body waits before it is freed (freed in the fifth).
constexpr int FREE_COUNTDOWN = 4;

// Friction and restitution of the terrain and of animated boxes.
constexpr float HARD_FRICTION = 1.0f;
constexpr float HARD_RESTITUTION = 1.0f;
// Every other shape.
constexpr float DEFAULT_FRICTION = 0.5f;
constexpr float DEFAULT_RESTITUTION = 0.2f;

// Player speeds of a hard contact: above the first, damage grows with the
// speed; between the two, a fixed ramming blow.
constexpr float DAMAGE_FAST = 15.0f;
constexpr float DAMAGE_RAM = 5.0f;
constexpr float DAMAGE_RAM_AMOUNT = 6.0f;

// A shape's frame is turned by the conjugate of its stored rotation.
PhysicsShapeDesc ShapeOf(const PhysicShape& shape, bool hard) {
  PhysicsShapeDesc desc;
  desc.kind = shape.kind == PHYSIC_SHAPE_CYLINDER ? PhysicsShapeKind::Capsule : PhysicsShapeKind::Box;
  desc.extents = Vec3(shape.sizeA, shape.sizeC, shape.sizeB);
  desc.diameter = shape.diameter;
  desc.height = shape.sizeB;
  desc.position = shape.position;
  desc.rotation = QuaternionNormalize(QuaternionConjugate(shape.rotation));
  desc.hardMaterial = hard && shape.kind == PHYSIC_SHAPE_BOX;
  return desc;
}

}  // namespace

CPPhysics* CPPhysics::instance = nullptr;

CPPhysics::CPPhysics() { instance = this; }

CPPhysics::~CPPhysics() {
  ClearAll();
  terrainMeshes.clear();
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPPhysics::TimerStopped() const {
  const CPGlobalTimer* timer = CPGlobalTimer::GetInstance();
  return timer != nullptr && timer->IsStopped();
}

void CPPhysics::Init() {
  if (world) {
    // A level that did not stop its predecessor (loaded and never started):
    // start from a clean simulator, keeping the ground and walls the new
    // level has just queued for it.
    std::vector<PhysicsTerrainMesh> queued = std::move(terrainMeshes);
    ClearAll();
    terrainMeshes = std::move(queued);
  }
  world = std::make_unique<PhysicsWorld>(Vec3(0.0f, 0.0f, PHYSICS_GRAVITY), PHYSICS_STEP);
  world->SetHardMaterial(HARD_FRICTION, HARD_RESTITUTION);
  world->SetDefaultMaterial(DEFAULT_FRICTION, DEFAULT_RESTITUTION);
  BuildTerrain();
}

void CPPhysics::AddTerrainMesh(const PhysicsTerrainMesh& mesh) { terrainMeshes.push_back(mesh); }

void CPPhysics::AddTerrainMesh(const CPRef<CPRenderObject>& mesh) {
  if (!mesh) {
    return;
  }
  PhysicsTerrainMesh terrain;
  terrain.positions.reserve(mesh->modelVertices.size());
  for (const Vertex48& vertex : mesh->modelVertices) {
    terrain.positions.push_back(vertex.position);
  }
  terrain.indices = mesh->indices;
  terrain.world = mesh->worldMatrix;
  terrainMeshes.push_back(std::move(terrain));
}

void CPPhysics::BuildTerrain() {
  size_t vertexTotal = 0;
  size_t indexTotal = 0;
  for (const PhysicsTerrainMesh& mesh : terrainMeshes) {
    vertexTotal += mesh.positions.size();
    indexTotal += mesh.indices.size();
  }
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  vertices.reserve(vertexTotal);
  indices.reserve(indexTotal);
  int dropped = 0;
  for (const PhysicsTerrainMesh& mesh : terrainMeshes) {
    const int base = static_cast<int>(vertices.size());
    const size_t count = mesh.positions.size();
    for (const Vec3& position : mesh.positions) {
      vertices.push_back(Vec3TransformCoord(position, mesh.world));
    }
    // An index must name a vertex of its own mesh; a bad one would borrow
    // another mesh's vertex or read past the array.
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const uint16_t a = mesh.indices[i];
      const uint16_t b = mesh.indices[i + 1];
      const uint16_t c = mesh.indices[i + 2];
      if (a >= count || b >= count || c >= count) {
        ++dropped;
        continue;
      }
      indices.push_back(base + a);
      indices.push_back(base + b);
      indices.push_back(base + c);
    }
    if (mesh.indices.size() % 3 != 0) {
      LOG_PRINT(0, "CPPhysics: terrain mesh index count %zu is not a multiple of 3\n", mesh.indices.size());
    }
  }
  if (dropped > 0) {
    LOG_PRINT(0, "CPPhysics: %d terrain triangles with bad indices dropped\n", dropped);
  }
  if (world) {
    world->SetTerrain(std::move(vertices), std::move(indices));
  }
  terrainMeshes.clear();
}

void CPPhysics::AddObject(const CPRef<CPGameObject>& object, bool moving) {
  if (!object || !object->physics) {
    return;
  }
  CPPhysicData* data = object->physics.Get();
  AddBody(object->physics, object->position, object->orientation, moving);
  if (world) {
    const PhysicsHandle body = data->animatedBody != NO_PHYSICS_HANDLE ? data->animatedBody : data->rigidBody;
    world->SetUserData(body, object.Get());
  }
}

void CPPhysics::AddBody(const CPRef<CPPhysicData>& data, const Vec3& position, const Quat& rotation, bool moving) {
  if (!data || !world || TimerStopped()) {
    return;
  }
  // A second body would leave the first one in the simulator with no way to remove it.
  if (data->HasBody()) {
    return;
  }
  std::vector<PhysicsShapeDesc> shapes;
  shapes.reserve(data->shapes.size());
  const bool animated = data->mass < 0.0f;
  for (const PhysicShape& shape : data->shapes) {
    if (shape.kind == PHYSIC_SHAPE_BOX || shape.kind == PHYSIC_SHAPE_CYLINDER) {
      shapes.push_back(ShapeOf(shape, animated));
    }
  }
  PhysicsHandle body = NO_PHYSICS_HANDLE;
  if (animated) {
    body = world->CreateBody(PhysicsBodyKind::Animated, shapes);
    data->animatedBody = body;
    world->UpdateBounds(body);
    world->SetPose(body, position, QuaternionNormalize(rotation));
  } else {
    body = world->CreateBody(data->particle ? PhysicsBodyKind::Particle : PhysicsBodyKind::Rigid, shapes);
    data->rigidBody = body;
    world->SetContactReport(body, true);
    world->UpdateBounds(body);
    data->moving = moving;
  }
  for (PhysicShape& shape : data->shapes) {
    shape.geometry = body;
  }
  bodiedDescriptions.insert(data.Get());
}

void CPPhysics::RemoveObject(const CPRef<CPPhysicData>& data) {
  if (data) {
    RemoveBody(data.Get());
  }
}

void CPPhysics::RemoveBody(CPPhysicData* data) {
  if (data == nullptr) {
    return;
  }
  // The moving set reads the rigid body of every member: a member losing its
  // body leaves the set here, whatever its caller remembered to do.
  if (data->owner != nullptr && movingSet.erase(data->owner) != 0) {
    data->moving = false;
  }
  data->RemoveHoldController();
  if (world && data->rigidBody != NO_PHYSICS_HANDLE) {
    deferredFrees.push_back(PhysicsDeferredFree{data->rigidBody, NO_PHYSICS_HANDLE, FREE_COUNTDOWN});
    world->SetPosition(data->rigidBody, Vec3(0.0f, 0.0f, parkHeight));
    world->SetActive(data->rigidBody, false);
    world->SetUserData(data->rigidBody, nullptr);
  } else if (world && data->animatedBody != NO_PHYSICS_HANDLE) {
    deferredFrees.push_back(PhysicsDeferredFree{NO_PHYSICS_HANDLE, data->animatedBody, FREE_COUNTDOWN});
    world->SetPosition(data->animatedBody, Vec3(0.0f, 0.0f, parkHeight));
    world->SetUserData(data->animatedBody, nullptr);
  }
  data->rigidBody = NO_PHYSICS_HANDLE;
  data->animatedBody = NO_PHYSICS_HANDLE;
  data->sensors.clear();
  bodiedDescriptions.erase(data);
  parkHeight -= PARK_STEP;
  if (parkHeight < PARK_LOWEST) {
    parkHeight = PHYSICS_FIRST_PARK_HEIGHT;
  }
}

bool CPPhysics::CreateCar(const CPRef<CPGameObject>& object) {
  if (!object) {
    return false;
  }
  if (!object->physics || object->physics->rigidBody == NO_PHYSICS_HANDLE || !world) {
    LOG_PRINT(0, "CPPhysics: %s has no rigid body, no car created\n", object->name.c_str());
    return false;
  }
  for (const char* wheel : CPCar::WHEEL_NAMES) {
    if (!object->GetChild(wheel)) {
      LOG_PRINT(0, "CPPhysics: car model %s lacks the wheel node %s, no car created\n", object->name.c_str(), wheel);
      // The wheels would have set the body up: without them it is a plain
      // body, with its mass, where the object stands (else it would stay at
      // the world's origin, its mass 1, and take the model there).
      object->physics->SetupRigidBody();
      return false;
    }
  }
  CPRef<CPCar> car(new CPCar(object.Get()));
  object->car = car.Get();
  if (!car->SetupWheels()) {
    object->car = nullptr;
    object->physics->SetupRigidBody();
    return false;
  }
  return true;
}

void CPPhysics::SetCarDrive(const CPRef<CPGameObject>& object, float throttle, float steering) {
  if (!object || !object->car) {
    return;
  }
  CPCar* car = static_cast<CPCar*>(object->car.Get());
  // A script's number that is no number, or an infinite one, would leave
  // the car's pose unusable for the rest of the level: it counts as none.
  car->throttle = std::isfinite(throttle) ? throttle : 0.0f;
  car->steering = std::isfinite(steering) ? steering : 0.0f;
}

void CPPhysics::AddMovingObject(const CPRef<CPGameObject>& object) {
  if (!object || !object->physics || TimerStopped()) {
    return;
  }
  movingSet.insert(object.Get());
  object->physics->moving = true;
}

void CPPhysics::DeactivateObject(const CPRef<CPGameObject>& object) {
  if (!object || !object->physics) {
    return;
  }
  CPPhysicData* data = object->physics.Get();
  movingSet.erase(object.Get());
  data->moving = false;
  if (!world) {
    return;
  }
  const PhysicsHandle body = data->rigidBody != NO_PHYSICS_HANDLE ? data->rigidBody : data->animatedBody;
  if (world->IsActive(body)) {
    world->SetActive(body, false);
  }
}

void CPPhysics::Update() {
  if (TimerStopped() || !world) {
    return;
  }
  float available = deltaTime * PHYSICS_TIME_FACTOR + stepAccumulator;
  if (!(available > 0.0f)) {
    return;
  }
  world->SetStepsPending(static_cast<int>(available / PHYSICS_STEP));
  while (available >= PHYSICS_STEP) {
    const Vec3 playerVelocity = PlayerVelocity();
    world->Step();
    ++stepCount;
    // Contacts are handled between steps: damage may remove bodies, which
    // must not happen while the simulator is inside a step.
    for (const PhysicsContactReport& contact : world->TakeContactReports()) {
      OnPhysicsCollision(contact, playerVelocity);
    }
    available -= PHYSICS_STEP;
    if (!world) {
      return;
    }
  }
  stepAccumulator = available;

  for (auto it = deferredFrees.begin(); it != deferredFrees.end();) {
    --it->countdown;
    if (it->countdown < 0) {
      world->FreeBody(it->rigidBody != NO_PHYSICS_HANDLE ? it->rigidBody : it->animatedBody);
      it = deferredFrees.erase(it);
    } else {
      ++it;
    }
  }
  WritePoses();
}

void CPPhysics::WritePoses() {
  if (!world) {
    return;
  }
  for (CPGameObject* object : movingSet) {
    CPPhysicData* data = object->physics.Get();
    if (data == nullptr || data->rigidBody == NO_PHYSICS_HANDLE) {
      continue;
    }
    Vec3 position;
    Quat rotation;
    world->GetPose(data->rigidBody, position, rotation);
    // A body at rest whose pose the object already shows: nothing to write
    // (most debris lies still most of its life).
    if (position == object->position && rotation == object->orientation && !object->dirty) {
      continue;
    }
    object->SetPosition(position);
    object->SetRotation(rotation);
    data->SetBodyPosition(position);
    data->SetBodyRotation(rotation);
    object->UpdateTransform();
  }
}

void CPPhysics::ClearAll() {
  if (!world) {
    return;
  }
  // The descriptions and cars keep handles into the simulator: clear them so
  // nothing later touches a freed body.
  for (CPPhysicData* data : bodiedDescriptions) {
    data->ForgetBodies();
  }
  bodiedDescriptions.clear();
  for (CPCar* car : cars) {
    car->ForgetController();
  }
  world.reset();
  movingSet.clear();
  terrainMeshes.clear();
  deferredFrees.clear();
  player = nullptr;
  stepAccumulator = 0.0f;
}

void CPPhysics::Stop() {
  ClearAll();
  IPTask::Stop();
}

Vec3 CPPhysics::PlayerVelocity() const {
  if (player == nullptr || !player->physics || player->physics->rigidBody == NO_PHYSICS_HANDLE || !world) {
    return Vec3();
  }
  return world->GetLinearVelocity(player->physics->rigidBody);
}

void CPPhysics::OnPhysicsCollision(const PhysicsContactReport& contact) {
  OnPhysicsCollision(contact, PlayerVelocity());
}

void CPPhysics::OnPhysicsCollision(const PhysicsContactReport& contact, const Vec3& velocity) {
  if (player == nullptr) {
    return;
  }
  CPGameObject* other = nullptr;
  if (contact.userA == player) {
    other = static_cast<CPGameObject*>(contact.userB);
  } else if (contact.userB == player) {
    other = static_cast<CPGameObject*>(contact.userA);
  } else {
    return;
  }
  // A body whose object is gone (or was never tied to one) takes no damage.
  if (other == nullptr || other == player) {
    return;
  }
  if (other->physics) {
    other->physics->holdRequest = false;
  }
  if (!player->physics || player->physics->rigidBody == NO_PHYSICS_HANDLE || !world) {
    return;
  }
  const float speedSq = Vec3LengthSq(velocity);
  const float speed = speedSq < 1e-6f ? 0.0f : std::sqrt(speedSq);
  float amount = 0.0f;
  bool ramming = false;
  if (speed > DAMAGE_FAST) {
    amount = speed / DAMAGE_FAST;
  } else if (speed > DAMAGE_RAM) {
    amount = DAMAGE_RAM_AMOUNT;
    ramming = true;
  } else {
    return;
  }
  other->Damage(other->position, player->position - other->position, amount, false, false, ramming);
}

void CPPhysics::ForgetObject(CPGameObject* object) {
  movingSet.erase(object);
  if (player == object) {
    player = nullptr;
  }
  if (world && object->physics) {
    CPPhysicData* data = object->physics.Get();
    for (PhysicsHandle body : {data->rigidBody, data->animatedBody}) {
      if (world->GetUserData(body) == object) {
        world->SetUserData(body, nullptr);
      }
    }
  }
}

void CPPhysics::ForgetDescription(CPPhysicData* data) { bodiedDescriptions.erase(data); }

void CPPhysics::RegisterCar(CPCar* car) { cars.insert(car); }

void CPPhysics::UnregisterCar(CPCar* car) { cars.erase(car); }
