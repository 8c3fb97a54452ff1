// Building a level from its file: the sun and its shadow, the checkpoints,
// the enemy source points, the models, the fog border, the terrain tiles,
// the spatial tree, the physics and the player's car.
#include <algorithm>
#include <cmath>

#include "AI/PAI.h"
#include "Core/File.h"
#include "Core/GeometryUtils.h"
#include "Core/Log.h"
#include "Game/Data/PGameData.h"
#include "Game/World/LevelFile.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PLevelBranch.h"
#include "Game/World/PPlayer.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Platform/FileSystem.h"
#include "Platform/Random.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PRenderObject.h"
#include "Script/LuaScript.h"

namespace {

// "Невозможно открыть файл - %s." in the game's code page.
const char* const kCannotOpenFile =
    "\xCD\xE5\xE2\xEE\xE7\xEC\xEE\xE6\xED\xEE \xEE\xF2\xEA\xF0\xFB\xF2\xFC \xF4\xE0\xE9\xEB - %s.\n";

constexpr char LEVEL_FOLDER[] = "Data\\Levels";
constexpr uint32_t LEVEL_VERTEX_COLOUR = 0xFF404040u;
constexpr float CAMERA_DISTANCE = 30.0f;
constexpr float SUN_RANGE = 10000.0f;
constexpr int MODEL_LAYER = 20;
constexpr int LEVEL_MODEL_LAYER = 0;
constexpr int TERRAIN_LAYER = 18;
constexpr float FOG_HEIGHT = 0.2f;
constexpr float START_HEIGHT = 2.5f;
constexpr float HALF_PI = 1.5707964f;
constexpr float PI = 3.1415927f;
// The car's probe: a line from the body's origin straight ahead.
const Vec3 PROBE_LINE(0.0f, -10.0f, 0.0f);

CPRef<CPGameObject> LoadModel(const std::string& name, int layer) {
  CPModelLoader* loader = CPModelLoader::GetInstance();
  return loader != nullptr ? loader->LoadModel(name, layer) : CPRef<CPGameObject>();
}

// The rotation a level file stores for everything but the car has its
// vector part negated.
Quat StoredRotation(const LevelFileObject& record) {
  return Quat(-record.values[3], -record.values[4], -record.values[5], record.values[6]);
}

Vec3 RecordPosition(const LevelFileObject& record) {
  return Vec3(record.values[0], record.values[1], record.values[2]);
}

// Whether the record's place and turn are numbers.
bool PlacedByNumbers(const LevelFileObject& record) {
  return std::all_of(record.values.begin(), record.values.begin() + 7, [](float v) { return std::isfinite(v); });
}

void Place(const CPRef<CPGameObject>& object, const Vec3& position, const Quat& rotation) {
  object->SetPosition(position);
  object->SetRotation(rotation);
  object->UpdateTransform();
}

bool IsPhysical(const CPGameObject& object) { return object.physics && object.physics->mass > 0.0f; }

// Gives a copy what copying leaves behind, node by node: the model boxes
// (the tree culls and sorts each node by them), "param" and collidable.
void TakeModelBounds(CPGameObject& copy, const CPGameObject& model) {
  copy.SetBoundingData(model.modelBox);
  copy.param = model.param;
  copy.collidable = model.collidable;
  auto from = model.children.begin();
  for (auto to = copy.children.begin(); to != copy.children.end() && from != model.children.end(); ++to, ++from) {
    TakeModelBounds(**to, **from);
  }
}

// One more of a model that is read once and placed many times (the ground
// tiles, the fog pieces): a copy that stands as the loaded model would.
CPRef<CPGameObject> CopyOfModel(const CPRef<CPGameObject>& model) {
  if (!model) {
    return CPRef<CPGameObject>();
  }
  CPRef<CPGameObject> copy(new CPGameObject(model->name));
  copy->CopyFrom(model);
  TakeModelBounds(*copy, *model);
  return copy;
}

}  // namespace

bool CPLevel::Load(const std::string& levelName) {
  levelFailed = false;
  // The name comes from a script: it must stay inside the levels folder.
  if (!IsSafeRelativePath(levelName)) {
    LOG_PRINT(0, "Level name %s refused: it leaves Data\\Levels\n", levelName.c_str());
    return false;
  }
  const std::string path = std::string(LEVEL_FOLDER) + "\\" + levelName + ".lvl";
  // Levels come with mods, as scripts do, and are judged as a script's
  // files are: on the real path, links followed. A loose level that lies
  // outside the game folder is refused like a missing one; an archived
  // level has no path of its own and is read as ever.
  if (IsRegularFile(path) && ResolveScriptReadPath(path).empty()) {
    LOG_PRINT(0, "Level: %s leads outside the game folder; it is refused\n", path.c_str());
    return false;
  }
  CPFile file(path, false);
  if (file.Load() < 0) {
    LOG_PRINT(0, kCannotOpenFile, path.c_str());
    return false;
  }
  // Everything is checked before anything is built: a damaged file leaves
  // the level as empty as a missing one.
  LevelFileData data;
  std::string error;
  if (!ReadLevelFile(file.GetData(), file.GetSize(), data, error)) {
    LOG_PRINT(0, "Level: %s is damaged: %s\n", path.c_str(), error.c_str());
    return false;
  }

  enemySources.clear();
  if (CPModelLoader* loader = CPModelLoader::GetInstance()) {
    loader->diffuseColour = LEVEL_VERTEX_COLOUR;
  }
  camera = new CPCamera();
  camera->SetDistance(CAMERA_DISTANCE);

  sunLight = GfxLight();
  sunLight.type = GFX_LIGHT_DIRECTIONAL;
  sunLight.ambient = Vec4(0.0f, 0.0f, 0.0f, 0.0f);
  sunLight.range = SUN_RANGE;
  sizeX = 2.0f * data.halfX;
  sizeY = 2.0f * data.halfY;
  if (data.lightCount > 0) {
    sunDirection = LevelSunDirection(data.lightMatrix);
    const uint32_t colour = data.lightColour;
    const Vec4 light(static_cast<float>((colour >> 16) & 0xFF) / 256.0f, static_cast<float>((colour >> 8) & 0xFF) / 256.0f,
                     static_cast<float>(colour & 0xFF) / 256.0f, 1.0f);
    sunLight.diffuse = light;
    sunLight.specular = light;
  }
  sunLight.direction = sunDirection;
  shadowMatrix = MatrixShadow(Vec4(sunDirection.x, sunDirection.y, sunDirection.z, 0.0f), Plane(0.0f, 0.0f, -1.0f, 0.0f));
  CPGameObject::shadowMatrix = &shadowMatrix;

  // The objects, in file order; the last "player" decides the start.
  Vec3 start = LevelDefaultStart(levelName);
  bool startGiven = false;
  Quat startRotation(0.0f, 0.0f, 0.0f, 1.0f);
  staticObjects.clear();
  physicalObjects.clear();
  for (const LevelFileObject& record : data.objects) {
    const std::string baseName = LevelBaseName(record.name);
    if (baseName != "player" && !PlacedByNumbers(record)) {
      // It would make the box of its branch of the tree no box: nothing
      // there would be drawn or wake, and a gate there could not be passed.
      LOG_PRINT(0, "Level: %s of %s is placed or turned by a value that is not a finite number; it is left out\n",
                record.name.c_str(), levelName.c_str());
      continue;
    }
    if (baseName == "player") {
      start = Vec3(record.values[0], record.values[1], 0.0f);
      startRotation = Quat(record.values[3], record.values[4], record.values[5], record.values[6]);
      startGiven = true;
    } else if (baseName.compare(0, 3, "chk") == 0) {
      CreateCheckpoint(baseName, RecordPosition(record), StoredRotation(record));
    } else if (baseName.compare(0, 3, "src") == 0) {
      enemySources[LevelSourceKey(baseName)] = RecordPosition(record);
    } else {
      PlaceModel(baseName, record);
    }
  }
  // A start outside the level (a level smaller than the default starts of
  // 200 units, or a damaged "player" record) would drop the car where no
  // ground is: it starts in the middle instead.
  if (!(std::fabs(start.x) <= sizeX * 0.5f && std::fabs(start.y) <= sizeY * 0.5f)) {
    LOG_PRINT(0, "Level: the %s start (%.0f, %.0f) lies outside %s; the car starts at its centre\n",
              startGiven ? "given" : "default", start.x, start.y, levelName.c_str());
    start = Vec3();
  }
  // The rotation is taken at unit length; one that has none (no numbers,
  // all zero, too large to measure) faces the car along the level's axes.
  const float rotationLength = QuaternionLength(startRotation);
  if (rotationLength > 0.0f && std::isfinite(rotationLength)) {
    startRotation = Quat(startRotation.x / rotationLength, startRotation.y / rotationLength,
                         startRotation.z / rotationLength, startRotation.w / rotationLength);
  } else {
    startRotation = Quat(0.0f, 0.0f, 0.0f, 1.0f);
  }

  BuildFogBorder();
  MakeGrid();
  levelModel = LoadModel(levelName + ".rdf", LEVEL_MODEL_LAYER);

  // The ground the simulator stands things on: one flat quad over the
  // whole level. It is neither drawn nor kept.
  CPRef<CPGameObject> terrain(new CPGameObject("terrain"));
  terrain->renderKind = RENDER_KIND_OBJECT;
  CPRef<CPRenderObject> quad(new CPRenderObject(terrain.Get()));
  const float hx = sizeX * 0.5f;
  const float hy = sizeY * 0.5f;
  quad->modelVertices.resize(4);
  quad->modelVertices[0].position = Vec3(-hx, -hy, 0.0f);
  quad->modelVertices[1].position = Vec3(hx, -hy, 0.0f);
  quad->modelVertices[2].position = Vec3(hx, hy, 0.0f);
  quad->modelVertices[3].position = Vec3(-hx, hy, 0.0f);
  quad->indices = {0, 1, 2, 0, 2, 3};
  quad->worldVertices = quad->modelVertices;
  terrain->renderObject = CPRef<IPMMObject>(quad.Get());
  terrain->UpdateTransform();
  CPPhysics* physics = CPPhysics::GetInstance();
  if (physics != nullptr) {
    physics->AddTerrainMesh(quad);
  }
  BuildBorderWalls();

  root = new CPLevelBranch();
  camera->Update();
  if (physics != nullptr) {
    physics->Init();
  }

  BuildTerrain(levelName);
  BuildOuterGround(levelName);
  root->SetObjects(staticObjects);
  root->Build(0);
  staticObjects.clear();

  // The enemy kinds are read at the first load of the run only.
  if (AI_Task* ai = AI_Task::GetInstance()) {
    ai->LoadLevelData();
  }

  MakePlayer(Vec3(start.x, start.y, START_HEIGHT), startRotation);

  for (const CPRef<CPGameObject>& object : physicalObjects) {
    AddToGrid(object);
  }
  physicalObjects.clear();

  // The first weapon slot that holds a weapon is the one in hand.
  int slot = -1;
  if (const CPGameData* gameData = CPGameData::GetInstance()) {
    for (int i = 0; i < 3 && slot < 0; ++i) {
      if (!gameData->committedCar.weapons[static_cast<size_t>(i)].empty()) {
        slot = i;
      }
    }
  }
  player->weaponSlot = slot;
  player->SelectWeapon();
  player->SetupEquipment();
  LOG_PRINT(3, "Level: %s loaded, %.0f x %.0f, %zu checkpoints, %zu source points, %zu objects in play\n",
            levelName.c_str(), sizeX, sizeY, checkpoints.size(), enemySources.size(), data.objects.size());
  return true;
}

void CPLevel::CreateCheckpoint(const std::string& baseName, const Vec3& position, const Quat& rotation) {
  LevelCheckpoint checkpoint;
  if (!LevelCheckpointNumber(baseName, checkpoint.text, checkpoint.number)) {
    LOG_PRINT(0, "Level: the checkpoint %s has a number too long for the game; it is left out\n", baseName.c_str());
    return;
  }
  checkpoint.object = LoadModel("checkpoint.rdf", MODEL_LAYER);
  if (!checkpoint.object) {
    return;
  }
  checkpoint.object->visible = false;
  Place(checkpoint.object, position, rotation);
  checkpoints.push_back(std::move(checkpoint));
  LOG_PRINT(3, "CHEECKPOINTS2 %d\n", static_cast<int>(checkpoints.size()));
}

void CPLevel::PlaceModel(const std::string& baseName, const LevelFileObject& record) {
  CPRef<CPGameObject> object = LoadModel(baseName + ".rdf", MODEL_LAYER);
  if (!object) {
    return;
  }
  Place(object, RecordPosition(record), StoredRotation(record));
  if (object->renderKind == RENDER_KIND_ANIMATED) {
    // The idle loop starts anywhere in its run and at its own pace.
    const float r2 = RandomUnit();
    const float r1 = RandomUnit();
    AnimationRequest idle;
    idle.name = "idle";
    idle.speed = 0.8f + 0.4f * r1;
    idle.loopLimit = 0;
    idle.firstReport = -1;
    idle.secondReport = -1;
    idle.startOffset = r2;
    object->StartAnimation(idle, false);
  }
  (IsPhysical(*object) ? physicalObjects : staticObjects).push_back(object);
}

void CPLevel::BuildFogBorder() {
  // Each model is read once and copied for every piece.
  const CPRef<CPGameObject> corner = LoadModel("fogu.rdf", MODEL_LAYER);
  const CPRef<CPGameObject> side = LoadModel("fog.rdf", MODEL_LAYER);
  auto piece = [&](const CPRef<CPGameObject>& model, float x, float y, float angle) {
    CPRef<CPGameObject> fog = CopyOfModel(model);
    if (fog) {
      Place(fog, Vec3(x, y, FOG_HEIGHT), QuaternionRotationYawPitchRoll(0.0f, 0.0f, angle));
      staticObjects.push_back(fog);
    }
  };
  const float hx = sizeX * 0.5f;
  const float hy = sizeY * 0.5f;
  piece(corner, 5.0f - hx, 5.0f - hy, 0.0f);
  piece(corner, hx - 5.0f, 5.0f - hy, HALF_PI);
  piece(corner, hx - 5.0f, hy - 5.0f, PI);
  piece(corner, 5.0f - hx, hy - 5.0f, 3.0f * HALF_PI);
  const float alongX = (sizeX - 40.0f) * 0.1f - 0.1f;
  for (int i = 0; static_cast<float>(i) < alongX; ++i) {
    const float x = 25.0f - hx + 10.0f * static_cast<float>(i);
    piece(side, x, hy - 5.0f, 3.0f * HALF_PI);
    piece(side, x, 5.0f - hy, HALF_PI);
  }
  const float alongY = (sizeY - 40.0f) * 0.1f - 0.1f;
  for (int i = 0; static_cast<float>(i) < alongY; ++i) {
    const float y = 25.0f - hy + 10.0f * static_cast<float>(i);
    piece(side, hx - 5.0f, y, PI);
    piece(side, 5.0f - hx, y, 0.0f);
  }
}

CPRef<CPMaterial> CPLevel::GroundMaterial(const std::string& levelName) {
  CPMaterialManager* materials = CPMaterialManager::GetInstance();
  if (materials == nullptr) {
    return CPRef<CPMaterial>();
  }
  return materials->GetMaterial(TERRAIN_LAYER, "land.fx",
                                {levelName + "\\color.dds", levelName + "\\detail1.dds", levelName + "\\detail2.dds"});
}

void CPLevel::BuildTerrain(const std::string& levelName) {
  const CPRef<CPMaterial> material = GroundMaterial(levelName);
  const float hx = sizeX * 0.5f;
  const float hy = sizeY * 0.5f;
  // The tile is read once; each cell gets a copy of its own, which the tree
  // culls on its own.
  const CPRef<CPGameObject> land = LoadModel("land.rdf", MODEL_LAYER);
  for (int j = 0; j < gridDepth; ++j) {
    const float y = 5.0f - hy + 10.0f * static_cast<float>(j);
    for (int i = 0; i < gridWidth; ++i) {
      const float x = 5.0f - hx + 10.0f * static_cast<float>(i);
      CPRef<CPGameObject> tile = CopyOfModel(land);
      if (!tile) {
        continue;
      }
      tile->physics = nullptr;
      tile->SetScript(nullptr);
      // The detail layers are shifted by half a texture at random so that
      // the tiles do not repeat; u is drawn before v.
      const float u = RandomUnit() > 0.5f ? 0.5f : 0.0f;
      const float v = RandomUnit() > 0.5f ? 0.5f : 0.0f;
      if (auto* mesh = dynamic_cast<CPRenderObject*>(tile->renderObject.Get())) {
        mesh->SetMaterial(material);
        mesh->SetBuffered(SCENE_BATCHED);
        mesh->meshBuffer = nullptr;
        // The colour map spans the whole level once.
        for (Vertex48& vertex : mesh->modelVertices) {
          vertex.tex1 = vertex.tex0 + Vec2(u, v);
          vertex.tex0 = Vec2((hx + x + vertex.position.x) / sizeX, 1.0f - (hy + vertex.position.y + y) / sizeY);
        }
        mesh->worldVertices = mesh->modelVertices;
      }
      tile->parentMatrix = MatrixTranslation(x, y, 0.0f);
      tile->transformChanged = false;
      tile->dirty = true;
      tile->UpdateTransform();
      staticObjects.push_back(tile);
    }
  }
}

void CPLevel::MakePlayer(const Vec3& start, const Quat& rotation) {
  CPRef<CPGameObject> model = LoadModel("jeep.rdf", MODEL_LAYER);
  player = new CPPlayer();
  if (model) {
    player->CopyFrom(model);
  }
  Place(CPRef<CPGameObject>(player.Get()), start, rotation);

  // The camera looks the way the car faces (its -y axis).
  const Vec3 forward = Vec3TransformNormal(Vec3(0.0f, -1.0f, 0.0f), MatrixRotationQuaternion(player->orientation));
  const float yaw = SafeAcos(forward.x);
  camera->SetYaw(forward.y < 0.0f ? -yaw : yaw);

  CPPhysics* physics = CPPhysics::GetInstance();
  if (physics == nullptr) {
    return;
  }
  const CPRef<CPGameObject> car(player.Get());
  physics->AddMovingObject(car);
  physics->AddObject(car, true);
  if (!physics->CreateCar(car)) {
    LOG_PRINT(0, "Level: the car model cannot be put on wheels\n");
  }
  physics->SetPlayer(player.Get());
  if (player->physics && player->physics->rigidBody != NO_PHYSICS_HANDLE) {
    const PhysicsHandle probe = player->physics->AddLineSensor(Vec3(), PROBE_LINE);
    if (probe != NO_PHYSICS_HANDLE) {
      player->physics->sensors.push_back(probe);
    }
  }
}
