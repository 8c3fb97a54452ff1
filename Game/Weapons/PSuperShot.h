#pragma once
// The super weapon: a white flash over the whole screen and, at the moment
// it is full, 100 damage to every enemy of the level at once. The flash
// rises in 0.2 s, stays white until 1 s and fades out by 2 s. It plays a
// named sound and tells the scripts of the category "main" with "say_super".
//
// weapons.dat parameters: the Sounds.dat name played at launch; sound (with
// one parameter, that one is read as the shot's launch sound too).
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"
#include "Render/PRender.h"
#include "Render/PRenderObject.h"

class CPSuperShot : public CPShot {
 public:
  explicit CPSuperShot(const std::string& name) : CPShot(name) {}

  CPRef<CPShot> Clone() override;
  bool Update() override;
  size_t GetParamCount() const override { return 1; }
  // Builds the screen quad at the screen size of the moment.
  bool SetParams(const std::vector<std::string>& params) override;
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& owner, const float* launcherSpeed) override;

  static constexpr float BLOW_DAMAGE = 100.0f;
  // Brightness per second, rising and falling, and when each phase ends.
  static constexpr float RISE_RATE = 1000.0f;
  static constexpr float FALL_RATE = 255.0f;
  static constexpr float RISE_END = 0.2f;
  static constexpr float HOLD_END = 1.0f;
  static constexpr float FADE_END = 2.0f;

  enum Phase : int { RISING = 0, HOLDING = 1, FADING = 2, FINISHED = 3 };

  float elapsed = 0.0f;
  int phase = RISING;
  float brightness = 0.0f;
  std::string sayName;  // the Sounds.dat name
  // The full-screen quad; also the shot's drawable. Its transform stays the
  // identity, so wherever the weapon is fired the quad covers the screen.
  CPRef<CPRenderObject> screenQuad;

 private:
  // Every vertex opaque, grey c.
  void SetQuadColour(uint8_t c);
};
