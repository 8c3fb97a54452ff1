#pragma once
// The demo's models, built from boxes so that every build makes the same
// bytes. The model tool writes them into the game folder; the benchmarks load
// the very same models.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Render/MeshGeometry.h"
#include "Render/PAnimationFileWriter.h"
#include "Render/PMeshFileWriter.h"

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

// The car faces -y with z up, +x on its right, as the vehicle model expects;
// heavy enough for the suspension to stay stable.
inline MeshFile MakeCar() {
  StaticNode body;
  body.name = "car";
  body.physics = BoxShape(Vec3(0, 0, -0.1f), 2.0f, 0.8f, 4.0f, 1000.0f);
  Geometry g;
  AddBox(g, Vec3(0, 0, 0.3f), Vec3(1.0f, 2.0f, 0.4f), 0xFFC03020u);
  AddBox(g, Vec3(0, 0.4f, 0.9f), Vec3(0.8f, 1.0f, 0.2f), 0xFF303030u);
  body.vertices = std::move(g.vertices);
  body.indices = std::move(g.indices);
  body.shapes.push_back(BoxShape(Vec3(0, 0, -0.1f), 2.0f, 0.8f, 4.0f, 1000.0f));
  const struct {
    const char* name;
    float x;
    float y;
  } wheels[] = {{"fr", 0.9f, -1.4f}, {"lf", -0.9f, -1.4f}, {"rr", 0.9f, 1.4f}, {"lr", -0.9f, 1.4f}};
  for (const auto& wheel : wheels) {
    StaticNode node;
    node.name = wheel.name;
    node.position = Vec3(wheel.x, wheel.y, 0.0f);
    Geometry w;
    AddBox(w, Vec3(0, 0, 0), Vec3(0.15f, 0.35f, 0.35f), 0xFF202020u);
    node.vertices = std::move(w.vertices);
    node.indices = std::move(w.indices);
    body.children.push_back(std::move(node));
  }
  MeshFile mesh;
  mesh.isStatic = true;
  mesh.staticNodes.push_back(std::move(body));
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
         Save(mesh("demo_enemy_idle.frm"), WriteFrameFile(MakeEnemy(8, 0.0f))) &&
         Save(mesh("demo_enemy_walk.frm"), WriteFrameFile(MakeEnemy(8, 1.0f))) &&
         Save(mesh("demo_lift.msh"), WriteMeshFile(MakeLift())) &&
         Save((animations / "demo_lift.anm").string(), WritePartAnimationFile(MakeLiftAnimation()));
}

}  // namespace demo_models
