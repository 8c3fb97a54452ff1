#include "Sound/NAudio.h"

CNAudio* CNAudio::instance = nullptr;

CNAudio::CNAudio() { instance = this; }

CNAudio::~CNAudio() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool CNAudio::Start(NativeWindow*) { return false; }

void CNAudio::SetListener(const Vec3&, const Vec3&, const Vec3&, const Vec3&) {}

void CNAudio::ClearSounds() {}
