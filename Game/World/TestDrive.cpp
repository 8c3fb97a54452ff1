#include "Game/World/TestDrive.h"

#include <algorithm>
#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Log.h"
#include "Core/Settings.h"
#include "Core/GeometryUtils.h"
#include "Game/Weapons/PWeaponsSystem.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PPlayer.h"
#include "Input/NInput.h"
#include "Physics/PCar.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Render/GeometryNode.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PParticlesManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "Sound/NAudio.h"
#include "Sound/SoundDemo.h"

namespace {

// Layers: the ground where a level's terrain goes and the models at the
// base layer of everything the world loads. The chase camera goes on the
// shadow layer, as a level start puts it, and draws every layer after it;
// it also takes over the demo scene's layers, whose cameras would otherwise
// cut in from layer 30 on.
constexpr int GROUND_LAYER = 18;
constexpr int MODEL_LAYER = 20;
constexpr int CAMERA_LAYERS[] = {SHADOW_LAYER, 30, 31, 32, 33};

// Ground texture tiles per unit, and the tints of the plain and the ramp.
constexpr float GROUND_TILE = 1.0f / 6.0f;
constexpr uint32_t GROUND_TINT = 0xFFB8C8A0u;
constexpr uint32_t RAMP_TINT = 0xFFE0C890u;
constexpr uint32_t WALL_TINT = 0xFFA0A0B0u;

// Keyboard steering: full lock, and how fast the wheels turn to it and back.
constexpr float FULL_LOCK = 0.45f;
constexpr float STEER_RATE = 1.5f;
constexpr float CENTRE_RATE = 3.0f;

// The chase camera's distance at rest, the height of the point it looks at,
// and how far it backs away per unit of the car's speed.
constexpr float CHASE_DISTANCE = 30.0f;
constexpr float CHASE_TARGET_HEIGHT = 0.1f;
constexpr float CHASE_ZOOM_PER_SPEED = -0.01f;

constexpr float REPORT_INTERVAL = 2.0f;

// The sky: a screen-wide gradient drawn before everything else, on a layer
// of its own with a 2-D camera; the world is drawn over it.
constexpr int SKY_LAYER = 15;
constexpr float SKY_SHARE = 0.6f;  // of the screen's height, from the top

// The weapons: the weapons.dat names fired, how often the held fire key
// throws sparks, and where on the car they leave (its nose, half way up the
// body, in the car's frame: the car faces -y).
constexpr char SPARKS_SHOT[] = "check_sparks";
constexpr char BEACON_SHOT[] = "beacon";
constexpr float FIRE_INTERVAL = 0.1f;
const Vec3 NOSE(0.0f, -(DEMO_CAR_LENGTH * 0.5f + 0.3f), DEMO_CAR_BOTTOM + DEMO_CAR_HEIGHT * 0.5f);
// The autopilot's beacon, and the stretch of its drive in which it fires.
constexpr float AUTOPILOT_BEACON_AT = 1.0f;
constexpr float AUTOPILOT_FIRE_FROM = 4.0f;
constexpr float AUTOPILOT_FIRE_UNTIL = 9.0f;

// A car lying on its side or roof this long is put back on its wheels, a
// little above where it lies, facing the way it faced.
constexpr float OVERTURNED_UP = 0.3f;
constexpr float OVERTURNED_SECONDS = 2.0f;
constexpr float RIGHTING_LIFT = 2.0f;

bool Held(const CNInput* input, Direction direction) {
  return input != nullptr && input->IsDirectionHeld(direction);
}

// A drawable node over a terrain mesh. Smooth ground shares its vertices
// and averages the normals of the triangles around each; flat surfaces (the
// wall, drawn from both sides) get vertices of their own per triangle.
CPRef<CPGameObject> MakeGroundNode(const char* name, const PhysicsTerrainMesh& mesh, bool flat,
                                   const CPRef<CPMaterial>& material) {
  auto vertexAt = [&](const Vec3& position, const Vec3& normal) {
    Vertex48 vertex;
    vertex.position = position;
    vertex.normal = normal;
    const bool raised = position.z > 0.01f && !flat;
    vertex.diffuse = flat ? WALL_TINT : (raised ? RAMP_TINT : GROUND_TINT);
    // The wall's texture runs along it and up.
    vertex.tex0 = flat ? Vec2((position.x + position.y) * GROUND_TILE * 2.0f, position.z * GROUND_TILE * 2.0f)
                       : Vec2(position.x * GROUND_TILE, position.y * GROUND_TILE);
    vertex.tex1 = vertex.tex0;
    return vertex;
  };
  auto faceNormal = [&](size_t i) {
    const Vec3& a = mesh.positions[mesh.indices[i]];
    const Vec3& b = mesh.positions[mesh.indices[i + 1]];
    const Vec3& c = mesh.positions[mesh.indices[i + 2]];
    return Vec3Cross(b - a, c - a);
  };
  MeshGeometry geometry;
  if (flat) {
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const Vec3 normal = Vec3Normalize(faceNormal(i));
      for (size_t k = 0; k < 3; ++k) {
        geometry.indices.push_back(static_cast<uint16_t>(geometry.vertices.size()));
        geometry.vertices.push_back(vertexAt(mesh.positions[mesh.indices[i + k]], normal));
      }
    }
  } else {
    std::vector<Vec3> normals(mesh.positions.size());
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
      const Vec3 normal = faceNormal(i);
      for (size_t k = 0; k < 3; ++k) {
        normals[mesh.indices[i + k]] += normal;
      }
    }
    for (size_t v = 0; v < mesh.positions.size(); ++v) {
      geometry.vertices.push_back(vertexAt(mesh.positions[v], Vec3Normalize(normals[v])));
    }
    geometry.indices = mesh.indices;
  }
  return MakeGeometryNode(name, geometry, material);
}

// A screen panel showing its whole texture, placed in pixels.
CPRef<CPGameObject> MakeScreenPanel(const char* name, float left, float top, float width, float height,
                                    const CPRef<CPMaterial>& material) {
  MeshGeometry geometry;
  AddScreenRect(geometry, left, top, left + width, top + height, 1.0f, 1.0f);
  CPRef<CPGameObject> node = MakeGeometryNode(name, geometry, material);
  node->UpdateTransform();
  return node;
}

CPRenderObject* RenderObjectOf(const CPRef<CPGameObject>& node) {
  return dynamic_cast<CPRenderObject*>(node->renderObject.Get());
}

// A model loaded for the scene, kept only when it carries a physics description.
CPRef<CPGameObject> LoadPhysicalModel(const char* model, const std::string& name) {
  CPModelLoader* loader = CPModelLoader::GetInstance();
  CPRef<CPGameObject> object = loader != nullptr ? loader->LoadModel(model, MODEL_LAYER) : CPRef<CPGameObject>();
  if (!object || !object->physics || object->physics->shapes.empty()) {
    LOG_PRINT(0, "Test drive: the model %s has no physics, left out\n", model);
    return CPRef<CPGameObject>();
  }
  if (!name.empty()) {
    object->name = name;
  }
  return object;
}

// The player's car: a copy of the car model, fitted with the committed
// car's equipment as a level fits it.
CPRef<CPGameObject> MakePlayerCar() {
  CPRef<CPGameObject> model = LoadPhysicalModel("demo_car.rdf", "");
  if (!model) {
    return CPRef<CPGameObject>();
  }
  CPRef<CPPlayer> player(new CPPlayer());
  player->CopyFrom(model);
  player->SetupEquipment();
  return CPRef<CPGameObject>(player.Get());
}

// The camera's yaw for a car: the heading of its forward axis (-y) in the
// x-y plane, from +x toward +y.
float HeadingOf(const CPGameObject& car) {
  const Vec3 forward = Vec3TransformNormal(Vec3(0.0f, -1.0f, 0.0f), MatrixRotationQuaternion(car.orientation));
  const float yaw = SafeAcos(forward.x);
  return forward.y < 0.0f ? -yaw : yaw;
}

}  // namespace

CPTestDrive* CPTestDrive::instance = nullptr;

CPTestDrive::CPTestDrive() { instance = this; }

CPTestDrive::~CPTestDrive() {
  Clear();
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPTestDrive::Begin(bool autopilot) {
  CPKernel* kernel = CPKernel::GetInstance();
  if (kernel == nullptr || (instance != nullptr && instance->IsStarted())) {
    return false;
  }
  CPRef<CPTestDrive> drive(new CPTestDrive());
  drive->autopilot = autopilot;
  drive->SetPriority(PRIORITY);
  return kernel->AddTask(CPRef<IPTask>(drive.Get()));
}

void CPTestDrive::End() {
  if (instance != nullptr && instance->IsStarted()) {
    instance->Stop();
  }
}

float CPTestDrive::SteerTowards(float current, bool left, bool right, float seconds) {
  const float target = left == right ? 0.0f : (left ? FULL_LOCK : -FULL_LOCK);
  // Back towards straight (or across it) goes at the faster rate.
  const bool centring = target == 0.0f || current * target < 0.0f;
  const float step = (centring ? CENTRE_RATE : STEER_RATE) * std::max(seconds, 0.0f);
  if (current < target) {
    return std::min(current + step, target);
  }
  return std::max(current - step, target);
}

bool CPTestDrive::Start() {
  if (started) {
    return false;
  }
  if (!BuildScene()) {
    Clear();
    if (instance == this) {
      instance = nullptr;
    }
    return false;
  }
  LOG_PRINT(3, "Test drive: started%s\n", autopilot ? " on autopilot" : "");
  return IPTask::Start();
}

bool CPTestDrive::BuildScene() {
  CPKernel* kernel = CPKernel::GetInstance();
  CPPhysics* physics = CPPhysics::GetInstance();
  CPRender* render = CPRender::GetInstance();
  CPMaterialManager* materials = CPMaterialManager::GetInstance();
  if (kernel == nullptr || physics == nullptr || render == nullptr || materials == nullptr ||
      CPModelLoader::GetInstance() == nullptr) {
    LOG_PRINT(0, "Test drive: the physics, render or model services are missing\n");
    return false;
  }
  // The physics task joins the kernel as a level start adds it; one still
  // running belongs to a drive that has not finished yet.
  if (kernel->IsRunning(physics)) {
    LOG_PRINT(0, "Test drive: the physics task is still running\n");
    return false;
  }
  physics->SetPriority(PHYSICS_PRIORITY);
  if (!kernel->AddTask(CPRef<IPTask>(physics))) {
    return false;
  }

  // The ground and its wall are drawn and, like a level's static meshes,
  // become the simulator's terrain.
  ground = new CPGameObject("ground");
  ground->renderKind = RENDER_KIND_GROUP;
  ground->AddChild(MakeGroundNode("plain", MakeDemoTerrain(DEMO_GROUND_CELLS, DEMO_GROUND_CELL_SIZE, true), false,
                                  materials->GetMaterial(GROUND_LAYER, "_default.fx", {"demo_ground.tga"})));
  ground->AddChild(MakeGroundNode("wall", MakeDemoWall(DEMO_GROUND_SIZE, DEMO_WALL_HEIGHT), true,
                                  materials->GetMaterial(GROUND_LAYER, "_default.fx", {"demo_crate.tga"})));
  ground->UpdateTransform();
  for (const CPRef<CPGameObject>& part : ground->children) {
    physics->AddTerrainMesh(CPRef<CPRenderObject>(RenderObjectOf(part)));
  }
  physics->Init();

  const float width = static_cast<float>(screenWidth);
  const float height = static_cast<float>(screenHeight);
  skyCamera = new CPBaseCamera();
  skyCamera->SetViewMatrix(MatrixOrthoOffCenterLH(0.0f, width, height, 0.0f, 0.0f, 1.0f));
  render->SetLayerCamera(SKY_LAYER, skyCamera);
  sky = MakeScreenPanel("sky", 0.0f, 0.0f, width, height * SKY_SHARE,
                        materials->GetMaterial(SKY_LAYER, "interface.fx", {"demo_sky.tga"}));

  PhysicsDemoPieces pieces;
  pieces.car = [] { return MakePlayerCar(); };
  pieces.box = [](const std::string& name) { return LoadPhysicalModel("demo_box.rdf", name); };
  pieces.platform = [] { return LoadPhysicalModel("demo_platform.rdf", ""); };
  scene.Populate(*physics, pieces);
  player = dynamic_cast<CPPlayer*>(scene.car.Get());
  if (!player || !scene.car->car) {
    LOG_PRINT(0, "Test drive: the demo car could not be put on its wheels\n");
    return false;
  }
  startPosition = scene.car->position;

  // The demo scene makes way; the chase camera is made after it went, so
  // sprites and particles face this camera.
  render->EnableDemoScene(false);
  camera = new CPCamera();
  camera->SetDistance(CHASE_DISTANCE);
  camera->SetYaw(HeadingOf(*player));
  for (int layer : CAMERA_LAYERS) {
    camera->AttachToLayer(layer);
  }
  FollowCar();
  fade = 0.0f;
  render->SetFade(fade);

  CPSoundDemo::SetMuted(true);
  return true;
}

void CPTestDrive::Update() {
  CPPhysics* physics = CPPhysics::GetInstance();
  CPRender* render = CPRender::GetInstance();
  if (physics == nullptr || render == nullptr || !scene.car) {
    return;
  }
  // The demo scene's emitters run to the end of the pass that dropped them:
  // what smoke they left goes in the drive's first frame.
  if (frames == 0) {
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
      particles->ClearAll();
    }
  }
  const float seconds = deltaTime;
  driveTime += seconds;
  ++frames;
  ReadDriver(seconds);
  player->SetCarParams(throttle, steering);
  FireWeapons(seconds);
  // The scene hands the car the driver's throttle; the car's own step then
  // replaces it with what the engine gives.
  scene.Animate(*physics, seconds, throttle, steering);
  player->Step();
  RightTheCar(seconds);
  FollowCar();

  if (CPRef<CPRenderBlock> block = render->GetRenderBlock()) {
    block->AddObjectTree(sky);
    block->AddObjectTree(ground);
    for (const CPRef<CPGameObject>& box : scene.boxes) {
      block->AddObjectTree(box);
    }
    if (scene.platform) {
      block->AddObjectTree(scene.platform);
    }
    block->AddObjectTree(scene.car);
  }
  GfxLight sun;
  sun.type = GFX_LIGHT_DIRECTIONAL;
  sun.direction = Vec3Normalize(Vec3(-0.5f, 0.35f, -0.8f));
  sun.diffuse = Vec4(0.75f, 0.72f, 0.65f, 1.0f);
  render->AddLight(sun);
  if (fade < 1.0f) {
    fade = std::min(1.0f, fade + seconds);
    render->SetFade(fade);
  }
  Report();
}

void CPTestDrive::ReadDriver(float seconds) {
  if (autopilot) {
    const DemoDriveLeg& leg = DemoAutopilotLeg(driveTime);
    throttle = leg.throttle;
    steering = leg.steering;
    return;
  }
  const CNInput* input = CNInput::GetInstance();
  const bool forward = Held(input, Direction::Up);
  const bool backward = Held(input, Direction::Down);
  throttle = forward == backward ? 0.0f : (forward ? 1.0f : -1.0f);
  steering = SteerTowards(steering, Held(input, Direction::Left), Held(input, Direction::Right), seconds);
}

void CPTestDrive::FireWeapons(float seconds) {
  CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance();
  if (weapons == nullptr) {
    return;
  }
  bool fire = false;
  bool mine = false;
  if (autopilot) {
    fire = driveTime >= AUTOPILOT_FIRE_FROM && driveTime < AUTOPILOT_FIRE_UNTIL;
    mine = !beaconDropped && driveTime >= AUTOPILOT_BEACON_AT;
    beaconDropped = beaconDropped || mine;
  } else {
    const CNInput* input = CNInput::GetInstance();
    fire = input != nullptr && input->IsActionHeld("fire");
    const bool mineDown = input != nullptr && input->IsActionHeld("mine");
    mine = mineDown && !mineHeld;
    mineHeld = mineDown;
  }
  const Mat4& world = scene.car->worldMatrix;
  if (mine) {
    // A beacon stands where its model puts it: the centre of the ground.
    weapons->FireByName(BEACON_SHOT, Vec3TransformCoord(NOSE, world), Vec3(0.0f, -1.0f, 0.0f), -1.0f,
                        CPRef<CPGameObject>(scene.car.Get()), nullptr);
  }
  fireWait = std::max(fireWait - std::max(seconds, 0.0f), 0.0f);
  if (fire && fireWait <= 0.0f) {
    fireWait = FIRE_INTERVAL;
    const Vec3 forward = Vec3Normalize(Vec3TransformNormal(Vec3(0.0f, -1.0f, 0.0f), world));
    weapons->FireByName(SPARKS_SHOT, Vec3TransformCoord(NOSE, world), forward, -1.0f,
                        CPRef<CPGameObject>(scene.car.Get()), nullptr);
  }
}

void CPTestDrive::RightTheCar(float seconds) {
  CPPhysics* physics = CPPhysics::GetInstance();
  PhysicsWorld* world = physics != nullptr ? physics->GetWorld() : nullptr;
  const CPPhysicData* data = scene.car->physics.Get();
  if (world == nullptr || data == nullptr || data->rigidBody == NO_PHYSICS_HANDLE) {
    return;
  }
  // Row 2 of the world matrix is the car's up axis.
  if (scene.car->worldMatrix.m[2][2] > OVERTURNED_UP) {
    overturnedTime = 0.0f;
    return;
  }
  overturnedTime += std::max(seconds, 0.0f);
  if (overturnedTime < OVERTURNED_SECONDS) {
    return;
  }
  overturnedTime = 0.0f;
  const Mat4& matrix = scene.car->worldMatrix;
  // The turn about z that gives the car's y axis its present heading.
  const float heading = std::atan2(-matrix.m[1][0], matrix.m[1][1]);
  const Quat upright = QuaternionRotationAxis(Vec3(0.0f, 0.0f, 1.0f), heading);
  const Vec3 at = scene.car->position + Vec3(0.0f, 0.0f, RIGHTING_LIFT);
  world->SetPose(data->rigidBody, at, upright);
  world->SetLinearVelocity(data->rigidBody, Vec3());
  world->SetAngularMomentum(data->rigidBody, Vec3());
  scene.car->SetPosition(at);
  scene.car->SetRotation(upright);
  scene.car->UpdateTransform();
  LOG_PRINT(3, "Test drive: the car was put back on its wheels at (%.2f, %.2f, %.2f)\n", at.x, at.y, at.z);
}

void CPTestDrive::FollowCar() {
  if (!camera || !player) {
    return;
  }
  const CPCar* car = static_cast<const CPCar*>(player->car.Get());
  const float speed = car != nullptr ? car->speed : 0.0f;
  camera->SetTarget(Vec3(player->position.x, player->position.y, CHASE_TARGET_HEIGHT));
  camera->SetTargetYaw(WrapAngleTwoPi(HeadingOf(*player)));
  camera->SetTargetZoom(CHASE_ZOOM_PER_SPEED * speed);
  camera->Update();

  // The listener rides in the car, facing the way it faces.
  if (CNAudio* audio = CNAudio::GetInstance()) {
    const Mat4 rotation = MatrixRotationQuaternion(player->orientation);
    audio->SetListenerOrientation(Vec3TransformNormal(Vec3(0.0f, 0.0f, 1.0f), rotation),
                                  Vec3TransformNormal(Vec3(0.0f, -1.0f, 0.0f), rotation));
    audio->SetListenerPosition(player->position, Vec3());
  }
}

void CPTestDrive::Report() {
  const CPCar* car = static_cast<const CPCar*>(scene.car->car.Get());
  if (car == nullptr) {
    return;
  }
  int onGround = 0;
  for (bool air : car->airborne) {
    onGround += air ? 0 : 1;
  }
  if (!settledReported && driveTime > 0.5f && onGround == CPCar::WHEEL_COUNT && car->speed < 0.5f) {
    settledReported = true;
    LOG_PRINT(3, "Test drive: the car settled on its wheels at height %.2f\n", scene.car->position.z);
  }
  if (driveTime >= nextReport) {
    nextReport = driveTime + REPORT_INTERVAL;
    const Vec3& p = scene.car->position;
    LOG_PRINT(3, "Test drive: %.1f s, car at (%.2f, %.2f, %.2f), %.2f from the start, speed %.2f, %d wheels down\n",
              driveTime, p.x, p.y, p.z, Vec3Length(p - startPosition), car->speed, onGround);
  }
}

void CPTestDrive::Stop() {
  if (started) {
    LOG_PRINT(3, "Test drive: ended after %.1f s, %d frames\n", driveTime, frames);
  }
  Clear();
  if (instance == this) {
    instance = nullptr;
  }
  IPTask::Stop();
}

void CPTestDrive::Clear() {
  // The drive's shots end with it, as a level's do.
  if (CPWeaponsSystem* weapons = CPWeaponsSystem::GetInstance()) {
    weapons->ClearShots();
  }
  // The car's engine falls silent with it.
  player = nullptr;
  scene = PhysicsDemoScene();
  ground = nullptr;
  sky = nullptr;
  skyCamera = nullptr;
  // The simulator goes with every body in it, and the task leaves the
  // kernel, as when a level stops.
  if (CPPhysics* physics = CPPhysics::GetInstance()) {
    if (physics->GetWorld() != nullptr || physics->IsStarted()) {
      physics->Stop();
    }
  }
  if (camera) {
    // The layers let go of the camera, so that it goes with the drive.
    if (CPRender* render = CPRender::GetInstance()) {
      for (int layer : CAMERA_LAYERS) {
        render->SetLayerCamera(layer, CPRef<CPBaseCamera>());
      }
    }
    camera = nullptr;
    // The tracks and dust stay behind with the ground.
    if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
      particles->ClearAll();
    }
    if (CPRender* render = CPRender::GetInstance()) {
      render->EnableDemoScene(true);
      render->SetFade(1.0f);
    }
    CPSoundDemo::SetMuted(false);
  }
}
