#pragma once
// The video player: plays a clip from "Data\\Video" as a task, one frame per
// update at the pace of the real clock, into a picture that the renderer
// uploads into the texture named "video". The player draws nothing itself:
// an interface screen shows the clip by using a material whose texture list
// names "video".
//
// The game's script functions drive it: PlayVideo is `Play` (file name),
// priority 400 and `CPKernel::AddTask`, whose `Start` sets the clip running;
// StopVideo is `Stop`. At the end of a clip the player sends "video_end" to
// the script category "interface", once per clip. A clip that cannot be
// opened sends it too, at the first update after the start, so a script that
// waits for the end of a missing clip carries on.
//
// The clip's sound plays on the current sound device while the clip runs, at
// the level `Play` takes from the sound volume setting, fed a little ahead of
// the clip's clock so it stays in step with the pictures; it stops with the
// clip. Without a sound device the clip plays silent.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Task.h"
#include "Core/Types.h"

class AudioStream;
class VideoDecoder;

class CPAVIPlayer : public IPTask {
 public:
  CPAVIPlayer();
  ~CPAVIPlayer() override;

  static CPAVIPlayer* GetInstance() { return instance; }

  // Prepares "Data\\Video\\" + fileName, stopped at its start; a clip that was
  // playing is dropped. E_FAIL when the file cannot be opened as a clip.
  HRESULT Play(const std::string& fileName);

  // Sets a prepared clip running from its start, then the task's own start
  // rule (false when the task already runs; the clip starts all the same).
  bool Start() override;
  // Shows the frame due now, or ends the clip.
  void Update() override;
  // Ends the clip without a "video_end" and asks the kernel to remove the task.
  // The clip's file and decoder are closed; a later Start opens it again.
  void Stop() override;
  // True while a clip's file is open (prepared, playing or ended, not stopped).
  bool IsClipOpen() const;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPAVIPlayer"; }

  bool IsPlaying() const { return playing; }

  // The picture for the renderer: the latest frame of the current clip,
  // width * height * 4 bytes of RGBA, top row first. The serial changes with
  // every new frame, so the renderer uploads only when it moves.
  bool HasFrame() const;
  int GetFrameWidth() const;
  int GetFrameHeight() const;
  const uint8_t* GetFrameRGBA() const;
  uint32_t GetFrameSerial() const { return frameSerial; }

  // The texture the renderer makes for a clip: PowerOfTwoAbove of each side.
  int GetTextureWidth() const { return PowerOfTwoAbove(GetFrameWidth()); }
  int GetTextureHeight() const { return PowerOfTwoAbove(GetFrameHeight()); }
  // 2 for n below 2, else the smallest power of two strictly above n
  // (256 gives 512, 320 gives 512, 240 gives 256).
  static int PowerOfTwoAbove(int n);

  // The loudness of the clip's sound for a volume between 0 and 1, in
  // hundredths of a decibel: trunc((1 - v)^4 * -7000); 0.5 gives -437.
  static int VolumeToHundredthsOfDb(float volume);
  // The level the clip's sound is set to by `Play`, from the sound volume setting.
  int GetSoundLevel() const { return soundLevel; }
  // True while the clip's sound is coming out of the sound device.
  bool IsSounding() const;

  // Plays a clip the way the PlayVideo script function does: `Play`, priority
  // 400, and into the kernel whatever `Play` answered.
  static void PlayVideo(const std::string& fileName);
  // What the StopVideo script function does.
  static void StopVideo();
  // Starts loading the clip decoder while the program starts, ahead of the
  // opening clip.
  static void PrepareDecoder();

 private:
  // Opens "Data\\Video\\" + fileName; on failure logs it and owes the end.
  bool OpenClip();
  // Seconds of the real clock since the previous reading.
  double ReadClockStep();
  void SendEnd();
  // Hands the decoded sound up to a little ahead of the clip's clock to the
  // sound device.
  void StartSound();
  void FeedSound();
  void StopSound();

  static CPAVIPlayer* instance;

  std::unique_ptr<VideoDecoder> decoder;
  std::unique_ptr<AudioStream> sound;
  std::vector<int16_t> soundSamples;
  std::string fileName;
  bool playing = false;
  // Play failed: the next start owes the scripts one "video_end".
  bool openFailed = false;
  bool endOwed = false;
  // Stop closed a clip that opened: Start opens it again.
  bool closedByStop = false;
  double clipTime = 0.0;
  int64_t lastCounter = 0;
  uint32_t lastMilliseconds = 0;
  uint32_t frameSerial = 0;
  int soundLevel = 0;
};
