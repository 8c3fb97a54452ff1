#pragma once
// The ordinary mesh of one game-object node: level geometry, car parts,
// shots, pick-ups, interface models.
//
// The mesh is kept in the owner's model space and copied into world space
// when the owner has moved; the world copy is what a batched frame writes,
// passed through the object's texture animations. A buffered object (mode 1)
// is drawn from a cached mesh buffer with its own world matrix instead.
#include <memory>
#include <string>
#include <vector>

#include "Render/PSceneObject.h"
#include "Render/PTextureAnimation.h"

class CPRenderObject : public IPSceneObject {
 public:
  explicit CPRenderObject(CPGameObject* owner = nullptr);
  ~CPRenderObject() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPRenderObject"; }

  void SetMaterial(const CPRef<CPMaterial>& newMaterial) override { material = newMaterial; }

  int GetBuffered() const override { return bufferedMode; }
  void SetBuffered(int mode) override { bufferedMode = mode; }
  // What a batched frame gets: the world copy's vertices, and the indices
  // only when there is a world copy to point them at.
  int GetVertexCount() const override;
  int GetIndexCount() const override;
  void FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) override;
  CPRef<CPMaterial> GetMaterial() const override { return material; }
  const MeshBuffer* GetDrawnMeshBuffer() const override { return meshBuffer; }
  const Mat4* GetDrawnWorldMatrix() const override { return &worldMatrix; }
  void SetWorldMatrix(const Mat4& matrix) override { worldMatrix = matrix; }
  // Placed when its mesh is small and the buffer it is drawn from holds its
  // model (a buffer of the same name made from another model is drawn as it is).
  bool GetPlacedCounts(int& vertices, int& indexCount) const override;
  void FillPlaced(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) const override;
  // The most vertices an object of mode 1 may have to be placed in the
  // shared buffer: moving them costs less than a draw call up to about this.
  static constexpr int kMostPlacedVertices = 256;

  // Moves the model vertices into world space with the owner's world matrix
  // (positions and normals only; the normals are not renormalised).
  void TransformVertices();

  // Makes this object a copy of the source, with clones of its texture
  // animations (the ones held before are deleted). The owner is kept: the
  // copy belongs to the node that made it.
  void CopyFrom(const CPRef<CPRenderObject>& source);

  // Takes the animation over; a null one is ignored.
  void AddVertexEffect(std::unique_ptr<CPTexAnim> effect);
  // Turns the object into a buffered one drawn from the mesh buffer of that
  // name (made from the model vertices at the first request); the world copy
  // is no longer needed. False when no buffer could be had.
  bool MakeBuffered(const std::string& name);

  bool hasVertexEffects = false;
  std::vector<std::unique_ptr<CPTexAnim>> vertexEffects;
  std::vector<Vertex48> modelVertices;
  std::vector<uint16_t> indices;
  std::vector<Vertex48> worldVertices;
  CPRef<CPMaterial> material;
  int bufferedMode = SCENE_BATCHED;
  Mat4 worldMatrix;
  std::string bufferName;
  const MeshBuffer* meshBuffer = nullptr;
};
