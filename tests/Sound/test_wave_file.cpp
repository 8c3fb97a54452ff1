// The RIFF WAVE reader: which files open, what format and data they give,
// and reading the data in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SoundTestHelpers.h"
#include "Sound/PWaveFile.h"

using namespace soundtest;

namespace {

// Returns count bytes counting up from first and wrapping past 255, so every position has a known
// value. For example, Bytes(1500)[1000] is (1 + 1000) mod 256 = 233.
std::vector<uint8_t> Bytes(size_t count, uint8_t first = 1) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = static_cast<uint8_t>(first + i);
  }
  return bytes;
}

class WaveFileTest : public ::testing::Test {
 protected:
  // Each call rewrites test.wav in the scratch folder and reopens the same CPWaveFile, so one
  // reader is reused across all cases.
  HRESULT OpenBytes(const std::vector<uint8_t>& bytes) {
    folder.WriteBytes("test.wav", bytes);
    return wave.Open("test.wav", nullptr, WAVEFILE_READ);
  }

  // Reads in 64-byte pieces until a read fails or returns 0 bytes, which is how the reader reports
  // the end of the data.
  std::vector<uint8_t> ReadAll() {
    std::vector<uint8_t> all;
    uint8_t piece[64] = {};
    uint32_t got = 0;
    while (SUCCEEDED(wave.Read(piece, sizeof(piece), &got)) && got > 0) {
      all.insert(all.end(), piece, piece + got);
    }
    return all;
  }

  ScratchFolder folder;
  CPWaveFile wave;
};

// shortFormat drops the last byte of the 16-byte PCM body, leaving 15. Chunk(id, bytes, true, n)
// writes n as the header size in place of the real length.
TEST_F(WaveFileTest, WhichFilesOpen) {
  const std::vector<uint8_t> format = PcmFormatBody(1, 22050, 16);
  const std::vector<uint8_t> data = Chunk("data", Bytes(10));
  std::vector<uint8_t> shortFormat = format;
  shortFormat.pop_back();
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bool opens;
  } cases[] = {
      {"fmt then data", Riff({Chunk("fmt ", format), data}), true},
      {"data before fmt: each chunk is searched from the start", Riff({data, Chunk("fmt ", format)}), true},
      {"unknown chunks are skipped", Riff({Chunk("LIST", Bytes(6)), Chunk("fmt ", format), Chunk("junk", Bytes(2)), data}), true},
      {"an odd chunk is followed by its pad byte", Riff({Chunk("LIST", Bytes(3)), Chunk("fmt ", format), data}), true},
      {"fmt of 15 bytes", Riff({Chunk("fmt ", shortFormat), data}), false},
      {"no fmt", Riff({data}), false},
      {"no data", Riff({Chunk("fmt ", format)}), false},
      {"not a WAVE form", Riff({Chunk("fmt ", format), data}, "AVI "), false},
      {"empty file", {}, false},
      {"only a RIFF header", {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, false},
      {"a chunk that claims more than the file", Riff({Chunk("LIST", Bytes(4), true, 0x7FFFFFF0), Chunk("fmt ", format), data}), false},
  };
  for (const Case& c : cases) {
    const HRESULT result = OpenBytes(c.file);
    EXPECT_EQ(SUCCEEDED(result), c.opens) << c.what;
    // A failed open must return exactly E_FAIL and leave the size at 0.
    if (!c.opens) {
      EXPECT_EQ(result, E_FAIL) << c.what;
      EXPECT_EQ(wave.GetFormat(), nullptr) << c.what << ": a failed open leaves no format";
      EXPECT_EQ(wave.GetSize(), 0u) << c.what;
    } else {
      EXPECT_EQ(ReadAll(), Bytes(10)) << c.what << ": the data chunk's bytes";
    }
  }
}

TEST_F(WaveFileTest, PaddingIsNotMistakenForTheNextChunk) {
  // Without honouring the pad byte after the 3-byte chunk, the reader would
  // find "mt d" and no "fmt ".
  ASSERT_EQ(OpenBytes(Riff({Chunk("odd ", Bytes(3)), Chunk("fmt ", PcmFormatBody(2, 11025, 8)), Chunk("data", Bytes(5))})), S_OK);
  ASSERT_NE(wave.GetFormat(), nullptr);
  EXPECT_EQ(wave.GetFormat()->channels, 2);
  EXPECT_EQ(wave.GetFormat()->samplesPerSec, 11025u);
  EXPECT_EQ(wave.GetFormat()->bitsPerSample, 8);
  EXPECT_EQ(wave.GetSize(), 5u);
}

// avgBytesPerSec is 44100 × 2 channels × 2 bytes = 176400, and blockAlign is 2 × 2 = 4.
TEST_F(WaveFileTest, ReadsThePcmFormat) {
  ASSERT_EQ(OpenBytes(BuildWaveFile(MakePcmFormat(2, 44100, 16), Bytes(8))), S_OK);
  const WaveFormat* format = wave.GetFormat();
  ASSERT_NE(format, nullptr);
  EXPECT_EQ(format->formatTag, WAVE_FORMAT_PCM);
  EXPECT_EQ(format->channels, 2);
  EXPECT_EQ(format->samplesPerSec, 44100u);
  EXPECT_EQ(format->avgBytesPerSec, 176400u);
  EXPECT_EQ(format->blockAlign, 4);
  EXPECT_EQ(format->bitsPerSample, 16);
  EXPECT_TRUE(format->extra.empty());
}

// body[0] is the low byte of the format tag, so setting it to 2 makes the format non-PCM. Put16
// then appends the extra-size field, 3, and the three bytes follow it.
TEST_F(WaveFileTest, OtherFormatsCarryTheirExtraBytesInsideTheChunk) {
  std::vector<uint8_t> body = PcmFormatBody(1, 8000, 4);
  body[0] = 2;  // not PCM
  std::vector<uint8_t> withExtra = body;
  Put16(withExtra, 3);
  withExtra.insert(withExtra.end(), {7, 8, 9});
  ASSERT_EQ(OpenBytes(Riff({Chunk("fmt ", withExtra), Chunk("data", Bytes(4))})), S_OK);
  EXPECT_EQ(wave.GetFormat()->formatTag, 2);
  EXPECT_EQ(wave.GetFormat()->extra, (std::vector<uint8_t>{7, 8, 9}));

  // Here the extra-size field claims 500 bytes, but the chunk ends right after the field.
  std::vector<uint8_t> overlong = body;
  Put16(overlong, 500);
  EXPECT_EQ(OpenBytes(Riff({Chunk("fmt ", overlong), Chunk("data", Bytes(4))})), E_FAIL)
      << "extra bytes that run past the chunk are refused, not read from the next chunk";

  EXPECT_EQ(OpenBytes(Riff({Chunk("fmt ", body), Chunk("data", Bytes(4))})), S_OK)
      << "a 16-byte chunk simply has no extra bytes";
  EXPECT_TRUE(wave.GetFormat()->extra.empty());
}

// got starts at 99 so that a read leaving it untouched fails the checks. The 1500 bytes arrive as
// 1000, then 500, then 0.
TEST_F(WaveFileTest, ReadsInPiecesAndStartsAgainAfterReset) {
  ASSERT_EQ(OpenBytes(BuildWaveFile(MakePcmFormat(1, 22050, 8), Bytes(1500))), S_OK);
  std::vector<uint8_t> buffer(1000, 0);
  uint32_t got = 99;
  EXPECT_EQ(wave.Read(buffer.data(), 1000, &got), S_OK);
  EXPECT_EQ(got, 1000u);
  EXPECT_EQ(wave.Read(buffer.data(), 1000, &got), S_OK);
  EXPECT_EQ(got, 500u) << "the rest of the data";
  EXPECT_EQ(buffer[0], static_cast<uint8_t>(1 + 1000));
  EXPECT_EQ(wave.Read(buffer.data(), 1000, &got), S_OK);
  EXPECT_EQ(got, 0u) << "after the last byte a read succeeds with nothing";
  EXPECT_EQ(wave.ResetFile(), S_OK);
  EXPECT_EQ(wave.Read(buffer.data(), 10, &got), S_OK);
  EXPECT_EQ(got, 10u);
  EXPECT_EQ(buffer[0], 1) << "reset starts again at the first sample";
}

TEST_F(WaveFileTest, DataShorterThanClaimedGivesWhatIsThere) {
  // The header claims 1000 bytes; the file ends after 600.
  std::vector<uint8_t> file = Riff({Chunk("fmt ", PcmFormatBody(1, 22050, 8)), Chunk("data", Bytes(600), true, 1000)});
  ASSERT_EQ(OpenBytes(file), S_OK);
  EXPECT_EQ(wave.GetSize(), 600u) << "the size is what the file holds, not what the header claims";
  EXPECT_EQ(ReadAll(), Bytes(600));
}

// Read and ResetFile before any open give CO_E_NOTINITIALIZED, and an empty name gives
// E_INVALIDARG. A missing file or a directory gives E_FAIL, and after a good open a null buffer or
// count pointer gives E_INVALIDARG.
TEST_F(WaveFileTest, ErrorsOfTheCalls) {
  uint8_t byte = 0;
  uint32_t got = 5;
  EXPECT_EQ(wave.Read(&byte, 1, &got), CO_E_NOTINITIALIZED) << "nothing open";
  EXPECT_EQ(wave.ResetFile(), CO_E_NOTINITIALIZED);
  EXPECT_EQ(wave.Open("", nullptr, WAVEFILE_READ), E_INVALIDARG);
  EXPECT_EQ(wave.Open("missing.wav", nullptr, WAVEFILE_READ), E_FAIL);
  folder.WriteFile("folder.wav/inside", "x");
  EXPECT_EQ(wave.Open("folder.wav", nullptr, WAVEFILE_READ), E_FAIL) << "a folder is not a file";
  ASSERT_EQ(OpenBytes(BuildWaveFile(MakePcmFormat(1, 22050, 8), Bytes(4))), S_OK);
  EXPECT_EQ(wave.Read(nullptr, 1, &got), E_INVALIDARG);
  EXPECT_EQ(wave.Read(&byte, 1, nullptr), E_INVALIDARG);
}

// The file is written as Data/Sounds/Boom.wav and opened as data\sounds\BOOM.WAV, so the lookup
// ignores case and accepts backslashes.
TEST_F(WaveFileTest, OpensGamePathsWhateverTheirCaseAndSeparators) {
  folder.WriteBytes("Data/Sounds/Boom.wav", BuildWaveFile(MakePcmFormat(1, 22050, 16), Bytes(4)));
  EXPECT_EQ(wave.Open("data\\sounds\\BOOM.WAV", nullptr, WAVEFILE_READ), S_OK);
  EXPECT_EQ(wave.GetSize(), 4u);
}

}  // namespace
