#pragma once
// The measure of the frame-cost benchmarks: what a scene's frame costs on
// the software rasteriser as a ratio to a frame that only clears and
// presents. Blocks of empty frames and blocks of scene frames alternate on
// the same window and device, so that whatever else the machine is doing
// weighs on both alike. Every figure carries the rasteriser thread count
// (LP_NUM_THREADS, 2 unless set), the device's draw calls and its
// full-screen passes of a scene frame.
//
// The scene's frames run as the game runs them: pipelined (the rasteriser
// draws a frame's picture while the next frame is worked out) and not
// waited for one by one; each scene block ends with its last picture
// presented and waited for, outside the timing.
//
// KORDAVAN_FRAME_DUMP=<folder> also writes each scene's last frame there as
// a TGA, to compare pictures before and after a change.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "../Render/GameSceneRig.h"
#include "Platform/Image.h"

namespace frame_cost {

// Frames per block, and how many blocks of each kind alternate.
constexpr int kBlockFrames = 10;
constexpr int kRounds = 12;
// The menu's backdrop camera turns once round the middle in 2 pi / 0.2
// seconds (backdrop.lua), about 1,885 frames at 60 a second, and what the
// frame costs depends on where it stands (from 12 to 16 ms at 1024x768):
// the menu's scene blocks cover a whole turn, 189 rounds of them.
constexpr int kBackdropRounds = 189;

inline std::string RasteriserThreads() {
  const char* threads = std::getenv("LP_NUM_THREADS");
  return threads != nullptr ? threads : "default";
}

// Milliseconds of processor time the whole process (the rasteriser's
// threads too) has used: less swayed by a busy machine than the clock.
inline double ProcessMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

inline double Median(std::vector<double> values) {
  if (values.empty()) {
    return 0.0;
  }
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Figures are comparable only at one rasteriser thread count: 2 unless the
// run says otherwise. The rasteriser reads it when a GL context is made.
inline void UseTwoRasteriserThreads() { setenv("LP_NUM_THREADS", "2", 0); }

// Writes the frame just drawn to the dump folder, when one is asked for.
inline void Dump(const GameSceneRig& rig, const std::string& name) {
  const char* folder = std::getenv("KORDAVAN_FRAME_DUMP");
  const std::vector<uint8_t> pixels = folder != nullptr ? rig.Picture() : std::vector<uint8_t>();
  if (pixels.empty()) {
    return;
  }
  std::ofstream out(std::filesystem::path(folder) / (name + ".tga"), std::ios::binary);
  out << EncodeTga(screenWidth, screenHeight, pixels.data());
}

// Runs the warm-up, then the given number of rounds of alternating
// blocks, and reports the figures.
inline void Measure(benchmark::State& state, GameSceneRig& rig, int warmUpFrames, const std::function<void()>& eachFrame,
                    const std::string& dumpName, int rounds = kRounds) {
  rig.render->SetPipelined(true);
  const auto endSceneBlock = [&rig] {
    rig.render->CompletePendingFrame();
    rig.Device().Finish();
  };
  for (int i = 0; i < warmUpFrames; ++i) {
    eachFrame();
    rig.SceneFrame();
  }
  endSceneBlock();
  std::vector<double> empty;
  std::vector<double> scene;
  std::vector<double> emptyProcessor;
  std::vector<double> sceneProcessor;
  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    for (int round = 0; round < rounds; ++round) {
      for (int i = 0; i < kBlockFrames; ++i) {
        const Clock::time_point start = Clock::now();
        const double processorStart = ProcessMilliseconds();
        rig.EmptyFrame();
        emptyProcessor.push_back(ProcessMilliseconds() - processorStart);
        empty.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      for (int i = 0; i < kBlockFrames; ++i) {
        eachFrame();
        const Clock::time_point start = Clock::now();
        const double processorStart = ProcessMilliseconds();
        rig.SceneFrame();
        sceneProcessor.push_back(ProcessMilliseconds() - processorStart);
        scene.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      }
      endSceneBlock();
    }
    state.SetIterationTime(Median(scene) / 1000.0);
  }
  // One whole frame more, drawn and presented in one update: its draw calls
  // are counted, and it is the picture dumped.
  rig.render->SetPipelined(false);
  eachFrame();
  rig.SceneFrame();
  const GfxFrameStats stats = rig.Device().GetFrameStats();
  const double emptyMs = Median(empty);
  const double sceneMs = Median(scene);
  state.counters["ratio"] = emptyMs > 0.0 ? sceneMs / emptyMs : 0.0;
  state.counters["scene_ms"] = sceneMs;
  state.counters["empty_ms"] = emptyMs;
  // The same in processor time, summed over the threads.
  state.counters["scene_cpu_ms"] = Median(sceneProcessor);
  state.counters["empty_cpu_ms"] = Median(emptyProcessor);
  state.counters["draw_calls"] = stats.drawCalls;
  state.counters["full_screen_passes"] = stats.fullScreenPasses;
  state.SetLabel("LP_NUM_THREADS=" + RasteriserThreads());
  Dump(rig, dumpName + "_" + std::to_string(screenWidth) + "x" + std::to_string(screenHeight));
}

}  // namespace frame_cost
