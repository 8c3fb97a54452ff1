#pragma once
// An emitter on a game-object node: every interval it starts one chain of
// particles built from the emitter lines it was made from, around the node
// and turned with it. A flame stops itself after its lifetime and sets its
// model on fire half way through.
#include <string>
#include <vector>

#include "Core/Task.h"
#include "Render/PParticle.h"

class CPGameObject;

class CPParticleSystem : public IPTask {
 public:
  // Copies the named emitter lines from the particles manager (unknown names
  // are skipped); the names are kept for clones.
  CPParticleSystem(CPGameObject* owner, const std::vector<std::string>& emitterNames);
  CPParticleSystem(CPGameObject* owner, const std::string& emitterName);
  ~CPParticleSystem() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPParticleSystem"; }
  int GetKind() const override { return TASK_KIND_LEVEL; }

  bool Start() override;
  void Update() override;
  // A copy that is not started, with the same emitters, timing and number.
  CPRef<IPTask> Clone() const override;

  // Seconds between emissions. A value of 0 or less (or not a number) would
  // emit forever within one frame: it is refused and false returned.
  bool SetInterval(float seconds);

  // At most this many emissions in one update, whatever the interval and
  // the frame time; the rest of the backlog is dropped.
  static constexpr int kMaxEmissionsPerUpdate = 64;
  float GetInterval() const { return interval; }

  // Builds the description of one particle of the emitter line, at the
  // owner (the head of a chain) or relative to its parent particle.
  ParticleDesc MakeDesc(const EmitterDef& def, bool atOwner) const;
  // Starts one chain: a particle of the first line, whose follow-up is one of
  // the second, and so on.
  void Emit();

  std::vector<EmitterDef> emitters;
  std::vector<std::string> names;
  float timeAccumulator = 0.0f;
  float interval = 0.5f;
  float lifetime = -1.0f;  // 0 or less: endless
  float elapsed = 0.0f;
  float storedNumber = 0.0f;
  CPGameObject* owner = nullptr;  // not counted: the node owns its emitter

 private:
  void AddEmitter(const std::string& emitterName);
};
