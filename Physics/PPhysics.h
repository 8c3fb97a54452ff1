#pragma once
// The physics task: the rigid-body simulator of the current level.
//
// The level builds the terrain from its static meshes and adds its objects;
// each frame the task advances the simulation in fixed steps of 1/150 s over
// 1.5 times the frame time, turns the player's hard contacts into damage,
// frees removed bodies a few updates later and writes the poses of moving
// bodies back into their objects.
#include <list>
#include <memory>
#include <unordered_set>
#include <vector>

#include "Core/Task.h"
#include "Platform/Maths.h"
#include "Platform/PhysicsWorld.h"

class CPGameObject;
class CPPhysicData;
class CPCar;
class CPRenderObject;

// One static mesh of the level as the terrain needs it: vertex positions in
// the mesh's own space, its triangle list (16-bit indices, three a triangle)
// and the world matrix of the node that places it.
struct PhysicsTerrainMesh {
  std::vector<Vec3> positions;
  std::vector<uint16_t> indices;
  Mat4 world;
};

// A removed body waiting to be freed.
struct PhysicsDeferredFree {
  PhysicsHandle rigidBody = NO_PHYSICS_HANDLE;
  PhysicsHandle animatedBody = NO_PHYSICS_HANDLE;
  int countdown = 0;
};

constexpr float PHYSICS_STEP = 1.0f / 150.0f;
constexpr float PHYSICS_TIME_FACTOR = 1.5f;
constexpr float PHYSICS_GRAVITY = -25.8f;
constexpr float PHYSICS_FIRST_PARK_HEIGHT = -1000.0f;

class CPPhysics : public IPTask {
 public:
  CPPhysics();
  ~CPPhysics() override;

  static CPPhysics* GetInstance() { return instance; }

  void Update() override;
  void Stop() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPPhysics"; }

  // Creates the simulator of a level and builds its terrain from the meshes added so far.
  void Init();
  void AddTerrainMesh(const PhysicsTerrainMesh& mesh);
  // A static mesh of the level: the render object's model vertices placed by
  // the world matrix its owner last handed it (the object's own copy: the
  // level need not keep the owner) and its triangle list. Null is ignored.
  void AddTerrainMesh(const CPRef<CPRenderObject>& mesh);
  void BuildTerrain();

  // Builds the body of the object's description at the object's pose and
  // ties the body to the object. Objects without a description are ignored.
  void AddObject(const CPRef<CPGameObject>& object, bool moving);
  void AddBody(const CPRef<CPPhysicData>& data, const Vec3& position, const Quat& rotation, bool moving);
  // Parks the description's body far below the level, takes it out of the
  // simulation and frees it a few updates later.
  void RemoveObject(const CPRef<CPPhysicData>& data);

  // The vehicle of an object with a rigid body and the four wheel nodes
  // "fr", "lf", "rr" and "lr"; false (and no car) when something is missing.
  bool CreateCar(const CPRef<CPGameObject>& object);
  void SetCarDrive(const CPRef<CPGameObject>& object, float throttle, float steering);

  // The set of objects whose bodies' poses are written back after each update.
  void AddMovingObject(const CPRef<CPGameObject>& object);
  void DeactivateObject(const CPRef<CPGameObject>& object);
  bool IsMoving(const CPGameObject* object) const { return movingSet.count(const_cast<CPGameObject*>(object)) != 0; }

  void WritePoses();
  // Destroys the simulator with every body and forgets everything the level gave.
  void ClearAll();

  // A contact of two reporting bodies, delivered after the step that found
  // it, with the player's velocity as that step began (the speed it hit
  // with: by the step's end the solver has slowed it against what it hit).
  void OnPhysicsCollision(const PhysicsContactReport& contact, const Vec3& playerVelocity);
  // The same with the player's velocity as it is now.
  void OnPhysicsCollision(const PhysicsContactReport& contact);

  // The player's car, whose hard contacts damage what it hits. Set by the
  // level; cleared by ClearAll and when the object dies.
  void SetPlayer(CPGameObject* object) { player = object; }
  CPGameObject* GetPlayer() const { return player; }

  // The simulator, null while no level is loaded.
  PhysicsWorld* GetWorld() const { return world.get(); }
  float GetParkHeight() const { return parkHeight; }
  float GetStepAccumulator() const { return stepAccumulator; }
  const std::list<PhysicsDeferredFree>& GetDeferredFrees() const { return deferredFrees; }
  size_t GetTerrainMeshCount() const { return terrainMeshes.size(); }
  // Simulation steps run since the task was made, for tests and diagnostics.
  int GetStepCount() const { return stepCount; }

  // Bookkeeping for descriptions, cars and objects as they come and go.
  void RemoveBody(CPPhysicData* data);
  void ForgetObject(CPGameObject* object);
  void ForgetDescription(CPPhysicData* data);
  void RegisterCar(CPCar* car);
  void UnregisterCar(CPCar* car);

 private:
  bool TimerStopped() const;
  // The player's linear velocity; none without its body.
  Vec3 PlayerVelocity() const;

  static CPPhysics* instance;

  float parkHeight = PHYSICS_FIRST_PARK_HEIGHT;
  std::list<PhysicsDeferredFree> deferredFrees;
  std::vector<PhysicsTerrainMesh> terrainMeshes;
  std::unordered_set<CPGameObject*> movingSet{100};
  std::unique_ptr<PhysicsWorld> world;
  float stepAccumulator = 0.0f;

  CPGameObject* player = nullptr;
  // Every description that holds a body and every car with a controller, so
  // that destroying the simulator can clear their handles.
  std::unordered_set<CPPhysicData*> bodiedDescriptions;
  std::unordered_set<CPCar*> cars;
  int stepCount = 0;
};
