#include "Platform/VideoDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <utility>
#include <vector>

#include "Platform/FileSystem.h"

namespace {

// A stall longer than this many frames is caught up over several calls.
constexpr int kMaxFramesPerAdvance = 12;
// Frame duration for clips that declare no rate and give no usable gaps.
constexpr double kFallbackFrameSeconds = 1.0 / 25.0;
constexpr int kMaxSide = 8192;

std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

// The declared rate when it is believable. Some containers fill the rate
// fields with their time base (1000 a second) when the clip says nothing.
double DeclaredFrameRate(const AVStream* stream) {
  const AVRational rate = stream->avg_frame_rate;
  if (rate.num <= 0 || rate.den <= 0) {
    return 0.0;
  }
  const double value = av_q2d(rate);
  return value > 0.0 && value <= 240.0 ? value : 0.0;
}

}  // namespace

struct VideoDecoder::State {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVPacket* packet = nullptr;
  // The frame held in reserve (decoded, not yet due) and the one on show.
  AVFrame* reserve = nullptr;
  AVFrame* shown = nullptr;
  SwsContext* scaler = nullptr;
  int streamIndex = -1;
  AVRational timeBase{1, 1};

  int width = 0;
  int height = 0;
  double frameRate = 0.0;
  std::vector<uint8_t> rgba;

  bool reserveValid = false;
  double reserveTime = 0.0;
  // The file is read to its end and the codec told so; then the codec has
  // given its last frame.
  bool inputDrained = false;
  bool codecDone = false;

  bool haveOrigin = false;
  double origin = 0.0;
  double lastDecodedTime = 0.0;
  double lastGap = 0.0;
  int framesDecoded = 0;

  bool hasShown = false;
  double shownTime = 0.0;
  int framesShown = 0;
  double clock = 0.0;

  ~State() {
    sws_freeContext(scaler);
    av_frame_free(&reserve);
    av_frame_free(&shown);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) {
      avformat_close_input(&format);
    }
  }

  double FrameDuration() const {
    if (frameRate > 0.0) {
      return 1.0 / frameRate;
    }
    return lastGap > 0.0 ? lastGap : kFallbackFrameSeconds;
  }

  // Clip time of a frame just taken from the codec.
  double TimeOf(const AVFrame* frame) {
    double time = 0.0;
    if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
      const double seconds = static_cast<double>(frame->best_effort_timestamp) * av_q2d(timeBase);
      if (!haveOrigin) {
        origin = seconds;
        haveOrigin = true;
      }
      time = seconds - origin;
    } else if (framesDecoded > 0) {
      time = lastDecodedTime + FrameDuration();
    }
    // Time never runs backwards: a damaged timestamp shows its frame at once.
    if (framesDecoded > 0 && time < lastDecodedTime) {
      time = lastDecodedTime;
    }
    if (framesDecoded > 0 && time > lastDecodedTime) {
      lastGap = time - lastDecodedTime;
    }
    return time;
  }

  // Takes the next frame into the reserve; false at the end of the clip.
  bool DecodeNext() {
    while (!codecDone) {
      int result = avcodec_receive_frame(codec, reserve);
      if (result == 0) {
        reserveTime = TimeOf(reserve);
        lastDecodedTime = reserveTime;
        ++framesDecoded;
        reserveValid = true;
        return true;
      }
      if (result != AVERROR(EAGAIN) || inputDrained) {
        // The end, or a codec that cannot go on: either way the clip is over.
        codecDone = true;
        break;
      }
      result = av_read_frame(format, packet);
      if (result < 0) {
        avcodec_send_packet(codec, nullptr);
        inputDrained = true;
        continue;
      }
      if (packet->stream_index == streamIndex) {
        // A damaged packet is skipped; the codec picks up at the next one.
        avcodec_send_packet(codec, packet);
      }
      av_packet_unref(packet);
    }
    return false;
  }

  void ConvertShown() {
    if (shown->width <= 0 || shown->height <= 0 || shown->format < 0) {
      return;
    }
    scaler = sws_getCachedContext(scaler, shown->width, shown->height, static_cast<AVPixelFormat>(shown->format), width,
                                  height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (scaler == nullptr) {
      return;
    }
    uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
    int strides[4] = {width * 4, 0, 0, 0};
    sws_scale(scaler, shown->data, shown->linesize, 0, shown->height, planes, strides);
  }
};

VideoDecoder::VideoDecoder() = default;
VideoDecoder::~VideoDecoder() = default;

bool VideoDecoder::Open(const std::string& gamePath) {
  Close();
  error.clear();
  // The libraries' own chatter about damaged files would go to stderr;
  // failures reach our callers as return values instead.
  av_log_set_level(AV_LOG_QUIET);

  const std::string resolved = ResolvePath(gamePath);
  if (resolved.empty() || !IsRegularFile(resolved)) {
    error = "no such file";
    return false;
  }
  auto opened = std::make_unique<State>();
  State& s = *opened;
  int result = avformat_open_input(&s.format, resolved.c_str(), nullptr, nullptr);
  if (result < 0) {
    s.format = nullptr;
    error = "not a clip: " + AvErrorText(result);
    return false;
  }
  result = avformat_find_stream_info(s.format, nullptr);
  if (result < 0) {
    error = "unreadable clip: " + AvErrorText(result);
    return false;
  }
  const AVCodec* codecType = nullptr;
  s.streamIndex = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codecType, 0);
  if (s.streamIndex < 0 || codecType == nullptr) {
    error = "no video the decoder can read";
    return false;
  }
  const AVStream* stream = s.format->streams[s.streamIndex];
  s.codec = avcodec_alloc_context3(codecType);
  if (s.codec == nullptr || avcodec_parameters_to_context(s.codec, stream->codecpar) < 0) {
    error = "out of memory";
    return false;
  }
  // One thread: frame threads would hold frames back and add latency.
  s.codec->thread_count = 1;
  result = avcodec_open2(s.codec, codecType, nullptr);
  if (result < 0) {
    error = "cannot open the video codec: " + AvErrorText(result);
    return false;
  }
  s.width = stream->codecpar->width;
  s.height = stream->codecpar->height;
  if (s.width <= 0 || s.height <= 0 || s.width > kMaxSide || s.height > kMaxSide) {
    error = "the clip has no usable picture size";
    return false;
  }
  s.timeBase = stream->time_base.num > 0 && stream->time_base.den > 0 ? stream->time_base : AVRational{1, 90000};
  s.frameRate = DeclaredFrameRate(stream);
  s.packet = av_packet_alloc();
  s.reserve = av_frame_alloc();
  s.shown = av_frame_alloc();
  if (s.packet == nullptr || s.reserve == nullptr || s.shown == nullptr) {
    error = "out of memory";
    return false;
  }
  s.rgba.assign(static_cast<size_t>(s.width) * static_cast<size_t>(s.height) * 4, 0);
  state = std::move(opened);
  path = gamePath;
  return true;
}

void VideoDecoder::Close() {
  state.reset();
}

bool VideoDecoder::IsOpen() const {
  return state != nullptr;
}

bool VideoDecoder::Rewind() {
  if (!state) {
    return false;
  }
  const std::string reopen = path;
  return Open(reopen);
}

int VideoDecoder::GetWidth() const {
  return state ? state->width : 0;
}

int VideoDecoder::GetHeight() const {
  return state ? state->height : 0;
}

double VideoDecoder::GetFrameRate() const {
  return state ? state->frameRate : 0.0;
}

bool VideoDecoder::Advance(double clipSeconds) {
  if (!state) {
    return false;
  }
  State& s = *state;
  s.clock = clipSeconds;
  bool changed = false;
  for (int taken = 0; taken < kMaxFramesPerAdvance; ++taken) {
    if (!s.reserveValid && !s.DecodeNext()) {
      break;
    }
    if (s.reserveTime > clipSeconds) {
      break;
    }
    std::swap(s.shown, s.reserve);
    av_frame_unref(s.reserve);
    s.reserveValid = false;
    s.shownTime = s.reserveTime;
    s.hasShown = true;
    ++s.framesShown;
    changed = true;
  }
  // Only the last frame due is converted: frames skipped while catching up
  // are never seen.
  if (changed) {
    s.ConvertShown();
  }
  return changed;
}

bool VideoDecoder::IsFinished() const {
  if (!state) {
    return true;
  }
  const State& s = *state;
  if (!s.codecDone || s.reserveValid) {
    return false;
  }
  // A clip that never gave a frame is over at once.
  return !s.hasShown || s.clock >= s.shownTime + s.FrameDuration();
}

bool VideoDecoder::HasFrame() const {
  return state && state->hasShown;
}

const uint8_t* VideoDecoder::GetFrameRGBA() const {
  return HasFrame() ? state->rgba.data() : nullptr;
}

double VideoDecoder::GetFrameTime() const {
  return state ? state->shownTime : 0.0;
}

int VideoDecoder::GetFramesShown() const {
  return state ? state->framesShown : 0;
}

int VideoDecoder::GetFramesDecoded() const {
  return state ? state->framesDecoded : 0;
}
