#pragma once
// Shared by the fuzz programs: a scratch game folder that the process works
// in, the demo content copied into it for readers that follow names to other
// files, and the input written there as a game file.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Makes a fresh folder, enters it, and removes it when the process ends.
// Called once, from LLVMFuzzerInitialize.
void EnterScratchFolder();

// Copies the demo data into the scratch folder's "Data": the text sources
// of content/data and the generated files of the ordinary build's game
// folder (KORDAVAN_FUZZ_GAME_DIR, else build/game of the source tree). What
// is missing is skipped: the readers then meet missing files, as players may.
void CopyDemoData();

// Writes the bytes as a file of the scratch folder, making its folders.
void WriteGameFile(const std::string& relative, const uint8_t* data, size_t size);
void WriteGameFile(const std::string& relative, const std::string& text);

// The input as text, and split at the first byte: a small selector that
// picks what the rest is, and the rest.
std::string AsText(const uint8_t* data, size_t size);
uint8_t Selector(const uint8_t* data, size_t size);
std::string Rest(const uint8_t* data, size_t size);

// A render task on the recording device (no GL, programs never compiled),
// with the material manager, for readers that make materials and meshes.
// Started once; ForgetRenderCalls drops what the device recorded so far.
void StartRecordingRender();
void ForgetRenderCalls();

// For readers whose files name models and the files those name: the scratch
// folder with the demo data, the recording render task, and the managers
// that loading a model needs (scripts, animations, the model loader), all
// made once for the process.
void EnterDemoGame();

}  // namespace fuzz
