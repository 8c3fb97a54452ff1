// The demo's particle and decal types are drawn in an order that shows them:
// marks on the ground first, then the explosions' fireballs and glows, then
// smoke and sparks. A decal drawn after a fireball paints over it, and an
// explosion's scorch mark, laid in its first frame, hid its flames whole.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SourceTree.h"

namespace {

struct TypeLayer {
  std::string name;
  int layer = 0;
};

// The types of one of the demo's particle files with the layers they get
// (the eighth word plus the file's base).
std::vector<TypeLayer> ReadLayers(const char* file, int base) {
  std::ifstream in(SourceTree() / "content" / "data" / file);
  std::vector<TypeLayer> types;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("//") != std::string::npos) {
      line.erase(line.find("//"));
    }
    std::istringstream words(line);
    std::vector<std::string> fields;
    for (std::string word; words >> word;) {
      fields.push_back(word);
    }
    if (fields.size() >= 8) {
      types.push_back({fields[0], std::stoi(fields[7]) + base});
    }
  }
  return types;
}

// The layers explosions draw their fireball sprites and their glow in.
constexpr int kFireballLayer = 21;
constexpr int kGlowLayer = 24;

TEST(DemoParticleLayers, GroundMarksComeBeforeFireballsAndFireballsBeforeParticles) {
  const std::vector<TypeLayer> decals = ReadLayers("spots.dat", 20);
  const std::vector<TypeLayer> particles = ReadLayers("particles.dat", 22);
  ASSERT_FALSE(decals.empty());
  ASSERT_FALSE(particles.empty());
  for (const TypeLayer& decal : decals) {
    // After the ground (18) and the scene camera (19).
    EXPECT_GE(decal.layer, 20) << decal.name;
    EXPECT_LT(decal.layer, kFireballLayer) << decal.name << " would hide the explosions' flames";
  }
  for (const TypeLayer& particle : particles) {
    EXPECT_GT(particle.layer, kGlowLayer) << particle.name;
  }
}

}  // namespace
