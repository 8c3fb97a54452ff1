// Writes the demo's binary models: mesh files, "p3d" mesh files with physics
// records, frame files of vertex animations and part-animation files, built
// from primitives (boxes) so that every build makes the same bytes.
//
// Usage:
//   kordavan_meshtool demo <Data folder>
//       every demo model into <Data folder>/Meshes and <Data folder>/Animations
//   kordavan_meshtool levels <Data folder>
//       the models the levels are built from into <Data folder>/Meshes
//   kordavan_meshtool backdrop <Data folder>
//       the main menu's backdrop: its mesh and description into
//       <Data folder>/Meshes, its part animations into <Data folder>/Animations
//   kordavan_meshtool box <file> <size x> <size y> <size z>
//       a plain mesh of one box-shaped node named "box", with its box record
//   kordavan_meshtool car <file>
//       a p3d car body with the wheel nodes "fr", "lf", "rr", "lr"
//   kordavan_meshtool enemy <file> [frames]
//       a frame file of a walking enemy ("body" with the child "head")
//   kordavan_meshtool lift <mesh file> <animation file>
//       a prop with a lid ("base" and "lid") and the part animation that
//       raises and lowers the lid
//   kordavan_meshtool enemies <Data folder>
//       every enemy kind's frame files into <Data folder>/Meshes and their
//       palette texture into <Data folder>/Textures
//   kordavan_meshtool shots <Data folder>
//       the debris, wreck, mine, pulse and pick-up models into
//       <Data folder>/Meshes (their faces sample the enemies' palette)
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/meshtool/BackdropModels.h"
#include "tools/meshtool/DemoModels.h"
#include "tools/meshtool/EnemyModels.h"
#include "tools/meshtool/LevelModels.h"
#include "tools/meshtool/ShotModels.h"

namespace {

using namespace demo_models;

int Usage() {
  std::fprintf(stderr,
               "usage: kordavan_meshtool demo <Data folder>\n"
               "       kordavan_meshtool levels <Data folder>\n"
               "       kordavan_meshtool backdrop <Data folder>\n"
               "       kordavan_meshtool box <file> <size x> <size y> <size z>\n"
               "       kordavan_meshtool car <file>\n"
               "       kordavan_meshtool enemy <file> [frames]\n"
               "       kordavan_meshtool lift <mesh file> <animation file>\n"
               "       kordavan_meshtool enemies <Data folder>\n"
               "       kordavan_meshtool shots <Data folder>\n");
  return 2;
}

// A positive number from the command line, read in the "C" locale.
bool ParsePositive(const char* text, float& value) {
  char* end = nullptr;
  value = std::strtof(text, &end);
  return end != text && *end == '\0' && value > 0.0f && std::isfinite(value);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    return Usage();
  }
  const std::string command = argv[1];
  const std::string target = argv[2];
  bool ok = false;
  if (command == "demo" && argc == 3) {
    ok = WriteDemo(target);
  } else if (command == "levels" && argc == 3) {
    ok = level_models::WriteLevelModels(target);
  } else if (command == "backdrop" && argc == 3) {
    ok = backdrop_models::WriteBackdrop(target);
  } else if (command == "box" && argc == 6) {
    Vec3 size;
    if (!ParsePositive(argv[3], size.x) || !ParsePositive(argv[4], size.y) || !ParsePositive(argv[5], size.z)) {
      return Usage();
    }
    ok = Save(target, WriteMeshFile(MakeBoxMesh(size)));
  } else if (command == "car" && argc == 3) {
    ok = Save(target, WriteMeshFile(MakeCar()));
  } else if (command == "enemy" && (argc == 3 || argc == 4)) {
    float frames = 8.0f;
    if (argc == 4 && (!ParsePositive(argv[3], frames) || frames > 1000.0f)) {
      return Usage();
    }
    ok = Save(target, WriteFrameFile(MakeEnemy(static_cast<int>(frames), 1.0f)));
  } else if (command == "enemies" && argc == 3) {
    ok = enemy_models::WriteEnemies(target, "meshtool");
  } else if (command == "shots" && argc == 3) {
    ok = shot_models::WriteShotModels(target);
  } else if (command == "lift" && argc == 4) {
    ok = Save(target, WriteMeshFile(MakeLift())) && Save(argv[3], WritePartAnimationFile(MakeLiftAnimation()));
  } else {
    return Usage();
  }
  return ok ? 0 : 1;
}
