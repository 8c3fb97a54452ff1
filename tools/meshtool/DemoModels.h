#pragma once
// The demo's models, built from boxes and prisms so that every build makes
// the same bytes. The model tool writes them into the game folder; the
// benchmarks load the very same models. The car, the crate and the platform
// take their sizes and masses from the physics demo, so the scene loaded from
// them behaves like the one built in code.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Render/MeshGeometry.h"
#include "Render/PAnimationFileWriter.h"
#include "Render/PMeshFileWriter.h"
#include "tests/support/PhysicsDemo.h"
#include "tools/texgen/CarAtlas.h"

namespace demo_models {

constexpr float kPi = 3.14159265f;

using Geometry = MeshGeometry;

// An axis-aligned box of the given half extents around centre.
inline void AddBox(Geometry& g, const Vec3& centre, const Vec3& half, uint32_t colour = 0xFFFFFFFFu) {
  const Vec3 axes[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  const float halves[3] = {half.x, half.y, half.z};
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign = -1; sign <= 1; sign += 2) {
      const Vec3 n = axes[axis] * static_cast<float>(sign);
      Vec3 u = axes[(axis + 1) % 3] * halves[(axis + 1) % 3];
      Vec3 v = axes[(axis + 2) % 3] * halves[(axis + 2) % 3];
      if (Vec3Dot(Vec3Cross(u, v), n) > 0.0f) {
        std::swap(u, v);
      }
      AddQuad(g, centre + n * halves[axis], u, v, n, 1.0f, colour);
    }
  }
}

// A box shape record: sizes A (x), B (height, z), C (y); its z is the bottom.
inline ShapeRecord BoxShape(const Vec3& bottomCentre, float width, float height, float length, float massHundredths) {
  ShapeRecord shape;
  shape.kind = 0;
  shape.sizeA = width;
  shape.sizeB = height;
  shape.sizeC = length;
  shape.position = bottomCentre;
  shape.mass = massHundredths;
  return shape;
}

inline MeshFile MakeBoxMesh(const Vec3& size) {
  MeshNode node;
  node.name = "box";
  Geometry g;
  const Vec3 half = size * 0.5f;
  AddBox(g, Vec3(0, 0, half.z), half);
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  node.boxes.push_back({Vec4(0, 0, half.z, 1), Vec4(half.x, half.y, half.z, 0)});
  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(node));
  return mesh;
}

// The game lights model faces with their material's colour and the loader
// repaints every vertex colour, so in the game a part's tone comes from its
// texture; the vertex colours only tell the parts apart where the models are
// drawn unlit. A face whose corners all sample this texel, the dark frame
// round each face of demo_crate.tga (128 x 128, painted by tools/texgen),
// shows that one tone.
constexpr Vec2 kCrateFrameTexel(4.5f / 128.0f, 64.5f / 128.0f);

// A rectangle of texture coordinates: where the picture's left, top, right
// and bottom edges fall. A rectangle with u0 > u1 shows its picture mirrored.
struct UvRect {
  float u0;
  float v0;
  float u1;
  float v1;
};

inline UvRect Mirrored(const UvRect& rect) {
  return {rect.u1, rect.v0, rect.u0, rect.v1};
}

// A region of the car's texture (tools/texgen/CarAtlas.h) as coordinates;
// the fractions pick a part of it, 0 to 1 from its left and top.
inline UvRect AtlasUv(const car_atlas::Region& region, float left = 0.0f, float top = 0.0f, float right = 1.0f,
                      float bottom = 1.0f) {
  const float size = static_cast<float>(car_atlas::kSize);
  const float x = static_cast<float>(region.x);
  const float y = static_cast<float>(region.y);
  const float width = static_cast<float>(region.width);
  const float height = static_cast<float>(region.height);
  return {(x + left * width) / size, (y + top * height) / size, (x + right * width) / size,
          (y + bottom * height) / size};
}

// A quad showing one picture, seen from outside with the picture's right
// along `right` and its top along `up` (both half extents). Its corners and
// triangles run as AddQuad's do, which needs right x up = -normal.
inline void AddPictureQuad(Geometry& g, const Vec3& centre, const Vec3& right, const Vec3& up, const Vec3& normal,
                           const UvRect& uv, uint32_t colour) {
  const uint16_t first = static_cast<uint16_t>(g.vertices.size());
  AddQuad(g, centre, right, up, normal, 1.0f, colour);
  const Vec2 corners[4] = {Vec2(uv.u0, uv.v1), Vec2(uv.u0, uv.v0), Vec2(uv.u1, uv.v0), Vec2(uv.u1, uv.v1)};
  for (int i = 0; i < 4; ++i) {
    g.vertices[first + i].tex0 = corners[i];
    g.vertices[first + i].tex1 = corners[i];
  }
}

// The pictures on a car part's box (the car faces -y, +x on its right).
// The front and back stand upright as seen from outside. The sides, top and
// bottom run along the car with the front at the picture's left edge, so
// one picture serves both sides (the right side's mirrored) and a long
// part's top carries on from its sides; the top's picture has the car's
// right at its top edge.
struct BoxPictures {
  UvRect side;
  UvRect front;
  UvRect back;
  UvRect top;
  UvRect bottom;
};

inline void AddPictureBox(Geometry& g, const Vec3& centre, const Vec3& half, const BoxPictures& pictures,
                          uint32_t colour) {
  const Vec3 alongX(half.x, 0.0f, 0.0f);
  const Vec3 alongY(0.0f, half.y, 0.0f);
  const Vec3 alongZ(0.0f, 0.0f, half.z);
  AddPictureQuad(g, centre + alongX, alongY * -1.0f, alongZ, Vec3(1, 0, 0), Mirrored(pictures.side), colour);
  AddPictureQuad(g, centre - alongX, alongY, alongZ, Vec3(-1, 0, 0), pictures.side, colour);
  AddPictureQuad(g, centre - alongY, alongX * -1.0f, alongZ, Vec3(0, -1, 0), pictures.front, colour);
  AddPictureQuad(g, centre + alongY, alongX, alongZ, Vec3(0, 1, 0), pictures.back, colour);
  AddPictureQuad(g, centre + alongZ, alongY, alongX, Vec3(0, 0, 1), pictures.top, colour);
  AddPictureQuad(g, centre - alongZ, alongY, alongX * -1.0f, Vec3(0, 0, -1), pictures.bottom, colour);
}

// One vertex of a face built by hand; returns its index.
inline uint16_t AddCorner(Geometry& g, const Vec3& position, const Vec3& normal, uint32_t colour, const Vec2& uv) {
  Vertex48 vertex;
  vertex.position = position;
  vertex.normal = normal;
  vertex.diffuse = colour;
  vertex.tex0 = uv;
  vertex.tex1 = uv;
  g.vertices.push_back(vertex);
  return static_cast<uint16_t>(g.vertices.size() - 1);
}

// A convex face fanned from its first corner, each corner with its own
// texture coordinates. The corners run so that (b - a) x (c - a) points
// along the outward normal, the way AddQuad's triangles run, so the face
// survives the game's culling.
inline void AddFlatFace(Geometry& g, const std::vector<Vec3>& corners, const std::vector<Vec2>& uvs,
                        const Vec3& normal, uint32_t colour) {
  const uint16_t first = static_cast<uint16_t>(g.vertices.size());
  for (size_t i = 0; i < corners.size(); ++i) {
    AddCorner(g, corners[i], normal, colour, uvs[i]);
  }
  for (size_t i = 1; i + 1 < corners.size(); ++i) {
    g.indices.push_back(first);
    g.indices.push_back(static_cast<uint16_t>(first + i));
    g.indices.push_back(static_cast<uint16_t>(first + i + 1));
  }
}

constexpr int kWheelSides = 12;
constexpr uint32_t kTreadDark = 0xFF1C1C1Cu;
constexpr uint32_t kTreadLight = 0xFF5A5A5Au;
constexpr uint32_t kHubColour = 0xFFB4B4B4u;

// A wheel round its node's z axis, the axle: a closed 12-sided prism of the
// demo's wheel radius and width centred on the node. The physics turns the
// node so that its z lies along the car's axle and spins it about z. Every
// sector of the rim shows one block of tread, and both faces show the wheel
// face picture, whose marks make the turning plain. The sectors' vertex
// colours alternate dark and lighter round a lighter hub, for drawing
// without the texture.
inline void AddWheel(Geometry& g) {
  const float radius = DEMO_WHEEL_RADIUS;
  const float hubRadius = 0.45f * DEMO_WHEEL_RADIUS;
  const float halfWidth = DEMO_WHEEL_WIDTH * 0.5f;
  const UvRect tread = AtlasUv(car_atlas::kTread);
  const UvRect wheelFace = AtlasUv(car_atlas::kWheelFace);
  // The direction from the axle to corner k of the polygon.
  const auto spoke = [](int k) {
    const float angle = 2.0f * kPi * static_cast<float>(k % kWheelSides) / static_cast<float>(kWheelSides);
    return Vec3(std::cos(angle), std::sin(angle), 0.0f);
  };
  // Where a point of the face on the given side falls in the face picture:
  // a flat projection along the axle, upright with +y up and seen from
  // outside, so that neither face shows it mirrored.
  const auto faceUv = [&](const Vec3& point, float side) {
    const float across = -side * point.x / radius;
    const float up = point.y / radius;
    return Vec2((wheelFace.u0 + wheelFace.u1) * 0.5f + across * (wheelFace.u1 - wheelFace.u0) * 0.5f,
                (wheelFace.v0 + wheelFace.v1) * 0.5f - up * (wheelFace.v1 - wheelFace.v0) * 0.5f);
  };
  for (int k = 0; k < kWheelSides; ++k) {
    const uint32_t colour = k % 2 == 0 ? kTreadDark : kTreadLight;
    const Vec3 from = spoke(k);
    const Vec3 to = spoke(k + 1);
    // The rim: corner normals point away from the axle, so it shades round.
    // The tread block runs across the width and along the sector.
    const Vec3 back(0.0f, 0.0f, -halfWidth);
    const Vec3 front(0.0f, 0.0f, halfWidth);
    const uint16_t a = AddCorner(g, from * radius + back, from, colour, Vec2(tread.u0, tread.v0));
    const uint16_t b = AddCorner(g, to * radius + back, to, colour, Vec2(tread.u0, tread.v1));
    const uint16_t c = AddCorner(g, to * radius + front, to, colour, Vec2(tread.u1, tread.v1));
    const uint16_t d = AddCorner(g, from * radius + front, from, colour, Vec2(tread.u1, tread.v0));
    for (uint16_t index : {a, b, c, a, c, d}) {
      g.indices.push_back(index);
    }
    // Both faces: the sector's tyre and its slice of the hub. Seen from +z
    // the corners run anticlockwise; the -z face takes them the other way.
    for (float side : {1.0f, -1.0f}) {
      const Vec3 normal(0.0f, 0.0f, side);
      const Vec3 face = normal * halfWidth;
      std::vector<Vec3> sector = {from * hubRadius + face, from * radius + face, to * radius + face,
                                  to * hubRadius + face};
      std::vector<Vec3> hub = {face, from * hubRadius + face, to * hubRadius + face};
      if (side < 0.0f) {
        std::reverse(sector.begin(), sector.end());
        std::reverse(hub.begin(), hub.end());
      }
      std::vector<Vec2> sectorUvs;
      for (const Vec3& corner : sector) {
        sectorUvs.push_back(faceUv(corner, side));
      }
      std::vector<Vec2> hubUvs;
      for (const Vec3& corner : hub) {
        hubUvs.push_back(faceUv(corner, side));
      }
      AddFlatFace(g, sector, sectorUvs, normal, colour);
      AddFlatFace(g, hub, hubUvs, normal, kHubColour);
    }
  }
}

// The car's wheel nodes as the vehicle model looks them up: front right,
// left front, rear right, left rear. The car faces -y and +x is its right.
struct DemoWheel {
  const char* name;
  float x;
  float y;
};
constexpr DemoWheel kDemoWheels[] = {{"fr", DEMO_WHEEL_X, -DEMO_WHEEL_Y},
                                     {"lf", -DEMO_WHEEL_X, -DEMO_WHEEL_Y},
                                     {"rr", DEMO_WHEEL_X, DEMO_WHEEL_Y},
                                     {"lr", -DEMO_WHEEL_X, DEMO_WHEEL_Y}};

// A small armoured car facing -y with z up: its body is the physics demo's
// box, and the drawn hull keeps a little inside the wheels so they show at
// the sides. A turret sits towards the rear with its gun pointing ahead, and
// a dark bumper and headlights mark the front.
inline MeshFile MakeCar() {
  const ShapeRecord bodyBox = BoxShape(Vec3(0.0f, 0.0f, DEMO_CAR_BOTTOM), DEMO_CAR_WIDTH, DEMO_CAR_HEIGHT,
                                       DEMO_CAR_LENGTH, DEMO_CAR_MASS * 100.0f);
  StaticNode body;
  body.name = "car";
  body.physics = bodyBox;
  body.shapes.push_back(bodyBox);

  const float halfLength = DEMO_CAR_LENGTH * 0.5f;
  const float halfHeight = DEMO_CAR_HEIGHT * 0.5f;
  const float top = DEMO_CAR_BOTTOM + DEMO_CAR_HEIGHT;
  // A gap of 0.1 between the hull's side and the wheels' inner faces.
  const float hullHalfWidth = DEMO_WHEEL_X - DEMO_WHEEL_WIDTH * 0.5f - 0.1f;
  // The hull stops this short of the body box's front, where the bumper is.
  const float noseInset = 0.15f;
  using namespace car_atlas;
  const UvRect steel = AtlasUv(kSteel);
  Geometry g;
  // The hull: olive armour with a dark steel front, steel underneath.
  AddPictureBox(g, Vec3(0.0f, noseInset * 0.5f, DEMO_CAR_BOTTOM + halfHeight),
                Vec3(hullHalfWidth, halfLength - noseInset * 0.5f, halfHeight),
                {AtlasUv(kHullSide), AtlasUv(kHullFront), AtlasUv(kHullRear), AtlasUv(kHullTop), steel}, 0xFF5C6B3Cu);
  // The turret, sunk a little into the hull so no seam shows. Its back shows
  // the rear of the side's picture, cut to the back's proportions.
  AddPictureBox(g, Vec3(0.0f, 0.35f * halfLength, top + 0.2f), Vec3(0.7f * hullHalfWidth, 0.36f * halfLength, 0.25f),
                {AtlasUv(kTurretSide), AtlasUv(kTurretFront), AtlasUv(kTurretSide, 0.18f, 0.0f, 1.0f, 1.0f),
                 AtlasUv(kTurretTop), steel},
                0xFF6E7F48u);
  // The gun, from inside the turret to well ahead of it; its square ends
  // show a square of the barrel's length.
  const UvRect barrel = AtlasUv(kBarrel);
  const UvRect barrelEnd = AtlasUv(kBarrel, 0.4f, 0.0f, 0.7f, 1.0f);
  AddPictureBox(g, Vec3(0.0f, -0.2f * halfLength, top + 0.25f), Vec3(0.07f, 0.55f * halfLength, 0.07f),
                {barrel, barrelEnd, barrelEnd, barrel, barrel}, 0xFF2A2A2Au);
  // The bumper: wider than the hull (but clear of the wheels), standing
  // proud of its nose, low down, its face striped.
  AddPictureBox(g, Vec3(0.0f, -halfLength + 0.125f, DEMO_CAR_BOTTOM + 0.25f),
                Vec3(hullHalfWidth + 0.05f, 0.125f, 0.2f), {steel, AtlasUv(kBumper), steel, steel, steel}, 0xFF222222u);
  // The headlights: lenses in steel housings, where the front picture
  // leaves them dark recesses.
  for (float side : {-1.0f, 1.0f}) {
    AddPictureBox(g, Vec3(side * 0.65f, -halfLength + noseInset - 0.04f, top - 0.22f), Vec3(0.15f, 0.05f, 0.08f),
                  {steel, AtlasUv(kHeadlight), steel, steel, steel}, 0xFFF0E6A0u);
  }
  body.vertices = std::move(g.vertices);
  body.indices = std::move(g.indices);

  for (const DemoWheel& wheel : kDemoWheels) {
    StaticNode node;
    node.name = wheel.name;
    node.position = Vec3(wheel.x, wheel.y, 0.0f);
    Geometry w;
    AddWheel(w);
    node.vertices = std::move(w.vertices);
    node.indices = std::move(w.indices);
    body.children.push_back(std::move(node));
  }
  MeshFile mesh;
  mesh.isStatic = true;
  mesh.staticNodes.push_back(std::move(body));
  return mesh;
}

// A p3d file of one root node holding a box body: the physics record and the
// one collision shape are the same box, centred on the node.
inline MeshFile StaticBoxModel(const char* name, const Vec3& size, float massHundredths, Geometry g) {
  const ShapeRecord box = BoxShape(Vec3(0.0f, 0.0f, -size.z * 0.5f), size.x, size.z, size.y, massHundredths);
  StaticNode node;
  node.name = name;
  node.physics = box;
  node.shapes.push_back(box);
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  MeshFile mesh;
  mesh.isStatic = true;
  mesh.staticNodes.push_back(std::move(node));
  return mesh;
}

// The crate the car pushes about: a cube centred on its node, one whole
// crate texture on each face.
inline MeshFile MakeDemoBox() {
  const Vec3 size(DEMO_BOX_SIZE, DEMO_BOX_SIZE, DEMO_BOX_SIZE);
  Geometry g;
  AddBox(g, Vec3(), size * 0.5f, 0xFFFFFFFFu);
  return StaticBoxModel("box", size, DEMO_BOX_MASS * 100.0f, std::move(g));
}

// The moving platform: a slab centred on its node, kinematic (its record
// mass is negative). Its top shows one whole crate face, frame and brace, and
// its edges are a dark band, so that its sliding reads against the ground.
inline MeshFile MakePlatform() {
  const Vec3 size(DEMO_PLATFORM_SIZE, DEMO_PLATFORM_SIZE, DEMO_PLATFORM_THICKNESS);
  const Vec3 half = size * 0.5f;
  Geometry g;
  AddBox(g, Vec3(), half, 0xFF8A8F98u);
  // The four sides are the faces whose normals lie flat.
  for (Vertex48& vertex : g.vertices) {
    if (vertex.normal.z == 0.0f) {
      vertex.diffuse = 0xFFE0B020u;
      vertex.tex0 = kCrateFrameTexel;
      vertex.tex1 = kCrateFrameTexel;
    }
  }
  return StaticBoxModel("platform", size, DEMO_PLATFORM_MASS * 100.0f, std::move(g));
}

// Height of the beacon's post and the size of the lamp on it.
constexpr float kBeaconPostHeight = 2.6f;
constexpr float kBeaconLampHalf = 0.3f;

// The beacon that a test drive's "mine" key sets down: a steel post on a
// foot, standing on its origin, with a lamp node on top. Both carry boxes,
// so shots and rays meet them.
inline MeshFile MakeBeacon() {
  using namespace car_atlas;
  const UvRect steel = AtlasUv(kSteel);
  const UvRect lens = AtlasUv(kHeadlight);
  MeshNode post;
  post.name = "beacon";
  Geometry g;
  AddPictureBox(g, Vec3(0, 0, 0.05f), Vec3(0.5f, 0.5f, 0.05f), {steel, steel, steel, steel, steel}, 0xFF505050u);
  AddPictureBox(g, Vec3(0, 0, kBeaconPostHeight * 0.5f), Vec3(0.08f, 0.08f, kBeaconPostHeight * 0.5f),
                {steel, steel, steel, steel, steel}, 0xFF707070u);
  post.vertices = std::move(g.vertices);
  post.indices = std::move(g.indices);
  post.boxes.push_back({Vec4(0, 0, kBeaconPostHeight * 0.5f, 1), Vec4(0.1f, 0.1f, kBeaconPostHeight * 0.5f, 0)});
  MeshNode lamp;
  lamp.name = "lamp";
  Geometry l;
  const float lampZ = kBeaconPostHeight + kBeaconLampHalf;
  AddPictureBox(l, Vec3(0, 0, lampZ), Vec3(kBeaconLampHalf, kBeaconLampHalf, kBeaconLampHalf),
                {lens, lens, lens, lens, lens}, 0xFFFFA020u);
  lamp.vertices = std::move(l.vertices);
  lamp.indices = std::move(l.indices);
  lamp.boxes.push_back({Vec4(0, 0, lampZ, 1), Vec4(kBeaconLampHalf, kBeaconLampHalf, kBeaconLampHalf, 0)});
  post.children.push_back(std::move(lamp));
  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(post));
  return mesh;
}

// The rockets' model: a steel body along -y (the nose first, as every shot
// model faces), a red warhead, four fins at the tail and a bright nozzle.
// It has no boxes: shots are not struck by rays.
inline MeshFile MakeRocket() {
  using namespace car_atlas;
  const UvRect steel = AtlasUv(kSteel);
  const UvRect lens = AtlasUv(kHeadlight);
  const BoxPictures body{steel, steel, steel, steel, steel};
  Geometry g;
  AddPictureBox(g, Vec3(0, 0.05f, 0), Vec3(0.09f, 0.45f, 0.09f), body, 0xFFB8B8B8u);
  AddPictureBox(g, Vec3(0, -0.5f, 0), Vec3(0.07f, 0.1f, 0.07f), body, 0xFFC03020u);
  AddPictureBox(g, Vec3(0, 0.4f, 0), Vec3(0.25f, 0.1f, 0.015f), body, 0xFF606060u);
  AddPictureBox(g, Vec3(0, 0.4f, 0), Vec3(0.015f, 0.1f, 0.25f), body, 0xFF606060u);
  AddPictureBox(g, Vec3(0, 0.52f, 0), Vec3(0.06f, 0.02f, 0.06f), {lens, lens, lens, lens, lens}, 0xFFFFC060u);
  MeshNode node;
  node.name = "rocket";
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(node));
  return mesh;
}

// A frame of the body node: a column that leans and squashes with the walk.
inline AnimationFrameData BodyFrame(float phase, float stride) {
  Geometry g;
  const float lean = 0.15f * stride * std::sin(phase);
  const float squash = 1.0f - 0.08f * std::fabs(std::sin(phase));
  AddBox(g, Vec3(lean, 0, 0.8f * squash), Vec3(0.5f, 0.4f, 0.8f * squash), 0xFF40A040u);
  // Legs swing opposite each other.
  const float swing = 0.3f * stride * std::sin(phase);
  AddBox(g, Vec3(0.25f, swing, 0.2f), Vec3(0.15f, 0.15f, 0.2f), 0xFF306030u);
  AddBox(g, Vec3(-0.25f, -swing, 0.2f), Vec3(0.15f, 0.15f, 0.2f), 0xFF306030u);
  return {std::move(g.vertices), std::move(g.indices)};
}

inline AnimationFrameData HeadFrame(float phase) {
  Geometry g;
  AddBox(g, Vec3(0, 0, 1.85f + 0.08f * std::sin(2.0f * phase)), Vec3(0.3f, 0.3f, 0.25f), 0xFFE0E040u);
  return {std::move(g.vertices), std::move(g.indices)};
}

// stride 0 gives an idle sway, 1 a walk. Every frame file of one model has
// the same tree; only the frames differ.
inline FrameFile MakeEnemy(int frames, float stride) {
  FrameFile file;
  AnimatedNode& body = file.root;
  body.name = "body";
  body.physics = BoxShape(Vec3(), 1.0f, 2.0f, 0.8f, 200.0f);
  body.bounding = BoxShape(Vec3(), 1.0f, 2.2f, 0.8f, 1.0f);
  body.animation.frameTimeUnits = 240.0f;  // 0.1 s a frame
  AnimatedNode head;
  head.name = "head";
  head.animation.frameTimeUnits = 240.0f;
  for (int i = 0; i < frames; ++i) {
    const float phase = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(frames);
    body.animation.frames.push_back(BodyFrame(phase, stride > 0.0f ? stride : 0.2f));
    head.animation.frames.push_back(HeadFrame(phase));
  }
  body.children.push_back(std::move(head));
  return file;
}

inline MeshFile MakeLift() {
  MeshNode base;
  base.name = "base";
  Geometry g;
  AddBox(g, Vec3(0, 0, 0.25f), Vec3(1.0f, 1.0f, 0.25f), 0xFF808090u);
  base.vertices = std::move(g.vertices);
  base.indices = std::move(g.indices);
  base.boxes.push_back({Vec4(0, 0, 0.25f, 1), Vec4(1.0f, 1.0f, 0.25f, 0)});
  MeshNode lid;
  lid.name = "lid";
  Geometry l;
  AddBox(l, Vec3(0, 0, 0.6f), Vec3(0.8f, 0.8f, 0.1f), 0xFF4080E0u);
  lid.vertices = std::move(l.vertices);
  lid.indices = std::move(l.indices);
  base.children.push_back(std::move(lid));
  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(base));
  return mesh;
}

// The lid goes up and comes down again. A run plays the intervals up to the
// key before the last two, so the two final keys only close the list.
inline PartAnimationFile MakeLiftAnimation() {
  PartAnimationKeys lid;
  lid.name = "lid";
  for (float z : {0.0f, 1.5f, 0.0f, 0.0f, 0.0f}) {
    lid.durations.push_back(1.0f);
    lid.keys.push_back(MatrixTranslation(0.0f, 0.0f, z));
  }
  PartAnimationFile file;
  file.parts.push_back(std::move(lid));
  return file;
}

// The mouse arrow of the interface screens: one square of kCursorSize
// pixels with its top-left corner, the arrow's tip, at the origin; the
// picture (cursor_arrow.tga) gives it its shape. Screen y grows downwards,
// and the screens' effect draws both sides.
constexpr float kCursorSize = 32.0f;

inline MeshFile MakeCursorArrow() {
  MeshNode node;
  node.name = "arrow";
  Geometry g;
  AddScreenRect(g, 0.0f, 0.0f, kCursorSize, kCursorSize, 1.0f, 1.0f);
  for (Vertex48& vertex : g.vertices) {
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.tex1 = vertex.tex0;
  }
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(node));
  return mesh;
}

// The in-game display's crosshairs: a square of kCursorSize pixels centred
// on the pointer, so the aim lies where the crosshair's middle is; each
// weapon kind's picture (crosshair_<kind>.tga) gives it its shape.
inline MeshFile MakeCrosshair() {
  MeshFile mesh = MakeCursorArrow();
  for (Vertex48& vertex : mesh.meshNodes[0].vertices) {
    vertex.position.x -= kCursorSize * 0.5f;
    vertex.position.y -= kCursorSize * 0.5f;
  }
  mesh.meshNodes[0].name = "crosshair";
  return mesh;
}

inline bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  if (!SaveBinaryFile(path, bytes)) {
    std::fprintf(stderr, "meshtool: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

// Every demo model into <dataFolder>/Meshes and <dataFolder>/Animations.
inline bool WriteDemo(const std::string& dataFolder) {
  const std::filesystem::path meshes = std::filesystem::path(dataFolder) / "Meshes";
  const std::filesystem::path animations = std::filesystem::path(dataFolder) / "Animations";
  std::error_code error;
  std::filesystem::create_directories(meshes, error);
  std::filesystem::create_directories(animations, error);
  const auto mesh = [&](const char* name) { return (meshes / name).string(); };
  return Save(mesh("demo_crate.msh"), WriteMeshFile(MakeBoxMesh(Vec3(1.2f, 1.2f, 1.2f)))) &&
         Save(mesh("demo_pillar.msh"), WriteMeshFile(MakeBoxMesh(Vec3(0.6f, 0.6f, 3.0f)))) &&
         Save(mesh("demo_car.p3d"), WriteMeshFile(MakeCar())) &&
         Save(mesh("demo_box.p3d"), WriteMeshFile(MakeDemoBox())) &&
         Save(mesh("demo_platform.p3d"), WriteMeshFile(MakePlatform())) &&
         Save(mesh("demo_enemy_idle.frm"), WriteFrameFile(MakeEnemy(8, 0.0f))) &&
         Save(mesh("demo_enemy_walk.frm"), WriteFrameFile(MakeEnemy(8, 1.0f))) &&
         Save(mesh("demo_lift.msh"), WriteMeshFile(MakeLift())) &&
         Save(mesh("beacon.msh"), WriteMeshFile(MakeBeacon())) &&
         Save(mesh("cursor_arrow.msh"), WriteMeshFile(MakeCursorArrow())) &&
         Save(mesh("rocket.msh"), WriteMeshFile(MakeRocket())) &&
         Save(mesh("crosshair.msh"), WriteMeshFile(MakeCrosshair())) &&
         Save((animations / "demo_lift.anm").string(), WritePartAnimationFile(MakeLiftAnimation()));
}

}  // namespace demo_models
