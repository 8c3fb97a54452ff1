// The clip decoder's module: loaded with the first clip, let go with the
// last (and the codec libraries with it), and a clear reason when it cannot
// be loaded. This program links none of the codec libraries itself, as the
// game does not, and plays the demo's own clip.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "Platform/VideoDecoder.h"
#include "TestSupport.h"

namespace {

bool Mapped(const char* library) {
  std::ifstream maps("/proc/self/maps");
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find(library) != std::string::npos;
}

class VideoModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::error_code failed;
    std::filesystem::copy_file(KORDAVAN_DEMO_CLIP, "clip.mpg", failed);
    ASSERT_FALSE(failed) << KORDAVAN_DEMO_CLIP << ": " << failed.message();
    ASSERT_FALSE(VideoDecoder::IsModuleLoaded()) << "an earlier test left the module held";
  }
  void TearDown() override { VideoDecoder::SetModulePath(""); }

  ScratchFolder folder;
};

TEST_F(VideoModuleTest, TheModuleIsLoadedWhileAClipIsOpenAndLeavesTheProcessWithTheLast) {
  auto first = std::make_unique<VideoDecoder>();
  VideoDecoder second;
  ASSERT_TRUE(first->Open("clip.mpg")) << first->GetError();
  ASSERT_TRUE(second.Open("clip.mpg")) << second.GetError();
  EXPECT_TRUE(VideoDecoder::IsModuleLoaded());
  EXPECT_TRUE(Mapped("kordavan_video.so"));
  EXPECT_TRUE(Mapped("libavcodec"));

  // A rewind reopens the clip with the module it has.
  ASSERT_TRUE(second.Rewind()) << second.GetError();
  second.Advance(0.0);
  EXPECT_TRUE(second.HasFrame());

  first.reset();
  EXPECT_TRUE(VideoDecoder::IsModuleLoaded()) << "the second clip still plays";
  second.Close();
  EXPECT_FALSE(VideoDecoder::IsModuleLoaded());
  if (VideoDecoder::UnloadsModule()) {
    EXPECT_FALSE(Mapped("kordavan_video.so")) << "something the module loaded binds to it and keeps it";
    EXPECT_FALSE(Mapped("libavcodec"));
  }

  // And it comes back for the next clip.
  ASSERT_TRUE(second.Open("clip.mpg")) << second.GetError();
  second.Advance(0.0);
  EXPECT_TRUE(second.HasFrame());
}

TEST_F(VideoModuleTest, APreloadIsKeptForTheFirstClipOnlyAndAHoldKeepsItForGood) {
  VideoDecoder::PreloadModule();
  VideoDecoder decoder;
  ASSERT_TRUE(decoder.Open("clip.mpg")) << decoder.GetError();
  decoder.Close();
  EXPECT_FALSE(VideoDecoder::IsModuleLoaded());

  std::shared_ptr<void> held = VideoDecoder::HoldModule();
  ASSERT_NE(held, nullptr);
  ASSERT_TRUE(decoder.Open("clip.mpg")) << decoder.GetError();
  decoder.Close();
  EXPECT_TRUE(VideoDecoder::IsModuleLoaded());
  held.reset();
  EXPECT_FALSE(VideoDecoder::IsModuleLoaded());
}

TEST_F(VideoModuleTest, AMissingOrForeignModuleFailsTheOpenWithTheReason) {
  {
    std::ofstream notALibrary("kordavan_video.so");
    notALibrary << "not a library\n";
  }
  const struct {
    const char* path;
    const char* why;
  } cases[] = {
      {"/nonexistent/kordavan_video.so", "it is not beside the program"},
      {"./kordavan_video.so", "kordavan_video.so"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.path);
    VideoDecoder::SetModulePath(test.path);
    VideoDecoder decoder;
    EXPECT_FALSE(decoder.Open("clip.mpg"));
    EXPECT_FALSE(decoder.IsOpen());
    EXPECT_NE(decoder.GetError().find("the clip module kordavan_video.so cannot be loaded"), std::string::npos)
        << decoder.GetError();
    EXPECT_NE(decoder.GetError().find(test.why), std::string::npos) << decoder.GetError();
    EXPECT_FALSE(decoder.Advance(1.0));
    EXPECT_TRUE(decoder.IsFinished());
    EXPECT_FALSE(VideoDecoder::IsModuleLoaded());
  }
}

}  // namespace
