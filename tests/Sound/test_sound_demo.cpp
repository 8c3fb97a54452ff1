// The demo's circling sound: it loops, moves with the frame clock, and stops with its task.
#include <gtest/gtest.h>

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "SoundTestHelpers.h"
#include "Sound/NAudio.h"
#include "Sound/SoundDemo.h"

using namespace soundtest;

namespace {

// Each test gets a 2205-frame 22050 Hz hum and a one-line list naming it as 3D. The manager is
// then started on the fixture's loopback device, which is moved into it.
class SoundDemoTest : public LoopbackTest {
 protected:
  void SetUp() override {
    LoopbackTest::SetUp();
    if (IsSkipped()) {
      return;
    }
    // totalTime is the shared clock the demo's Update reads, so it is reset to 0 for each test.
    totalTime = 0.0;
    WriteSound("hum.wav", 1, 22050, 16, Sine16(2205));
    folder.WriteFile("Data/Sounds/Sounds.dat", "demo_hum;hum.wav;3d\n");
    audio = std::make_unique<CNAudio>();
    audio->InitWithDevice(nullptr, std::move(device));
  }
  // Garbage is collected before the manager is reset, so released demo objects are destroyed while
  // the manager still exists.
  void TearDown() override {
    IPMMObject::CollectGarbage();
    audio.reset();
    LoopbackTest::TearDown();
  }

  CPKernel kernel;
  std::unique_ptr<CNAudio> audio;
};

// PositionAt depends only on seconds and traces a circle of radius 30 in the z = 0 plane.
TEST_F(SoundDemoTest, CirclesTheListenerInsideFullVolume) {
  for (double seconds : {0.0, 1.0, 2.0, 4.0, 7.5}) {
    const Vec3 position = CPSoundDemo::PositionAt(seconds);
    EXPECT_NEAR(Vec3Length(position), 30.0f, 1e-3f) << "at " << seconds << " s the sound stays 30 away, inside 40";
    EXPECT_EQ(position.z, 0.0f);
  }
  EXPECT_NEAR(CPSoundDemo::PositionAt(2.0).x, 30.0f, 1e-3f) << "a quarter turn puts it to the side";
}

TEST_F(SoundDemoTest, LoopsWhileRunningAndFollowsTheClock) {
  CPRef<CPSoundDemo> demo(new CPSoundDemo());
  ASSERT_TRUE(kernel.AddTask(demo));
  CPRef<CNSound> hum = audio->GetSound("demo_hum");
  ASSERT_TRUE(hum);
  EXPECT_TRUE(hum->IsPlaying());
  // Setting the clock to 2 s and calling Update moves the hum to PositionAt(2.0), where x = 30.
  totalTime = 2.0;
  demo->Update();
  EXPECT_NEAR(hum->Get3DParameters().position.x, 30.0f, 1e-3f);
  demo->Stop();
  EXPECT_FALSE(hum->IsPlaying()) << "the sound stops with the demo";
}

}  // namespace
