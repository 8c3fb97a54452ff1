/*
 * Collects debug lines and boxes through a frame and draws them as screen-space quads.
 * AddDebugLine and AddDebugBox append to one function-static set of lists. DrawDebugLists projects
 * each segment with the given view-projection, draws it and empties the lists, so each item shows
 * once. InstallDebugDrawing hooks that draw into the renderer, using the camera of the last layer
 * at or before the debug layer that has one.
 */
#include "Render/PDebugDraw.h"

#include <cmath>

#include "Render/PCamera.h"
#include "Render/PRender.h"

namespace {

struct DebugLists {
  std::vector<Vertex48> lineVertices;
  bool linesPending = false;
  std::vector<CPObb> boxes;
};

// A function-local static, made on first use.
DebugLists& Lists() {
  static DebugLists lists;
  return lists;
}

constexpr uint32_t kBoxColour = 0xFF00FF00u;
constexpr float kHalfWidth = 0.75f;

// The point in pixels (x right, y down) and its depth; false behind the eye.
bool Project(const Vec3& p, const Mat4& m, int width, int height, Vec3& screen) {
  // The point is treated as a row vector (x, y, z, 1) times the matrix.
  const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  const float z = p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2];
  const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  // Rejects points at or behind the eye, and a NaN w as well.
  if (!(w > 1e-6f)) {
    return false;
  }
  // Maps -1..1 to pixels with y flipped: on a width of 800, x/w of 0 gives 400, and y/w of 1 gives
  // row 0.
  screen = Vec3((x / w + 1.0f) * 0.5f * static_cast<float>(width), (1.0f - y / w) * 0.5f * static_cast<float>(height),
                z / w);
  return std::isfinite(screen.x) && std::isfinite(screen.y);
}

bool DrawLine(IGfxDevice& device, const Vertex48& a, const Vertex48& b, const Mat4& viewProjection) {
  Vec3 p0;
  Vec3 p1;
  if (!Project(a.position, viewProjection, device.GetWidth(), device.GetHeight(), p0) ||
      !Project(b.position, viewProjection, device.GetWidth(), device.GetHeight(), p1)) {
    return false;
  }
  float dx = p1.x - p0.x;
  float dy = p1.y - p0.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // A segment that is almost a point gets the +x direction, avoiding a division by zero while
  // still drawing a 1.5-pixel quad.
  if (length > 1e-4f) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1.0f;
    dy = 0.0f;
  }
  // Across the line, half a line width each way.
  const float nx = -dy * kHalfWidth;
  const float ny = dx * kHalfWidth;
  GfxScreenVertex quad[4];
  // The first two vertices sit at p0 and the last two at p1, which is why the colour below
  // switches at index 2.
  const float xs[4] = {p0.x + nx, p0.x - nx, p1.x + nx, p1.x - nx};
  const float ys[4] = {p0.y + ny, p0.y - ny, p1.y + ny, p1.y - ny};
  for (int i = 0; i < 4; ++i) {
    quad[i].x = xs[i];
    quad[i].y = ys[i];
    quad[i].z = 0.0f;
    quad[i].rhw = 1.0f;
    quad[i].colour = i < 2 ? a.diffuse : b.diffuse;
  }
  GfxRenderState state;
  // Depth test and write are off so debug lines draw over the scene.
  state.zEnable = false;
  state.zWrite = false;
  state.lighting = false;
  state.cull = GfxCull::None;
  device.DrawScreenQuad(quad, state);
  return true;
}

}  // namespace

void AddDebugLine(const Vec3& a, const Vec3& b, uint32_t colour) {
  Vertex48 start;
  start.position = a;
  start.diffuse = colour;
  Vertex48 end = start;
  end.position = b;
  Lists().lineVertices.push_back(start);
  Lists().lineVertices.push_back(end);
  Lists().linesPending = true;
}

void AddDebugBox(const CPObb& box) { Lists().boxes.push_back(box); }

size_t GetDebugLineVertexCount() { return Lists().lineVertices.size(); }

size_t GetDebugBoxCount() { return Lists().boxes.size(); }

// Edges 0-7 trace the two four-corner rings of box.corners, and edges 8-11 join ring to ring.
void BuildBoxLines(const CPObb& box, Vertex48 (&vertices)[24]) {
  static constexpr int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                        {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  for (int edge = 0; edge < 12; ++edge) {
    for (int end = 0; end < 2; ++end) {
      const Vec4& corner = box.corners[kEdges[edge][end]];
      Vertex48& vertex = vertices[edge * 2 + end];
      vertex = Vertex48();
      vertex.position = Vec3(corner.x, corner.y, corner.z);
      vertex.normal = Vec3(0, 0, 0);
      vertex.diffuse = kBoxColour;
      vertex.specular = 0;
      vertex.tex0 = Vec2(0, 0);
      vertex.tex1 = Vec2(0, 0);
    }
  }
}

int DrawDebugLists(IGfxDevice& device, const Mat4& viewProjection) {
  DebugLists& lists = Lists();
  int drawn = 0;
  if (lists.linesPending) {
    // Steps through vertex pairs; AddDebugLine always pushes two at a time.
    for (size_t i = 0; i + 1 < lists.lineVertices.size(); i += 2) {
      drawn += DrawLine(device, lists.lineVertices[i], lists.lineVertices[i + 1], viewProjection) ? 1 : 0;
    }
    lists.lineVertices.clear();
    lists.linesPending = false;
  }
  for (const CPObb& box : lists.boxes) {
    Vertex48 vertices[24];
    BuildBoxLines(box, vertices);
    for (int i = 0; i < 24; i += 2) {
      drawn += DrawLine(device, vertices[i], vertices[i + 1], viewProjection) ? 1 : 0;
    }
  }
  // Boxes are cleared on every call, while lines are cleared only when pending; anything added
  // after this call waits for the next draw.
  lists.boxes.clear();
  return drawn;
}

void InstallDebugDrawing(CPRender& render) {
  CPRender* target = &render;
  // Captures a raw pointer to the renderer, so the hook must not run after the renderer is gone.
  render.SetDebugListsHook([target]() {
    IGfxDevice* device = target->GetDevice();
    if (device == nullptr) {
      return;
    }
    const CPBaseCamera* camera = nullptr;
    for (const auto& [number, layer] : target->GetRenderQueue()) {
      // Stops at the first layer numbered above DEBUG_LAYER; the camera kept is the last one seen
      // before that point.
      if (number > DEBUG_LAYER) {
        break;
      }
      if (layer.camera) {
        camera = layer.camera.Get();
      }
    }
    // With no camera nothing is drawn and the lists are kept for a later call.
    if (camera != nullptr) {
      DrawDebugLists(*device, camera->GetViewMatrix() * camera->GetProjectionMatrix());
    }
  });
}
