#pragma once
// The one task behind every particle and decal of the game.
//
// At start-up it reads the particle types ("particles.dat"), the decal types
// ("spots.dat"), the emitter lines ("particlesystems.dat") and the flame
// systems ("flames.dat"). Anyone who wants a particle fills a ParticleDesc
// and calls AddParticle; each frame the manager moves the types that have
// particles and hands them to the render block, before the render task draws.
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/Task.h"
#include "Render/PParticle.h"

class CPParticleRenderObject;
class CPParticleSystem;

class CPParticlesManager : public IPTask {
 public:
  CPParticlesManager();
  ~CPParticlesManager() override;

  static CPParticlesManager* GetInstance() { return instance; }

  // Reads the four files; false at the first one that cannot be read (what
  // the files before it gave stays), or when already started.
  bool Start() override;
  void Update() override;
  void Stop() override;
  int GetKind() const override { return TASK_KIND_LEVEL; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPParticlesManager"; }

  // Starts one particle (or decal) of the named type; an unknown type adds
  // nothing. The caller keeps its description.
  void AddParticle(const ParticleDesc& desc);
  // Removes every particle and decal, as when a level stops.
  void ClearAll();

  // The file readers, each taking one file's text; they add to the tables.
  void LoadParticleTypes(const uint8_t* data, size_t size, bool decals);
  void LoadEmitters(const uint8_t* data, size_t size);
  void LoadFlames(const uint8_t* data, size_t size);
  // One type line of "particles.dat" (or of "spots.dat" for decals).
  CPRef<CPParticleRenderObject> MakeType(const std::string& line, bool decal, std::string& typeName) const;

  // The emitter line of that name, null when there is none. The particle
  // systems normalise its direction in place.
  EmitterDef* FindEmitter(const std::string& emitterName);
  CPParticleRenderObject* FindType(const std::string& typeName) const;
  // A copy of flame system number index of "flames.dat" (not started, no
  // owner); null for an index the list does not have.
  CPRef<CPParticleSystem> CloneFlameSystem(int index) const;
  size_t GetFlameCount() const { return flames.size(); }
  size_t GetLiveCount() const { return live.size(); }
  const std::list<CPRef<CPParticleRenderObject>>& GetLive() const { return live; }

  std::vector<CPRef<CPParticleSystem>> flames;
  std::unordered_map<std::string, CPRef<CPParticleRenderObject>> types;
  std::list<CPRef<CPParticleRenderObject>> live;
  std::unordered_map<std::string, EmitterDef> emitters;

 private:
  static CPParticlesManager* instance;
};
