#pragma once
// The base of everything the weapons system makes from a line of
// "weapons.dat": bullets, rockets, explosions, debris, pick-ups and the rest.
//
// A shot is a game object that also knows its line's name, its launch sound,
// where and which way it was last launched and the damage its launcher gave
// it. The weapons system builds one prototype per line and configures it
// with SetParams, copies it with Clone, starts copies with Launch, updates
// the live ones every frame and files finished ones back into their pool.
// Shot models face their -y axis.
#include <string>
#include <vector>

#include "Game/World/PGameObject.h"

class CNSound;
class CPRenderObject;

class CPShot : public CPGameObject {
 public:
  // The game-object part is always named "CPShot"; name is the line's.
  explicit CPShot(const std::string& name);
  ~CPShot() override;

  // A new shot of the same class, name and parameters, ready to launch.
  virtual CPRef<CPShot> Clone() = 0;
  // One frame; false once the shot has finished.
  virtual bool Update() = 0;
  const std::string& GetName() const { return shotName; }
  // The fewest parameters SetParams reads, the sound field included; a line
  // with fewer is refused.
  virtual size_t GetParamCount() const { return 1; }
  // Reads the class's parameters; the base reads the sound field, the last
  // parameter: a WAVE file name, then ",2d" for a sound without a position
  // (a third ","-field is ignored), or "none". False for a list shorter
  // than GetParamCount.
  virtual bool SetParams(const std::vector<std::string>& params);
  // Keeps the damage, position and direction, turns the shot's -y axis onto
  // the direction and restarts the launch sound (placed at the position
  // unless it is a 2-D sound). The shot is not moved: each class places it.
  // Neither the owner nor the launcher's speed is kept.
  virtual void Launch(const Vec3& position, const Vec3& direction, float launchDamage,
                      const CPRef<CPGameObject>& owner, const float* launcherSpeed);

  // The live shot is dropped without finishing (the level's shots are
  // cleared, or the game ends): whatever it changed in the game at large it
  // puts back. Most shots change nothing.
  virtual void OnDropped() {}

  // The clone shares this shot's sound object.
  void CopySoundTo(CPShot& clone) const;

  Vec3 startPosition;
  Vec3 direction;  // as given to Launch, not normalised
  std::string shotName;
  // Shared by every shot that names the same file: a new launch restarts it.
  CPRef<CNSound> sound;
  std::string soundName;
  float damage = -1.0f;  // -1: the launcher gave none, the class uses its own
  bool sound2d = false;
  // The shot's own drawable, made with it (render kind 0).
  CPRef<CPRenderObject> mesh;
};

// The orientation that turns a model's -y axis onto the direction: about
// (n.z, 0, -n.x) by -acos(-n.y), n the direction normalised. Along +y, where
// that axis vanishes, the half turn about z; along -y none. False for a zero
// direction, which leaves the orientation as it was.
bool ShotOrientation(const Vec3& direction, Quat& orientation);
