#pragma once
// Geometry built in code (the demo scene, the demo models): Vertex48
// vertices and 16-bit indices, made of quads.
#include <cstdint>
#include <vector>

#include "Platform/GfxDevice.h"

struct MeshGeometry {
  std::vector<Vertex48> vertices;
  std::vector<uint16_t> indices;
};

// A quad facing along n, with u x v = -n: seen from the front its triangles
// run clockwise on screen, the winding that survives counter-clockwise
// culling. Texture coordinates run from 0 to uvScale across it.
inline void AddQuad(MeshGeometry& g, const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& normal,
                    float uvScale, uint32_t colour) {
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
  for (uint16_t index : {0, 1, 2, 0, 2, 3}) {
    g.indices.push_back(static_cast<uint16_t>(first + index));
  }
}

// A screen rectangle in pixels for the 2-D layers (the 2-D camera maps pixels
// straight to the screen, origin at the top left); the texture runs from its
// top left corner to (uRight, vBottom).
inline void AddScreenRect(MeshGeometry& g, float left, float top, float right, float bottom, float uRight,
                          float vBottom) {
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
  for (uint16_t index : {0, 1, 2, 0, 2, 3}) {
    g.indices.push_back(static_cast<uint16_t>(first + index));
  }
}
