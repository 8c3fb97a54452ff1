#pragma once
// The sound manager: the device, the 3-D listener, the sound list and cache.
#include "Platform/Maths.h"

struct NativeWindow;
class CNAudio {
 public:
  CNAudio();
  ~CNAudio();
  CNAudio(const CNAudio&) = delete;
  CNAudio& operator=(const CNAudio&) = delete;

  static CNAudio* GetInstance() { return instance; }

  // Opens the sound device for the window; false when none opens (the game
  // then runs silently).
  bool Start(NativeWindow* window);
  void SetListener(const Vec3& position, const Vec3& velocity, const Vec3& top, const Vec3& front);
  // Clears the name-to-sound map and unloads every cached sound.
  void ClearSounds();
 private:
  static CNAudio* instance;
};
