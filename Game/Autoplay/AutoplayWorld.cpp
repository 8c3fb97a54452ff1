/*
 * Answers the driver's questions from the game's current level. Each query fetches
 * CPLevel::GetInstance() afresh and answers false or zero when there is no level or the part it
 * needs is absent, so a caller may ask at any moment, between missions too. Positions are read
 * straight from the level's objects, directions come from turning the car's local axes by its
 * orientation, and screen points come from the camera's view-projection. The object holds no state
 * of its own.
 */
#include "Game/Autoplay/AutoplayWorld.h"

#include "Core/Settings.h"
#include "Game/World/PCamera.h"
#include "Game/World/PGameObject.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Render/PCamera.h"

namespace {

// The current level, as the running game has it.
class CPLevelAutoplayWorld : public IAutoplayWorld {
 public:
  bool IsMissionRunning() override {
    const CPLevel* level = CPLevel::GetInstance();
    // A mission counts as running only while the level has both a player and a frame updater.
    return level != nullptr && level->player && level->frameUpdater;
  }

  bool GetPlayer(Vec3& position, Vec3& forward) override {
    const CPLevel* level = CPLevel::GetInstance();
    if (level == nullptr || !level->player) {
      return false;
    }
    position = level->player->position;
    // The car faces its -y axis.
    forward = Vec3TransformNormal(Vec3(0.0f, -1.0f, 0.0f), MatrixRotationQuaternion(level->player->orientation));
    // Dropping z keeps the direction in the ground plane; when the car pitches, the result is
    // shorter than 1, which the interface allows.
    forward.z = 0.0f;
    return true;
  }

  bool GetNextCheckpoint(Vec3& position) override {
    const CPLevel* level = CPLevel::GetInstance();
    if (level == nullptr || !level->currentCheckpoint) {
      return false;
    }
    position = level->currentCheckpoint->position;
    return true;
  }

  bool GetNearestEnemy(Vec3& position) override {
    const CPLevel* level = CPLevel::GetInstance();
    if (level == nullptr || !level->player) {
      return false;
    }
    bool found = false;
    float nearest = 0.0f;
    // Squared distances keep the same order as distances without a square root. The first enemy is
    // always taken and is replaced only by one strictly nearer, so on a tie the earlier one stays.
    // Height counts here, unlike in CountEnemiesWithin.
    for (const CPRef<CPGameObject>& enemy : level->enemyObjects) {
      const float distance = Vec3LengthSq(enemy->position - level->player->position);
      if (!found || distance < nearest) {
        nearest = distance;
        position = enemy->position;
        found = true;
      }
    }
    return found;
  }

  bool GetTimeLeft(float& seconds) override {
    const CPLevel* level = CPLevel::GetInstance();
    if (level == nullptr || !level->player) {
      return false;
    }
    seconds = level->levelTime;
    return true;
  }

  bool GetArmour(float& share) override {
    const CPLevel* level = CPLevel::GetInstance();
    // The negated test also refuses a NaN maximum and keeps the division from a zero one.
    if (level == nullptr || !level->player || !(level->player->maxArmour > 0.0f)) {
      return false;
    }
    share = level->player->armour / level->player->maxArmour;
    return true;
  }

  bool GetUpright(float& upright) override {
    const CPLevel* level = CPLevel::GetInstance();
    if (level == nullptr || !level->player) {
      return false;
    }
    // The height of the car's rotated up axis: 1 on its wheels, about 0 lying on its side.
    upright = Vec3TransformNormal(Vec3(0.0f, 0.0f, 1.0f), MatrixRotationQuaternion(level->player->orientation)).z;
    return true;
  }

  int CountEnemiesWithin(const Vec3& at, float radius) override {
    const CPLevel* level = CPLevel::GetInstance();
    if (level == nullptr) {
      return 0;
    }
    int count = 0;
    for (const CPRef<CPGameObject>& enemy : level->enemyObjects) {
      const float dx = enemy->position.x - at.x;
      const float dy = enemy->position.y - at.y;
      // Only x and y count, and an enemy exactly on the rim is included.
      count += dx * dx + dy * dy <= radius * radius ? 1 : 0;
    }
    return count;
  }

  bool ProjectToScreen(const Vec3& point, float& x, float& y) override {
    const CPLevel* level = CPLevel::GetInstance();
    if (level == nullptr || !level->camera || !level->camera->perspective) {
      return false;
    }
    const Vec4 clip = Vec4Transform(Vec4(point.x, point.y, point.z, 1.0f),
                                    level->camera->perspective->GetViewProjection());
    // A w that is not positive, or is NaN, leaves nothing to divide by, so the point is refused.
    if (!(clip.w > 0.0f)) {
      return false;
    }
    const float sx = clip.x / clip.w;
    const float sy = clip.y / clip.w;
    if (sx < -1.0f || sx > 1.0f || sy < -1.0f || sy > 1.0f) {
      return false;
    }
    // For example, on an 800 by 600 screen the centre (0, 0) gives (400, 300), and sy = 1 gives y
    // = 0 because screen rows grow downward.
    x = (sx + 1.0f) * 0.5f * static_cast<float>(screenWidth);
    y = (1.0f - sy) * 0.5f * static_cast<float>(screenHeight);
    return true;
  }
};

}  // namespace

std::unique_ptr<IAutoplayWorld> CreateAutoplayWorld() { return std::make_unique<CPLevelAutoplayWorld>(); }
