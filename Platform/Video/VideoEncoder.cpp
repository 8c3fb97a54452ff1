/*
 * Writes a test clip of a drawn, moving pattern, with an optional tone, to an MPEG program stream
 * or a Matroska file through FFmpeg. WriteVideoPatternClip checks the description, then WriteClip
 * builds the container and the video encoder, plus one or two sound encoders. It writes the
 * header, feeds in video and sound frames by whichever is behind in time, then drains the encoders
 * and writes the trailer. ClipWriter owns every FFmpeg object, so any early false return frees
 * them all. A stereo-then-mono clip drains its stereo encoder halfway through and goes on in the
 * same stream with a mono one, both counting samples in `audio.nextPts`.
 */
#include "Platform/VideoEncoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mathematics.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Used as both sound encoders' rate and their time base, so a sound pts counts samples.
constexpr int kSampleRate = 44100;
constexpr double kTonePitch = 440.0;
constexpr double kPi = 3.14159265358979323846;

// No bounds check, so x and y must be inside the image; with width 16, (3, 2) lands at byte
// (2*16+3)*4 = 140.
void PutPixel(std::vector<uint8_t>& rgba, int width, int x, int y, const uint8_t rgb[3]) {
  uint8_t* pixel = rgba.data() + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  pixel[0] = rgb[0];
  pixel[1] = rgb[1];
  pixel[2] = rgb[2];
  pixel[3] = 255;
}

// One output stream with its encoder, and where it stands in time.
struct EncodedStream {
  AVStream* stream = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  // For sound, the samples written so far by either sound encoder, always kept in `audio`; video
  // pts come from the frame index instead.
  int64_t nextPts = 0;
  // Only `audio.done` drives the write loop; it turns true once the sound reaches its full length.
  bool done = false;
};

// Everything the writer allocates, freed in one place whatever way it ends.
struct ClipWriter {
  AVFormatContext* format = nullptr;
  EncodedStream video;
  EncodedStream audio;
  // The second sound encoder of a clip whose layout changes; it writes into
  // the sound stream of `audio` once that one is drained.
  EncodedStream laterAudio;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  // Set once avio_open succeeds so the destructor closes the file only then, and cleared after
  // WriteClip closes it itself.
  bool fileOpen = false;

  // The FFmpeg free calls do nothing on null pointers, so a writer that failed partway is freed
  // the same way. Streams belong to `format`, which is why `laterAudio` sharing a stream is not
  // freed twice.
  ~ClipWriter() {
    for (EncodedStream* s : {&video, &audio, &laterAudio}) {
      av_frame_free(&s->frame);
      avcodec_free_context(&s->codec);
    }
    sws_freeContext(scaler);
    av_packet_free(&packet);
    if (format != nullptr) {
      if (fileOpen) {
        avio_closep(&format->pb);
      }
      avformat_free_context(format);
    }
  }
};

// Turns a negative FFmpeg error code into readable text for the error messages.
std::string AvErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof(text));
  return text;
}

// Sends one frame (or null to drain) and writes every packet the encoder gives back.
bool EncodeAndWrite(ClipWriter& writer, EncodedStream& s, AVFrame* frame, std::string& error) {
  // A null frame puts the encoder into draining mode, after which it hands back its held packets
  // and then AVERROR_EOF.
  int result = avcodec_send_frame(s.codec, frame);
  if (result < 0) {
    error = "encoding failed: " + AvErrorText(result);
    return false;
  }
  while (true) {
    result = avcodec_receive_packet(s.codec, writer.packet);
    // EAGAIN means the encoder wants more input before it gives a packet; EOF means a drain has
    // finished.
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) {
      return true;
    }
    if (result < 0) {
      error = "encoding failed: " + AvErrorText(result);
      return false;
    }
    // Packets come out in the encoder's time base and must be converted to the stream's, which the
    // muxer may change when writing the header.
    av_packet_rescale_ts(writer.packet, s.codec->time_base, s.stream->time_base);
    writer.packet->stream_index = s.stream->index;
    // The interleaving writer takes the packet's data and leaves it blank, so `writer.packet` can
    // be reused by the next receive.
    result = av_interleaved_write_frame(writer.format, writer.packet);
    if (result < 0) {
      error = "writing failed: " + AvErrorText(result);
      return false;
    }
  }
}

// Opens a stream's encoder as it is set up, copies its parameters to the
// stream and makes the frame it encodes from.
bool OpenEncoder(const ClipWriter& writer, EncodedStream& s, const AVCodec* encoder, const char* kind,
                 std::string& error) {
  // Must be set before avcodec_open2 so the encoder puts its headers in the codec extradata for
  // the container.
  if ((writer.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
    s.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  }
  const int result = avcodec_open2(s.codec, encoder, nullptr);
  if (result < 0) {
    error = std::string("cannot open the ") + kind + " encoder: " + AvErrorText(result);
    return false;
  }
  // An unknown type marks a fresh stream; the mono encoder reusing the sound stream leaves the
  // stereo encoder's parameters and time base in place.
  if (s.stream->codecpar->codec_type == AVMEDIA_TYPE_UNKNOWN) {
    avcodec_parameters_from_context(s.stream->codecpar, s.codec);
    s.stream->time_base = s.codec->time_base;
  }
  s.frame = av_frame_alloc();
  if (s.frame == nullptr) {
    error = "out of memory";
    return false;
  }
  return true;
}

bool AddVideoStream(ClipWriter& writer, const VideoClipDesc& desc, std::string& error) {
  const bool mpeg = desc.container == VideoContainer::MpegProgramStream;
  // MPEG-1 video for the program stream, MPEG-4 for Matroska.
  const AVCodec* encoder = avcodec_find_encoder(mpeg ? AV_CODEC_ID_MPEG1VIDEO : AV_CODEC_ID_MPEG4);
  if (encoder == nullptr) {
    error = "no video encoder";
    return false;
  }
  EncodedStream& s = writer.video;
  s.stream = avformat_new_stream(writer.format, nullptr);
  s.codec = avcodec_alloc_context3(encoder);
  if (s.stream == nullptr || s.codec == nullptr) {
    error = "out of memory";
    return false;
  }
  s.codec->width = desc.width;
  s.codec->height = desc.height;
  s.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // The Matroska clip counts time in milliseconds and says nothing about a
  // frame rate, the way clips cut from variable-rate sources do.
  s.codec->time_base = mpeg ? AVRational{1, desc.framesPerSecond} : AVRational{1, 1000};
  if (mpeg) {
    s.codec->framerate = AVRational{desc.framesPerSecond, 1};
  }
  // A keyframe every 12 frames, with up to 2 B-frames between reference frames.
  s.codec->gop_size = 12;
  s.codec->max_b_frames = 2;
  // A fixed fine quantiser keeps the flat colours of the pattern close to
  // what was drawn, which the tests rely on.
  s.codec->flags |= AV_CODEC_FLAG_QSCALE;
  // Quantiser 2, given in lambda units.
  s.codec->global_quality = FF_QP2LAMBDA * 2;
  if (!OpenEncoder(writer, s, encoder, "video", error)) {
    return false;
  }
  s.frame->format = AV_PIX_FMT_YUV420P;
  s.frame->width = desc.width;
  s.frame->height = desc.height;
  if (av_frame_get_buffer(s.frame, 0) < 0) {
    error = "out of memory";
    return false;
  }
  // Source and target sizes match, so this only converts RGBA to YUV 4:2:0.
  writer.scaler = sws_getContext(desc.width, desc.height, AV_PIX_FMT_RGBA, desc.width, desc.height, AV_PIX_FMT_YUV420P,
                                 SWS_BICUBIC, nullptr, nullptr, nullptr);
  if (writer.scaler == nullptr) {
    error = "no colour converter";
    return false;
  }
  return true;
}

// The sound encoder `s`, writing into `stream` (a new one when null).
bool AddAudioEncoder(ClipWriter& writer, EncodedStream& s, AVStream* stream, int channels, std::string& error) {
  // The clip's sound is MP2 at 64 kbit/s, signed 16-bit, at kSampleRate.
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MP2);
  if (encoder == nullptr) {
    error = "no audio encoder";
    return false;
  }
  s.stream = stream != nullptr ? stream : avformat_new_stream(writer.format, nullptr);
  s.codec = avcodec_alloc_context3(encoder);
  if (s.stream == nullptr || s.codec == nullptr) {
    error = "out of memory";
    return false;
  }
  s.codec->sample_fmt = AV_SAMPLE_FMT_S16;
  s.codec->sample_rate = kSampleRate;
  s.codec->bit_rate = 64000;
  av_channel_layout_default(&s.codec->ch_layout, channels);
  s.codec->time_base = AVRational{1, kSampleRate};
  if (!OpenEncoder(writer, s, encoder, "audio", error)) {
    return false;
  }
  s.frame->format = s.codec->sample_fmt;
  s.frame->sample_rate = kSampleRate;
  // frame_size is set by avcodec_open2, so each sound frame holds exactly the encoder's frame
  // length.
  s.frame->nb_samples = s.codec->frame_size;
  av_channel_layout_copy(&s.frame->ch_layout, &s.codec->ch_layout);
  if (av_frame_get_buffer(s.frame, 0) < 0) {
    error = "out of memory";
    return false;
  }
  return true;
}

// Frame time of the Matroska clip in milliseconds: frames alternate between
// a short and a long gap around the nominal rate, so no single rate fits.
int64_t UnevenFrameTimeMs(int index, int framesPerSecond) {
  // At 25 fps, nominal is 40, so frames 0, 1, 2, 3 fall at 0, 53, 80 and 133 ms, giving gaps of 53
  // then 27.
  const int64_t nominal = 1000 / framesPerSecond;
  return static_cast<int64_t>(index) * nominal + ((index % 2) != 0 ? nominal / 3 : 0);
}

bool WriteVideoFrame(ClipWriter& writer, const VideoClipDesc& desc, int index, std::vector<uint8_t>& rgba,
                     std::string& error) {
  EncodedStream& s = writer.video;
  // The encoder may still hold a reference to the last frame's buffers; this gives the frame
  // buffers of its own before drawing into them.
  if (av_frame_make_writable(s.frame) < 0) {
    error = "out of memory";
    return false;
  }
  DrawVideoPatternFrame(index, desc.width, desc.height, rgba);
  const uint8_t* sourcePlanes[1] = {rgba.data()};
  const int sourceStrides[1] = {desc.width * 4};
  sws_scale(writer.scaler, sourcePlanes, sourceStrides, 0, desc.height, s.frame->data, s.frame->linesize);
  // MPEG counts time in frames at 1/fps, Matroska in milliseconds.
  s.frame->pts = desc.container == VideoContainer::MpegProgramStream
                     ? index
                     : UnevenFrameTimeMs(index, desc.framesPerSecond);
  return EncodeAndWrite(writer, s, s.frame, error);
}

// A quiet tone that beeps for the first fifth of every second, or sounds
// throughout.
bool WriteAudioFrame(ClipWriter& writer, EncodedStream& s, bool steady, std::string& error) {
  if (av_frame_make_writable(s.frame) < 0) {
    error = "out of memory";
    return false;
  }
  const int channels = s.codec->ch_layout.nb_channels;
  // S16 is interleaved, so sample i of channel c sits at i*channels+c.
  int16_t* samples = reinterpret_cast<int16_t*>(s.frame->data[0]);
  for (int i = 0; i < s.frame->nb_samples; ++i) {
    // The absolute sample index since the clip began, which runs on across the encoder switch so
    // the tone's phase and beep timing do not jump.
    const int64_t n = writer.audio.nextPts + i;
    // The beep covers the first 44100/5 = 8820 samples of each second.
    const bool beeping = steady || (n % kSampleRate) < kSampleRate / 5;
    // A quarter of full scale, so the peak is about 8191.
    const double value = beeping ? 0.25 * std::sin(2.0 * kPi * kTonePitch * static_cast<double>(n) / kSampleRate) : 0.0;
    for (int c = 0; c < channels; ++c) {
      samples[i * channels + c] = static_cast<int16_t>(value * 32767.0);
    }
  }
  s.frame->pts = writer.audio.nextPts;
  writer.audio.nextPts += s.frame->nb_samples;
  return EncodeAndWrite(writer, s, s.frame, error);
}

bool IsUsable(const VideoClipDesc& desc, std::string& error) {
  // Even sizes: the encoder keeps colour at half resolution.
  if (desc.width < 16 || desc.height < 16 || desc.width > 4096 || desc.height > 4096 || desc.width % 2 != 0 ||
      desc.height % 2 != 0) {
    error = "the size must be even and between 16 and 4096";
    return false;
  }
  if (desc.framesPerSecond < 1 || desc.framesPerSecond > 60 || desc.frameCount < 1) {
    error = "the frame rate must be 1 to 60 and there must be a frame";
    return false;
  }
  // Written as a negation so NaN fails too.
  if (!(desc.extraSoundSeconds >= 0.0 && desc.extraSoundSeconds <= 60.0)) {
    error = "the extra sound must be 0 to 60 seconds";
    return false;
  }
  return true;
}

bool WriteClip(ClipWriter& writer, const std::string& path, const VideoClipDesc& desc, std::string& error) {
  const bool mpeg = desc.container == VideoContainer::MpegProgramStream;
  // The muxer is chosen by name, not guessed from the path's extension.
  if (avformat_alloc_output_context2(&writer.format, nullptr, mpeg ? "mpeg" : "matroska", path.c_str()) < 0 ||
      writer.format == nullptr) {
    error = "no such container";
    return false;
  }
  if (!AddVideoStream(writer, desc, error)) {
    return false;
  }
  if (desc.withSound && !AddAudioEncoder(writer, writer.audio, nullptr, desc.stereoThenMono ? 2 : 1, error)) {
    return false;
  }
  if (desc.withSound && desc.stereoThenMono &&
      !AddAudioEncoder(writer, writer.laterAudio, writer.audio.stream, 1, error)) {
    return false;
  }
  writer.packet = av_packet_alloc();
  if (writer.packet == nullptr) {
    error = "out of memory";
    return false;
  }
  int result = avio_open(&writer.format->pb, path.c_str(), AVIO_FLAG_WRITE);
  if (result < 0) {
    error = "cannot write " + path + ": " + AvErrorText(result);
    return false;
  }
  writer.fileOpen = true;
  result = avformat_write_header(writer.format, nullptr);
  if (result < 0) {
    error = "cannot write the header: " + AvErrorText(result);
    return false;
  }

  // Video and sound go in together, whichever is behind in time first, so the
  // muxer can interleave them closely.
  std::vector<uint8_t> rgba;
  int nextVideo = 0;
  // With 50 frames at 25 fps and 1 extra second, the video lasts 2 s and the sound 3 s.
  const double clipSeconds = static_cast<double>(desc.frameCount) / desc.framesPerSecond;
  writer.audio.done = !desc.withSound;
  const double soundSeconds = clipSeconds + desc.extraSoundSeconds;
  EncodedStream* soundEncoder = &writer.audio;
  while (nextVideo < desc.frameCount || !writer.audio.done) {
    const double videoTime = static_cast<double>(nextVideo) / desc.framesPerSecond;
    // Once the sound is done its time exceeds every video time, so the remaining frames go to
    // video alone.
    const double audioTime =
        writer.audio.done ? soundSeconds + 1.0 : static_cast<double>(writer.audio.nextPts) / kSampleRate;
    // On a tie, video is written first.
    if (nextVideo < desc.frameCount && videoTime <= audioTime) {
      if (!WriteVideoFrame(writer, desc, nextVideo, rgba, error)) {
        return false;
      }
      ++nextVideo;
    } else {
      // Happens once, at the first sound frame starting at or past half the sound length; with 3 s
      // of sound that is sample 66150.
      if (soundEncoder != &writer.laterAudio && writer.laterAudio.codec != nullptr &&
          static_cast<double>(writer.audio.nextPts) / kSampleRate >= soundSeconds / 2.0) {
        // Drain the stereo encoder; the mono one goes on from here.
        if (!EncodeAndWrite(writer, writer.audio, nullptr, error)) {
          return false;
        }
        soundEncoder = &writer.laterAudio;
      }
      if (!WriteAudioFrame(writer, *soundEncoder, desc.steadyTone, error)) {
        return false;
      }
      // `done` is checked after each frame, so the sound can run past its length by less than one
      // encoder frame.
      writer.audio.done = static_cast<double>(writer.audio.nextPts) / kSampleRate >= soundSeconds;
    }
  }
  // `soundEncoder` is the mono encoder after a switch, otherwise `audio`; with no sound its codec
  // is null and it is skipped.
  for (EncodedStream* s : {&writer.video, soundEncoder}) {
    if (s->codec != nullptr && !EncodeAndWrite(writer, *s, nullptr, error)) {
      return false;
    }
  }
  result = av_write_trailer(writer.format);
  if (result < 0) {
    error = "cannot finish the file: " + AvErrorText(result);
    return false;
  }
  // Closed here so a failing close is reported; clearing `fileOpen` stops the destructor closing
  // it again.
  result = avio_closep(&writer.format->pb);
  writer.fileOpen = false;
  if (result < 0) {
    error = "cannot close the file: " + AvErrorText(result);
    return false;
  }
  return true;
}

}  // namespace

// Draws three bands: four colour bars from kBarColours, a bar of width/8 that moves kMovingBarStep
// pixels per frame and wraps, and the frame index as kCounterBits black-or-white cells. Zero or
// negative sizes give an empty buffer.
void DrawVideoPatternFrame(int index, int width, int height, std::vector<uint8_t>& rgba) {
  using namespace VideoPattern;
  rgba.assign(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) * 4, 0);
  if (width <= 0 || height <= 0) {
    return;
  }
  const uint8_t background[3] = {kBackground, kBackground, kBackground};
  const uint8_t white[3] = {255, 255, 255};
  const uint8_t black[3] = {0, 0, 0};
  const int barWidth = std::max(width / 8, 1);
  const int barLeft = (index * kMovingBarStep) % width;
  for (int y = 0; y < height; ++y) {
    // Splits the rows into thirds; with height 18, rows 0 to 5 form band 0.
    const int band = y * 3 / height;
    for (int x = 0; x < width; ++x) {
      if (band == 0) {
        PutPixel(rgba, width, x, y, kBarColours[std::min(x * 4 / width, 3)]);
      } else if (band == 1) {
        // The double modulo keeps the offset non-negative for columns left of the bar, so the
        // wrapped part stays visible at the left edge.
        const int offset = ((x - barLeft) % width + width) % width;
        PutPixel(rgba, width, x, y, offset < barWidth ? kMovingBar : background);
      } else {
        // The leftmost cell holds the highest bit, so the number reads left to right.
        const int bit = kCounterBits - 1 - std::min(x * kCounterBits / width, kCounterBits - 1);
        PutPixel(rgba, width, x, y, ((index >> bit) & 1) != 0 ? white : black);
      }
    }
  }
}

bool WriteVideoPatternClip(const std::string& path, const VideoClipDesc& desc, std::string& error) {
  error.clear();
  // The encoder warns about clipped coefficients on the pattern's pure
  // colours; only real errors matter, and those come back in `error`.
  av_log_set_level(AV_LOG_QUIET);
  if (!IsUsable(desc, error)) {
    return false;
  }
  bool written = false;
  {
    ClipWriter writer;
    written = WriteClip(writer, path, desc, error);
  }
  if (!written) {
    // A failed clip leaves no partial file at `path`.
    std::remove(path.c_str());
  }
  return written;
}
