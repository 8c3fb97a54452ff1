#pragma once
// One playable sound: the whole sample data of one WAVE file in one buffer,
// optionally placed in 3-D. Only the sound cache makes them; everyone else
// gets them by name from the sound manager.
//
// Every live sound follows one global volume and one global frequency factor
// (the game's slow motion lowers the pitch of sounds started afterwards).
#include <list>
#include <memory>
#include <string>

#include "Core/MMObject.h"
#include "Core/Types.h"
#include "Platform/Maths.h"
#include "Sound/PWaveFile.h"

class AudioSource;

// Play flags.
constexpr int DSBPLAY_LOOPING = 1;

// Sound modes.
constexpr int SOUND_MODE_PLAIN = 0;
constexpr int SOUND_MODE_3D = 1;

// The 3-D placement of a sound, in game coordinates.
struct Sound3DParameters {
  Vec3 position;
  Vec3 velocity;
  float minDistance = 1.0f;
  float maxDistance = 1.0e9f;
};

class CNSound : public IPMMObject {
 public:
  // Reads the file and fills a buffer on the current sound device. Without a
  // device, or with a file that cannot be read, the sound has no buffer and
  // every operation does nothing.
  CNSound(const std::string& path, int mode);
  ~CNSound() override;

  int GetSize() const override { return static_cast<int>(sizeof(*this)); }
  std::string GetClassName() const override { return "CNSound"; }

  // Plays from the current position (flags 0 once, DSBPLAY_LOOPING looped),
  // at the sound's own rate times the frequency factor. The priority is
  // unused. E_FAIL when the factor gives a rate the device cannot play.
  HRESULT Play(int priority, int flags);
  // Stops; the position stays, so Play continues from there.
  void Stop();
  // Back to the first sample.
  void Rewind();
  bool IsPlaying() const;

  bool HasBuffer() const { return buffer != nullptr; }
  int GetMode() const { return mode; }
  uint32_t GetBufferSize() const { return bufferSize; }
  uint32_t GetFrequency() const { return frequency; }
  const Sound3DParameters& Get3DParameters() const { return parameters; }
  // Sample frames played since the start (tests, diagnostics).
  int GetPlayPosition() const;
  // The gain and pitch the device was given.
  float GetGain() const;
  float GetPitch() const;

  // Placement, for the sound manager. Plain sounds ignore both.
  void SetPosition(const Vec3& position, const Vec3& velocity);
  void SetDistances(float minDistance, float maxDistance);

  // Sets the volume of every live sound at once (clamped to 0..1 on use).
  static void SetGlobalVolume(float volume);
  static float GetGlobalVolume() { return globalVolume; }
  // While the game's window is not the active one its sounds are not heard
  // (the music is the music player's, and plays on); they keep playing
  // silently and are heard again at their volume.
  static void SetMuted(bool muted);
  static bool IsMuted() { return muted; }
  // Takes effect at each sound's next Play.
  static void SetFrequencyFactor(float factor);
  static float GetFrequencyFactor() { return frequencyFactor; }
  // Every sound whose buffer was made, in creation order.
  static const std::list<CNSound*>& GetLiveSounds() { return liveSounds; }
  // Drops the buffer of every live sound before its device closes; the
  // sounds then play nothing and leave the live list.
  static void ReleaseAllBuffers();

 private:
  void ApplyVolume();
  // Every live sound takes the volume, the mute and the frequency factor anew.
  static void ApplyVolumeToAll();

  std::unique_ptr<AudioSource> buffer;
  uint32_t bufferSize = 0;
  CPWaveFile reader;
  int mode = SOUND_MODE_PLAIN;
  uint32_t frequency = 0;
  Sound3DParameters parameters;
  bool listed = false;
  std::list<CNSound*>::iterator liveNode;

  static std::list<CNSound*> liveSounds;
  static float globalVolume;
  static bool muted;
  static float frequencyFactor;
};
