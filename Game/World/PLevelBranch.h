#pragma once
// The level's spatial tree: the loaded world objects (the models of the level
// file and the terrain tiles) in a binary tree of axis-aligned boxes, built
// once when the level loads and never rebuilt.
//
// It answers four questions: what the camera can see (queued for drawing),
// what is near enough to the player to run (scripts, animations, bodies),
// what a segment hits first, and what a sphere touches. Every branch, inner
// or leaf, keeps the objects and node lists of everything below it; only the
// leaves act on them.
#include <string>
#include <vector>

#include "Core/BoundingBox.h"
#include "Core/MMObject.h"
#include "Platform/Maths.h"

class CPGameObject;
class CPPerspectiveCamera;
struct CPRayQuery;

class CPLevelBranch : public IPMMObject {
 public:
  // An empty branch: no objects, no children, inactive, and a box that no
  // walk or query meets.
  CPLevelBranch();
  ~CPLevelBranch() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPLevelBranch"; }

  // Takes the object trees (their root nodes), their box and their nodes:
  // group roots are skipped, static mesh nodes drawn with their shadow, all
  // others drawn plainly and deactivated at the end. An empty vector leaves
  // the box and the node lists as they were.
  void SetObjects(const std::vector<CPRef<CPGameObject>>& newObjects);
  // Splits the branch on the longest spread of the objects' render-box
  // centres (x before y before z on ties), the objects beyond the midpoint
  // going left and the rest right, down to leaves that cannot be split.
  void Build(int depth);

  // Activates the leaves within the square reach of (x, y) and releases
  // those that left it; a leaf acts only when it changes.
  void UpdateActivity(float x, float y, float radius);
  // Queues the nodes of every leaf the camera can see.
  void Render(const CPPerspectiveCamera& camera);
  // The nearest hit of the query's segment with the tree's objects.
  bool IntersectRay(CPRayQuery& query);
  // Appends every object whose collision box touches the sphere.
  void CollectInSphere(const Vec3& centre, float radius, std::vector<CPRef<CPGameObject>>& list) const;
  // Deactivates every node of dynamicNodes; the active flags stay.
  void DeactivateObjects();

  bool IsLeaf() const { return !left; }
  bool IsEmpty() const { return objects.empty(); }

  // The union of the objects' render boxes when they were set.
  CPAabb box;
  CPRef<CPLevelBranch> left;
  CPRef<CPLevelBranch> right;
  std::vector<CPRef<CPGameObject>> objects;
  std::vector<CPRef<CPGameObject>> dynamicNodes;
  std::vector<CPRef<CPGameObject>> staticNodes;
  bool active = false;

  // The priority at which activated objects run their tasks.
  static constexpr int TASK_PRIORITY = 200;
};
