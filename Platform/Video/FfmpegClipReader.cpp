// The clip reader over the system's codec libraries, built as the module
// "kordavan_video.so" (see Platform/VideoClipReader.h and VideoDecoder.h).
#include "Platform/VideoClipReader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace {

// A stall longer than this many frames is caught up over several calls.
constexpr int kMaxFramesPerAdvance = 12;
// Frame duration for clips that declare no rate and give no usable gaps.
constexpr double kFallbackFrameSeconds = 1.0 / 25.0;
constexpr int kMaxSide = 8192;
// Reading ahead for sound: at most this many packets a call, and at most
// this many pictures' packets left waiting for the video codec.
constexpr int kMaxAudioReadsPerCall = 64;
constexpr size_t kMaxPendingVideoPackets = 64;
// Decoded sound kept beyond what was handed out; older samples give way.
constexpr int kMaxBufferedAudioSeconds = 4;
constexpr int kMinAudioRate = 8000;
constexpr int kMaxAudioRate = 192000;

// The demuxer a clip's name calls for: the MPEG program stream for ".mpg"
// and ".mpeg" (the game's clips), which claims no extension of its own;
// null for any other name.
const AVInputFormat* DemuxerNamedBy(const std::string& path) {
  return av_match_ext(path.c_str(), "mpg,mpeg") != 0 ? av_find_input_format("mpeg") : nullptr;
}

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

struct State {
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

  // Packets of pictures read from the file (while reading ahead for sound)
  // that the video codec has not taken yet.
  std::deque<AVPacket*> pendingVideo;
  bool fileEnded = false;

  // The sound stream, when the clip has one the decoder can read.
  AVCodecContext* audioCodec = nullptr;
  AVFrame* audioFrame = nullptr;
  SwrContext* resampler = nullptr;
  // What the resampler was made for: a frame that differs (a clip whose
  // sound changes its channel layout, sample format or rate mid-stream)
  // gets a new one.
  AVChannelLayout resamplerLayout{};
  int resamplerFormat = -1;
  int resamplerRate = 0;
  int audioIndex = -1;
  AVRational audioTimeBase{1, 1};
  int audioChannels = 0;
  int audioRate = 0;
  bool audioFlushed = false;
  // Where the first decoded sample lies in the file's time; a stream without
  // timestamps starts with the first picture.
  bool haveAudioStart = false;
  bool audioStartIsOrigin = false;
  double audioStart = 0.0;
  // Decoded samples, interleaved; those before pcmRead are spent. pcmFirst
  // counts the frames before pcm[pcmRead] since the first decoded one.
  std::vector<int16_t> pcm;
  size_t pcmRead = 0;
  int64_t pcmFirst = 0;
  // The clip frame (at the sound's rate) up to which sound was handed out.
  int64_t handedFrame = 0;

  ~State() {
    for (AVPacket* waiting : pendingVideo) {
      av_packet_free(&waiting);
    }
    swr_free(&resampler);
    av_channel_layout_uninit(&resamplerLayout);
    av_frame_free(&audioFrame);
    avcodec_free_context(&audioCodec);
    sws_freeContext(scaler);
    av_frame_free(&reserve);
    av_frame_free(&shown);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    if (format != nullptr) {
      avformat_close_input(&format);
    }
  }

  // Opens the clip at the resolved path with the given demuxer (null: the
  // one the file's first bytes call for) and its video decoder; false with
  // the reason in error when it is no clip the game can show.
  bool OpenFile(const std::string& resolved, const AVInputFormat* demuxer, std::string& error) {
    int result = avformat_open_input(&format, resolved.c_str(), demuxer, nullptr);
    if (result < 0) {
      format = nullptr;
      error = "not a clip: " + AvErrorText(result);
      return false;
    }
    result = avformat_find_stream_info(format, nullptr);
    if (result < 0) {
      error = "unreadable clip: " + AvErrorText(result);
      return false;
    }
    const AVCodec* codecType = nullptr;
    streamIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codecType, 0);
    if (streamIndex < 0 || codecType == nullptr) {
      error = "no video the decoder can read";
      return false;
    }
    const AVStream* stream = format->streams[streamIndex];
    codec = avcodec_alloc_context3(codecType);
    if (codec == nullptr || avcodec_parameters_to_context(codec, stream->codecpar) < 0) {
      error = "out of memory";
      return false;
    }
    // One thread: frame threads would hold frames back and add latency.
    codec->thread_count = 1;
    result = avcodec_open2(codec, codecType, nullptr);
    if (result < 0) {
      error = "cannot open the video codec: " + AvErrorText(result);
      return false;
    }
    width = stream->codecpar->width;
    height = stream->codecpar->height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
      error = "the clip has no usable picture size";
      return false;
    }
    timeBase = stream->time_base.num > 0 && stream->time_base.den > 0 ? stream->time_base : AVRational{1, 90000};
    frameRate = DeclaredFrameRate(stream);
    packet = av_packet_alloc();
    reserve = av_frame_alloc();
    shown = av_frame_alloc();
    if (packet == nullptr || reserve == nullptr || shown == nullptr) {
      error = "out of memory";
      return false;
    }
    rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    OpenAudio();
    return true;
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
      if (!pendingVideo.empty()) {
        AVPacket* waiting = pendingVideo.front();
        pendingVideo.pop_front();
        // A damaged packet is skipped; the codec picks up at the next one.
        avcodec_send_packet(codec, waiting);
        av_packet_free(&waiting);
        continue;
      }
      if (fileEnded) {
        avcodec_send_packet(codec, nullptr);
        inputDrained = true;
        continue;
      }
      ReadPacket();
    }
    return false;
  }

  // Reads the next packet of the file: sound goes straight to the sound
  // codec, pictures wait for the video codec.
  void ReadPacket() {
    if (av_read_frame(format, packet) < 0) {
      fileEnded = true;
      DecodeAudio(nullptr);
      return;
    }
    if (packet->stream_index == streamIndex) {
      AVPacket* waiting = av_packet_alloc();
      if (waiting != nullptr) {
        av_packet_move_ref(waiting, packet);
        pendingVideo.push_back(waiting);
      }
    } else if (packet->stream_index == audioIndex) {
      DecodeAudio(packet);
    }
    av_packet_unref(packet);
  }

  int64_t BufferedAudioFrames() const {
    return audioChannels > 0 ? static_cast<int64_t>((pcm.size() - pcmRead) / static_cast<size_t>(audioChannels)) : 0;
  }

  // Frames between a decoded sample's index and its clip frame; known once
  // both the first picture and the first sample have been seen.
  bool AudioOffset(int64_t& offset) const {
    if (!haveOrigin || !haveAudioStart) {
      return false;
    }
    offset = audioStartIsOrigin ? 0 : std::llround((audioStart - origin) * audioRate);
    return true;
  }

  void SpendAudio(int64_t frames) {
    const int64_t spent = std::clamp<int64_t>(frames, 0, BufferedAudioFrames());
    pcmRead += static_cast<size_t>(spent) * static_cast<size_t>(audioChannels);
    pcmFirst += spent;
    // Compact now and then rather than shifting on every read.
    if (pcmRead > pcm.size() / 2) {
      pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(pcmRead));
      pcmRead = 0;
    }
  }

  // Sound before this clip frame can no longer be played in step: drop it.
  void DropAudioBefore(int64_t clipFrame) {
    int64_t offset = 0;
    if (AudioOffset(offset)) {
      SpendAudio(clipFrame - (pcmFirst + offset));
    }
  }

  // Sends a packet (null at the end of the file) to the sound codec and
  // converts what comes out.
  void DecodeAudio(const AVPacket* audioPacket) {
    if (audioCodec == nullptr || audioFlushed) {
      return;
    }
    if (audioPacket == nullptr) {
      audioFlushed = true;
    }
    if (avcodec_send_packet(audioCodec, audioPacket) < 0 && audioPacket != nullptr) {
      return;
    }
    while (avcodec_receive_frame(audioCodec, audioFrame) == 0) {
      ConvertAudio();
      av_frame_unref(audioFrame);
    }
  }

  void ConvertAudio() {
    const AVFrame* frame = audioFrame;
    if (frame->nb_samples <= 0 || frame->sample_rate <= 0 || frame->ch_layout.nb_channels <= 0) {
      return;
    }
    AVChannelLayout inLayout{};
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
      av_channel_layout_default(&inLayout, frame->ch_layout.nb_channels);
    } else if (av_channel_layout_copy(&inLayout, &frame->ch_layout) < 0) {
      return;
    }
    if (resampler != nullptr && (av_channel_layout_compare(&inLayout, &resamplerLayout) != 0 ||
                                 frame->format != resamplerFormat || frame->sample_rate != resamplerRate)) {
      // The samples the old one still holds are a few milliseconds at most.
      swr_free(&resampler);
    }
    if (resampler == nullptr) {
      AVChannelLayout outLayout{};
      av_channel_layout_default(&outLayout, audioChannels);
      const int result = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, audioRate, &inLayout,
                                             static_cast<AVSampleFormat>(frame->format), frame->sample_rate, 0, nullptr);
      av_channel_layout_uninit(&outLayout);
      if (result < 0 || resampler == nullptr || swr_init(resampler) < 0) {
        swr_free(&resampler);
        av_channel_layout_uninit(&inLayout);
        // A sound the converter cannot take: the clip plays silent.
        audioFlushed = true;
        return;
      }
      av_channel_layout_uninit(&resamplerLayout);
      resamplerLayout = inLayout;
      inLayout = AVChannelLayout{};
      resamplerFormat = frame->format;
      resamplerRate = frame->sample_rate;
    }
    av_channel_layout_uninit(&inLayout);
    if (!haveAudioStart) {
      haveAudioStart = true;
      if (frame->best_effort_timestamp != AV_NOPTS_VALUE) {
        audioStart = static_cast<double>(frame->best_effort_timestamp) * av_q2d(audioTimeBase);
      } else {
        audioStartIsOrigin = true;
      }
    }
    const int room = swr_get_out_samples(resampler, frame->nb_samples);
    if (room <= 0) {
      return;
    }
    const size_t old = pcm.size();
    pcm.resize(old + static_cast<size_t>(room) * static_cast<size_t>(audioChannels));
    uint8_t* outPlanes[1] = {reinterpret_cast<uint8_t*>(pcm.data() + old)};
    const int made = swr_convert(resampler, outPlanes, room, const_cast<const uint8_t**>(frame->extended_data),
                                 frame->nb_samples);
    pcm.resize(old + static_cast<size_t>(std::max(made, 0)) * static_cast<size_t>(audioChannels));
    // Nobody is taking the sound (or the file interleaves absurdly): keep
    // the newest few seconds.
    const int64_t excess = BufferedAudioFrames() - static_cast<int64_t>(kMaxBufferedAudioSeconds) * audioRate;
    if (excess > 0) {
      SpendAudio(excess);
    }
  }

  // Opens the clip's sound stream, if there is one the decoder can read;
  // a clip whose sound cannot be read plays silent.
  void OpenAudio() {
    const AVCodec* codecType = nullptr;
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, streamIndex, &codecType, 0);
    if (index < 0 || codecType == nullptr) {
      return;
    }
    const AVStream* stream = format->streams[index];
    const int rate = stream->codecpar->sample_rate;
    const int channels = stream->codecpar->ch_layout.nb_channels;
    if (rate < kMinAudioRate || rate > kMaxAudioRate || channels < 1) {
      return;
    }
    audioCodec = avcodec_alloc_context3(codecType);
    audioFrame = av_frame_alloc();
    if (audioCodec == nullptr || audioFrame == nullptr ||
        avcodec_parameters_to_context(audioCodec, stream->codecpar) < 0) {
      avcodec_free_context(&audioCodec);
      return;
    }
    audioCodec->thread_count = 1;
    if (avcodec_open2(audioCodec, codecType, nullptr) < 0) {
      avcodec_free_context(&audioCodec);
      return;
    }
    audioIndex = index;
    audioTimeBase = stream->time_base.num > 0 && stream->time_base.den > 0 ? stream->time_base : AVRational{1, rate};
    audioRate = rate;
    audioChannels = std::min(channels, 2);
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

class FfmpegClipReader final : public VideoClipReader {
 public:
  bool Open(const std::string& diskPath, std::string& error) override;
  int GetWidth() const override;
  int GetHeight() const override;
  double GetFrameRate() const override;
  bool Advance(double clipSeconds) override;
  bool IsFinished() const override;
  bool HasFrame() const override;
  const uint8_t* GetFrameRGBA() const override;
  double GetFrameTime() const override;
  int GetFramesShown() const override;
  int GetFramesDecoded() const override;
  bool HasAudio() const override;
  int GetAudioChannels() const override;
  int GetAudioSampleRate() const override;
  int ReadAudio(double untilClipSeconds, std::vector<int16_t>& out) override;
  double GetAudioReadTime() const override;

 private:
  std::unique_ptr<State> state;
};

}  // namespace


bool FfmpegClipReader::Open(const std::string& diskPath, std::string& error) {
  state.reset();
  // The libraries' own chatter about damaged files would go to stderr;
  // failures reach our callers as return values instead.
  av_log_set_level(AV_LOG_QUIET);
  // A clip named as MPEG is opened as one first, which spares trying every
  // format the library knows at start-up; a file that is not what its name
  // says is opened again the usual way.
  std::unique_ptr<State> opened;
  if (const AVInputFormat* named = DemuxerNamedBy(diskPath)) {
    opened = std::make_unique<State>();
    std::string ignored;
    if (!opened->OpenFile(diskPath, named, ignored)) {
      opened.reset();
    }
  }
  if (!opened) {
    opened = std::make_unique<State>();
    if (!opened->OpenFile(diskPath, nullptr, error)) {
      return false;
    }
  }
  state = std::move(opened);
  return true;
}

int FfmpegClipReader::GetWidth() const {
  return state ? state->width : 0;
}

int FfmpegClipReader::GetHeight() const {
  return state ? state->height : 0;
}

double FfmpegClipReader::GetFrameRate() const {
  return state ? state->frameRate : 0.0;
}

bool FfmpegClipReader::Advance(double clipSeconds) {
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
  if (s.audioCodec != nullptr) {
    const int64_t clockFrame = static_cast<int64_t>(std::floor(clipSeconds * s.audioRate));
    s.DropAudioBefore(std::max(s.handedFrame, clockFrame));
  }
  return changed;
}

bool FfmpegClipReader::IsFinished() const {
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

bool FfmpegClipReader::HasFrame() const {
  return state && state->hasShown;
}

const uint8_t* FfmpegClipReader::GetFrameRGBA() const {
  return HasFrame() ? state->rgba.data() : nullptr;
}

double FfmpegClipReader::GetFrameTime() const {
  return state ? state->shownTime : 0.0;
}

int FfmpegClipReader::GetFramesShown() const {
  return state ? state->framesShown : 0;
}

int FfmpegClipReader::GetFramesDecoded() const {
  return state ? state->framesDecoded : 0;
}

bool FfmpegClipReader::HasAudio() const {
  return state && state->audioCodec != nullptr;
}

int FfmpegClipReader::GetAudioChannels() const {
  return HasAudio() ? state->audioChannels : 0;
}

int FfmpegClipReader::GetAudioSampleRate() const {
  return HasAudio() ? state->audioRate : 0;
}

double FfmpegClipReader::GetAudioReadTime() const {
  return HasAudio() ? static_cast<double>(state->handedFrame) / state->audioRate : 0.0;
}

int FfmpegClipReader::ReadAudio(double untilClipSeconds, std::vector<int16_t>& out) {
  if (!HasAudio() || !(untilClipSeconds >= 0.0)) {
    return 0;
  }
  State& s = *state;
  const int64_t untilFrame = static_cast<int64_t>(std::floor(untilClipSeconds * s.audioRate));
  const int64_t clockFrame = static_cast<int64_t>(std::floor(s.clock * s.audioRate));
  const int64_t start = std::max(s.handedFrame, clockFrame);
  if (untilFrame <= start) {
    return 0;
  }
  // Read on until the sound reaches the wanted time, a bounded amount at a time.
  int64_t offset = 0;
  for (int reads = 0; reads < kMaxAudioReadsPerCall && !s.fileEnded; ++reads) {
    if (s.pendingVideo.size() >= kMaxPendingVideoPackets) {
      break;
    }
    if (s.AudioOffset(offset) && s.pcmFirst + s.BufferedAudioFrames() + offset >= untilFrame) {
      break;
    }
    s.ReadPacket();
  }
  if (!s.AudioOffset(offset)) {
    return 0;
  }
  s.DropAudioBefore(start);
  const int64_t buffered = s.BufferedAudioFrames();
  if (buffered == 0) {
    s.handedFrame = start;
    return 0;
  }
  const size_t channels = static_cast<size_t>(s.audioChannels);
  int64_t position = start;
  // The sound begins after this point: silence up to it keeps it in step.
  const int64_t firstClipFrame = s.pcmFirst + offset;
  if (firstClipFrame > position) {
    const int64_t silence = std::min(firstClipFrame, untilFrame) - position;
    out.insert(out.end(), static_cast<size_t>(silence) * channels, 0);
    position += silence;
  }
  if (position >= firstClipFrame) {
    const int64_t frames = std::min(buffered, untilFrame - position);
    if (frames > 0) {
      const auto begin = s.pcm.begin() + static_cast<std::ptrdiff_t>(s.pcmRead);
      out.insert(out.end(), begin, begin + static_cast<std::ptrdiff_t>(static_cast<size_t>(frames) * channels));
      s.SpendAudio(frames);
      position += frames;
    }
  }
  s.handedFrame = position;
  return static_cast<int>(position - start);
}

extern "C" __attribute__((visibility("default"))) VideoClipReader* KordavanMakeVideoClipReader() {
  return new (std::nothrow) FfmpegClipReader();
}
