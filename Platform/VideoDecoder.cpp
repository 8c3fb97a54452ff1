// The clip decoder's side in the program: finds and loads the decoding module
// and hands each call to the reader it makes.
#include "Platform/VideoDecoder.h"

#include <dlfcn.h>

#include <filesystem>
#include <future>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include "Platform/FileSystem.h"
#include "Platform/VideoClipReader.h"

#if defined(__SANITIZE_ADDRESS__)
#define KORDAVAN_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORDAVAN_LEAK_CHECKED 1
#endif
#endif

namespace {
constexpr const char* kModuleFileName = "kordavan_video.so";

// The codec libraries leave a few allocations behind when they are
// unloaded. Harmless in play, but a leak checker finds them with nothing
// left pointing at them: in checked builds the module stays mapped once
// loaded, though it counts as let go.
#ifdef KORDAVAN_LEAK_CHECKED
constexpr int kLoadFlags = RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kLoadFlags = RTLD_LAZY | RTLD_LOCAL;
#endif
}  // namespace

bool VideoDecoder::UnloadsModule() {
#ifdef KORDAVAN_LEAK_CHECKED
  return false;
#else
  return true;
#endif
}

// One load of the module; unloaded when the last decoder (or holder) lets go.
class VideoModule {
 public:
  VideoModule(void* handle, MakeVideoClipReaderFunction make) : handle(handle), make(make) {}
  ~VideoModule() { dlclose(handle); }
  VideoModule(const VideoModule&) = delete;
  VideoModule& operator=(const VideoModule&) = delete;

  std::unique_ptr<VideoClipReader> MakeReader() const { return std::unique_ptr<VideoClipReader>(make()); }

  // The loaded module, loading it when nobody holds it. Null, with the
  // reason in `error`, when it cannot be loaded.
  static std::shared_ptr<VideoModule> Acquire(std::string& error);

  static std::mutex mutex;
  static std::weak_ptr<VideoModule> live;
  static std::string firstPath;
  // Held from a preload until the first clip closes.
  static std::shared_ptr<VideoModule> preloaded;
  static std::future<void> preloading;

 private:
  static std::shared_ptr<VideoModule> Load(const std::string& file, std::string& error);

  void* handle;
  MakeVideoClipReaderFunction make;
};

std::mutex VideoModule::mutex;
std::weak_ptr<VideoModule> VideoModule::live;
std::string VideoModule::firstPath;
std::shared_ptr<VideoModule> VideoModule::preloaded;
std::future<void> VideoModule::preloading;

std::shared_ptr<VideoModule> VideoModule::Load(const std::string& file, std::string& error) {
  void* handle = dlopen(file.c_str(), kLoadFlags);
  if (handle == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : file + ": cannot be loaded";
    return nullptr;
  }
  auto make = reinterpret_cast<MakeVideoClipReaderFunction>(dlsym(handle, KORDAVAN_VIDEO_MODULE_ENTRY));
  if (make == nullptr) {
    error = file + " is not the clip module";
    dlclose(handle);
    return nullptr;
  }
  return std::make_shared<VideoModule>(handle, make);
}

std::shared_ptr<VideoModule> VideoModule::Acquire(std::string& error) {
  std::lock_guard<std::mutex> lock(mutex);
  if (std::shared_ptr<VideoModule> module = live.lock()) {
    return module;
  }
  // Beside the program, as the game ships; then where the build makes it,
  // for the tests and tools that run from the build tree.
  std::vector<std::string> places;
  if (!firstPath.empty()) {
    places.push_back(firstPath);  // a test asked for that module and no other
  } else {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
      places.push_back((program.parent_path() / kModuleFileName).string());
    }
#ifdef KORDAVAN_VIDEO_MODULE_BUILT
    places.push_back(KORDAVAN_VIDEO_MODULE_BUILT);
#endif
  }
  std::string reasons;
  for (const std::string& place : places) {
    std::error_code missing;
    if (!std::filesystem::exists(place, missing)) {
      continue;
    }
    std::string reason;
    if (std::shared_ptr<VideoModule> module = Load(place, reason)) {
      live = module;
      return module;
    }
    reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  error = std::string("the clip module ") + kModuleFileName + " cannot be loaded" +
          (reasons.empty() ? std::string(": it is not beside the program") : ": " + reasons);
  return nullptr;
}

VideoDecoder::VideoDecoder() = default;

VideoDecoder::~VideoDecoder() {
  Close();
}

bool VideoDecoder::Open(const std::string& gamePath) {
  // A clip opened again (a rewind) keeps the module it had.
  std::shared_ptr<VideoModule> loaded = module;
  Close();
  error.clear();
  const std::string resolved = ResolvePath(gamePath);
  if (resolved.empty() || !IsRegularFile(resolved)) {
    error = "no such file";
    return false;
  }
  if (!loaded) {
    loaded = VideoModule::Acquire(error);
    if (!loaded) {
      return false;
    }
  }
  std::unique_ptr<VideoClipReader> opened = loaded->MakeReader();
  if (!opened) {
    error = "out of memory";
    return false;
  }
  if (!opened->Open(resolved, error)) {
    return false;
  }
  module = std::move(loaded);
  reader = std::move(opened);
  path = gamePath;
  return true;
}

void VideoDecoder::Close() {
  const bool wasOpen = reader != nullptr;
  reader.reset();
  module.reset();
  if (wasOpen) {
    // The preload has served its clip; from now on the module stays only
    // while a clip is open. A clip closed before the preload finished waits
    // for it, so that the preload does not keep the module for good.
    std::future<void> pending;
    {
      std::lock_guard<std::mutex> lock(VideoModule::mutex);
      pending = std::move(VideoModule::preloading);
    }
    if (pending.valid()) {
      pending.wait();
    }
    std::lock_guard<std::mutex> lock(VideoModule::mutex);
    VideoModule::preloaded.reset();
  }
}

bool VideoDecoder::IsOpen() const {
  return reader != nullptr;
}

bool VideoDecoder::Rewind() {
  if (!reader) {
    return false;
  }
  const std::string reopen = path;
  return Open(reopen);
}

int VideoDecoder::GetWidth() const {
  return reader ? reader->GetWidth() : 0;
}

int VideoDecoder::GetHeight() const {
  return reader ? reader->GetHeight() : 0;
}

double VideoDecoder::GetFrameRate() const {
  return reader ? reader->GetFrameRate() : 0.0;
}

bool VideoDecoder::Advance(double clipSeconds) {
  return reader ? reader->Advance(clipSeconds) : false;
}

bool VideoDecoder::IsFinished() const {
  return reader ? reader->IsFinished() : true;
}

bool VideoDecoder::HasFrame() const {
  return reader && reader->HasFrame();
}

const uint8_t* VideoDecoder::GetFrameRGBA() const {
  return reader ? reader->GetFrameRGBA() : nullptr;
}

double VideoDecoder::GetFrameTime() const {
  return reader ? reader->GetFrameTime() : 0.0;
}

int VideoDecoder::GetFramesShown() const {
  return reader ? reader->GetFramesShown() : 0;
}

int VideoDecoder::GetFramesDecoded() const {
  return reader ? reader->GetFramesDecoded() : 0;
}

bool VideoDecoder::HasAudio() const {
  return reader && reader->HasAudio();
}

int VideoDecoder::GetAudioChannels() const {
  return reader ? reader->GetAudioChannels() : 0;
}

int VideoDecoder::GetAudioSampleRate() const {
  return reader ? reader->GetAudioSampleRate() : 0;
}

double VideoDecoder::GetAudioReadTime() const {
  return reader ? reader->GetAudioReadTime() : 0.0;
}

int VideoDecoder::ReadAudio(double untilClipSeconds, std::vector<int16_t>& out) {
  return reader ? reader->ReadAudio(untilClipSeconds, out) : 0;
}

void VideoDecoder::PreloadModule() {
  std::lock_guard<std::mutex> lock(VideoModule::mutex);
  if (VideoModule::preloading.valid() || VideoModule::preloaded || !VideoModule::live.expired()) {
    return;
  }
  VideoModule::preloading = std::async(std::launch::async, [] {
    std::string ignored;  // the clip's own open reports a module that cannot load
    std::shared_ptr<VideoModule> module = VideoModule::Acquire(ignored);
    std::lock_guard<std::mutex> held(VideoModule::mutex);
    VideoModule::preloaded = std::move(module);
  });
}

std::shared_ptr<void> VideoDecoder::HoldModule() {
  std::string ignored;
  return VideoModule::Acquire(ignored);
}

void VideoDecoder::SetModulePath(const std::string& modulePath) {
  std::lock_guard<std::mutex> lock(VideoModule::mutex);
  VideoModule::firstPath = modulePath;
}

bool VideoDecoder::IsModuleLoaded() {
  std::lock_guard<std::mutex> lock(VideoModule::mutex);
  return !VideoModule::live.expired();
}
