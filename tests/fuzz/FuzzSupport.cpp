#include "FuzzSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

#include "Core/MMObject.h"
#include "Platform/RecordingDevice.h"
#include "Platform/Services.h"
#include "Render/PAnimationLibrary.h"
#include "Render/PMaterialManager.h"
#include "Render/PModelLoader.h"
#include "Render/PRender.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

namespace fuzz {

namespace {

std::filesystem::path scratch;
CPRecordingDevice* recordingDevice = nullptr;
CPRef<CPRender> render;

void RemoveScratch() {
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
    std::filesystem::remove_all(scratch, ignored);
  }
}

void CopyTree(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  if (!std::filesystem::is_directory(from, error)) {
    return;
  }
  std::filesystem::create_directories(to, error);
  std::filesystem::copy(from, to,
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing,
                        error);
}

}  // namespace

void EnterScratchFolder() {
  // Every input is written as a file: a folder in memory keeps that from
  // costing more than the reading itself (forty times faster than a disk).
  std::error_code error;
  std::filesystem::path base = std::filesystem::temp_directory_path();
  if (std::getenv("TMPDIR") == nullptr && std::filesystem::is_directory("/dev/shm", error) &&
      access("/dev/shm", W_OK) == 0) {
    base = "/dev/shm";
  }
  std::string pattern = (base / "kordavan-fuzz-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::abort();
  }
  scratch = pattern;
  std::filesystem::current_path(scratch);
  std::atexit(RemoveScratch);
}

void CopyDemoData() {
  const std::filesystem::path source(KORDAVAN_SOURCE_DIR);
  CopyTree(source / "content" / "data", scratch / "Data");
  const char* gameDir = std::getenv("KORDAVAN_FUZZ_GAME_DIR");
  const std::filesystem::path game = gameDir != nullptr ? std::filesystem::path(gameDir) : source / "build" / "game";
  CopyTree(game / "Data", scratch / "Data");
  // The archive holds the same sources; loose files are what the readers meet.
  std::error_code ignored;
  std::filesystem::remove(scratch / "Data" / "game1.dat", ignored);
}

void WriteGameFile(const std::string& relative, const uint8_t* data, size_t size) {
  const std::filesystem::path path = scratch / relative;
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteGameFile(const std::string& relative, const std::string& text) {
  WriteGameFile(relative, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

std::string AsText(const uint8_t* data, size_t size) { return std::string(reinterpret_cast<const char*>(data), size); }

uint8_t Selector(const uint8_t* data, size_t size) { return size > 0 ? data[0] : 0; }

std::string Rest(const uint8_t* data, size_t size) {
  return size > 0 ? std::string(reinterpret_cast<const char*>(data) + 1, size - 1) : std::string();
}

void StartRecordingRender() {
  GetPlatformServices().createGfxDevice = [](NativeWindow*, const GfxDeviceDesc& desc) {
    auto made = std::make_unique<CPRecordingDevice>(desc.width, desc.height);
    recordingDevice = made.get();
    return std::unique_ptr<IGfxDevice>(std::move(made));
  };
  new CPMaterialManager();
  // Kept for the whole run: the fuzz program ends with the process.
  render = new CPRender();
  if (!render->Start()) {
    std::abort();
  }
}

void ForgetRenderCalls() {
  // A frame drawn as the game draws one lets go of whatever an input queued;
  // without it the queues would keep every input's objects alive.
  if (render) {
    render->Update();
    IPMMObject::CollectGarbage();
  }
  if (recordingDevice != nullptr) {
    recordingDevice->ClearCalls();
  }
}

void EnterDemoGame() {
  EnterScratchFolder();
  CopyDemoData();
  StartRecordingRender();
  // Kept for the whole run: the fuzz program ends with the process.
  new CPScriptManager();
  new CPAnimationLibrary();
  new CPModelLoader();
}

}  // namespace fuzz
