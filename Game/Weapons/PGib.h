#pragma once
// Debris: pieces of a model that fly off under an impulse, tumble in the
// physics for their lifetime and then leave it again.
//
// A "gib" carries particle systems with it (a smoke trail); a "gib1" drops
// ground spots (oil, blood) at a fixed interval while it is above ground.
// Copies are rigid particles in the physics. Neither plays a sound.
//
// weapons.dat parameters of "gib": model file; emission interval of the
// trail; trail systems (","-list of particlesystems.dat names); lifetime.
// Of "gib1": model file; a number nothing reads; spot type; spot size; spot
// life; seconds between spots; spot frames (at least 1); lifetime.
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"

// What both kinds of piece share: the launch into the physics and the
// retirement after the lifetime.
class CPDebrisPiece : public CPShot {
 public:
  explicit CPDebrisPiece(const std::string& name) : CPShot(name) { isStatic = false; }

  // Placed at the start point (the launch position, raised for a "gib1"),
  // brought to life at priority 20, put into the physics and pushed by
  // 3 x direction at the launch position jittered by up to 0.1 on each axis.
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;
  // Once the lifetime is over the piece stops its tasks and leaves the
  // physics; false then. Otherwise counts the time.
  bool Update() override;
  virtual std::string GetType() const { return "gib"; }

  // The priority of a piece's own tasks (its trail's particle systems).
  static constexpr int TASK_PRIORITY = 20;

  float lifetime = 0.0f;
  float elapsed = 0.0f;

 protected:
  // Where the piece starts for a launch at the position.
  virtual Vec3 StartPoint(const Vec3& position) const { return position; }
  // The copy's lifetime, its model and a rigid particle for a body.
  void CopyPieceTo(CPDebrisPiece& copy);
};

class CPGib : public CPDebrisPiece {
 public:
  explicit CPGib(const std::string& name) : CPDebrisPiece(name) {}

  CPRef<CPShot> Clone() override;
  size_t GetParamCount() const override { return 4; }
  bool SetParams(const std::vector<std::string>& params) override;

  std::vector<std::string> systemNames;
  float emitInterval = 0.0f;
};

class CPGib1 : public CPDebrisPiece {
 public:
  explicit CPGib1(const std::string& name) : CPDebrisPiece(name) {}

  CPRef<CPShot> Clone() override;
  size_t GetParamCount() const override { return 8; }
  // Refuses fewer than 1 spot frame.
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;
  // The piece step, and a spot every spotInterval seconds while the piece
  // is at height 0 or above.
  bool Update() override;

  float extraValue = 0.0f;
  float spotLife = 0.0f;
  float spotSize = 0.0f;
  float spotInterval = 0.0f;
  int spotFrames = 1;
  std::string spotName;
  float spotTimer = 0.0f;

 protected:
  // Launched lower than half its collision box, the piece would start in
  // the ground: it starts just above.
  Vec3 StartPoint(const Vec3& position) const override;
};
