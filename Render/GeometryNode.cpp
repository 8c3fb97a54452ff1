/*
 * Wraps geometry made in code in a new node whose render object holds the mesh and its material.
 */
#include "Render/GeometryNode.h"

#include "Game/World/PGameObject.h"
#include "Render/PMaterialManager.h"
#include "Render/PRenderObject.h"

CPRef<CPGameObject> MakeGeometryNode(const std::string& name, const MeshGeometry& geometry,
                                     const CPRef<CPMaterial>& material) {
  CPRef<CPGameObject> node(new CPGameObject(name));
  CPRef<CPRenderObject> mesh(new CPRenderObject(node.Get()));
  // Both vertex sets start equal to the geometry, in the node's own space, and share its indices.
  mesh->modelVertices = geometry.vertices;
  mesh->worldVertices = geometry.vertices;
  mesh->indices = geometry.indices;
  mesh->SetMaterial(material);
  node->renderKind = RENDER_KIND_OBJECT;
  node->renderObject = CPRef<IPMMObject>(mesh.Get());
  return node;
}
