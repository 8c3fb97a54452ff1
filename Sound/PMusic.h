#pragma once
// The music task: one track at a time from "Data\Music", optionally looping,
// at the music volume. It polls its stream once a frame and restarts a
// looping track that has ended; the stream itself plays on its own thread.
#include <memory>
#include <string>

#include "Core/Task.h"
#include "Core/Types.h"

class MusicStream;

class CPMusic : public IPTask {
 public:
  CPMusic();
  ~CPMusic() override;

  static CPMusic* GetInstance() { return instance; }

  int GetSize() const override { return static_cast<int>(sizeof(*this)); }
  std::string GetClassName() const override { return "CPMusic"; }
  int GetKind() const override { return TASK_KIND_SYSTEM; }

  // Prepares "Data\Music\<file>" (a loose file) and drops the current track
  // at once; it does not start playing. E_FAIL when the file cannot be
  // played: then nothing is loaded.
  HRESULT Play(const std::string& fileName, bool loop);
  // Runs a prepared track and applies the volume, at any time. Answers
  // false when the task is already started (so the kernel does not add it
  // twice) or the track cannot run.
  bool Start() override;
  void Update() override;
  // Stops the track and rewinds it; the task's flags stay.
  void Stop() override;
  // Stores the volume (0..1, clamped on use) and applies it.
  HRESULT SetVolume(float volume);

  const std::string& GetFileName() const { return fileName; }
  bool IsLoaded() const { return loaded; }
  bool IsLooping() const { return loop; }
  float GetVolume() const { return volume; }
  // The stream of the current track; null when none is loaded.
  MusicStream* GetStream() const { return stream.get(); }
  // Drops the track with its stream at once, the stream's refill thread
  // ended: the sound manager calls it before its device goes, which the
  // thread would otherwise go on calling.
  void Close();

 private:
  void ReleaseStream();

  static CPMusic* instance;
  std::unique_ptr<MusicStream> stream;
  bool loop = false;
  std::string fileName;
  bool loaded = false;
  float volume = 0.0f;
};
