#pragma once
// The plasma gun's charge: a cloud of animated, camera-facing sprites that
// sits in the frame of the object that fired it (the gun's muzzle node) and
// follows it. Over the charge time the sprites close in on the centre while
// their colour's alpha rises from 0 to 255; at the first update after the
// charge time has passed the charge fires its follow-up shot (the ball) from
// where it is, along its launch direction turned with the firing object,
// and is gone. It moves, tests and harms nothing itself.
//
// The charge is a group of sprite children named "plazma", each at a random
// point of the sphere of the charge's radius. The sprites page through a
// texture atlas of columns x rows frames, row by row, one frame per frame
// time of the charge's age.
//
// weapons.dat parameters: charge time (seconds, above 0); radius; sprite
// count (0 or more); layer offset (the sprites' layer is this + 20);
// texture; effect; sprite size; atlas columns and rows (1 or more each);
// frame time (seconds, above 0); follow-up shot (a weapons.dat name); sound.
#include <string>
#include <vector>

#include "Game/Weapons/PShot.h"

class CPSprite;

// One frame of an atlas: left u, top v, right u, bottom v.
struct AtlasRect {
  float left = 0.0f;
  float top = 0.0f;
  float right = 1.0f;
  float bottom = 1.0f;
};

class CPPlazma : public CPShot {
 public:
  explicit CPPlazma(const std::string& name);
  ~CPPlazma() override;

  CPRef<CPShot> Clone() override;
  bool Update() override;
  size_t GetParamCount() const override { return 12; }
  // Refuses an atlas without frames (or beyond kMaxSheetCells), a frame or
  // charge time of 0 or less (or endless), and a sprite count below 0 or
  // beyond MAX_SPRITES.
  bool SetParams(const std::vector<std::string>& params) override;
  // Keeps the firing object as owner until the charge ends: without one the
  // charge ends at its first update.
  void Launch(const Vec3& position, const Vec3& launchDirection, float launchDamage,
              const CPRef<CPGameObject>& firingObject, const float* launcherSpeed) override;

  static constexpr int LAYER_BASE = 20;
  static constexpr int MAX_SPRITES = 4096;
  static constexpr const char* SPRITE_NAME = "plazma";

  // A point at distance radius from the centre, turned at random: roll,
  // pitch and yaw drawn in that order.
  static Vec3 RandomSphereOffset(float radius);

  std::string followUpShot;
  float age = 0.0f;
  float chargeTime = 0.0f;
  float radius = 0.0f;
  int32_t spriteCount = 0;
  int32_t columns = 1;
  int32_t rows = 1;
  float frameTime = 0.0f;
  int32_t frameCount = 0;
  std::vector<AtlasRect> frameRects;
  std::vector<CPRef<CPSprite>> sprites;
  CPRef<CPGameObject> owner;

 private:
  void SetFrame(size_t sprite, int frame);
};
