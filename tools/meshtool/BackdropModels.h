#pragma once
// The main menu's backdrop: a tiled ground with a scrolling strip across it,
// rings of crates (every fourth one turning), signposts paging through a
// sprite sheet, a glowing crate in the middle with smoke rising from it, a
// campfire on a scorch mark, a lift whose lid rises and sinks, and a lamp
// (a point light with glows) circling the middle. The menu script loads it
// with LoadRenderObject, places a camera over it and draws it every frame;
// the walker beside it is a model of its own (backdrop_walker.rdf).
//
// Three files, written together because they name each other's parts:
//   backdrop.msh   one tree: "ground" with every other part under it;
//   backdrop.anm   the part animations that turn the crates and carry the
//                  lamp round (each part's placement is in its keys);
//   backdrop.rdf   the description: materials, texture animations, the
//                  lamp's light and glows, the two emitters.
// The description names a section for every turning crate, which is why it
// is written here and not by hand.
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/meshtool/DemoModels.h"

namespace backdrop_models {

using demo_models::AddBox;
using demo_models::Geometry;
using demo_models::kPi;

// How many crates stand in the rings, and how often one of them turns.
constexpr int kCrateCount = 480;
constexpr int kTurnEvery = 4;
constexpr float kCrateHalf = 0.45f;
// The lamp circles the middle at this radius and height, this fast.
constexpr float kLampRadius = 7.0f;
constexpr float kLampHeight = 2.5f;
constexpr float kLampSpeed = 0.9f;  // radians a second
// Key steps of one turn: the keys are blended element by element, so a
// quarter of a step's angle is as far as a turning crate ever shrinks
// (cos 7.5 degrees: under one per cent).
constexpr int kTurnSteps = 24;
constexpr int kLampSteps = 36;
// Where the campfire burns, with its scorch mark under it.
constexpr float kFireX = 0.0f;
constexpr float kFireY = -4.2f;
// The lift stands on this spot, the walker on the one across from it.
constexpr float kLiftX = -3.5f;
constexpr float kLiftY = -2.5f;

// One crate of the rings, in ring order.
struct RingCrate {
  Vec3 position;
  float angle;  // about z, facing the middle
  bool turning = false;
  float speed = 0.0f;  // radians a second, for a turning crate
};

// Rings of crates round the middle, the outer ones longer, every third one
// raised onto the one below it.
inline std::vector<RingCrate> RingCrates() {
  std::vector<RingCrate> crates;
  int turners = 0;
  for (int ring = 0; static_cast<int>(crates.size()) < kCrateCount; ++ring) {
    const float radius = 6.0f + static_cast<float>(ring) * 1.6f;
    const int count = static_cast<int>(radius * 6.0f);
    for (int i = 0; i < count && static_cast<int>(crates.size()) < kCrateCount; ++i) {
      const float angle = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(count);
      RingCrate crate;
      crate.position =
          Vec3(radius * std::cos(angle), radius * std::sin(angle), kCrateHalf + (i % 3 == 0 ? 2.0f * kCrateHalf : 0.0f));
      crate.angle = angle;
      crate.turning = i % kTurnEvery == 0;
      if (crate.turning) {
        crate.speed = 0.6f + 0.1f * static_cast<float>(turners % 7);
        ++turners;
      }
      crates.push_back(crate);
    }
  }
  return crates;
}

// The geometry moved by a matrix, normals turned with it.
inline void Transform(Geometry& g, size_t firstVertex, const Mat4& m) {
  for (size_t i = firstVertex; i < g.vertices.size(); ++i) {
    Vertex48& v = g.vertices[i];
    v.position = Vec3TransformCoord(v.position, m);
    v.normal = Vec3TransformNormal(v.normal, m);
  }
}

inline MeshNode Node(const char* name, Geometry g) {
  MeshNode node;
  node.name = name;
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  return node;
}

inline int TurningCrateCount() {
  int count = 0;
  for (const RingCrate& crate : RingCrates()) {
    count += crate.turning ? 1 : 0;
  }
  return count;
}

inline std::string TurnName(int index) { return "turn" + std::to_string(index); }

// The four signposts stand round the glowing crate, facing out.
inline float SignAngle(int i) { return 0.25f * kPi + 0.5f * kPi * static_cast<float>(i); }

inline MeshFile MakeBackdrop() {
  Geometry ground;
  AddQuad(ground, Vec3(0, 0, 0), Vec3(0, 30, 0), Vec3(30, 0, 0), Vec3(0, 0, 1), 12.0f, 0xFFFFFFFFu);
  MeshNode root = Node("ground", std::move(ground));

  // A strip across the ground whose tiles scroll along it (its section's
  // texture animation), tiled as the ground is.
  Geometry strip;
  AddQuad(strip, Vec3(0, 0, 0.02f), Vec3(0, 1.5f, 0), Vec3(30, 0, 0), Vec3(0, 0, 1), 1.0f, 0xFFFFD080u);
  for (Vertex48& vertex : strip.vertices) {
    vertex.tex0.x *= 12.0f;
  }
  root.children.push_back(Node("strip", std::move(strip)));

  Geometry pulse;
  AddBox(pulse, Vec3(0, 0, 1.5f), Vec3(1.5f, 1.5f, 1.5f));
  root.children.push_back(Node("pulse", std::move(pulse)));

  // The crates that stand still are one node; each turning one is a node of
  // its own, a crate round its origin that its part animation places.
  Geometry still;
  int turners = 0;
  for (const RingCrate& crate : RingCrates()) {
    if (crate.turning) {
      Geometry one;
      AddBox(one, Vec3(), Vec3(kCrateHalf, kCrateHalf, kCrateHalf));
      root.children.push_back(Node(TurnName(turners++).c_str(), std::move(one)));
      continue;
    }
    const size_t first = still.vertices.size();
    AddBox(still, Vec3(), Vec3(kCrateHalf, kCrateHalf, kCrateHalf));
    Transform(still, first, MatrixRotationZ(crate.angle) * MatrixTranslation(crate.position));
  }
  root.children.push_back(Node("crates", std::move(still)));

  for (int i = 0; i < 4; ++i) {
    const float angle = SignAngle(i);
    Geometry sign;
    const Vec3 across(-std::sin(angle) * 1.2f, std::cos(angle) * 1.2f, 0.0f);
    const Vec3 normal(std::cos(angle), std::sin(angle), 0.0f);
    AddQuad(sign, Vec3(4.0f * std::cos(angle), 4.0f * std::sin(angle), 2.2f), Vec3(0, 0, 1.2f), across, normal, 1.0f,
            0xFFFFFFFFu);
    root.children.push_back(Node(("sign" + std::to_string(i)).c_str(), std::move(sign)));
  }

  // The lamp's housing, small enough to hide in its glow; the light and the
  // glows hang under it.
  Geometry lamp;
  AddBox(lamp, Vec3(), Vec3(0.08f, 0.08f, 0.08f));
  root.children.push_back(Node("lamp", std::move(lamp)));

  // The campfire's scorch mark: the second mark of the decal sheet (2 x 2),
  // turned a little, just above the ground.
  Geometry scorch;
  AddQuad(scorch, Vec3(), Vec3(0, 2.2f, 0), Vec3(2.2f, 0, 0), Vec3(0, 0, 1), 1.0f, 0xFFFFFFFFu);
  for (Vertex48& vertex : scorch.vertices) {
    vertex.tex0 = Vec2(0.5f + 0.5f * vertex.tex0.x, 0.5f * vertex.tex0.y);
  }
  Transform(scorch, 0, MatrixRotationZ(0.4f) * MatrixTranslation(kFireX, kFireY, 0.05f));
  root.children.push_back(Node("scorch", std::move(scorch)));

  // The lift of the demo models, moved onto its spot; its lid keeps the name
  // that the lift's part animation moves.
  MeshFile lift = demo_models::MakeLift();
  MeshNode base = std::move(lift.meshNodes[0]);
  base.name = "liftbase";
  const Mat4 liftPlace = MatrixTranslation(kLiftX, kLiftY, 0.0f);
  for (MeshNode* node : {&base, &base.children[0]}) {
    for (Vertex48& v : node->vertices) {
      v.position = Vec3TransformCoord(v.position, liftPlace);
    }
    node->boxes.clear();
  }
  root.children.push_back(std::move(base));

  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(root));
  return mesh;
}

// A looping run through the given keys, each step lasting stepSeconds. A run
// plays the intervals up to the key before the last two: the first key
// comes again at the end of the turn, and one more closes the list.
inline PartAnimationKeys LoopingKeys(const std::string& name, std::vector<Mat4> keys, float stepSeconds) {
  PartAnimationKeys part;
  part.name = name;
  keys.push_back(keys.front());
  keys.push_back(keys.front());
  part.keys = std::move(keys);
  part.durations.assign(part.keys.size(), stepSeconds);
  return part;
}

inline PartAnimationFile MakeBackdropAnimation() {
  PartAnimationFile file;
  int turners = 0;
  for (const RingCrate& crate : RingCrates()) {
    if (!crate.turning) {
      continue;
    }
    std::vector<Mat4> keys;
    for (int step = 0; step < kTurnSteps; ++step) {
      const float angle = 2.0f * kPi * static_cast<float>(step) / static_cast<float>(kTurnSteps);
      keys.push_back(MatrixRotationZ(angle) * MatrixTranslation(crate.position));
    }
    const float turnSeconds = 2.0f * kPi / crate.speed;
    file.parts.push_back(LoopingKeys(TurnName(turners++), std::move(keys), turnSeconds / kTurnSteps));
  }
  std::vector<Mat4> lamp;
  for (int step = 0; step < kLampSteps; ++step) {
    const float angle = 2.0f * kPi * static_cast<float>(step) / static_cast<float>(kLampSteps);
    lamp.push_back(MatrixTranslation(kLampRadius * std::cos(angle), kLampRadius * std::sin(angle), kLampHeight));
  }
  file.parts.push_back(LoopingKeys("lamp", std::move(lamp), 2.0f * kPi / kLampSpeed / kLampSteps));
  return file;
}

inline std::string Section(const std::string& name, const char* effect, const char* texture, int type,
                           const std::string& extra = "") {
  std::string text = "[" + name + "]\neffectfile = " + effect + "\ntexturefile1 = " + texture +
                     "\ntype = " + std::to_string(type) + "\n";
  return extra.empty() ? text : text + extra + "\n";
}

// Layers above the base layer 20 the script loads it at: what stands on the
// ground (the crates, the lamp, the lift's lid) in 29, so that the depth test
// spares the rasteriser the ground they hide; the ground and what lies flat
// on it in 30; what is see-through in 31 (the particle types put fire and
// smoke in 32 and 33).
constexpr int kStandingType = 9;
constexpr int kSolidType = 10;
constexpr int kSeeThroughType = 11;

inline std::string MakeBackdropDescription() {
  std::string text =
      "// The main menu's backdrop, written by the model tool (tools/meshtool/BackdropModels.h)\n"
      "// with backdrop.msh and backdrop.anm.\n"
      "mesh = backdrop.msh\n";
  // The lamp: an orange point light, a glow round it and six sparks riding
  // along. A model's light lights what faces it and what does not alike
  // (its ambient colour is its colour), hence the dimmer colour.
  text += "light = lamplight, lamp, 0, 0, 0, 0, 0.55, 0.3, 0.08, 0.25, 11\n";
  text += "sprite = glow, 0, 0, 0, 1.2, lamp\n";
  for (int i = 0; i < 6; ++i) {
    const float angle = kPi / 3.0f * static_cast<float>(i);
    char line[96];
    std::snprintf(line, sizeof(line), "sprite = spark%d, %.3f, %.3f, 0, 0.35, lamp\n", i, 1.4f * std::cos(angle),
                  1.4f * std::sin(angle));
    text += line;
  }
  // The campfire's flames and smoke, and the smoke rising from the glowing crate.
  text += "psystem = campfire, ground, 0, -4.2, 0.05, 0.04, fire_tongue, fire_smoke\n";
  text += "psystem = chimney, ground, 0, 0, 3, 0.15, chimney_smoke\n";
  text += Section("ground", "backdrop.fx", "demo_ground.tga", kSolidType,
                  "animation = idle,backdrop.anm;idle,demo_lift.anm");
  text += Section("strip", "backdrop.fx", "demo_ground.tga", kSolidType, "vertexeffect = movingtex 0.6,0");
  text += Section("pulse", "backdrop_pulse.fx", "demo_crate.tga", kStandingType);
  text += Section("crates", "backdrop.fx", "demo_crate.tga", kStandingType);
  // A texture animation that stands still keeps each turning crate in the
  // frame's shared buffer: the turning crates are drawn together, not one
  // by one from buffers of their own.
  for (int i = 0; i < TurningCrateCount(); ++i) {
    text += Section(TurnName(i), "backdrop.fx", "demo_crate.tga", kStandingType, "vertexeffect = movingtex 0,0");
  }
  // The signposts page through the sprite sheet (4 x 2), each at its own pace.
  for (int i = 0; i < 4; ++i) {
    text += Section("sign" + std::to_string(i), "backdrop_sign.fx", "demo_sheet.tga", kSeeThroughType,
                    "vertexeffect = anim 4,2," + std::to_string(4 + 2 * i));
  }
  text += Section("lamp", "backdrop.fx", "demo_crate.tga", kStandingType);
  text += Section("scorch", "backdrop_mark.fx", "decal_scorch.tga", kSeeThroughType);
  text += Section("liftbase", "backdrop.fx", "demo_ground.tga", kSolidType);
  text += Section("lid", "backdrop.fx", "demo_crate.tga", kStandingType);
  text += Section("glow", "backdrop_glow.fx", "demo_flare.tga", kSeeThroughType);
  for (int i = 0; i < 6; ++i) {
    text += Section("spark" + std::to_string(i), "backdrop_glow.fx", "demo_flare.tga", kSeeThroughType);
  }
  return text;
}

// The three files into <dataFolder>/Meshes and <dataFolder>/Animations.
inline bool WriteBackdrop(const std::string& dataFolder) {
  const std::filesystem::path meshes = std::filesystem::path(dataFolder) / "Meshes";
  const std::filesystem::path animations = std::filesystem::path(dataFolder) / "Animations";
  std::error_code error;
  std::filesystem::create_directories(meshes, error);
  std::filesystem::create_directories(animations, error);
  const std::string description = MakeBackdropDescription();
  return demo_models::Save((meshes / "backdrop.msh").string(), WriteMeshFile(MakeBackdrop())) &&
         demo_models::Save((animations / "backdrop.anm").string(), WritePartAnimationFile(MakeBackdropAnimation())) &&
         demo_models::Save((meshes / "backdrop.rdf").string(),
                           std::vector<uint8_t>(description.begin(), description.end()));
}

}  // namespace backdrop_models
