// Speed of the kernel's pass and of the garbage collection.
#include <benchmark/benchmark.h>

#include <vector>

#include "Core/Kernel.h"

namespace {

class CountingTask : public IPTask {
 public:
  void Update() override { ++updates; }
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CountingTask"; }
  int updates = 0;
};

class Plain : public IPMMObject {
 public:
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "Plain"; }
};

// One pass over 1,000 running tasks: the kernel's walk ends when the last
// task flags everything, so each Execute is one pass plus the stops.
void KernelPassOver1000Tasks(benchmark::State& state) {
  CPKernel kernel;
  std::vector<CPRef<CountingTask>> tasks;
  for (int i = 0; i < 1000; ++i) {
    tasks.emplace_back(new CountingTask());
    tasks.back()->SetPriority(i % 37);
    kernel.AddTask(tasks.back());
  }
  for (auto _ : state) {
    for (const CPRef<IPTask>& task : kernel.GetRunningTasks()) {
      task->Update();
    }
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(KernelPassOver1000Tasks);

void CollectGarbageOf100000Objects(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 100000; ++i) {
      CPRef<Plain> take(new Plain());  // dropped at once: queued for collection
    }
    state.ResumeTiming();
    IPMMObject::CollectGarbage();
  }
  state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(CollectGarbageOf100000Objects)->Unit(benchmark::kMillisecond);

}  // namespace
