// The level's border: walls that nobody sees, standing in the physics along
// the level's edges (where the fog stands), so that neither the car nor
// anything pushed or steered about can leave the ground; and the ground
// drawn on past the edges, so that a camera looking out over the fog sees
// the land go on into the haze rather than a black void.
#include <algorithm>
#include <cmath>

#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Physics/PPhysicData.h"
#include "Physics/PPhysics.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PRenderObject.h"

namespace {

// Taller than anything that could be thrown at or over them.
constexpr float WALL_HEIGHT = 40.0f;
// Each side is built of pieces this long, so that no triangle of the
// simulator's terrain is a long sliver; a side of a huge level takes
// longer pieces, at most MOST_PIECES of them, so that its four corners each
// fit the mesh's 16-bit indices.
constexpr float WALL_PIECE = 10.0f;
constexpr int MOST_PIECES = 4000;

// How far the ground is drawn on past each edge: the camera, tilted 40
// degrees and backed off as the car speeds up, sees at most about 85 units
// ahead of its eye, and its eye may stand some 25 units behind a car at
// the wall.
constexpr float OUTER_GROUND = 120.0f;
// The ground tiles' own size: their detail textures repeat this often.
constexpr float TILE_SIZE = 10.0f;
constexpr int TERRAIN_LAYER = 18;
// The ground's slab, as deep as the tiles' own, under its face.
constexpr float SLAB_DEPTH = 1.0f;
constexpr int MODEL_LAYER = 20;

// Appends the upright quad from a to b, WALL_HEIGHT tall, to the mesh.
void AddWallPiece(CPRenderObject& mesh, const Vec3& a, const Vec3& b) {
  const uint16_t first = static_cast<uint16_t>(mesh.modelVertices.size());
  for (const Vec3& corner : {a, b, b + Vec3(0.0f, 0.0f, WALL_HEIGHT), a + Vec3(0.0f, 0.0f, WALL_HEIGHT)}) {
    Vertex48 vertex;
    vertex.position = corner;
    mesh.modelVertices.push_back(vertex);
  }
  for (const int index : {0, 1, 2, 0, 2, 3}) {
    mesh.indices.push_back(static_cast<uint16_t>(first + index));
  }
}

// Appends one side from a to b, in pieces.
void AddWall(CPRenderObject& mesh, const Vec3& a, const Vec3& b) {
  const float length = Vec3Length(b - a);
  const int pieces = std::clamp(static_cast<int>(std::ceil(length / WALL_PIECE)), 1, MOST_PIECES);
  for (int i = 0; i < pieces; ++i) {
    const float from = static_cast<float>(i) / static_cast<float>(pieces);
    const float to = static_cast<float>(i + 1) / static_cast<float>(pieces);
    AddWallPiece(mesh, a + (b - a) * from, a + (b - a) * to);
  }
}

}  // namespace

void CPLevel::BuildBorderWalls() {
  CPPhysics* physics = CPPhysics::GetInstance();
  if (physics == nullptr || !std::isfinite(sizeX) || !std::isfinite(sizeY) || !(sizeX > 0.0f) || !(sizeY > 0.0f)) {
    return;
  }
  CPRef<CPGameObject> walls(new CPGameObject("border"));
  walls->renderKind = RENDER_KIND_OBJECT;
  CPRef<CPRenderObject> mesh(new CPRenderObject(walls.Get()));
  const float hx = sizeX * 0.5f;
  const float hy = sizeY * 0.5f;
  const Vec3 corners[5] = {Vec3(-hx, -hy, 0.0f), Vec3(hx, -hy, 0.0f), Vec3(hx, hy, 0.0f), Vec3(-hx, hy, 0.0f),
                           Vec3(-hx, -hy, 0.0f)};
  for (int side = 0; side < 4; ++side) {
    AddWall(*mesh, corners[side], corners[side + 1]);
  }
  mesh->worldVertices = mesh->modelVertices;
  walls->renderObject = CPRef<IPMMObject>(mesh.Get());
  walls->UpdateTransform();
  physics->AddTerrainMesh(mesh);
}

void CPLevel::BuildOuterGround(const std::string& levelName) {
  CPModelLoader* loader = CPModelLoader::GetInstance();
  if (loader == nullptr || !std::isfinite(sizeX) || !std::isfinite(sizeY) || !(sizeX > 0.0f) || !(sizeY > 0.0f)) {
    return;
  }
  // The level's own ground material: its colour map is stretched out from
  // the level's edge, so the land runs on in the colours it ends in.
  const CPRef<CPMaterial> material = GroundMaterial(levelName);
  const float hx = sizeX * 0.5f;
  const float hy = sizeY * 0.5f;
  const float far = OUTER_GROUND;
  // Four strips round the level: north and south the whole width with the
  // corners, east and west between them.
  const Vec2 strips[4][2] = {{Vec2(-hx - far, hy), Vec2(hx + far, hy + far)},
                             {Vec2(-hx - far, -hy - far), Vec2(hx + far, -hy)},
                             {Vec2(hx, -hy), Vec2(hx + far, hy)},
                             {Vec2(-hx - far, -hy), Vec2(-hx, hy)}};
  for (const auto& strip : strips) {
    CPRef<CPGameObject> ground = loader->LoadModel("land.rdf", MODEL_LAYER);
    auto* mesh = ground ? dynamic_cast<CPRenderObject*>(ground->renderObject.Get()) : nullptr;
    if (mesh == nullptr) {
      continue;
    }
    ground->name = "outer_ground";
    // Nothing stands on it (the walls keep everything off), but shots
    // that fly over the border strike it as they strike the level's ground.
    ground->physics = nullptr;
    ground->SetScript(nullptr);
    mesh->SetMaterial(material);
    mesh->SetBuffered(SCENE_BATCHED);
    mesh->meshBuffer = nullptr;
    // The tile's corners are stretched to the strip's.
    for (Vertex48& vertex : mesh->modelVertices) {
      const float x = vertex.position.x > 0.0f ? strip[1].x : strip[0].x;
      const float y = vertex.position.y > 0.0f ? strip[1].y : strip[0].y;
      vertex.position = Vec3(x, y, 0.0f);
      vertex.tex1 = Vec2(x / TILE_SIZE, -y / TILE_SIZE);
      vertex.tex0 = Vec2((hx + std::clamp(x, -hx, hx)) / sizeX, 1.0f - (hy + std::clamp(y, -hy, hy)) / sizeY);
    }
    mesh->worldVertices = mesh->modelVertices;
    const Vec2 centre = (strip[0] + strip[1]) * 0.5f;
    const Vec2 half = (strip[1] - strip[0]) * 0.5f;
    ground->SetBoundingData(CPObb(Vec4(centre.x, centre.y, 0.0f, 1.0f), Vec4(half.x, half.y, 0.01f, 0.0f)));
    ground->partBoxes.assign(1, CPObb(Vec4(centre.x, centre.y, -SLAB_DEPTH * 0.5f, 1.0f),
                                      Vec4(half.x, half.y, SLAB_DEPTH * 0.5f, 0.0f)));
    ground->dirty = true;
    ground->UpdateTransform();
    staticObjects.push_back(ground);
  }
}
