// Shadows on a running level, drawn by the game's own content on llvmpipe:
// the shadow copies come before the ground, so they mark it and the ground
// darkens what they marked. The car's shadow must show on the ground beside
// it, and only there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "../Render/GameSceneRig.h"
#include "AI/PAI.h"
#include "Game/World/PLevel.h"
#include "Game/World/PPlayer.h"
#include "Render/PCamera.h"

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

// Where a world point lands on the screen, in pixels from the top left.
bool ScreenPixel(const Vec3& p, int& x, int& y) {
  const CPPerspectiveCamera* camera = CurrentGameCamera;
  if (camera == nullptr) {
    return false;
  }
  const Mat4& m = camera->GetViewProjection();
  const float cx = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
  const float cy = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
  const float w = p.x * m.m[0][3] + p.y * m.m[1][3] + p.z * m.m[2][3] + m.m[3][3];
  if (w <= 0.01f) {
    return false;
  }
  x = static_cast<int>((cx / w + 1.0f) * 0.5f * kWidth);
  y = static_cast<int>((1.0f - cy / w) * 0.5f * kHeight);
  return x >= 0 && x < kWidth && y >= 0 && y < kHeight;
}

int Brightness(const std::vector<uint8_t>& rgba, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
  return rgba[at] + rgba[at + 1] + rgba[at + 2];
}

TEST(LevelShadows, TheCarsShadowHalvesTheGroundItFallsOn) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "not in the sanitizer build";
#endif
  GameSceneRig rig(kWidth, kHeight);
  if (!rig.ready) {
    GTEST_SKIP() << rig.error;
  }
  CPRef<AI_Task> ai(new AI_Task());
  auto level = std::make_unique<CPLevel>();
  ASSERT_TRUE(level->Load("level1"));
  level->Start();
  // The car settles on its wheels.
  rig.SceneFrames(90);

  const std::vector<uint8_t> withShadows = rig.Picture();
  ASSERT_FALSE(withShadows.empty());
  int carX = 0;
  int carY = 0;
  ASSERT_TRUE(ScreenPixel(level->player->position, carX, carY));

  // The same frame with the shadows thrown far off the screen.
  const Mat4 away = level->shadowMatrix * MatrixTranslation(10000.0f, 0.0f, 0.0f);
  CPRender::GetInstance()->SetLayerTransform(&away, SHADOW_LAYER);
  rig.SceneFrame(0.0);
  const std::vector<uint8_t> without = rig.Picture();
  ASSERT_FALSE(without.empty());

  // Every pixel the shadows changed is the same ground at half its
  // brightness (give or take rounding), and the car's shadow is among them.
  int darkened = 0;
  int halved = 0;
  int nearTheCar = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const int before = Brightness(without, x, y);
      const int after = Brightness(withShadows, x, y);
      if (before < 60 || after > before - 15) {
        continue;
      }
      ++darkened;
      const double ratio = static_cast<double>(after) / before;
      halved += ratio > 0.4 && ratio < 0.6 ? 1 : 0;
      nearTheCar += std::abs(x - carX) < 30 && std::abs(y - carY) < 30 ? 1 : 0;
    }
  }
  EXPECT_GT(darkened, 100) << "the shadows darken some ground";
  EXPECT_GT(halved, darkened * 9 / 10) << "the shadowed ground is halved, not blackened";
  EXPECT_GT(nearTheCar, 20) << "the car casts a shadow beside it";

  level->Stop();
  level.reset();
  ai = nullptr;
  IPMMObject::CollectGarbage();
}

}  // namespace
