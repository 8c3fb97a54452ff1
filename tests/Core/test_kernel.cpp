// The task kernel: order, adding during a walk, kill, suspend and resume, the main loop's ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/Kernel.h"
#include "Platform/Window.h"

namespace {

using Trace = std::vector<std::string>;

// Writes each Update, Stop, suspend and resume into a shared trace and counts updates and stops;
// the onUpdate hook lets a test act on the kernel from inside a task's update.
class ProbeTask : public IPTask {
 public:
  ProbeTask(Trace* trace, std::string name, int taskPriority) : trace(trace), name(std::move(name)) {
    // priority belongs to IPTask, so it is set in the body rather than in the initialiser list.
    priority = taskPriority;
  }
  void Update() override {
    trace->push_back(name);
    ++updates;
    if (onUpdate) {
      onUpdate();
    }
  }
  void Stop() override {
    trace->push_back("stop " + name);
    ++stops;
    // The base Stop runs after the trace entry, so the task is still marked as stopped the way the
    // kernel expects.
    IPTask::Stop();
  }
  void OnSuspend() override { trace->push_back("suspend " + name); }
  void OnResume() override { trace->push_back("resume " + name); }
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "ProbeTask"; }

  std::function<void()> onUpdate;
  int updates = 0;
  int stops = 0;

 private:
  Trace* trace = nullptr;
  std::string name;
};

// applicationActive is global and some tests clear it, so it is set to true both before and after
// each test; the collection deletes the probes that the test released.
class KernelTest : public ::testing::Test {
 protected:
  void SetUp() override { applicationActive = true; }
  void TearDown() override {
    applicationActive = true;
    IPMMObject::CollectGarbage();
  }

  CPRef<ProbeTask> Make(const std::string& name, int priority) { return CPRef<ProbeTask>(new ProbeTask(&trace, name, priority)); }

  // Adds a last task that flags every task on its first update, so that
  // Execute ends after the pass that follows.
  void EndAfterOnePass() {
    // Its priority is far above any other used here, and the walk runs in ascending priority, so
    // the stopper runs last in each pass.
    CPRef<ProbeTask> stopper = Make("stopper", 1000000);
    stopper->onUpdate = [this]() { kernel.KillAllTasks(); };
    kernel.AddTask(stopper);
  }

  Trace trace;
  CPKernel kernel;
};

// The tasks are added as 10, 12 first, 12 second, 9000, and the list must come out in ascending
// priority, with equal priorities kept in the order they were added.
TEST_F(KernelTest, EqualPrioritiesRunInTheOrderAdded) {
  auto first = Make("12 first", 12);
  auto late = Make("9000", 9000);
  auto timer = Make("10", 10);
  auto second = Make("12 second", 12);
  for (auto* task : {&timer, &first, &second, &late}) {
    ASSERT_TRUE(kernel.AddTask(*task));
  }
  for (const auto& task : kernel.GetRunningTasks()) {
    task->Update();
  }
  EXPECT_EQ(trace, (Trace{"10", "12 first", "12 second", "9000"}));
}

TEST_F(KernelTest, AddingARunningTaskFailsAndDoesNotDuplicate) {
  auto task = Make("t", 5);
  EXPECT_TRUE(kernel.AddTask(task));
  EXPECT_FALSE(kernel.AddTask(task));
  EXPECT_EQ(kernel.GetRunningTasks().size(), 1u);
  // A null reference is refused rather than listed.
  EXPECT_FALSE(kernel.AddTask(CPRef<IPTask>())) << "a null task is refused";
}

// killer (10) runs before victim (20) in the same pass, so victim is flagged before its turn and
// the kernel skips its Update.
TEST_F(KernelTest, AFlaggedTaskGetsOneStopAndNoFurtherUpdate) {
  auto victim = Make("victim", 20);
  auto killer = Make("killer", 10);
  killer->onUpdate = [&]() { victim->Stop(); };
  kernel.AddTask(killer);
  kernel.AddTask(victim);
  EndAfterOnePass();
  kernel.Execute();
  EXPECT_EQ(victim->updates, 0);
  // One Stop is the call in killer's hook, the other the kernel's own when it removes the task;
  // flagging alone must not trigger a second Stop in between.
  EXPECT_EQ(victim->stops, 2) << "the request and the kernel's own final Stop";
  EXPECT_TRUE(kernel.GetRunningTasks().empty());
}

// Screens switching, a script deactivated and activated again, an animation
// restarted: a task stopped and added again before the kernel removed it
// keeps one node in the list and one update a pass.
TEST_F(KernelTest, ATaskStoppedAndAddedAgainInOneFrameRunsOncePerPass) {
  // The four places where the stop-and-add can happen: before Execute, in a task that runs before
  // t, in one that runs after t, and in t's own update.
  enum class Adder { BeforeThePass, EarlierTask, LaterTask, ItsOwnUpdate };
  for (Adder adder : {Adder::BeforeThePass, Adder::EarlierTask, Adder::LaterTask, Adder::ItsOwnUpdate}) {
    // Tags failures with the case, since all four cases share one test body.
    SCOPED_TRACE(static_cast<int>(adder));
    trace.clear();
    auto task = Make("t", 50);
    auto earlier = Make("earlier", 10);
    auto later = Make("later", 90);
    bool switched = false;
    auto stopAndAdd = [&]() {
      if (!switched) {
        switched = true;
        task->Stop();
        EXPECT_TRUE(kernel.AddTask(task)) << "a stopped task may be added again";
      }
    };
    (adder == Adder::EarlierTask ? earlier : adder == Adder::LaterTask ? later : task)->onUpdate = stopAndAdd;
    kernel.AddTask(earlier);
    kernel.AddTask(task);
    kernel.AddTask(later);
    if (adder == Adder::BeforeThePass) {
      task->onUpdate = nullptr;
      stopAndAdd();
    }
    int passes = 0;
    size_t mostNodes = 0;
    auto stopper = Make("stopper", 1000000);
    stopper->onUpdate = [&]() {
      size_t nodes = 0;
      for (const auto& node : kernel.GetRunningTasks()) {
        // Counts the list nodes that point at t in this pass; more than one would mean t got a
        // second node.
        nodes += node.Get() == task.Get() ? 1 : 0;
      }
      mostNodes = std::max(mostNodes, nodes);
      // On the third pass every task is flagged, so Execute ends after three updates of each task.
      if (++passes == 3) {
        kernel.KillAllTasks();
      }
    };
    kernel.AddTask(stopper);
    kernel.Execute();
    EXPECT_EQ(task->updates, 3) << "one update in each of three passes";
    EXPECT_EQ(mostNodes, 1u) << "listed once";
    EXPECT_EQ(task->stops, 2) << "the request and the kernel's last Stop at the end, nothing between";
  }
}

// In the first pass t (50) runs, then middle (60), then switcher (70), which stops t, gives it
// priority 80 and adds it again. The expected trace shows t skipped for the rest of that pass even
// though 80 lies after 70, and in place after switcher from the second pass on.
TEST_F(KernelTest, ATaskAddedAgainWithANewPriorityMovesToItsPlace) {
  auto task = Make("t", 50);
  auto middle = Make("middle", 60);
  auto switcher = Make("switcher", 70);
  bool switched = false;
  switcher->onUpdate = [&]() {
    if (!switched) {
      switched = true;
      task->Stop();
      task->SetPriority(80);
      kernel.AddTask(task);
    }
  };
  for (auto* added : {&task, &middle, &switcher}) {
    kernel.AddTask(*added);
  }
  int passes = 0;
  auto stopper = Make("stopper", 1000000);
  stopper->onUpdate = [&]() {
    if (++passes == 2) {
      kernel.KillAllTasks();
    }
  };
  kernel.AddTask(stopper);
  kernel.Execute();
  const Trace expected{"t", "middle", "switcher", "stop t", "stopper", "middle", "switcher", "t", "stopper"};
  ASSERT_GE(trace.size(), expected.size());
  // Only the first nine entries are compared; the final Stop calls that follow them are not part
  // of this check.
  EXPECT_EQ(Trace(trace.begin(), trace.begin() + 9), expected)
      << "moved behind the task that re-added it, without a second update in the pass that moved it";
}

// Tasks added during a walk go into their priority places: later (60) lands behind middle (50) and
// is reached in the same pass, while earlier (40) lands in front of the walk's position and waits
// for the next pass.
TEST_F(KernelTest, TasksAddedDuringAWalkRunByPriority) {
  auto middle = Make("middle", 50);
  auto later = Make("later", 60);
  auto earlier = Make("earlier", 40);
  bool added = false;
  middle->onUpdate = [&]() {
    if (!added) {
      added = true;
      kernel.AddTask(later);
      kernel.AddTask(earlier);
    }
  };
  kernel.AddTask(middle);
  // First pass: middle adds two tasks; the higher one runs in this pass.
  for (auto node = kernel.GetRunningTasks().begin(); node != kernel.GetRunningTasks().end(); ++node) {
    (*node)->Update();
  }
  EXPECT_EQ(trace, (Trace{"middle", "later"}));
}

// Suspending moves a task from the running list to the suspended list and calls OnSuspend, never
// Stop; resuming puts it back by priority and calls OnResume.
TEST_F(KernelTest, SuspendAndResumeMoveTasksWithoutStopping) {
  auto timer = Make("timer", 10);
  auto other = Make("other", 20);
  kernel.AddTask(timer);
  kernel.AddTask(other);
  kernel.SuspendTask(timer);
  kernel.SuspendTask(timer);  // not running any more: nothing
  EXPECT_FALSE(kernel.IsRunning(timer.Get()));
  EXPECT_EQ(kernel.GetSuspendedTasks().size(), 1u);
  kernel.ResumeTask(other);  // not suspended: nothing
  kernel.ResumeTask(timer);
  EXPECT_TRUE(kernel.IsRunning(timer.Get()));
  // timer (10) was added first, was suspended, and must return ahead of other (20).
  EXPECT_EQ(kernel.GetRunningTasks().front().Get(), timer.Get()) << "resumed into its priority place";
  EXPECT_EQ(trace, (Trace{"suspend timer", "resume timer"}));
  EXPECT_EQ(timer->stops, 0);
  EXPECT_TRUE(timer->IsStarted());
}

// KillAllTasks from inside an update ends Execute with 0 after that pass; the task gets one update
// and the kernel's one Stop.
TEST_F(KernelTest, LoopEndsWhenAScriptKillsEverythingWhileActive) {
  auto task = Make("t", 5);
  task->onUpdate = [&]() { kernel.KillAllTasks(); };
  kernel.AddTask(task);
  EXPECT_EQ(kernel.Execute(), 0);
  EXPECT_EQ(task->updates, 1);
  EXPECT_EQ(task->stops, 1);
}

// A window system whose messages the test queues.
class ScriptedWindows : public CPMessageQueue {
 public:
  // Runs each time the kernel waits for window events, so a test can change state or post messages
  // between passes.
  std::function<void()> onWait;
  void WaitForEvents(int) override {
    if (onWait) {
      onWait();
    }
  }
};

// While the application is inactive the loop runs no task, only waits for messages, and writes 0
// into deltaTime each pass.
TEST_F(KernelTest, InactiveLoopRunsNothingAndZeroesTheFrameTime) {
  ScriptedWindows windows;
  // The Close handler posts the quit and flags every task, as a game's own window handler would.
  windows.CreateMainWindow(WindowDesc{}, [&](const WindowMessage& message) {
    if (message.type == WindowMessageType::Close) {
      windows.PostQuitMessage(0);
      kernel.KillAllTasks();
    }
    return 0;
  });
  kernel.SetWindow(nullptr, &windows);
  auto task = Make("t", 5);
  kernel.AddTask(task);
  applicationActive = false;
  int waits = 0;
  windows.onWait = [&]() {
    deltaTime = 1.0f;  // whatever happens between passes, the kernel writes 0 again
    if (++waits == 3) {
      windows.Post({WindowMessageType::Close, 0});  // closing while minimised
    }
  };
  EXPECT_EQ(kernel.Execute(), 0) << "closing while inactive still ends the loop";
  EXPECT_EQ(task->updates, 0);
  EXPECT_EQ(task->stops, 1);
  EXPECT_EQ(deltaTime, 0.0f);
  // Detaches the local message queue before it is destroyed at the end of the test.
  kernel.SetWindow(nullptr, nullptr);
}

// The window closed while the game was in the background, and brought back
// before the quit that the close queued behind it is read: the task that
// came back was not running when every task was flagged.
TEST_F(KernelTest, ATaskResumedBetweenTheCloseAndTheQuitStillEnds) {
  ScriptedWindows windows;
  auto task = Make("timer", 5);
  windows.CreateMainWindow(WindowDesc{}, [&](const WindowMessage& message) {
    if (message.type == WindowMessageType::Close) {
      windows.PostQuitMessage(0);
      kernel.KillAllTasks();
    } else if (message.type == WindowMessageType::Activate) {
      kernel.ResumeTask(task);
      applicationActive = true;
    }
    return 0;
  });
  kernel.SetWindow(nullptr, &windows);
  kernel.AddTask(task);
  kernel.SuspendTask(task);
  applicationActive = false;
  windows.Post({WindowMessageType::Close, 0});
  windows.Post({WindowMessageType::Activate, MakeActivateParam(WA_ACTIVE, false)});
  // Were it never flagged, the task would run on for ever: it gives up.
  task->onUpdate = [&]() {
    // Ends the loop should the quit never reach the task, so that a failure shows as a count and
    // not as a hang.
    if (task->updates == 100) {
      kernel.KillAllTasks();
    }
  };
  EXPECT_EQ(kernel.Execute(), 0);
  EXPECT_LT(task->updates, 100) << "the quit ended the task that came back";
  EXPECT_EQ(task->stops, 1);
  kernel.SetWindow(nullptr, nullptr);
}

// Three Char messages are queued. The handler checks that the updates so far match the messages
// handled so far, so each pass handles one message and then walks the tasks.
TEST_F(KernelTest, AtMostOneMessageIsHandledPerPass) {
  ScriptedWindows windows;
  int handled = 0;
  int updatesSeen = 0;
  auto task = Make("t", 5);
  windows.CreateMainWindow(WindowDesc{}, [&](const WindowMessage&) {
    ++handled;
    EXPECT_EQ(task->updates, updatesSeen++) << "one message, then one walk";
    return 0;
  });
  kernel.SetWindow(nullptr, &windows);
  for (int i = 0; i < 3; ++i) {
    windows.Post({WindowMessageType::Char, 65});
  }
  task->onUpdate = [&]() {
    // The fourth update comes after all three messages, so Execute ends with each of them handled.
    if (task->updates == 4) {
      kernel.KillAllTasks();
    }
  };
  kernel.AddTask(task);
  kernel.Execute();
  EXPECT_EQ(handled, 3);
  kernel.SetWindow(nullptr, nullptr);
}

}  // namespace
