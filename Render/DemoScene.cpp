#include "Render/DemoScene.h"

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Core/Settings.h"
#include "Game/World/PGameObject.h"
#include "Render/GeometryNode.h"
#include "Render/MeshGeometry.h"
#include "Render/PAVIPlayer.h"
#include "Render/PCamera.h"
#include "Render/PLight.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PParticleSystem.h"
#include "Render/PParticlesManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"
#include "Render/PTexture.h"
#include "Script/LuaScript.h"

namespace {

using Geometry = MeshGeometry;

void AddCube(Geometry& g, const Vec3& centre, float half) {
  const Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const Vec3 n = axes[axis] * static_cast<float>(sign);
      Vec3 u = axes[(axis + 1) % 3] * half;
      Vec3 v = axes[(axis + 2) % 3] * half;
      if (Vec3Dot(Vec3Cross(u, v), n) > 0.0f) {
        std::swap(u, v);
      }
      AddQuad(g, centre + n * half, u, v, n, 1.0f, 0xFFFFFFFFu);
    }
  }
}

CPRef<CPIVBlock> MakeBatch(GfxHandle vertexBuffer, GfxHandle indexBuffer, int firstVertex, int vertexCount,
                           int firstIndex, int indexCount) {
  CPRef<CPIVBlock> batch(new CPIVBlock());
  batch->vertexBuffer = vertexBuffer;
  batch->indexBuffer = indexBuffer;
  batch->baseVertex = firstVertex;
  batch->vertexCount = vertexCount;
  batch->startIndex = firstIndex;
  batch->indexCount = indexCount;
  batch->inBuffer = true;
  return batch;
}

CPRef<CPGameObject> MakeSpriteNode(const std::string& name, float size, uint32_t colour,
                                   const CPRef<CPMaterial>& material) {
  CPRef<CPGameObject> node(new CPGameObject(name));
  CPRef<CPSprite> sprite(new CPSprite(size));
  sprite->SetOwner(node);
  sprite->colour = colour;
  sprite->SetMaterial(material);
  node->renderKind = RENDER_KIND_SPRITE;
  node->renderObject = CPRef<IPMMObject>(sprite.Get());
  return node;
}

}  // namespace

CPDemoScene::CPDemoScene() { SetPriority(kPriority); }

CPDemoScene::~CPDemoScene() { ReleaseBuffers(); }

void CPDemoScene::ReleaseBuffers() {
  if (IGfxDevice* device = GetRenderDevice()) {
    device->DestroyBuffer(vertexBuffer);
    device->DestroyBuffer(indexBuffer);
  }
  vertexBuffer = 0;
  indexBuffer = 0;
  built = false;
  failed = true;
}

void CPDemoScene::Update() {
  CPRender* render = CPRender::GetInstance();
  if (render != nullptr && render->GetDevice() != nullptr) {
    Queue(*render, totalTime);
  }
}

bool CPDemoScene::BuildWorld() {
  CPMaterialManager* materials = CPMaterialManager::GetInstance();
  const CPRef<CPMaterial> groundMaterial = materials->GetMaterial(kSceneLayer, "_default.fx", {"demo_ground.tga"});
  const CPRef<CPMaterial> crateMaterial = materials->GetMaterial(kSceneLayer, "_default.fx", {"demo_crate.tga"});
  const CPRef<CPMaterial> pulseMaterial = materials->GetMaterial(kSceneLayer, "demo_pulse.fx", {"demo_crate.tga"});
  const CPRef<CPMaterial> sheetMaterial = materials->GetMaterial(kSpriteLayer, "demo_sprite.fx", {"demo_sheet.tga"});
  const CPRef<CPMaterial> glowMaterial = materials->GetMaterial(kSpriteLayer, "demo_glow.fx", {"demo_flare.tga"});

  world = new CPGameObject("demo");
  world->renderKind = RENDER_KIND_GROUP;

  Geometry ground;
  AddQuad(ground, Vec3(0, 0, 0), Vec3(0, 30, 0), Vec3(30, 0, 0), Vec3(0, 0, 1), 12.0f, 0xFFFFFFFFu);
  world->AddChild(MakeGeometryNode("ground", ground, groundMaterial));

  // A strip across the ground whose tiles scroll along it: the same material
  // as the ground, so it shares its batch, with a texture animation of its own.
  Geometry strip;
  AddQuad(strip, Vec3(0, 0, 0.02f), Vec3(0, 1.5f, 0), Vec3(30, 0, 0), Vec3(0, 0, 1), 1.0f, 0xFFFFD080u);
  for (Vertex48& vertex : strip.vertices) {
    vertex.tex0.x *= 12.0f;
  }
  CPRef<CPGameObject> stripNode = MakeGeometryNode("strip", strip, groundMaterial);
  dynamic_cast<CPRenderObject*>(stripNode->renderObject.Get())->AddVertexEffect(CreateTexAnim("movingtex", {"0.6", "0"}));
  world->AddChild(stripNode);

  Geometry glowing;
  AddCube(glowing, Vec3(0, 0, 1.5f), 1.5f);
  world->AddChild(MakeGeometryNode("pulse", glowing, pulseMaterial));

  // Rings of crates, all of one material: one batch, one draw per pass.
  Geometry crate;
  AddCube(crate, Vec3(0, 0, 0), 0.45f);
  int made = 0;
  for (int ring = 0; made < kCrateCount; ++ring) {
    const float radius = 6.0f + static_cast<float>(ring) * 1.6f;
    const int count = static_cast<int>(radius * 6.0f);
    for (int i = 0; i < count && made < kCrateCount; ++i, ++made) {
      const float angle = 6.2831853f * static_cast<float>(i) / static_cast<float>(count);
      CPRef<CPGameObject> node = MakeGeometryNode("crate", crate, crateMaterial);
      node->SetPosition(Vec3(radius * std::cos(angle), radius * std::sin(angle), 0.45f + (i % 3 == 0 ? 0.9f : 0.0f)));
      node->SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), angle));
      if (i % 4 == 0) {
        turningCrates.push_back(node);
      }
      world->AddChild(node);
    }
  }

  // Signposts paging through the sprite sheet, eight frames a second.
  for (int i = 0; i < 4; ++i) {
    const float angle = 0.785398f + 1.5707963f * static_cast<float>(i);
    Geometry sign;
    const Vec3 across(-std::sin(angle) * 1.2f, std::cos(angle) * 1.2f, 0.0f);
    const Vec3 normal(std::cos(angle), std::sin(angle), 0.0f);
    AddQuad(sign, Vec3(0, 0, 0), Vec3(0, 0, 1.2f), across, normal, 1.0f, 0xFFFFFFFFu);
    CPRef<CPGameObject> node = MakeGeometryNode("sign", sign, sheetMaterial);
    node->SetPosition(Vec3(4.0f * std::cos(angle), 4.0f * std::sin(angle), 2.2f));
    auto* mesh = dynamic_cast<CPRenderObject*>(node->renderObject.Get());
    mesh->AddVertexEffect(CreateTexAnim("anim", {"4", "2", std::to_string(4 + 2 * i)}));
    world->AddChild(node);
  }

  // The orbiting lamp: a point light with a glow on it, and a few smaller
  // glows riding along.
  lamp = new CPGameObject("lamp");
  lamp->renderKind = RENDER_KIND_LIGHT;
  CPRef<CPLight> light(new CPLight());
  light->owner = lamp.Get();
  light->light.type = GFX_LIGHT_POINT;
  light->light.diffuse = Vec4(1.0f, 0.55f, 0.15f, 1.0f);
  light->light.range = 11.0f;
  light->light.attenuation0 = 0.3f;
  light->light.attenuation1 = 0.12f;
  lamp->renderObject = CPRef<IPMMObject>(light.Get());
  lamp->AddChild(MakeSpriteNode("glow", 1.2f, 0xFFFFB060u, glowMaterial));
  for (int i = 0; i < 6; ++i) {
    CPRef<CPGameObject> spark = MakeSpriteNode("spark", 0.35f, 0xC0FFD0A0u, glowMaterial);
    const float angle = 1.0471976f * static_cast<float>(i);
    spark->SetPosition(Vec3(1.4f * std::cos(angle), 1.4f * std::sin(angle), 0.0f));
    lamp->AddChild(spark);
  }
  world->AddChild(lamp);

  // A campfire burning on a scorch mark, and smoke rising from the glowing
  // cube. The emitters run as kernel tasks like those of a level's objects;
  // their nodes stop them when the scene goes.
  const Vec3 firePlace(0.0f, -4.2f, 0.05f);
  auto addEmitter = [this](const char* nodeName, const Vec3& at, std::vector<std::string> emitterNames,
                           float interval) {
    CPRef<CPGameObject> node(new CPGameObject(nodeName));
    node->SetPosition(at);
    CPRef<CPParticleSystem> emitter(new CPParticleSystem(node.Get(), emitterNames));
    emitter->SetInterval(interval);
    emitter->SetPriority(200);
    node->renderKind = RENDER_KIND_PARTICLES;
    node->renderObject = CPRef<IPMMObject>(emitter.Get());
    world->AddChild(node);
    if (CPKernel* kernel = CPKernel::GetInstance()) {
      kernel->AddTask(CPRef<IPTask>(emitter.Get()));
    }
  };
  addEmitter("campfire", firePlace, {"fire_tongue", "fire_smoke"}, 0.04f);
  addEmitter("chimney", Vec3(0.0f, 0.0f, 3.0f), {"chimney_smoke"}, 0.15f);
  if (CPParticlesManager* particles = CPParticlesManager::GetInstance()) {
    ParticleDesc scorch;
    scorch.name = "scorch";
    scorch.position = firePlace;
    scorch.velocity = Vec3(1.0f, 0.0f, 0.4f);  // the second mark of the sheet, turned a little
    scorch.sizeBase = 2.2f;
    scorch.life = 1.0e9f;
    particles->AddParticle(scorch);
  }
  // Loaded models: a walker playing its frame animation, and a lift whose
  // lid rises and sinks by its part animation (which runs as a kernel task
  // once the lift is active).
  if (CPModelLoader* loader = CPModelLoader::GetInstance()) {
    if (CPRef<CPGameObject> walker = loader->LoadModel("demo_enemy.rdf", kSceneLayer)) {
      walker->SetPosition(Vec3(-3.5f, 2.5f, 0.0f));
      AnimationRequest walk;
      walk.name = "walk";
      walker->StartAnimation(walk, true);
      world->AddChild(walker);
    }
    if (CPRef<CPGameObject> lift = loader->LoadModel("demo_lift.rdf", kSceneLayer)) {
      lift->SetPosition(Vec3(-3.5f, -2.5f, 0.0f));
      world->AddChild(lift);
      lift->Activate(200);
    }
  }
  world->UpdateTransform();
  return true;
}

bool CPDemoScene::Build(CPRender& render) {
  IGfxDevice* device = render.GetDevice();
  CPMaterialManager* materials = CPMaterialManager::GetInstance();
  if (device == nullptr || materials == nullptr || !render.GetRenderBlock()) {
    return false;
  }
  Geometry g;
  struct Range {
    int firstVertex;
    int vertexCount;
    int firstIndex;
    int indexCount;
  };
  auto begin = [&g]() { return Range{static_cast<int>(g.vertices.size()), 0, static_cast<int>(g.indices.size()), 0}; };
  auto end = [&g](Range& r) {
    r.vertexCount = static_cast<int>(g.vertices.size()) - r.firstVertex;
    r.indexCount = static_cast<int>(g.indices.size()) - r.firstIndex;
  };
  Range screen = begin();
  AddScreenRect(g, 0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight), 1.0f, 1.0f);
  end(screen);
  videoFirstVertex = screen.firstVertex;

  vertexBuffer = device->CreateBuffer(GfxBufferKind::Vertex, g.vertices.size() * sizeof(Vertex48), g.vertices.data(),
                                      true);
  indexBuffer = device->CreateBuffer(GfxBufferKind::Index, g.indices.size() * sizeof(uint16_t), g.indices.data(),
                                     false);
  if (vertexBuffer == 0 || indexBuffer == 0) {
    return false;
  }
  auto part = [&](int layer, const char* effect, std::vector<std::string> textures, const Range& r) {
    Part made;
    made.material = materials->GetMaterial(layer, effect, textures);
    made.batch = MakeBatch(vertexBuffer, indexBuffer, r.firstVertex, r.vertexCount, r.firstIndex, r.indexCount);
    return made;
  };
  video = part(kVideoLayer, "interface.fx", {"video"}, screen);

  camera = new CPPerspectiveCamera();
  camera->fieldOfView = 1.0f;
  camera->nearDistance = 0.5f;
  camera->farDistance = 200.0f;
  camera->up = Vec3(0, 0, 1);
  camera->lookAt = Vec3(0, 0, 1);
  camera->projectionDirty = true;
  render.SetLayerCamera(kSceneLayer, CPRef<CPBaseCamera>(camera.Get()));
  render.SetLayerCamera(kSpriteLayer, CPRef<CPBaseCamera>(camera.Get()));
  // The particle files put particles on the two layers above the sprites'
  // (decals share the sprites' layer): the same camera.
  render.SetLayerCamera(kSpriteLayer + 1, CPRef<CPBaseCamera>(camera.Get()));
  render.SetLayerCamera(kSpriteLayer + 2, CPRef<CPBaseCamera>(camera.Get()));
  // Sprites turn towards the game camera; while the demo runs, that is its own.
  CurrentGameCamera = camera.Get();
  return true;
}

void CPDemoScene::Animate(float t) {
  lamp->SetPosition(Vec3(7.0f * std::cos(t * 0.9f), 7.0f * std::sin(t * 0.9f), 2.5f));
  for (size_t i = 0; i < turningCrates.size(); ++i) {
    const float speed = 0.6f + 0.1f * static_cast<float>(i % 7);
    turningCrates[i]->SetRotation(QuaternionRotationAxis(Vec3(0, 0, 1), t * speed));
  }
  world->dirty = true;
  world->UpdateTransform();
}

bool CPDemoScene::Queue(CPRender& render, double time) {
  if (!built && !failed) {
    built = Build(render);
    failed = !built;
  }
  if (!built) {
    return false;
  }
  // The opening clip covers the whole screen: the world behind it is made
  // once no clip is coming any more, so that its materials, textures and
  // geometry are not in memory beside the clip's decoder.
  const CPAVIPlayer* player = CPAVIPlayer::GetInstance();
  const bool clipComing = player != nullptr && (player->IsPlaying() || player->IsClipOpen());
  if (!world && !clipComing && !BuildWorld()) {
    failed = true;
    built = false;
    return false;
  }
  const float t = static_cast<float>(time);
  camera->eye = Vec3(22.0f * std::cos(t * 0.2f), 22.0f * std::sin(t * 0.2f), 10.0f);
  camera->viewDirty = true;
  camera->UpdateMatrices();

  GfxLight sun;
  sun.type = GFX_LIGHT_DIRECTIONAL;
  sun.direction = Vec3Normalize(Vec3(-0.4f, 0.3f, -0.85f));
  sun.diffuse = Vec4(0.55f, 0.55f, 0.5f, 1.0f);
  render.AddLight(sun);

  if (world) {
    Animate(t);
    render.GetRenderBlock()->AddObjectTree(world);
  }

  // The fixed parts live in the scene's own buffers, which outlast a device
  // restore; the restore only marks every batch as unwritten.
  const bool videoShowing = player != nullptr && player->IsPlaying() && player->HasFrame();
  if (videoShowing) {
    QueueVideo(render);
  }
  UpdateFade(render, time, videoShowing);
  return true;
}

void CPDemoScene::QueueVideo(CPRender& render) {
  const CPAVIPlayer* player = CPAVIPlayer::GetInstance();
  IGfxDevice* device = render.GetDevice();
  // Only the clip's corner of the power-of-two texture is shown.
  const float uRight = static_cast<float>(player->GetFrameWidth()) / static_cast<float>(player->GetTextureWidth());
  const float vBottom = static_cast<float>(player->GetFrameHeight()) / static_cast<float>(player->GetTextureHeight());
  Geometry g;
  AddScreenRect(g, 0.0f, 0.0f, static_cast<float>(screenWidth), static_cast<float>(screenHeight), uRight, vBottom);
  device->UpdateBuffer(vertexBuffer, static_cast<size_t>(videoFirstVertex) * sizeof(Vertex48), g.vertices.data(),
                       g.vertices.size() * sizeof(Vertex48));
  video.batch->inBuffer = true;
  video.material->AddToQueue(video.batch.Get());
}

void CPDemoScene::UpdateFade(CPRender& render, double time, bool videoShowing) {
  if (videoShowing) {
    videoWasShowing = true;
    sceneStarted = false;
    render.SetFade(1.0f);
    return;
  }
  if (!sceneStarted) {
    sceneStarted = true;
    sceneStart = time;
  }
  // Fade in over the first 1.5 seconds. The scene is the main menu's
  // backdrop: the fade covers the menu too, so it stays in full view after.
  const double since = time - sceneStart;
  const double level = since < 1.5 ? since / 1.5 : 1.0;
  render.SetFade(static_cast<float>(level));
}
