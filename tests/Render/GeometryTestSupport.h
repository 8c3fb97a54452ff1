#pragma once
// Game objects with render objects, sprites and lights, for the tests of
// the geometry path.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/World/PGameObject.h"
#include "Render/PLight.h"
#include "Render/PRenderObject.h"
#include "Render/PSprite.h"

// A node holding a render object of `vertices` vertices (a fan of triangles
// over them), its world copy filled as the model loader leaves it.
inline CPRef<CPGameObject> MakeMeshNode(const std::string& name, const CPRef<CPMaterial>& material, int vertices = 4) {
  CPRef<CPGameObject> node(new CPGameObject(name));
  CPRef<CPRenderObject> mesh(new CPRenderObject(node.Get()));
  for (int i = 0; i < vertices; ++i) {
    Vertex48 vertex;
    vertex.position = Vec3(static_cast<float>(i), 0.0f, 0.0f);
    vertex.normal = Vec3(0.0f, 0.0f, 1.0f);
    vertex.tex0 = Vec2(static_cast<float>(i) * 0.25f, 0.0f);
    mesh->modelVertices.push_back(vertex);
  }
  for (int i = 1; i + 1 < vertices; ++i) {
    mesh->indices.push_back(0);
    mesh->indices.push_back(static_cast<uint16_t>(i));
    mesh->indices.push_back(static_cast<uint16_t>(i + 1));
  }
  mesh->worldVertices = mesh->modelVertices;
  mesh->SetMaterial(material);
  node->renderKind = RENDER_KIND_OBJECT;
  node->renderObject = CPRef<IPMMObject>(mesh.Get());
  return node;
}

inline CPRenderObject* MeshOf(const CPRef<CPGameObject>& node) {
  return dynamic_cast<CPRenderObject*>(node->renderObject.Get());
}

inline CPRef<CPGameObject> MakeLightNode(const std::string& name, const Vec3& position) {
  CPRef<CPGameObject> node(new CPGameObject(name));
  CPRef<CPLight> light(new CPLight());
  light->owner = node.Get();
  light->light.type = GFX_LIGHT_POINT;
  light->light.range = 5.0f;
  light->light.diffuse = Vec4(1.0f, 0.5f, 0.25f, 1.0f);
  node->renderKind = RENDER_KIND_LIGHT;
  node->renderObject = CPRef<IPMMObject>(light.Get());
  node->SetPosition(position);
  node->UpdateTransform();
  return node;
}
