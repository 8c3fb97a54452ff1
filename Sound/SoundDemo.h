#pragma once
// Until levels place sounds in the world, the demo keeps one looped sound
// circling the listener, so the 3-D placement can be heard.
#include "Core/Task.h"
#include "Sound/NSound.h"

class CPSoundDemo : public IPTask {
 public:
  ~CPSoundDemo() override;

  bool Start() override;
  void Update() override;
  void Stop() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPSoundDemo"; }

  // Where the sound stands at a time: a circle around the listener.
  static Vec3 PositionAt(double seconds);

  // Silences the hum while something else holds the stage (the test drive
  // has sounds of its own), and lets it play again.
  static void SetMuted(bool value);
  static bool IsMuted() { return muted; }

 private:
  static CPSoundDemo* running;
  static bool muted;

  CPRef<CNSound> sound;
};
