#pragma once
// The physics demo scene, built in code until models and levels carry their
// own physics records: a terrain with a ramp, the demo car, free boxes and a
// moving platform. The demo program, the tests and the benchmarks share it.
#include <vector>

#include "Core/MMObject.h"
#include "Physics/PPhysics.h"
#include "Platform/Maths.h"

class CPGameObject;

// Heavy enough for the suspension's springs and dampers to stay stable.
constexpr float DEMO_CAR_MASS = 5.0f;

// A square grid of cellsPerSide x cellsPerSide cells (two triangles each) of
// the given cell size, centred on the origin. With withRamp set, a ramp rises
// along -y ahead of the car's start to a plateau 1 unit high and falls again.
PhysicsTerrainMesh MakeDemoTerrain(int cellsPerSide, float cellSize, bool withRamp);
// Height of the demo terrain at (x, y).
float DemoTerrainHeight(float x, float y, bool withRamp);

// The demo car: one box body (2 wide, 4 long, 0.8 high) of the given mass and
// the four wheel nodes, facing -y. Not yet in the physics.
CPRef<CPGameObject> MakeDemoCar(const Vec3& position, float mass);
// A box of the given full size and mass; a negative mass makes it animated.
CPRef<CPGameObject> MakeDemoBox(const char* name, const Vec3& position, const Vec3& size, float mass);

// The whole scene in a physics task that has no level yet.
struct PhysicsDemoScene {
  CPRef<CPGameObject> car;
  std::vector<CPRef<CPGameObject>> boxes;
  CPRef<CPGameObject> platform;
  Vec3 platformStart;
  float time = 0.0f;

  // Builds the terrain and every object, and makes the car the player.
  void Build(CPPhysics& physics, const Vec3& carStart = Vec3(0.0f, 10.0f, 3.0f));
  // One frame: moves the platform, passes the drive inputs and runs the
  // physics task for frameSeconds of frame time.
  void Frame(CPPhysics& physics, float frameSeconds, float throttle, float steering);
};
