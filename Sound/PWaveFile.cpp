/*
 * Parses a RIFF WAVE file through positioned reads. Open checks the RIFF and WAVE ids, finds and
 * decodes the "fmt " chunk, then calls ResetFile, which locates "data" and sets the unread count.
 * Read takes its position from dataSize minus dataLeft, so restoring dataLeft rewinds it.
 * BuildWaveFile and MakePcmFormat produce file bytes in the same little-endian layout.
 */
#include "Sound/PWaveFile.h"

#include <algorithm>

namespace {

// The first character lands in the low byte, so the value equals Get32 of the four bytes as stored
// on disk, and ids can be compared directly.
constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return static_cast<uint32_t>(static_cast<uint8_t>(a)) | (static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24);
}

constexpr uint32_t kRiff = FourCc('R', 'I', 'F', 'F');
constexpr uint32_t kWave = FourCc('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = FourCc('f', 'm', 't', ' ');
constexpr uint32_t kData = FourCc('d', 'a', 't', 'a');

// The common part of a "fmt " chunk, without the extra-bytes count.
constexpr uint32_t kFormatBytes = 16;

uint16_t Get16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

uint32_t Get32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value & 0xFF));
  out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

CPWaveFile::~CPWaveFile() { Close(); }

void CPWaveFile::Close() {
  file.Close();
  dataLeft = 0;
}

// Any failure after the file opens goes through fail, which leaves no format, a closed file and
// zero sizes, so a failed Open never leaves a half-parsed state.
HRESULT CPWaveFile::Open(const std::string& fileName, const WaveFormat* /*format*/, int openMode) {
  if (fileName.empty() || openMode != WAVEFILE_READ) {
    return E_INVALIDARG;
  }
  format.reset();
  Close();
  dataSize = 0;
  mode = openMode;
  if (!file.Open(fileName)) {
    return E_FAIL;
  }
  auto fail = [this]() {
    format.reset();
    Close();
    dataSize = 0;
    return E_FAIL;
  };

  uint8_t header[12] = {};
  if (!file.ReadAt(0, header, sizeof(header)) || Get32(header) != kRiff || Get32(header + 8) != kWave) {
    return fail();
  }
  riff.id = kRiff;
  riff.size = Get32(header + 4);
  riff.dataOffset = 8;

  // Each chunk is searched from the start of the riff chunk, so the order of
  // "fmt " and "data" does not matter.
  const uint64_t riffEnd = std::min<uint64_t>(riff.dataOffset + riff.size, file.GetSize());
  Chunk formatChunk;
  // The search ends at the smaller of the claimed riff end and the file size: a claim of 1000
  // bytes in a 44-byte file stops the search at 44.
  if (!FindChunk(kFmt, riff.dataOffset + 4, riffEnd, formatChunk) || !ReadFormat(formatChunk)) {
    return fail();
  }
  if (FAILED(ResetFile())) {
    return fail();
  }
  dataSize = dataLeft;
  return S_OK;
}

bool CPWaveFile::ReadFormat(const Chunk& chunk) {
  if (chunk.size < kFormatBytes) {
    return false;
  }
  uint8_t bytes[kFormatBytes] = {};
  if (!file.ReadAt(chunk.dataOffset, bytes, sizeof(bytes))) {
    return false;
  }
  auto parsed = std::make_unique<WaveFormat>();
  parsed->formatTag = Get16(bytes);
  parsed->channels = Get16(bytes + 2);
  parsed->samplesPerSec = Get32(bytes + 4);
  parsed->avgBytesPerSec = Get32(bytes + 8);
  parsed->blockAlign = Get16(bytes + 12);
  parsed->bitsPerSample = Get16(bytes + 14);
  if (parsed->formatTag != WAVE_FORMAT_PCM && chunk.size >= kFormatBytes + 2) {
    // Other formats carry a count of extra bytes; they must lie inside the
    // chunk (a 16-byte chunk simply has none).
    uint8_t countBytes[2] = {};
    if (!file.ReadAt(chunk.dataOffset + kFormatBytes, countBytes, sizeof(countBytes))) {
      return false;
    }
    const uint16_t extraCount = Get16(countBytes);
    // For an 18-byte chunk, a count of 0 passes, while a count of 2 needs 20 bytes and fails, so
    // nothing is sized beyond what the chunk claims.
    if (kFormatBytes + 2u + extraCount > chunk.size) {
      return false;
    }
    parsed->extra.resize(extraCount);
    if (extraCount > 0 && !file.ReadAt(chunk.dataOffset + kFormatBytes + 2, parsed->extra.data(), extraCount)) {
      return false;
    }
  }
  format = std::move(parsed);
  return true;
}

bool CPWaveFile::FindChunk(uint32_t id, uint64_t start, uint64_t end, Chunk& chunk) const {
  uint64_t position = start;
  // A chunk header needs 8 bytes before end, so a trailing fragment ends the search. For example,
  // a 17-byte chunk at offset 12 moves the search to 12 + 8 + 17 + 1 = 38.
  while (position + 8 <= end) {
    uint8_t header[8] = {};
    if (!file.ReadAt(position, header, sizeof(header))) {
      return false;
    }
    const uint32_t size = Get32(header + 4);
    if (Get32(header) == id) {
      chunk.id = id;
      chunk.size = size;
      chunk.dataOffset = position + 8;
      return true;
    }
    // Chunks start on even offsets: an odd-sized chunk is followed by a pad byte.
    position += 8 + static_cast<uint64_t>(size) + (size & 1u);
  }
  return false;
}

HRESULT CPWaveFile::ResetFile() {
  if (!file.IsOpen()) {
    return CO_E_NOTINITIALIZED;
  }
  // Each call searches for "data" afresh, so a rewind restores the full usable length.
  const uint64_t riffEnd = std::min<uint64_t>(riff.dataOffset + riff.size, file.GetSize());
  if (!FindChunk(kData, riff.dataOffset + 4, riffEnd, data)) {
    dataLeft = 0;
    return E_FAIL;
  }
  // A chunk that claims more than the file holds gives what is there.
  const uint64_t available = file.GetSize() > data.dataOffset ? file.GetSize() - data.dataOffset : 0;
  // A data chunk at offset 44 that claims 1000 bytes in a 544-byte file gives 500; taking the min
  // with data.size keeps the result within 32 bits.
  dataLeft = static_cast<uint32_t>(std::min<uint64_t>(data.size, available));
  return S_OK;
}

HRESULT CPWaveFile::Read(uint8_t* destination, uint32_t count, uint32_t* bytesRead) {
  if (!file.IsOpen()) {
    return CO_E_NOTINITIALIZED;
  }
  if (destination == nullptr || bytesRead == nullptr) {
    return E_INVALIDARG;
  }
  *bytesRead = 0;
  const uint32_t wanted = std::min(count, dataLeft);
  if (wanted == 0) {
    return S_OK;
  }
  // With dataSize 100 and dataLeft 40, the next byte read is at data.dataOffset + 60.
  const uint64_t offset = data.dataOffset + (dataSize - dataLeft);
  if (!file.ReadAt(offset, destination, wanted)) {
    // The file shrank under us: report nothing rather than stale bytes.
    return E_FAIL;
  }
  dataLeft -= wanted;
  *bytesRead = wanted;
  return S_OK;
}

WaveFormat MakePcmFormat(int channels, int samplesPerSec, int bitsPerSample) {
  WaveFormat format;
  format.formatTag = WAVE_FORMAT_PCM;
  format.channels = static_cast<uint16_t>(channels);
  format.samplesPerSec = static_cast<uint32_t>(samplesPerSec);
  format.bitsPerSample = static_cast<uint16_t>(bitsPerSample);
  // Two 16-bit channels at 44100 Hz give blockAlign 4 and avgBytesPerSec 176400.
  format.blockAlign = static_cast<uint16_t>(channels * (bitsPerSample / 8));
  format.avgBytesPerSec = format.blockAlign * format.samplesPerSec;
  return format;
}

std::vector<uint8_t> BuildWaveFile(const WaveFormat& format, const std::vector<uint8_t>& samples) {
  const bool pcm = format.formatTag == WAVE_FORMAT_PCM;
  // Non-PCM formats add the 2-byte extra count and the extra bytes; PCM gets exactly the 16 common
  // bytes.
  const uint32_t formatSize = kFormatBytes + (pcm ? 0u : 2u + static_cast<uint32_t>(format.extra.size()));
  const uint32_t dataBytes = static_cast<uint32_t>(samples.size());
  const uint32_t pad = dataBytes & 1u;
  std::vector<uint8_t> out;
  out.reserve(12 + 8 + formatSize + (formatSize & 1u) + 8 + dataBytes + pad);
  Put32(out, kRiff);
  // The RIFF size counts everything after its own 8-byte header: for a 16-byte PCM format and 3
  // data bytes, 4 + 8 + 16 + 8 + 3 + 1 = 40, in a 48-byte file.
  Put32(out, 4 + 8 + formatSize + (formatSize & 1u) + 8 + dataBytes + pad);
  Put32(out, kWave);
  Put32(out, kFmt);
  Put32(out, formatSize);
  Put16(out, format.formatTag);
  Put16(out, format.channels);
  Put32(out, format.samplesPerSec);
  Put32(out, format.avgBytesPerSec);
  Put16(out, format.blockAlign);
  Put16(out, format.bitsPerSample);
  if (!pcm) {
    Put16(out, static_cast<uint32_t>(format.extra.size()));
    out.insert(out.end(), format.extra.begin(), format.extra.end());
  }
  // An odd format size, possible with an odd extra count, gets a pad byte so "data" starts on an
  // even offset, as FindChunk expects.
  if (formatSize & 1u) {
    out.push_back(0);
  }
  Put32(out, kData);
  Put32(out, dataBytes);
  out.insert(out.end(), samples.begin(), samples.end());
  if (pad != 0) {
    out.push_back(0);
  }
  return out;
}
