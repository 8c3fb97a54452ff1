#pragma once
// Reads the sample format and the samples of one RIFF WAVE file, and writes
// such files for the content tools and the tests.
//
// WAVE files are loose files (never taken from the archives). The sizes a
// header claims are checked against the file: a "data" chunk that claims more
// than the file holds gives the samples that are there, and nothing is ever
// allocated from a claimed size.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/Types.h"
#include "Platform/FileSystem.h"

constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The sample format as a "fmt " chunk stores it.
struct WaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  // Format-specific bytes after the 16 common ones (none for PCM).
  std::vector<uint8_t> extra;
};

// The only mode the game uses.
constexpr int WAVEFILE_READ = 1;

class CPWaveFile {
 public:
  CPWaveFile() = default;
  ~CPWaveFile();
  CPWaveFile(const CPWaveFile&) = delete;
  CPWaveFile& operator=(const CPWaveFile&) = delete;

  // Opens and parses the file for reading (mode 1); the format argument is
  // for writing and unused here. E_INVALIDARG for an empty name, E_FAIL for
  // a missing or malformed file.
  HRESULT Open(const std::string& fileName, const WaveFormat* format, int mode);
  // Bytes of sample data.
  uint32_t GetSize() const { return dataSize; }
  // Null until a file was opened.
  const WaveFormat* GetFormat() const { return format.get(); }
  // Back to the first sample.
  HRESULT ResetFile();
  // Copies the next bytes of sample data; 0 bytes once the data is used up.
  HRESULT Read(uint8_t* destination, uint32_t count, uint32_t* bytesRead);
  void Close();

 private:
  struct Chunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint64_t dataOffset = 0;  // first byte after the chunk header
  };
  // Searches [start, end) of the file for a chunk with the id.
  bool FindChunk(uint32_t id, uint64_t start, uint64_t end, Chunk& chunk) const;
  bool ReadFormat(const Chunk& chunk);

  std::unique_ptr<WaveFormat> format;
  ReadOnlyFile file;
  Chunk riff;
  Chunk data;
  // Bytes of the data chunk not yet read.
  uint32_t dataLeft = 0;
  uint32_t dataSize = 0;
  int mode = 0;
};

// The bytes of a canonical PCM WAVE file ("RIFF", "fmt ", "data", the data
// padded to an even length).
std::vector<uint8_t> BuildWaveFile(const WaveFormat& format, const std::vector<uint8_t>& samples);
// A PCM format with block alignment and byte rate filled in.
WaveFormat MakePcmFormat(int channels, int samplesPerSec, int bitsPerSample);
