// The cost of one frame of video in the frame loop: decoding the next frame
// of a 320x240 MPEG-1 clip and converting it to RGBA. The player does this
// at most once a frame at the clip's rate, so it must stay far below a frame.
#include <benchmark/benchmark.h>

#include <string>

#include "Platform/VideoDecoder.h"
#include "Platform/VideoEncoder.h"
#include "TestSupport.h"

namespace {

constexpr int kRate = 25;
constexpr int kFrames = 250;

void BM_VideoFrameAdvance(benchmark::State& state) {
  ScratchFolder folder;
  VideoClipDesc desc;
  desc.framesPerSecond = kRate;
  desc.frameCount = kFrames;
  std::string error;
  if (!WriteVideoPatternClip("clip.mpg", desc, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  VideoDecoder decoder;
  if (!decoder.Open("clip.mpg")) {
    state.SkipWithError(decoder.GetError().c_str());
    return;
  }
  int frame = 0;
  for (auto _ : state) {
    if (frame == kFrames) {
      state.PauseTiming();
      decoder.Rewind();
      frame = 0;
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(decoder.Advance((frame + 0.5) / kRate));
    ++frame;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VideoFrameAdvance)->Unit(benchmark::kMicrosecond);

}  // namespace
