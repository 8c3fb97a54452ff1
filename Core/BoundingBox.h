#pragma once
// Boxes for hit tests and culling.
//
// CPObb is the oriented box of one model part: a centre and half extents in the
// part's own space, placed in the world by worldMatrix. Update derives its eight
// world corners, six face planes and the axis-aligned world box around them;
// rays are tested against its faces.
//
// CPAabb is an axis-aligned box value built from oriented boxes or other boxes;
// segments and spheres are tested against it.
#include <span>

#include "Platform/Maths.h"

class CPObb {
 public:
  // Corners go round the -z face, (-,-), (+,-), (+,+), (-,+) in x and y,
  // then round the +z face in the same order.
  static constexpr int CORNER_COUNT = 8;
  static constexpr int FACE_COUNT = 6;

  // Faces in order -z, +x, +y, -x, -y, +z. planeCorners are the P, Q, R of
  // each face's plane; the two triangles cover the face for the ray test.
  struct FaceCorners {
    int planeCorners[3];
    int triangle1[3];
    int triangle2[3];
  };
  static constexpr FaceCorners FACES[FACE_COUNT] = {
      {{0, 1, 2}, {0, 1, 2}, {0, 2, 3}},  // -z
      {{1, 5, 6}, {1, 5, 6}, {1, 2, 6}},  // +x
      {{2, 6, 7}, {2, 6, 7}, {2, 7, 3}},  // +y
      {{3, 7, 4}, {3, 4, 7}, {3, 4, 0}},  // -x
      {{0, 4, 5}, {0, 4, 5}, {0, 5, 1}},  // -y
      {{5, 4, 7}, {4, 5, 6}, {4, 6, 7}},  // +z
  };

  // A box of zero size at the origin, to be given its size later.
  CPObb() = default;
  // Copies centre and half extents; the matrices start as identity. Corners,
  // planes and world box stay zero until Update.
  CPObb(const Vec4& centre, const Vec4& halfExtents);
  CPObb(const CPObb&) = default;
  CPObb& operator=(const CPObb&) = default;
  virtual ~CPObb() = default;

  virtual const char* GetClassName() const { return "CPObb"; }

  // Rebuilds corners, planes and world box from worldMatrix. Half extents
  // below 0.001 are raised to 0.001 first, so a flat box still has faces.
  void Update();

  // Nearest face hit of the ray origin + t * direction with 0 <= t < nearest.
  // On a hit, nearest becomes t and plane the face's plane, and the result is
  // true; otherwise both are left as they were. So a caller passes the ray's
  // length, or its best hit so far, and gets only nearer hits. A ray that
  // starts inside the box hits nothing.
  bool IntersectRay(const Vec3& origin, const Vec3& direction, float& nearest, Plane& plane) const;

  Vec4 centre;
  Vec4 halfExtents;
  // Kept for the owner; not used by the box itself.
  Mat4 ownerMatrix;
  // World corners (w = 1) after Update.
  Vec4 corners[CORNER_COUNT];
  // World face planes after Update, normal = (R - P) x (Q - P), not normalised.
  // For a world matrix without reflection the normals point out of the box.
  Plane planes[FACE_COUNT];
  // Per-axis minimum and maximum of the world corners.
  Vec3 worldMin;
  Vec3 worldMax;
  // Written by the owner before Update: the placement in the world.
  Mat4 worldMatrix;
  // The box's placement within its node; the owner multiplies it by the node's
  // world matrix to get worldMatrix.
  Mat4 localMatrix;
};

class CPAabb {
 public:
  // Centre and half size from minimum and maximum.
  void UpdateCentre();

  // Minimum and maximum over the boxes' world boxes, then UpdateCentre. No
  // boxes give an empty box (minimum 1e6, maximum -1e6 on every axis) that any
  // Union or Merge replaces; centre and half size are then left as they were.
  void SetFromObbs(std::span<const CPObb> boxes);

  // Grows to include the other box, then UpdateCentre.
  void Union(const CPAabb& other);

  // Grows minimum and maximum to include the other box; centre and half size
  // are left as they were.
  void Merge(const CPAabb& other);

  // Minimum and maximum of the box's world box; centre and half size are left
  // as they were.
  void SetFromObb(const CPObb& box);

  // Grows minimum and maximum to include the eight corners of this box
  // projected by the shadow matrix (with the divide by w), so that the box
  // covers the object's shadow. Corners that project to infinity are skipped.
  // Centre and half size are left as they were.
  void IncludeShadow(const Mat4& shadowMatrix);

  // Separating-axis test of the segment from start along a unit direction for
  // length. Touching counts as meeting. Uses centre and half size.
  bool IntersectsSegment(const Vec3& start, const Vec3& direction, float length) const;

  // Whether the sphere reaches the box: the squared distance from the centre
  // to the box (0 inside) is at most the squared radius. Uses minimum and maximum.
  bool IntersectsSphere(const Vec3& sphereCentre, float radius) const;

  Vec3 centre;
  Vec3 minimum;
  Vec3 maximum;
  Vec3 halfSize;
};
