// The score table: the input is the stored table (unscrambled), read, a new
// score inserted, written and read back.
#include <vector>

#include "Core/File.h"
#include "FuzzSupport.h"
#include "Game/Data/ScoreTable.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::EnterScratchFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<ScoreEntry> scores = DefaultScoreTable();
  if (!ParseScoreTable(data, size, scores)) {
    return 0;
  }
  InsertScoreRow(scores, size > 4 ? static_cast<int32_t>(data[0] | (data[1] << 8) | (data[2] << 16)) : 100);
  CPFileWriter writer("scores.dat", false);
  WriteScoreTable(writer, scores);
  std::vector<ScoreEntry> again = DefaultScoreTable();
  const std::vector<uint8_t>& written = writer.GetBuffer();
  if (!ParseScoreTable(written.data(), written.size(), again)) {
    __builtin_trap();  // a table we wrote must read back
  }
  return 0;
}
