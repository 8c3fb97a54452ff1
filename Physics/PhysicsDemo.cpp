#include "Physics/PhysicsDemo.h"

#include <cmath>
#include <string>

#include "Core/GlobalTimer.h"
#include "Game/World/PGameObject.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"

namespace {

// The ramp: up from y = -20 to y = -36, a plateau to -40, down to -48. The
// car's drive climbs slopes of about six degrees; this one has under four.
constexpr float RAMP_HALF_WIDTH = 5.0f;
constexpr float RAMP_HEIGHT = 1.0f;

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

}  // namespace

float DemoTerrainHeight(float x, float y, bool withRamp) {
  if (!withRamp || std::fabs(x) > RAMP_HALF_WIDTH) {
    return 0.0f;
  }
  if (y <= -20.0f && y > -36.0f) {
    return RAMP_HEIGHT * (-20.0f - y) / 16.0f;
  }
  if (y <= -36.0f && y >= -40.0f) {
    return RAMP_HEIGHT;
  }
  if (y < -40.0f && y > -48.0f) {
    return RAMP_HEIGHT * (y + 48.0f) / 8.0f;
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
  // Meshes index with 16 bits: larger grids become several meshes in a level,
  // here the caller keeps cellsPerSide at 180 or less.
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

CPRef<CPGameObject> MakeDemoCar(const Vec3& position, float mass) {
  CPRef<CPGameObject> car(new CPGameObject("car"));
  car->physicData = BoxData(car.Get(), Vec3(2.0f, 4.0f, 0.8f), Vec3(0.0f, 0.0f, 0.3f), mass);
  car->SetPosition(position);
  // The car faces -y: the front wheels sit at -y, and +x is its right.
  const struct {
    const char* name;
    float x;
    float y;
  } wheels[] = {{"fr", 0.9f, -1.4f}, {"lf", -0.9f, -1.4f}, {"rr", 0.9f, 1.4f}, {"lr", -0.9f, 1.4f}};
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
  box->physicData = BoxData(box.Get(), size, Vec3(), mass);
  box->SetPosition(position);
  box->UpdateTransform();
  return box;
}

void PhysicsDemoScene::Build(CPPhysics& physics, const Vec3& carStart) {
  physics.AddTerrainMesh(MakeDemoTerrain(50, 2.0f, true));
  physics.Init();

  // Free boxes in the car's path, a stack of two on the side.
  for (int i = 0; i < 5; ++i) {
    const std::string name = "box" + std::to_string(i);
    const float x = -3.0f + 1.5f * static_cast<float>(i);
    boxes.push_back(MakeDemoBox(name.c_str(), Vec3(x, -10.0f, 0.75f), Vec3(1.2f, 1.2f, 1.2f), 0.4f));
  }
  boxes.push_back(MakeDemoBox("stack0", Vec3(8.0f, -5.0f, 0.5f), Vec3(1.0f, 1.0f, 1.0f), 1.0f));
  boxes.push_back(MakeDemoBox("stack1", Vec3(8.0f, -5.0f, 1.6f), Vec3(1.0f, 1.0f, 1.0f), 1.0f));
  for (const CPRef<CPGameObject>& box : boxes) {
    physics.AddMovingObject(box);
    box->physicData->AddToPhysics();
  }

  // A platform sliding to and fro beside the path, with a box riding on it.
  platformStart = Vec3(12.0f, 0.0f, 0.25f);
  platform = MakeDemoBox("platform", platformStart, Vec3(4.0f, 4.0f, 0.5f), -1.0f);
  physics.AddObject(platform, false);
  boxes.push_back(MakeDemoBox("rider", Vec3(12.0f, 0.0f, 1.1f), Vec3(1.0f, 1.0f, 1.0f), 1.0f));
  physics.AddMovingObject(boxes.back());
  boxes.back()->physicData->AddToPhysics();

  // The car drops from a little height onto flat ground behind the boxes.
  car = MakeDemoCar(carStart, DEMO_CAR_MASS);
  physics.AddMovingObject(car);
  physics.AddObject(car, true);
  physics.CreateCar(car);
  physics.SetPlayer(car.Get());
  time = 0.0f;
}

void PhysicsDemoScene::Frame(CPPhysics& physics, float frameSeconds, float throttle, float steering) {
  time += frameSeconds;
  if (platform) {
    platform->SetPosition(platformStart + Vec3(3.0f * std::sin(time * 0.25f), 0.0f, 0.0f));
    platform->UpdateTransform();
  }
  if (car && car->car) {
    physics.SetCarDrive(car, throttle, steering);
  }
  deltaTime = frameSeconds;
  physics.Update();
}
