// Debug lines and boxes: the box's edges in order, and the lists drawn over
// everything in plain colours, then emptied.
#include <gtest/gtest.h>

#include "Platform/RecordingDevice.h"
#include "Render/PDebugDraw.h"

namespace {

// The world matrix is set before Update, and the tests read box.corners only after that call, so
// the corners sit around the given centre.
CPObb UnitBox(const Vec3& centre) {
  CPObb box(Vec4(0, 0, 0, 1), Vec4(0.1f, 0.1f, 0.1f, 0));
  box.worldMatrix = MatrixTranslation(centre);
  box.Update();
  return box;
}

TEST(DebugDrawTest, BoxLinesFollowTheTwelveEdges) {
  const CPObb box = UnitBox(Vec3(0, 0, 0));
  Vertex48 vertices[24];
  BuildBoxLines(box, vertices);
  // Each pair of entries is one line. The first pairs trace the ring 0-1-2-3-0, the next trace the
  // ring 4-5-6-7-4, and the last four join corner i to corner i+4.
  const int ends[24] = {0, 1, 1, 2, 2, 3, 3, 0, 4, 5, 5, 6, 6, 7, 7, 4, 0, 4, 1, 5, 2, 6, 3, 7};
  for (int i = 0; i < 24; ++i) {
    const Vec4& corner = box.corners[ends[i]];
    EXPECT_FLOAT_EQ(vertices[i].position.x, corner.x) << "line end " << i;
    EXPECT_FLOAT_EQ(vertices[i].position.z, corner.z) << "line end " << i;
    EXPECT_EQ(vertices[i].diffuse, 0xFF00FF00u) << "boxes are opaque green";
  }
}

TEST(DebugDrawTest, ListsAreDrawnWithoutDepthAndEmptied) {
  // The recording device is 200 by 100 and keeps each drawn line as one screen quad, with its
  // vertices and render state.
  CPRecordingDevice device(200, 100);
  for (float x : {-0.5f, 0.0f, 0.5f}) {
    AddDebugBox(UnitBox(Vec3(x, 0, 0.5f)));
  }
  AddDebugLine(Vec3(-0.5f, -0.5f, 0.5f), Vec3(0.5f, 0.5f, 0.5f), 0xFFFF0000u);
  // The identity as view and projection: x and y in -1..1 cover the screen.
  EXPECT_EQ(DrawDebugLists(device, Mat4()), 1 + 3 * 12) << "one line and twelve per box";
  ASSERT_EQ(device.screenQuads.size(), 37u);
  EXPECT_EQ(device.screenQuads[0].vertices[0].colour, 0xFFFF0000u) << "the line first, in its colour";
  EXPECT_NEAR(device.screenQuads[0].vertices[0].x, 50.0f, 1.0f) << "x -0.5 is a quarter across";
  EXPECT_NEAR(device.screenQuads[0].vertices[0].y, 75.0f, 1.0f) << "y -0.5 is three quarters down";
  for (const auto& quad : device.screenQuads) {
    EXPECT_FALSE(quad.state.zEnable) << "drawn over everything regardless of depth";
    EXPECT_FALSE(quad.state.lighting);
  }
  // Drawing empties both lists, so a second call draws nothing.
  EXPECT_EQ(GetDebugLineVertexCount(), 0u);
  EXPECT_EQ(GetDebugBoxCount(), 0u);
  EXPECT_EQ(DrawDebugLists(device, Mat4()), 0) << "nothing left for the next frame";
}

}  // namespace
