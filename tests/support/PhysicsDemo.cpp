#include "tests/support/PhysicsDemo.h"

#include <cmath>
#include <iterator>
#include <string>

#include "Core/GlobalTimer.h"
#include "Game/World/PGameObject.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"

namespace {

// The ramp along -y: where it starts, where its plateau starts and ends,
// and where it is down again.
constexpr float RAMP_FOOT = -20.0f;
constexpr float RAMP_TOP = -36.0f;
constexpr float RAMP_TOP_END = -44.0f;
constexpr float RAMP_END = -56.0f;
// How far beyond its flat top the ramp's sides reach.
constexpr float RAMP_SIDE_WIDTH = 6.0f;

// The row of boxes across the car's path, the stack beside it, and the
// platform's track.
constexpr float BOX_ROW_Y = -8.0f;
constexpr int BOX_ROW_COUNT = 5;
constexpr float BOX_ROW_SPACING = 2.0f;
const Vec3 STACK_AT(10.0f, -4.0f, 0.0f);
const Vec3 PLATFORM_AT(18.0f, 4.0f, 0.5f);
constexpr float PLATFORM_SWING = 4.0f;     // units either way along x
constexpr float PLATFORM_PACE = 0.25f;     // radians of its swing a second

CPRef<CPPhysicData> BoxData(CPGameObject* owner, const Vec3& size, const Vec3& offset, float mass) {
  CPRef<CPPhysicData> data(new CPPhysicData(owner));
  data->inertiaKind = PHYSIC_SHAPE_BOX;
  // Sizes as the model files give them: s1 along x, s2 along z, s3 along y.
  data->boxSize1 = size.x;
  data->boxSize2 = size.z;
  data->boxSize3 = size.y;
  data->mass = mass;
  PhysicShape shape;
  shape.kind = PHYSIC_SHAPE_BOX;
  shape.position = offset;
  shape.sizeA = size.x;
  shape.sizeB = size.z;
  shape.sizeC = size.y;
  shape.shapeMass = mass;
  data->shapes.push_back(shape);
  return data;
}

// Places a new object and hands it to the physics as a moving body.
void AddMoving(CPPhysics& physics, const CPRef<CPGameObject>& object, const Vec3& at) {
  object->SetPosition(at);
  object->UpdateTransform();
  physics.AddMovingObject(object);
  object->physics->AddToPhysics();
}

constexpr DemoDriveLeg DRIVE_LEGS[] = {
    {2.0f, 0.0f, 0.0f, "settle"},       {9.0f, 1.0f, 0.0f, "push the boxes"}, {12.0f, -1.0f, 0.0f, "back off"},
    {16.0f, 1.0f, 0.4f, "turn left"},   {20.0f, 1.0f, -0.4f, "turn right"},   {1e30f, 1.0f, 0.25f, "circle"},
};

}  // namespace

const DemoDriveLeg& DemoAutopilotLeg(float seconds) {
  for (const DemoDriveLeg& leg : DRIVE_LEGS) {
    if (seconds < leg.until) {
      return leg;
    }
  }
  return DRIVE_LEGS[std::size(DRIVE_LEGS) - 1];
}

float DemoTerrainHeight(float x, float y, bool withRamp) {
  const float side = std::fabs(x) - DEMO_RAMP_HALF_WIDTH;
  if (!withRamp || side >= RAMP_SIDE_WIDTH) {
    return 0.0f;
  }
  // Its sides slope down too, gently enough for a car that leaves it
  // sideways to keep its wheels.
  const float across = side > 0.0f ? 1.0f - side / RAMP_SIDE_WIDTH : 1.0f;
  if (y <= RAMP_FOOT && y > RAMP_TOP) {
    return across * DEMO_RAMP_HEIGHT * (RAMP_FOOT - y) / (RAMP_FOOT - RAMP_TOP);
  }
  if (y <= RAMP_TOP && y >= RAMP_TOP_END) {
    return across * DEMO_RAMP_HEIGHT;
  }
  if (y < RAMP_TOP_END && y > RAMP_END) {
    return across * DEMO_RAMP_HEIGHT * (y - RAMP_END) / (RAMP_TOP_END - RAMP_END);
  }
  return 0.0f;
}

PhysicsTerrainMesh MakeDemoTerrain(int cellsPerSide, float cellSize, bool withRamp) {
  PhysicsTerrainMesh mesh;
  const int side = cellsPerSide + 1;
  const float half = static_cast<float>(cellsPerSide) * cellSize * 0.5f;
  for (int row = 0; row < side; ++row) {
    for (int column = 0; column < side; ++column) {
      const float x = -half + static_cast<float>(column) * cellSize;
      const float y = -half + static_cast<float>(row) * cellSize;
      mesh.positions.push_back(Vec3(x, y, DemoTerrainHeight(x, y, withRamp)));
    }
  }
  for (int row = 0; row < cellsPerSide; ++row) {
    for (int column = 0; column < cellsPerSide; ++column) {
      const uint16_t a = static_cast<uint16_t>(row * side + column);
      const uint16_t b = static_cast<uint16_t>(a + 1);
      const uint16_t c = static_cast<uint16_t>(a + side);
      const uint16_t d = static_cast<uint16_t>(c + 1);
      mesh.indices.insert(mesh.indices.end(), {a, b, d, a, d, c});
    }
  }
  return mesh;
}

PhysicsTerrainMesh MakeDemoWall(float size, float height) {
  PhysicsTerrainMesh mesh;
  const float half = size * 0.5f;
  const Vec3 corners[4] = {Vec3(-half, -half, 0.0f), Vec3(half, -half, 0.0f), Vec3(half, half, 0.0f),
                           Vec3(-half, half, 0.0f)};
  for (int side = 0; side < 4; ++side) {
    const Vec3& from = corners[side];
    const Vec3& to = corners[(side + 1) % 4];
    const uint16_t first = static_cast<uint16_t>(mesh.positions.size());
    mesh.positions.insert(mesh.positions.end(),
                          {from, to, to + Vec3(0.0f, 0.0f, height), from + Vec3(0.0f, 0.0f, height)});
    const uint16_t a = first;
    const uint16_t b = static_cast<uint16_t>(first + 1);
    const uint16_t c = static_cast<uint16_t>(first + 2);
    const uint16_t d = static_cast<uint16_t>(first + 3);
    // Both windings, so that it shows (and stops) from either side.
    mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d, a, c, b, a, d, c});
  }
  return mesh;
}

CPRef<CPGameObject> MakeDemoCar(const Vec3& position, float mass) {
  CPRef<CPGameObject> car(new CPGameObject("car"));
  const Vec3 body(DEMO_CAR_WIDTH, DEMO_CAR_LENGTH, DEMO_CAR_HEIGHT);
  car->physics = BoxData(car.Get(), body, Vec3(0.0f, 0.0f, DEMO_CAR_BOTTOM + DEMO_CAR_HEIGHT * 0.5f), mass);
  car->SetPosition(position);
  // The car faces -y: the front wheels sit at -y, and +x is its right.
  const struct {
    const char* name;
    float x;
    float y;
  } wheels[] = {{"fr", DEMO_WHEEL_X, -DEMO_WHEEL_Y},
                {"lf", -DEMO_WHEEL_X, -DEMO_WHEEL_Y},
                {"rr", DEMO_WHEEL_X, DEMO_WHEEL_Y},
                {"lr", -DEMO_WHEEL_X, DEMO_WHEEL_Y}};
  for (const auto& wheel : wheels) {
    CPRef<CPGameObject> node(new CPGameObject(wheel.name));
    node->SetPosition(Vec3(wheel.x, wheel.y, 0.0f));
    car->AddChild(node);
  }
  car->UpdateTransform();
  return car;
}

CPRef<CPGameObject> MakeDemoBox(const char* name, const Vec3& position, const Vec3& size, float mass) {
  CPRef<CPGameObject> box(new CPGameObject(name));
  box->physics = BoxData(box.Get(), size, Vec3(), mass);
  box->SetPosition(position);
  box->UpdateTransform();
  return box;
}

PhysicsDemoPieces CodeBuiltDemoPieces() {
  PhysicsDemoPieces pieces;
  pieces.car = [] { return MakeDemoCar(Vec3(), DEMO_CAR_MASS); };
  pieces.box = [](const std::string& name) {
    return MakeDemoBox(name.c_str(), Vec3(), Vec3(DEMO_BOX_SIZE, DEMO_BOX_SIZE, DEMO_BOX_SIZE), DEMO_BOX_MASS);
  };
  pieces.platform = [] {
    return MakeDemoBox("platform", Vec3(), Vec3(DEMO_PLATFORM_SIZE, DEMO_PLATFORM_SIZE, DEMO_PLATFORM_THICKNESS),
                       DEMO_PLATFORM_MASS);
  };
  return pieces;
}

void PhysicsDemoScene::Build(CPPhysics& physics, const Vec3& carStart) {
  physics.AddTerrainMesh(MakeDemoTerrain(DEMO_GROUND_CELLS, DEMO_GROUND_CELL_SIZE, true));
  physics.AddTerrainMesh(MakeDemoWall(DEMO_GROUND_SIZE, DEMO_WALL_HEIGHT));
  physics.Init();
  Populate(physics, CodeBuiltDemoPieces(), carStart);
}

void PhysicsDemoScene::Populate(CPPhysics& physics, const PhysicsDemoPieces& pieces, const Vec3& carStart) {
  const float half = DEMO_BOX_SIZE * 0.5f;
  auto addBox = [&](const std::string& name, const Vec3& at) {
    CPRef<CPGameObject> box = pieces.box ? pieces.box(name) : CPRef<CPGameObject>();
    if (box && box->physics) {
      AddMoving(physics, box, at);
      boxes.push_back(box);
    }
  };
  // A row of boxes across the car's path, and a stack of two beside it.
  for (int i = 0; i < BOX_ROW_COUNT; ++i) {
    const float x = (static_cast<float>(i) - static_cast<float>(BOX_ROW_COUNT - 1) * 0.5f) * BOX_ROW_SPACING;
    addBox("box" + std::to_string(i), Vec3(x, BOX_ROW_Y, half + 0.01f));
  }
  addBox("stack0", STACK_AT + Vec3(0.0f, 0.0f, half + 0.01f));
  addBox("stack1", STACK_AT + Vec3(0.0f, 0.0f, 3.0f * half + 0.05f));

  // A platform sliding to and fro beside the path, with a box riding on it.
  platformStart = PLATFORM_AT;
  platform = pieces.platform ? pieces.platform() : CPRef<CPGameObject>();
  if (platform && platform->physics) {
    platform->SetPosition(platformStart);
    platform->UpdateTransform();
    physics.AddObject(platform, false);
    addBox("rider", platformStart + Vec3(0.0f, 0.0f, DEMO_PLATFORM_THICKNESS * 0.5f + half + 0.05f));
  } else {
    platform = nullptr;
  }

  // The car drops from a little height onto flat ground behind the boxes.
  car = pieces.car ? pieces.car() : CPRef<CPGameObject>();
  if (car && car->physics) {
    car->SetPosition(carStart);
    car->UpdateTransform();
    physics.AddMovingObject(car);
    physics.AddObject(car, true);
    physics.CreateCar(car);
    physics.SetPlayer(car.Get());
  } else {
    car = nullptr;
  }
  time = 0.0f;
}

void PhysicsDemoScene::Animate(CPPhysics& physics, float frameSeconds, float throttle, float steering) {
  time += frameSeconds;
  if (platform) {
    platform->SetPosition(platformStart + Vec3(PLATFORM_SWING * std::sin(time * PLATFORM_PACE), 0.0f, 0.0f));
    platform->UpdateTransform();
  }
  if (car && car->car) {
    physics.SetCarDrive(car, throttle, steering);
  }
}

void PhysicsDemoScene::Frame(CPPhysics& physics, float frameSeconds, float throttle, float steering) {
  Animate(physics, frameSeconds, throttle, steering);
  deltaTime = frameSeconds;
  physics.Update();
}
