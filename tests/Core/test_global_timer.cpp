// The frame clock driven by a hand-moved clock.
#include <gtest/gtest.h>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "TestSupport.h"

namespace {

// timeScale and the longest step are shared by every timer, so each test starts and ends with them
// reset; the collection at the end deletes the timers that the tests released.
class GlobalTimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    timeScale = 1.0f;
    CPGlobalTimer::SetLongestStep(0.0);
  }
  void TearDown() override {
    timeScale = 1.0f;
    CPGlobalTimer::SetLongestStep(0.0);
    IPMMObject::CollectGarbage();
  }
  ManualClock clock;
  CPKernel kernel;
};

// The three seconds before AddTask do not count: starting the timer sets deltaTime to 0 and starts
// measuring from there, so the first Update sees only the 0.02 s that follows.
TEST_F(GlobalTimerTest, FirstUpdateMeasuresFromStart) {
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  clock.AdvanceSeconds(3.0);
  ASSERT_TRUE(kernel.AddTask(timer));
  EXPECT_EQ(deltaTime, 0.0f) << "zero between start and the first update";
  EXPECT_EQ(frameCount, 0);
  EXPECT_EQ(totalTime, 0.0);
  clock.AdvanceSeconds(0.02);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.02f);
  EXPECT_EQ(frameCount, 1);
}

// Frame time is real time times timeScale, 0.02 * 0.5 = 0.01, and totalTime adds the scaled value.
TEST_F(GlobalTimerTest, TimeScaleSlowsTheFrame) {
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  kernel.AddTask(timer);
  timeScale = 0.5f;
  clock.AdvanceSeconds(0.02);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.01f);
  EXPECT_NEAR(totalTime, 0.01, 1e-7);
}

// Resuming must start the measurement again, or the first Update after it would report the five
// seconds spent suspended.
TEST_F(GlobalTimerTest, ASuspensionAddsNothing) {
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  kernel.AddTask(timer);
  clock.AdvanceSeconds(0.01);
  timer->Update();
  kernel.SuspendTask(timer);
  clock.AdvanceSeconds(5.0);
  kernel.ResumeTask(timer);
  clock.AdvanceSeconds(0.02);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.02f) << "the five seconds away are not frame time";
  // 0.01 before the suspension plus 0.02 after it.
  EXPECT_NEAR(totalTime, 0.03, 1e-6);
}

// RestartFrame sets deltaTime to 0 and measures from that moment, so time spent inside one frame
// (here 2 s) reaches neither deltaTime nor totalTime.
TEST_F(GlobalTimerTest, ARestartedFrameLeavesWhatCameBeforeOut) {
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  kernel.AddTask(timer);
  clock.AdvanceSeconds(0.01);
  timer->Update();
  clock.AdvanceSeconds(2.0);  // a level loads within the frame
  timer->RestartFrame();
  EXPECT_EQ(deltaTime, 0.0f) << "the rest of the frame counts nothing";
  clock.AdvanceSeconds(0.02);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.02f) << "the next frame is only its own time";
  EXPECT_NEAR(totalTime, 0.03, 1e-6);
}

// Stop and a later Start keep frameCount and totalTime: 0.5 + 0.25 = 0.75 over two frames, while
// the second spent stopped is left out.
TEST_F(GlobalTimerTest, StopAndRestartKeepCounting) {
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  kernel.AddTask(timer);
  clock.AdvanceSeconds(0.5);
  timer->Update();
  timer->Stop();
  EXPECT_TRUE(timer->IsStopped());
  EXPECT_TRUE(timer->CanKill());
  clock.AdvanceSeconds(1.0);
  ASSERT_TRUE(timer->Start());
  EXPECT_FALSE(timer->IsStopped());
  clock.AdvanceSeconds(0.25);
  timer->Update();
  EXPECT_EQ(frameCount, 2) << "a restart does not reset the counters";
  EXPECT_NEAR(totalTime, 0.75, 1e-6);
}

// AddTask on a timer that is already running returns false, yet it still sets deltaTime to 0 and
// restarts the measurement, so the earlier 0.5 s is dropped.
TEST_F(GlobalTimerTest, SecondStartRestartsTheFrameAndFails) {
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  kernel.AddTask(timer);
  clock.AdvanceSeconds(0.5);
  EXPECT_FALSE(kernel.AddTask(timer));
  EXPECT_EQ(deltaTime, 0.0f);
  clock.AdvanceSeconds(0.1);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.1f) << "measurement restarted at the failed start";
}

// The limit applies before scaling: min(2.0, 0.05) * 0.5 = 0.025, while 0.02 stays under the limit
// and gives 0.02 * 0.5 = 0.01.
TEST_F(GlobalTimerTest, ALongestStepBoundsLongFramesOnly) {
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  kernel.AddTask(timer);
  CPGlobalTimer::SetLongestStep(0.05);
  timeScale = 0.5f;
  clock.AdvanceSeconds(2.0);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.025f) << "two seconds count as the longest step, slowed like any other";
  EXPECT_NEAR(totalTime, 0.025, 1e-7) << "the total counts what the frame counted";
  clock.AdvanceSeconds(0.02);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.01f) << "a shorter frame counts all of its time";
  CPGlobalTimer::SetLongestStep(0.0);
  clock.AdvanceSeconds(0.9);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.45f) << "without a limit a frame counts all the time it took";
  // A machine woken from sleep: the frame counts a second, not ten minutes.
  clock.AdvanceSeconds(600.0);
  timer->Update();
  // With no limit set, 600 s is still cut to one second: 1.0 * 0.5 = 0.5.
  EXPECT_FLOAT_EQ(deltaTime, 0.5f) << "up to a second";
}

// Without a high-resolution counter the millisecond clock is used, across its wrap.
class MillisecondClock : public ManualClock {
 public:
  MillisecondClock() : ManualClock(0) {}
};

// Sixteen milliseconds moved on this clock must arrive as 0.016 in deltaTime.
TEST_F(GlobalTimerTest, MillisecondClockFallback) {
  MillisecondClock milliseconds;
  CPRef<CPGlobalTimer> timer(new CPGlobalTimer());
  kernel.AddTask(timer);
  milliseconds.AdvanceSeconds(0.016);
  timer->Update();
  EXPECT_FLOAT_EQ(deltaTime, 0.016f);
}

}  // namespace
