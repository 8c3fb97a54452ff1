/*
 * Keeps one looped sound, looked up by name from the audio manager, circling the listener while
 * the task runs. A static pointer holds the running instance so the static SetMuted can stop or
 * restart its sound. Start sets that pointer; Stop and the destructor clear it only while it still
 * points at this task.
 */
#include "Sound/SoundDemo.h"

#include <cmath>

#include "Core/GlobalTimer.h"
#include "Sound/NAudio.h"

namespace {
// Inside the full-volume distance, one turn every eight seconds.
constexpr float kRadius = 30.0f;
constexpr double kSecondsPerTurn = 8.0;
}  // namespace

// At 0 s the angle is 0, giving (0, -30, 0); at 2 s it is a quarter turn, giving (30, 0, 0).
Vec3 CPSoundDemo::PositionAt(double seconds) {
  const double angle = seconds / kSecondsPerTurn * 2.0 * MATHS_PI;
  return Vec3(static_cast<float>(kRadius * std::sin(angle)), static_cast<float>(-kRadius * std::cos(angle)), 0.0f);
}

CPSoundDemo* CPSoundDemo::running = nullptr;
bool CPSoundDemo::muted = false;

CPSoundDemo::~CPSoundDemo() {
  if (running == this) {
    running = nullptr;
  }
}

void CPSoundDemo::SetMuted(bool value) {
  muted = value;
  if (running == nullptr || !running->sound) {
    return;
  }
  if (muted) {
    running->sound->Stop();
  } else {
    running->sound->SetPosition(PositionAt(totalTime), Vec3(0.0f, 0.0f, 0.0f));
    running->sound->Play(0, DSBPLAY_LOOPING);
  }
}

bool CPSoundDemo::Start() {
  if (!IPTask::Start()) {
    return false;
  }
  running = this;
  if (CNAudio* audio = CNAudio::GetInstance()) {
    sound = audio->GetSound("demo_hum");
  }
  if (sound && !muted) {
    sound->SetPosition(PositionAt(totalTime), Vec3(0.0f, 0.0f, 0.0f));
    sound->Play(0, DSBPLAY_LOOPING);
  }
  return true;
}

void CPSoundDemo::Update() {
  if (sound && !muted) {
    sound->SetPosition(PositionAt(totalTime), Vec3(0.0f, 0.0f, 0.0f));
  }
}

void CPSoundDemo::Stop() {
  if (sound) {
    sound->Stop();
    sound = nullptr;
  }
  if (running == this) {
    running = nullptr;
  }
  IPTask::Stop();
}
