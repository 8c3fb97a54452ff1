#include "Sound/PMusic.h"

#include "Core/Log.h"
#include "Platform/Audio.h"
#include "Platform/FileSystem.h"
#include "Platform/MusicStream.h"

CPMusic* CPMusic::instance = nullptr;

CPMusic::CPMusic() { instance = this; }

CPMusic::~CPMusic() {
  ReleaseStream();
  if (instance == this) {
    instance = nullptr;
  }
}

void CPMusic::Close() {
  ReleaseStream();
  loaded = false;
}

void CPMusic::ReleaseStream() {
  if (stream) {
    stream->Close();
    stream.reset();
  }
}

HRESULT CPMusic::Play(const std::string& name, bool looping) {
  ReleaseStream();
  loaded = false;
  fileName = name;
  loop = looping;
  // Names come from scripts: nothing outside "Data\Music" is opened.
  if (!IsSafeRelativePath(name)) {
    LOG_PRINT(0, "CPMusic: refused music file name \"%s\"\n", name.c_str());
    return E_FAIL;
  }
  auto newStream = std::make_unique<MusicStream>();
  if (!newStream->Open("Data\\Music\\" + name)) {
    LOG_PRINT(0, "CPMusic: cannot play Data\\Music\\%s\n", name.c_str());
    return E_FAIL;
  }
  stream = std::move(newStream);
  loaded = true;
  return SetVolume(volume);
}

bool CPMusic::Start() {
  if (loaded && !stream->Run()) {
    LOG_PRINT(0, "CPMusic: cannot run %s\n", fileName.c_str());
    return false;
  }
  SetVolume(volume);
  // The track runs whoever asks; the task start rule keeps the kernel from
  // listing the task twice.
  return IPTask::Start();
}

void CPMusic::Update() {
  if (!loaded) {
    return;
  }
  // The owner refills too, so a stalled refill thread never starves the music.
  stream->Pump();
  if (stream->TakeCompleteEvent()) {
    stream->Stop();
    stream->Rewind();
  }
  if (stream->IsRunning() || !loop) {
    return;
  }
  stream->Rewind();
  stream->Run();
}

void CPMusic::Stop() {
  if (loaded) {
    stream->Stop();
    stream->Rewind();
  }
}

HRESULT CPMusic::SetVolume(float newVolume) {
  volume = newVolume;
  if (stream) {
    stream->SetGain(MillibelsToGain(VolumeToMillibels(newVolume)));
  }
  return S_OK;
}
