#pragma once
// The models of what the weapons throw about and lay down: the chunks an
// explosion throws, the two pieces of the player's wrecked car, the two
// mines, the pulse weapon's emitter with its "exp" animation, and the four
// bonus pick-ups. Built from boxes and prisms whose faces sample the enemies'
// palette (enemy_palette.tga), so every build makes the same bytes.
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/meshtool/EnemyModels.h"

namespace shot_models {

using enemy_models::AddPart;
using enemy_models::Geometry;
using enemy_models::kPi;
using enemy_models::PaletteUv;
using namespace enemy_models;

// A flat face of palette colour through the corners (in order round it),
// wound so that it faces along `outward`.
inline void AddFacet(Geometry& g, const std::vector<Vec3>& corners, const Vec3& outward, int colour) {
  if (corners.size() < 3) {
    return;
  }
  Vec3 normal = Vec3Normalize(Vec3Cross(corners[1] - corners[0], corners[2] - corners[0]));
  const bool flip = Vec3Dot(normal, outward) < 0.0f;
  if (flip) {
    normal = -normal;
  }
  const uint16_t first = static_cast<uint16_t>(g.vertices.size());
  const Vec2 uv = PaletteUv(colour);
  for (const Vec3& corner : corners) {
    Vertex48 vertex;
    vertex.position = corner;
    vertex.normal = normal;
    vertex.diffuse = 0xFFFFFFFFu;
    vertex.tex0 = uv;
    vertex.tex1 = uv;
    g.vertices.push_back(vertex);
  }
  for (size_t k = 1; k + 1 < corners.size(); ++k) {
    const uint16_t b = static_cast<uint16_t>(first + k);
    const uint16_t c = static_cast<uint16_t>(first + k + 1);
    g.indices.push_back(first);
    g.indices.push_back(flip ? c : b);
    g.indices.push_back(flip ? b : c);
  }
}

// An upright prism of `sides` faces round the z axis through centre, placed
// by the transform; sideColour picks each side's colour from its number.
template <typename SideColour>
void AddPrism(Geometry& g, const Vec3& centre, float radius, float halfHeight, int sides, int capColour,
              SideColour sideColour, const Mat4& transform = MatrixIdentity()) {
  std::vector<Vec3> bottom;
  std::vector<Vec3> top;
  const auto place = [&](const Vec3& p) { return Vec3TransformCoord(p, transform); };
  for (int k = 0; k < sides; ++k) {
    const float angle = 2.0f * kPi * (static_cast<float>(k) + 0.5f) / static_cast<float>(sides);
    const Vec3 rim(radius * std::cos(angle), radius * std::sin(angle), 0.0f);
    bottom.push_back(place(centre + rim - Vec3(0.0f, 0.0f, halfHeight)));
    top.push_back(place(centre + rim + Vec3(0.0f, 0.0f, halfHeight)));
  }
  const Vec3 axis = Vec3Normalize(Vec3TransformNormal(Vec3(0.0f, 0.0f, 1.0f), transform));
  AddFacet(g, top, axis, capColour);
  AddFacet(g, bottom, -axis, capColour);
  const Vec3 middle = place(centre);
  for (int k = 0; k < sides; ++k) {
    const int n = (k + 1) % sides;
    const Vec3 outward = (bottom[k] + bottom[n] + top[k] + top[n]) * 0.25f - middle;
    AddFacet(g, {bottom[k], bottom[n], top[n], top[k]}, outward, sideColour(k));
  }
}

inline void AddPrism(Geometry& g, const Vec3& centre, float radius, float halfHeight, int sides, int colour,
                     const Mat4& transform = MatrixIdentity()) {
  AddPrism(g, centre, radius, halfHeight, sides, colour, [colour](int) { return colour; }, transform);
}

// A p3d model of one node whose body and one collision shape are the box of
// the size centred on the node.
inline MeshFile BodyModel(const char* name, const Vec3& size, float massHundredths, Geometry g) {
  return demo_models::StaticBoxModel(name, size, massHundredths, std::move(g));
}

// ---------------------------------------------------------------- debris

// A chunk of wreck: a rusty block with a torn plate and a bent strip.
inline MeshFile MakeChunk() {
  Geometry g;
  const Mat4 none = MatrixIdentity();
  AddPart(g, Vec3(0.0f, 0.0f, -0.02f), Vec3(0.26f, 0.2f, 0.15f), kRust, none);
  AddPart(g, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.2f, 0.05f, 0.06f), kSteelLight,
          MatrixRotationX(0.5f) * MatrixTranslation(0.06f, 0.08f, 0.12f));
  AddPart(g, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.04f, 0.22f, 0.03f), kSteelDark,
          MatrixRotationZ(0.7f) * MatrixTranslation(-0.12f, -0.06f, 0.1f));
  return BodyModel("chunk", Vec3(0.56f, 0.44f, 0.34f), 15.0f, std::move(g));
}

// The first piece of the wrecked car: its bonnet, its far half bent up.
inline MeshFile MakeWreckPanel() {
  Geometry g;
  AddPart(g, Vec3(0.0f, -0.35f, 0.0f), Vec3(0.75f, 0.35f, 0.05f), kCarPaint, MatrixIdentity());
  AddPart(g, Vec3(0.0f, 0.35f, 0.0f), Vec3(0.75f, 0.35f, 0.05f), kCarPaint, MatrixRotationX(0.45f));
  AddPart(g, Vec3(0.0f, -0.68f, -0.04f), Vec3(0.7f, 0.04f, 0.06f), kSteelDark, MatrixIdentity());
  AddPart(g, Vec3(0.35f, -0.2f, 0.06f), Vec3(0.18f, 0.12f, 0.02f), kRust, MatrixIdentity());
  // Down into the middle of its body.
  for (Vertex48& vertex : g.vertices) {
    vertex.position.z -= 0.125f;
  }
  return BodyModel("wreck1", Vec3(1.5f, 1.5f, 0.45f), 40.0f, std::move(g));
}

// The second piece: a wheel torn off with a stub of its axle, the axle
// along x.
inline MeshFile MakeWreckWheel() {
  Geometry g;
  const Mat4 onSide = MatrixRotationY(0.5f * kPi);
  AddPrism(g, Vec3(), 0.45f, 0.17f, 10, kTyre, onSide);
  AddPrism(g, Vec3(0.0f, 0.0f, 0.0f), 0.22f, 0.19f, 8, kSteelLight, onSide);
  AddPart(g, Vec3(-0.32f, 0.0f, 0.0f), Vec3(0.14f, 0.06f, 0.06f), kSteelDark, MatrixIdentity());
  return BodyModel("wreck2", Vec3(0.95f, 0.9f, 0.9f), 30.0f, std::move(g));
}

// ---------------------------------------------------------------- mines

// The mine: a flat steel disc on the ground with four prongs and a red lamp.
inline MeshFile MakeMine() {
  Geometry g;
  AddPrism(g, Vec3(0.0f, 0.0f, -0.08f), 0.4f, 0.07f, 10, kSteelDark);
  AddPrism(g, Vec3(0.0f, 0.0f, 0.03f), 0.24f, 0.05f, 10, kSteelLight);
  for (int k = 0; k < 4; ++k) {
    const float angle = 0.5f * kPi * static_cast<float>(k) + 0.25f * kPi;
    AddPart(g, Vec3(0.3f * std::cos(angle), 0.3f * std::sin(angle), 0.03f), Vec3(0.03f, 0.03f, 0.07f), kMineYellow,
            MatrixIdentity());
  }
  AddPart(g, Vec3(0.0f, 0.0f, 0.11f), Vec3(0.06f, 0.06f, 0.04f), kLampRed, MatrixIdentity());
  return BodyModel("mine", Vec3(0.8f, 0.8f, 0.3f), 20.0f, std::move(g));
}

// The heavy mine: a drum in hazard stripes with a lamp on its lid.
inline MeshFile MakeBigMine() {
  Geometry g;
  AddPrism(g, Vec3(0.0f, 0.0f, -0.1f), 0.55f, 0.26f, 12, kSteelDark,
           [](int side) { return side % 2 == 0 ? kMineYellow : kBoomerBomb; });
  AddPrism(g, Vec3(0.0f, 0.0f, 0.19f), 0.4f, 0.03f, 12, kSteelLight);
  AddPart(g, Vec3(0.0f, 0.0f, 0.28f), Vec3(0.08f, 0.08f, 0.06f), kLampRed, MatrixIdentity());
  return BodyModel("bigmine", Vec3(1.1f, 1.1f, 0.72f), 40.0f, std::move(g));
}

// ---------------------------------------------------------------- pulse

constexpr int kEmpFrames = 10;
constexpr float kEmpFrameSeconds = 0.06f;

// One frame of the pulse: the emitter post with its core swelling and a ring
// of sparks running out along the ground and fading down into it.
inline AnimationFrameData EmpFrame(int frame) {
  Geometry g;
  const float t = static_cast<float>(frame) / static_cast<float>(kEmpFrames - 1);
  AddPrism(g, Vec3(0.0f, 0.0f, 0.08f), 0.45f, 0.08f, 8, kSteelDark);
  AddPart(g, Vec3(0.0f, 0.0f, 0.6f), Vec3(0.08f, 0.08f, 0.45f), kSteelLight, MatrixIdentity());
  const float core = 0.18f + 0.22f * std::sin(kPi * t);
  AddPart(g, Vec3(0.0f, 0.0f, 1.2f), Vec3(core, core, core), kEmpCore, MatrixIdentity());
  const float radius = 0.6f + 3.4f * t;
  const float height = 0.5f * (1.0f - t) + 0.04f;
  for (int k = 0; k < 16; ++k) {
    const float angle = 2.0f * kPi * static_cast<float>(k) / 16.0f;
    AddPart(g, Vec3(radius * std::cos(angle), radius * std::sin(angle), height), Vec3(0.12f, 0.12f, 0.12f), kEmpRing,
            MatrixIdentity());
  }
  return {std::move(g.vertices), std::move(g.indices)};
}

inline FrameFile MakeEmpFrames() {
  FrameFile file;
  AnimatedNode& root = file.root;
  root.name = "emp";
  // A bounding record with a mass above 0 is the box that culls the model:
  // the ring at its widest.
  root.bounding = demo_models::BoxShape(Vec3(), 8.4f, 2.0f, 8.4f, 1.0f);
  root.animation.frameTimeUnits = kEmpFrameSeconds / kFrameTimeUnit;
  for (int frame = 0; frame < kEmpFrames; ++frame) {
    root.animation.frames.push_back(EmpFrame(frame));
  }
  return file;
}

// ---------------------------------------------------------------- bonuses

// The pedestal every pick-up floats over.
inline void AddPedestal(Geometry& g) {
  AddPrism(g, Vec3(0.0f, 0.0f, 0.08f), 0.6f, 0.08f, 8, kSteelDark);
  AddPrism(g, Vec3(0.0f, 0.0f, 0.2f), 0.4f, 0.04f, 8, kSteelLight);
}

constexpr float kIconHeight = 1.3f;

// Money: a stack of gold coins and a note.
inline void AddMoneyIcon(Geometry& g) {
  const Mat4 upright = MatrixRotationX(0.5f * kPi);
  for (int k = 0; k < 3; ++k) {
    const float x = 0.22f * static_cast<float>(k - 1);
    AddPrism(g, Vec3(x, kIconHeight + 0.08f * static_cast<float>(k % 2), 0.0f), 0.28f, 0.05f, 12, kMoneyGold,
             upright);
  }
  AddPart(g, Vec3(0.0f, 0.12f, kIconHeight - 0.42f), Vec3(0.4f, 0.02f, 0.18f), kMoneyGreen, MatrixIdentity());
}

// Armour: a blue shield with a steel chevron.
inline void AddArmorIcon(Geometry& g) {
  AddPart(g, Vec3(0.0f, 0.0f, kIconHeight), Vec3(0.42f, 0.06f, 0.5f), kArmorBlue, MatrixIdentity());
  AddPart(g, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.32f, 0.03f, 0.07f), kSteelLight,
          MatrixRotationY(0.6f) * MatrixTranslation(-0.18f, -0.08f, kIconHeight + 0.05f));
  AddPart(g, Vec3(0.0f, 0.0f, 0.0f), Vec3(0.32f, 0.03f, 0.07f), kSteelLight,
          MatrixRotationY(-0.6f) * MatrixTranslation(0.18f, -0.08f, kIconHeight + 0.05f));
}

// The super charge: a red six-pointed star with a white heart.
inline void AddSuperIcon(Geometry& g) {
  for (int k = 0; k < 3; ++k) {
    AddPart(g, Vec3(), Vec3(0.55f, 0.05f, 0.09f), kSuperRed,
            MatrixRotationY(static_cast<float>(k) * kPi / 3.0f) * MatrixTranslation(0.0f, 0.0f, kIconHeight));
  }
  AddPart(g, Vec3(0.0f, -0.03f, kIconHeight), Vec3(0.14f, 0.05f, 0.14f), kSuperWhite, MatrixIdentity());
}

// Time: an hourglass, steel ends and a stepped cyan glass.
inline void AddTimeIcon(Geometry& g) {
  AddPart(g, Vec3(0.0f, 0.0f, kIconHeight - 0.55f), Vec3(0.36f, 0.36f, 0.04f), kSteelLight, MatrixIdentity());
  AddPart(g, Vec3(0.0f, 0.0f, kIconHeight + 0.55f), Vec3(0.36f, 0.36f, 0.04f), kSteelLight, MatrixIdentity());
  const float widths[] = {0.3f, 0.21f, 0.12f, 0.06f};
  for (int k = 0; k < 4; ++k) {
    const float w = widths[k];
    const float dz = 0.44f - 0.13f * static_cast<float>(k);
    AddPart(g, Vec3(0.0f, 0.0f, kIconHeight - dz), Vec3(w, w, 0.065f), kTimeGlass, MatrixIdentity());
    AddPart(g, Vec3(0.0f, 0.0f, kIconHeight + dz), Vec3(w, w, 0.065f), k == 0 ? kTimeSand : kTimeGlass,
            MatrixIdentity());
  }
}

// A pick-up of one node: the pedestal and its icon. No boxes: shots and
// enemies pass through pick-ups, the car collects them by distance.
template <typename Icon>
MeshFile PickUp(const char* name, Icon icon) {
  Geometry g;
  AddPedestal(g);
  icon(g);
  MeshNode node;
  node.name = name;
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(node));
  return mesh;
}

// Every model of this file into <dataFolder>/Meshes.
inline bool WriteShotModels(const std::string& dataFolder) {
  const std::filesystem::path meshes = std::filesystem::path(dataFolder) / "Meshes";
  std::error_code error;
  std::filesystem::create_directories(meshes, error);
  const auto mesh = [&](const char* name) { return (meshes / name).string(); };
  using demo_models::Save;
  return Save(mesh("chunk.p3d"), WriteMeshFile(MakeChunk())) &&
         Save(mesh("wreck1.p3d"), WriteMeshFile(MakeWreckPanel())) &&
         Save(mesh("wreck2.p3d"), WriteMeshFile(MakeWreckWheel())) &&
         Save(mesh("mine.p3d"), WriteMeshFile(MakeMine())) &&
         Save(mesh("bigmine.p3d"), WriteMeshFile(MakeBigMine())) &&
         Save(mesh("emp_exp.frm"), WriteFrameFile(MakeEmpFrames())) &&
         Save(mesh("bonus_money.msh"), WriteMeshFile(PickUp("bonus_money", AddMoneyIcon))) &&
         Save(mesh("bonus_armor.msh"), WriteMeshFile(PickUp("bonus_armor", AddArmorIcon))) &&
         Save(mesh("bonus_super.msh"), WriteMeshFile(PickUp("bonus_super", AddSuperIcon))) &&
         Save(mesh("bonus_time.msh"), WriteMeshFile(PickUp("bonus_time", AddTimeIcon)));
}

}  // namespace shot_models
