#pragma once
// The physics test scene: a walled ground with a ramp, the demo car, free
// boxes and a moving platform with a box riding on it. The tests, the
// benchmarks and the headless demo program (tools/physicsdemo) build it in
// code; the model tool builds the demo's car, crate and platform models from
// the same figures.
#include <functional>
#include <string>
#include <vector>

#include "Core/MMObject.h"
#include "Physics/PPhysics.h"
#include "Platform/Maths.h"

class CPGameObject;

// The demo's vehicle and props. The model tool builds the demo's models
// from the same figures, so the scene made in code (tests, benchmarks, the
// headless demo) and the one loaded from models (the game's test drive)
// behave alike.
//
// The car: light enough to reach a brisk speed against the bodies' damping.
// Its body is one box, centred 0.5 above its origin's bottom; it faces -y.
constexpr float DEMO_CAR_MASS = 0.7f;
constexpr float DEMO_CAR_WIDTH = 2.2f;    // along x
constexpr float DEMO_CAR_LENGTH = 4.4f;   // along y
constexpr float DEMO_CAR_HEIGHT = 1.0f;   // along z
constexpr float DEMO_CAR_BOTTOM = -0.5f;  // the body box's bottom in the car's frame
// Wheel nodes sit at (+-DEMO_WHEEL_X, +-DEMO_WHEEL_Y, 0); front wheels at -y.
// The wheels hang 0.8 above the ground whatever the load (the sensor and
// drawing offsets fix that), so that is their radius.
constexpr float DEMO_WHEEL_X = 1.25f;
constexpr float DEMO_WHEEL_Y = 1.5f;
constexpr float DEMO_WHEEL_RADIUS = 0.8f;
constexpr float DEMO_WHEEL_WIDTH = 0.4f;
// Crates the car pushes about: cubes with their origin at their centre.
constexpr float DEMO_BOX_SIZE = 1.5f;
constexpr float DEMO_BOX_MASS = 0.15f;
// The moving platform: a slab, origin at its centre, kinematic (negative mass).
constexpr float DEMO_PLATFORM_SIZE = 5.0f;
constexpr float DEMO_PLATFORM_THICKNESS = 0.5f;
constexpr float DEMO_PLATFORM_MASS = -1.0f;

// The demo ground: a square of DEMO_GROUND_SIZE units with a ramp ahead of
// the car's start and a wall round its edge.
constexpr int DEMO_GROUND_CELLS = 60;
constexpr float DEMO_GROUND_CELL_SIZE = 3.0f;
constexpr float DEMO_GROUND_SIZE = DEMO_GROUND_CELLS * DEMO_GROUND_CELL_SIZE;
constexpr float DEMO_WALL_HEIGHT = 3.0f;
// The ramp runs along -y, flat across between x = -DEMO_RAMP_HALF_WIDTH and
// +DEMO_RAMP_HALF_WIDTH with sloping sides 6 units wide: up from y = -20 to a
// plateau DEMO_RAMP_HEIGHT high from y = -36 to -44, and down again to y = -56.
constexpr float DEMO_RAMP_HALF_WIDTH = 6.0f;
constexpr float DEMO_RAMP_HEIGHT = 2.5f;

// A square grid of cellsPerSide x cellsPerSide cells (two triangles each) of
// the given cell size, centred on the origin; with withRamp set, the ramp
// stands on it. Grids index with 16 bits: keep cellsPerSide at 250 or less.
PhysicsTerrainMesh MakeDemoTerrain(int cellsPerSide, float cellSize, bool withRamp);
// Height of the demo terrain at (x, y).
float DemoTerrainHeight(float x, float y, bool withRamp);
// A wall of the given height standing on the edge of a square of the given
// size centred on the origin, faced both ways.
PhysicsTerrainMesh MakeDemoWall(float size, float height);

// The demo car built in code, as the demo's car model makes it: one box body
// and the four wheel nodes, facing -y. Not yet in the physics.
CPRef<CPGameObject> MakeDemoCar(const Vec3& position, float mass);
// A box of the given full size and mass; a negative mass makes it animated.
CPRef<CPGameObject> MakeDemoBox(const char* name, const Vec3& position, const Vec3& size, float mass);

// Where the scene's objects come from: by default they are built in code;
// the game's test drive loads them from the demo's models. Each maker gives
// a new object at its origin, with its physics description, not yet in the
// physics; a null result leaves that object out.
struct PhysicsDemoPieces {
  std::function<CPRef<CPGameObject>()> car;
  std::function<CPRef<CPGameObject>(const std::string& name)> box;
  std::function<CPRef<CPGameObject>()> platform;
};
PhysicsDemoPieces CodeBuiltDemoPieces();

// The demo's drive for unattended runs, leg by leg: settle, push the boxes
// and climb the ramp, back off, turn left, turn right, then circle.
struct DemoDriveLeg {
  float until;     // seconds since the drive began
  float throttle;
  float steering;  // radians, positive to the left
  const char* what;
};
// The leg of the drive at a time since it began.
const DemoDriveLeg& DemoAutopilotLeg(float seconds);

// The whole scene in a physics task that has no level yet.
struct PhysicsDemoScene {
  CPRef<CPGameObject> car;
  std::vector<CPRef<CPGameObject>> boxes;
  CPRef<CPGameObject> platform;
  Vec3 platformStart;
  float time = 0.0f;

  static constexpr Vec3 CAR_START{0.0f, 12.0f, 3.0f};

  // Builds the terrain (ground, ramp and wall) and every object in code,
  // and makes the car the player.
  void Build(CPPhysics& physics, const Vec3& carStart = CAR_START);
  // Adds the boxes, the platform with its rider and the car to a physics
  // task whose simulator exists, and makes the car the player.
  void Populate(CPPhysics& physics, const PhysicsDemoPieces& pieces, const Vec3& carStart = CAR_START);
  // The scene's own motion for one frame: slides the platform and passes
  // the drive inputs to the car.
  void Animate(CPPhysics& physics, float frameSeconds, float throttle, float steering);
  // One frame run by hand: Animate, then the physics task's update over
  // frameSeconds of frame time.
  void Frame(CPPhysics& physics, float frameSeconds, float throttle, float steering);
};
