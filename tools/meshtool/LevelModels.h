#pragma once
// The models the levels are built from: the player's car with every weapon
// it can carry, the checkpoint gate, the ground tile, the fog border, and the
// props (rocks, walls, crates, range targets). Built from boxes like the
// demo's models, so that every build makes the same bytes.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/meshtool/DemoModels.h"

namespace level_models {

using namespace demo_models;

// The weapons the shop sells, as w_info.dat names them: the car carries a
// hidden node for each, named as the item.
inline const std::vector<std::string>& WeaponItems() {
  static const std::vector<std::string> items = {"lgun",        "mgun",      "shotgun", "hmgun", "ssrlauncher",
                                                 "firethrower", "rlauncher", "plasma",  "gauss"};
  return items;
}

// Where a weapon sits on the car (through the turret's front, low on it)
// and where its muzzle is, in the weapon node's own frame (the car faces
// -y). The gun fires level at its own height unless the crosshair lies on a
// body, so it sits low enough (about 1.8 above the ground) for a level round
// to hit every enemy kind, the lowest of which stand 2 tall.
const Vec3 kWeaponMount(0.0f, 0.6f, 0.55f);
constexpr float kMuzzleY = -1.6f;

inline StaticNode EmptyNode(const std::string& name, const Vec3& position) {
  StaticNode node;
  node.name = name;
  node.position = position;
  return node;
}

inline StaticNode BoxNode(const std::string& name, const Vec3& position, const Vec3& half, uint32_t colour) {
  StaticNode node = EmptyNode(name, position);
  Geometry g;
  AddBox(g, Vec3(), half, colour);
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  return node;
}

// One weapon: a barrel along -y, its four muzzle flashes a little apart at
// its mouth, and for the heavy machine gun the spinning barrels "stvol".
inline StaticNode MakeWeapon(const std::string& item) {
  const bool heavy = item == "rlauncher" || item == "ssrlauncher" || item == "plasma" || item == "gauss";
  const float width = heavy ? 0.16f : 0.09f;
  StaticNode weapon = EmptyNode(item, kWeaponMount);
  Geometry g;
  AddBox(g, Vec3(0.0f, -0.4f, 0.0f), Vec3(width, 0.8f, width), 0xFF303030u);
  AddBox(g, Vec3(0.0f, 0.3f, -0.05f), Vec3(0.2f, 0.25f, 0.15f), 0xFF505050u);
  weapon.vertices = std::move(g.vertices);
  weapon.indices = std::move(g.indices);
  const std::string flare = "flare_" + item;
  const float offsets[4] = {0.0f, 0.04f, -0.04f, 0.02f};
  const char* suffixes[4] = {"", "_01", "_02", "_03"};
  for (int i = 0; i < 4; ++i) {
    weapon.children.push_back(BoxNode(flare + suffixes[i], Vec3(offsets[i], kMuzzleY - 0.25f, offsets[3 - i]),
                                      Vec3(0.25f, 0.25f, 0.25f), 0xFFFFD060u));
  }
  if (item == "hmgun") {
    weapon.children.push_back(BoxNode("stvol", Vec3(0.0f, -0.9f, 0.0f), Vec3(0.13f, 0.3f, 0.13f), 0xFF404040u));
  }
  return weapon;
}

// The player's car weighs this much: enough that a blow, a blast or an
// enemy pressing on its side does not roll it over, as it easily would the
// light demo car. The car script pulls with its throttle in proportion.
constexpr float JEEP_MASS = 2.5f;

// The player's car: the demo car, at JEEP_MASS, with a hidden node per
// weapon and the two bumpers, shown by what the car is fitted with.
inline MeshFile MakeJeep() {
  MeshFile mesh = MakeCar();
  StaticNode& body = mesh.staticNodes.front();
  body.physics.mass = JEEP_MASS * 100.0f;
  for (ShapeRecord& shape : body.shapes) {
    shape.mass = JEEP_MASS * 100.0f;
  }
  for (const std::string& item : WeaponItems()) {
    body.children.push_back(MakeWeapon(item));
  }
  const float front = -DEMO_CAR_LENGTH * 0.5f - 0.2f;
  body.children.push_back(BoxNode("bumper1", Vec3(0.0f, front, -0.25f), Vec3(1.0f, 0.12f, 0.15f), 0xFF404040u));
  StaticNode thorns = BoxNode("bumper_thorn", Vec3(0.0f, front, -0.25f), Vec3(1.0f, 0.12f, 0.15f), 0xFF404040u);
  Geometry g;
  AddBox(g, Vec3(), Vec3(1.0f, 0.12f, 0.15f), 0xFF404040u);
  for (float x : {-0.8f, -0.4f, 0.0f, 0.4f, 0.8f}) {
    AddBox(g, Vec3(x, -0.3f, 0.0f), Vec3(0.05f, 0.2f, 0.05f), 0xFFA0A0A0u);
  }
  thorns.vertices = std::move(g.vertices);
  thorns.indices = std::move(g.indices);
  body.children.push_back(std::move(thorns));
  return mesh;
}

// The checkpoint: a gate of two posts and a beam 8 units apart across x,
// driven through along y.
inline MeshFile MakeCheckpoint() {
  MeshNode node;
  node.name = "gate";
  Geometry g;
  for (float x : {-4.0f, 4.0f}) {
    AddBox(g, Vec3(x, 0.0f, 2.0f), Vec3(0.25f, 0.25f, 2.0f), 0xFFE0C020u);
  }
  AddBox(g, Vec3(0.0f, 0.0f, 4.2f), Vec3(4.25f, 0.25f, 0.3f), 0xFFE0C020u);
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(node));
  return mesh;
}

// A ground tile of 10 x 10 units facing up, its texture once across it. A
// posed (p3d) node: its bounds are the tile, and its one shape, a slab whose
// top is the tile, is the box the level's rays meet as ground (the enemies'
// ground test, shots striking the ground). The level drops its physics.
inline MeshFile MakeLandTile() {
  Geometry g;
  AddQuad(g, Vec3(), Vec3(0.0f, 5.0f, 0.0f), Vec3(5.0f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 1.0f), 1.0f, 0xFFFFFFFFu);
  const ShapeRecord slab = BoxShape(Vec3(0.0f, 0.0f, -1.0f), 10.0f, 1.0f, 10.0f, 0.0f);
  StaticNode node;
  node.name = "land";
  node.physics = slab;
  node.shapes.push_back(slab);
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  MeshFile mesh;
  mesh.isStatic = true;
  mesh.staticNodes.push_back(std::move(node));
  return mesh;
}

// A wall of fog 10 units long at the level's edge: a piece turned by 0 lies
// on the west edge, 5 units west of its origin, facing into the level. The
// corner piece "fogu" closes the south-west corner from that edge round to
// the south one.
constexpr float kFogHeight = 8.0f;
inline void AddFogWall(Geometry& g, const Vec3& centre, const Vec3& along, const Vec3& inward) {
  AddQuad(g, centre + Vec3(0.0f, 0.0f, kFogHeight * 0.5f), along * 5.0f, Vec3(0.0f, 0.0f, kFogHeight * 0.5f), inward,
          1.0f, 0xFFFFFFFFu);
}
inline MeshFile MakeFog(bool corner) {
  MeshNode node;
  node.name = "fog";
  Geometry g;
  AddFogWall(g, Vec3(-5.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f), Vec3(1.0f, 0.0f, 0.0f));
  if (corner) {
    AddFogWall(g, Vec3(0.0f, -5.0f, 0.0f), Vec3(-1.0f, 0.0f, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
  }
  node.vertices = std::move(g.vertices);
  node.indices = std::move(g.indices);
  MeshFile mesh;
  mesh.meshNodes.push_back(std::move(node));
  return mesh;
}

// A fixed prop: a box standing on its origin with a body that never moves.
inline MeshFile StandingProp(const char* name, const Vec3& size, uint32_t colour) {
  Geometry g;
  AddBox(g, Vec3(0.0f, 0.0f, size.z * 0.5f), size * 0.5f, colour);
  const ShapeRecord box = BoxShape(Vec3(), size.x, size.z, size.y, 0.0f);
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

// A rock: three boxes heaped together, its body the box round the heap.
inline MeshFile MakeRock() {
  MeshFile mesh = StandingProp("rock", Vec3(4.0f, 3.5f, 2.4f), 0xFF7A756Cu);
  Geometry g;
  AddBox(g, Vec3(0.0f, 0.0f, 0.9f), Vec3(2.0f, 1.6f, 0.9f), 0xFF7A756Cu);
  AddBox(g, Vec3(0.5f, 0.3f, 1.7f), Vec3(1.2f, 1.1f, 0.7f), 0xFF8A857Cu);
  AddBox(g, Vec3(-0.9f, -0.6f, 1.2f), Vec3(0.9f, 1.1f, 1.2f), 0xFF6A655Cu);
  mesh.staticNodes.front().vertices = std::move(g.vertices);
  mesh.staticNodes.front().indices = std::move(g.indices);
  return mesh;
}

inline bool WriteLevelModels(const std::string& dataFolder) {
  const std::filesystem::path meshes = std::filesystem::path(dataFolder) / "Meshes";
  std::error_code error;
  std::filesystem::create_directories(meshes, error);
  const auto mesh = [&](const char* name) { return (meshes / name).string(); };
  return Save(mesh("jeep.p3d"), WriteMeshFile(MakeJeep())) &&
         Save(mesh("checkpoint.msh"), WriteMeshFile(MakeCheckpoint())) &&
         Save(mesh("land.p3d"), WriteMeshFile(MakeLandTile())) &&
         Save(mesh("fog.msh"), WriteMeshFile(MakeFog(false))) &&
         Save(mesh("fogu.msh"), WriteMeshFile(MakeFog(true))) && Save(mesh("rock.p3d"), WriteMeshFile(MakeRock())) &&
         Save(mesh("wall.p3d"), WriteMeshFile(StandingProp("wall", Vec3(14.0f, 1.5f, 3.0f), 0xFF9A8F80u))) &&
         Save(mesh("target.p3d"), WriteMeshFile(StandingProp("target", Vec3(2.0f, 0.4f, 2.5f), 0xFFC04030u)));
}

}  // namespace level_models
