// The particle files: the first byte picks which one the rest is
// ("particles.dat", "spots.dat", "particlesystems.dat" or "flames.dat"); the
// manager reads it over the demo's other three, then a few frames run with a
// particle of every type and a copy of every flame system.
#include <string>

#include "Core/GlobalTimer.h"
#include "Core/MMObject.h"
#include "FuzzSupport.h"
#include "Render/PParticleSystem.h"
#include "Render/PParticlesManager.h"

namespace {

const char* const kFiles[] = {"Data/particles.dat", "Data/spots.dat", "Data/particlesystems.dat", "Data/flames.dat"};
std::string demoFiles[4];

std::string ReadDemo(const char* path) {
  FILE* file = std::fopen(path, "rb");
  std::string text;
  if (file != nullptr) {
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
      text.append(buffer, got);
    }
    std::fclose(file);
  }
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  fuzz::CopyDemoData();
  fuzz::StartRecordingRender();
  for (int i = 0; i < 4; ++i) {
    demoFiles[i] = ReadDemo(kFiles[i]);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int which = fuzz::Selector(data, size) % 4;
  for (int i = 0; i < 4; ++i) {
    fuzz::WriteGameFile(kFiles[i], i == which ? fuzz::Rest(data, size) : demoFiles[i]);
  }
  {
    CPRef<CPParticlesManager> manager(new CPParticlesManager());
    if (manager->Start()) {
      for (const auto& type : manager->types) {
        ParticleDesc desc;
        desc.name = type.first;
        desc.life = 0.5f;
        desc.sizeBase = 1.0f;
        manager->AddParticle(desc);
      }
      std::vector<CPRef<CPParticleSystem>> systems;
      for (size_t i = 0; i < manager->GetFlameCount() && i < 4; ++i) {
        CPRef<CPParticleSystem> system = manager->CloneFlameSystem(static_cast<int>(i));
        if (system) {
          system->Start();
          systems.push_back(system);
        }
      }
      for (const float step : {0.016f, 0.05f, 0.1f}) {
        deltaTime = step;
        for (CPRef<CPParticleSystem>& system : systems) {
          system->Update();
        }
        manager->Update();
      }
      for (CPRef<CPParticleSystem>& system : systems) {
        system->Stop();
      }
      manager->ClearAll();
      manager->Stop();
    }
  }
  IPMMObject::CollectGarbage();
  fuzz::ForgetRenderCalls();
  return 0;
}
