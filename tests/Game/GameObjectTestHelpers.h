#pragma once
// Shared by the game-object and shot tests: an enemy that records what its
// model passes on, the commands a script received, and nodes with boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AI/AI_Entity.h"
#include "Game/World/PGameObject.h"
#include "Script/LuaScript.h"

// Stands in for the enemy that drives a model.
class RecordingEntity : public AI_Entity {
 public:
  struct Hit {
    Vec3 position;
    Vec3 direction;
    float amount = 0.0f;
    bool noHitEffect = false;
    bool oilOnly = false;
    bool ramming = false;
  };

  RecordingEntity() : AI_Entity("recording", Vec3(), Vec3(0.0f, 1.0f, 0.0f)) {}

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "RecordingEntity"; }
  void Damage(const Vec3& hitPosition, const Vec3& direction, float amount, bool noHitEffect, bool oilOnly,
              bool ramming) override {
    hits.push_back(Hit{hitPosition, direction, amount, noHitEffect, oilOnly, ramming});
  }
  void OnAnimationEnd() override { events.push_back("end"); }
  void OnAnimationFrame1(float) override { events.push_back("frame1"); }
  void OnAnimationFrame2(float) override { events.push_back("frame2"); }

  std::vector<Hit> hits;
  std::vector<std::string> events;
};

// Every command waiting in the script's queue, oldest first, as
// "command:param,param"; the queue is emptied.
inline std::vector<std::string> TakeCommands(CPLuaScript& script) {
  std::vector<std::string> taken;
  while (script.NextCommand()) {
    const ScriptCommand* command = script.GetCurrentCommand();
    std::string text = command->command + ":";
    for (size_t i = 0; i < command->params.size(); ++i) {
      text += (i > 0 ? "," : "") + command->params[i];
    }
    taken.push_back(text);
  }
  return taken;
}

// A plain node with one part box around centre (in the node's own space).
inline CPRef<CPGameObject> MakeBoxNode(const std::string& name, const Vec3& centre, const Vec3& halfExtents) {
  CPRef<CPGameObject> node(new CPGameObject(name));
  node->renderKind = RENDER_KIND_GROUP;
  node->partBoxes.emplace_back(Vec4(centre.x, centre.y, centre.z, 1.0f),
                               Vec4(halfExtents.x, halfExtents.y, halfExtents.z, 0.0f));
  return node;
}
