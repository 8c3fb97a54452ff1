#pragma once
// A segment query of the world: what a segment from origin along a unit
// direction for length hits first.
//
// The caller fills origin, direction, length and, when the shooter must not
// hit itself, ignored. Every object the segment is tested against may shorten
// length to a nearer hit and record itself, so after the query the record
// holds the nearest hit whatever the order of testing.
#include "Core/MMObject.h"
#include "Platform/Maths.h"

class CPGameObject;

struct CPRayQuery {
  // Skipped with its whole subtree (normally the shooter); null for none.
  CPRef<CPGameObject> ignored;
  // The node hit last, which is the nearest; null when nothing was hit.
  CPRef<CPGameObject> hitObject;
  // The node that speaks for hitObject: its nearest ancestor with a script,
  // or its root.
  CPRef<CPGameObject> hitOwner;
  // Filled by the level's queries: origin + direction x length afterwards,
  // the point of impact or the segment's end.
  Vec3 hitPoint;
  // In: the segment's length. Out: the distance to the nearest hit
  // (unchanged when nothing was hit).
  float length = 0.0f;
  // The plane of the box face hit (outward normal and offset).
  Plane hitPlane;
  Vec3 origin;
  Vec3 direction;
};
