#include "Render/DemoScene.h"

#include <cmath>

#include "Core/Settings.h"
#include "Render/PAVIPlayer.h"
#include "Render/PCamera.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PTexture.h"

namespace {

struct Geometry {
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
};

// A quad facing along n, with u x v = -n: seen from the front its triangles
// run clockwise on screen, the winding that survives counter-clockwise culling.
void AddQuad(Geometry& g, const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& normal, float uvScale,
             uint32_t colour) {
  const uint16_t first = static_cast<uint16_t>(g.vertices.size());
  const Vec3 corners[4] = {centre - u - v, centre - u + v, centre + u + v, centre + u - v};
  const Vec2 uvs[4] = {Vec2(0, uvScale), Vec2(0, 0), Vec2(uvScale, 0), Vec2(uvScale, uvScale)};
  for (int i = 0; i < 4; ++i) {
    Vertex48 vertex;
    vertex.position = corners[i];
    vertex.normal = normal;
    vertex.diffuse = colour;
    vertex.tex0 = uvs[i];
    vertex.tex1 = uvs[i];
    g.vertices.push_back(vertex);
  }
  const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
  for (uint16_t index : order) {
    g.indices.push_back(static_cast<uint16_t>(first + index));
  }
}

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

// A screen rectangle in pixels for the 2-D layers (the 2-D camera maps pixels
// straight to the screen, origin at the top left).
void AddScreenRect(Geometry& g, float left, float top, float right, float bottom, float uRight, float vBottom) {
  const uint16_t first = static_cast<uint16_t>(g.vertices.size());
  const Vec3 corners[4] = {Vec3(left, top, 0), Vec3(right, top, 0), Vec3(right, bottom, 0), Vec3(left, bottom, 0)};
  const Vec2 uvs[4] = {Vec2(0, 0), Vec2(uRight, 0), Vec2(uRight, vBottom), Vec2(0, vBottom)};
  for (int i = 0; i < 4; ++i) {
    Vertex48 vertex;
    vertex.position = corners[i];
    vertex.normal = Vec3(0, 0, -1);
    vertex.tex0 = uvs[i];
    g.vertices.push_back(vertex);
  }
  const uint16_t order[6] = {0, 1, 2, 0, 2, 3};
  for (uint16_t index : order) {
    g.indices.push_back(static_cast<uint16_t>(first + index));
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

}  // namespace

CPDemoScene::~CPDemoScene() {
  if (IGfxDevice* device = GetRenderDevice()) {
    device->DestroyBuffer(vertexBuffer);
    device->DestroyBuffer(indexBuffer);
  }
}

bool CPDemoScene::Build(CPRender& render) {
  IGfxDevice* device = render.GetDevice();
  CPMaterialManager* materials = CPMaterialManager::GetInstance();
  if (device == nullptr || materials == nullptr) {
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

  Range ground = begin();
  AddQuad(g, Vec3(0, 0, 0), Vec3(0, 20, 0), Vec3(20, 0, 0), Vec3(0, 0, 1), 8.0f, 0xFFFFFFFFu);
  end(ground);
  Range crates = begin();
  for (int row = -1; row <= 1; ++row) {
    for (int column = -1; column <= 1; ++column) {
      if (row == 0 && column == 0) {
        continue;
      }
      AddCube(g, Vec3(static_cast<float>(column) * 5.0f, static_cast<float>(row) * 5.0f, 1.0f), 1.0f);
    }
  }
  end(crates);
  Range glowing = begin();
  AddCube(g, Vec3(0, 0, 1.5f), 1.5f);
  end(glowing);
  Range panel = begin();
  AddScreenRect(g, 20.0f, 20.0f, 276.0f, 84.0f, 1.0f, 1.0f);
  end(panel);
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
  sceneParts.push_back(part(kSceneLayer, "_default.fx", {"demo_ground.tga"}, ground));
  sceneParts.push_back(part(kSceneLayer, "_default.fx", {"demo_crate.tga"}, crates));
  sceneParts.push_back(part(kSceneLayer, "demo_pulse.fx", {"demo_crate.tga"}, glowing));
  banner = part(kBannerLayer, "interface.fx", {"demo_panel.tga"}, panel);
  video = part(kVideoLayer, "interface.fx", {"video"}, screen);

  camera = new CPPerspectiveCamera();
  camera->fieldOfView = 1.0f;
  camera->nearDistance = 0.5f;
  camera->farDistance = 200.0f;
  camera->up = Vec3(0, 0, 1);
  camera->lookAt = Vec3(0, 0, 1);
  camera->projectionDirty = true;
  render.SetLayerCamera(kSceneLayer, CPRef<CPBaseCamera>(camera.Get()));
  return true;
}

bool CPDemoScene::Queue(CPRender& render, double time) {
  if (!built && !failed) {
    built = Build(render);
    failed = !built;
  }
  if (!built) {
    return false;
  }
  const float t = static_cast<float>(time);
  camera->eye = Vec3(18.0f * std::cos(t * 0.2f), 18.0f * std::sin(t * 0.2f), 9.0f);
  camera->viewDirty = true;
  camera->UpdateMatrices();

  GfxLight sun;
  sun.type = GFX_LIGHT_DIRECTIONAL;
  sun.direction = Vec3Normalize(Vec3(-0.4f, 0.3f, -0.85f));
  sun.diffuse = Vec4(0.55f, 0.55f, 0.5f, 1.0f);
  render.AddLight(sun);
  GfxLight lamp;
  lamp.type = GFX_LIGHT_POINT;
  lamp.position = Vec3(7.0f * std::cos(t * 0.9f), 7.0f * std::sin(t * 0.9f), 2.5f);
  lamp.diffuse = Vec4(1.0f, 0.55f, 0.15f, 1.0f);
  lamp.range = 9.0f;
  lamp.attenuation0 = 0.3f;
  lamp.attenuation1 = 0.12f;
  render.AddLight(lamp);

  for (const Part& part : sceneParts) {
    part.material->AddToQueue(part.batch.Get());
  }
  banner.material->AddToQueue(banner.batch.Get());
  const CPAVIPlayer* player = CPAVIPlayer::GetInstance();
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
  // Fade in over the first 1.5 seconds, then every 12 seconds dip to black
  // and back within a second and a half.
  const double since = time - sceneStart;
  double level = 1.0;
  if (since < 1.5) {
    level = since / 1.5;
  } else {
    const double cycle = std::fmod(since - 1.5, 12.0);
    if (cycle > 10.5) {
      level = std::fabs(cycle - 11.25) / 0.75;
    }
  }
  render.SetFade(static_cast<float>(level));
}
