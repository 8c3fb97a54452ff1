#pragma once
// Debug drawing: lines and oriented boxes that the render task draws over the
// scene after layer 20, in plain colours, with no depth test or lighting.
// Anything may add to the lists during a frame; drawing empties them.
#include <cstdint>
#include <vector>

#include "Core/BoundingBox.h"
#include "Platform/GfxDevice.h"

class CPRender;

// Queues a line from a to b in the colour (ARGB).
void AddDebugLine(const Vec3& a, const Vec3& b, uint32_t colour);
// Queues a box, drawn green from its eight world corners (as of its last Update).
void AddDebugBox(const CPObb& box);
size_t GetDebugLineVertexCount();
size_t GetDebugBoxCount();

// The 24 line ends of a box's twelve edges, in pairs: the -z face round, the
// +z face round, then the four edges between them; opaque green, normal,
// specular and texture coordinates zero.
void BuildBoxLines(const CPObb& box, Vertex48 (&vertices)[24]);

// Draws the pending lines, then the boxes, through the camera's view and
// projection, each line a thin screen-space quad; empties both lists.
// Returns the number of lines drawn.
int DrawDebugLists(IGfxDevice& device, const Mat4& viewProjection);

// Makes the render task draw the lists after layer 20, through the camera of
// the last layer up to 20 that has one.
void InstallDebugDrawing(CPRender& render);
