#pragma once
// A game-object node that draws geometry made in code (the demo scenes'
// grounds, crates, signs and screen panels).
#include <string>

#include "Core/MMObject.h"
#include "Render/MeshGeometry.h"

class CPGameObject;
class CPMaterial;

// A new node holding a render object made of the geometry, in the node's own
// space, drawn with the material. Its world matrix is built at the node's
// (or its parent's) next UpdateTransform.
CPRef<CPGameObject> MakeGeometryNode(const std::string& name, const MeshGeometry& geometry,
                                     const CPRef<CPMaterial>& material);
