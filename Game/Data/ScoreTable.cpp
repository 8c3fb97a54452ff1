/*
 * Reads, builds, writes and reorders the twelve-row high-score table. ScoreReader walks an
 * unscrambled file image, where each row is a length-prefixed name followed by a score.
 * ParseScoreTable fills a scratch table and hands it to the caller only when all twelve rows read
 * cleanly and the image ends exactly there. WriteScoreTable emits the same layout, and
 * InsertScoreRow opens a gap for a new score.
 */
#include "Game/Data/ScoreTable.h"

#include <string>

#include "Core/File.h"

namespace {

// A bounds-checked little-endian reader over the file image.
class ScoreReader {
 public:
  // A null image gets size 0, so every read fails instead of touching memory.
  ScoreReader(const uint8_t* data, size_t size) : data(data), size(data != nullptr ? size : 0) {}

  bool ReadInt(int32_t& value) {
    // Position never passes size, so this subtraction cannot wrap and is the count of bytes left.
    if (size - position < 4) {
      return false;
    }
    const uint32_t bits = static_cast<uint32_t>(data[position]) |
                          (static_cast<uint32_t>(data[position + 1]) << 8) |
                          (static_cast<uint32_t>(data[position + 2]) << 16) |
                          (static_cast<uint32_t>(data[position + 3]) << 24);
    position += 4;
    value = static_cast<int32_t>(bits);
    return true;
  }

  bool ReadName(std::string& name) {
    int32_t length = 0;
    // A negative length or one past the end of the file is damage.
    if (!ReadInt(length) || length < 0 || static_cast<size_t>(length) > size - position) {
      return false;
    }
    name.assign(reinterpret_cast<const char*>(data + position), static_cast<size_t>(length));
    position += static_cast<size_t>(length);
    // The name's bytes after a zero are still consumed, so the next field stays aligned.
    const size_t zero = name.find('\0');
    if (zero != std::string::npos) {
      name.resize(zero);
    }
    return true;
  }

  bool AtEnd() const { return position == size; }

 private:
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t position = 0;
};

}  // namespace

std::vector<ScoreEntry> DefaultScoreTable() {
  static const int32_t kDefaultScores[kScoreTableRows] = {4000, 3500, 3000, 2500, 2000, 1800,
                                                          1600, 1400, 1200, 1000, 500,  200};
  std::vector<ScoreEntry> scores;
  scores.reserve(kScoreTableRows);
  for (int32_t score : kDefaultScores) {
    scores.push_back(ScoreEntry{"PLAYER", score});
  }
  return scores;
}

bool ParseScoreTable(const uint8_t* data, size_t size, std::vector<ScoreEntry>& scores) {
  ScoreReader reader(data, size);
  std::vector<ScoreEntry> rows(kScoreTableRows);
  for (ScoreEntry& row : rows) {
    if (!reader.ReadName(row.name) || !reader.ReadInt(row.score)) {
      return false;
    }
  }
  // Bytes after the twelfth row mean the file is not one this game wrote.
  if (!reader.AtEnd()) {
    return false;
  }
  scores = std::move(rows);
  return true;
}

void WriteScoreTable(CPFileWriter& writer, const std::vector<ScoreEntry>& scores) {
  for (const ScoreEntry& row : scores) {
    writer.WriteString(row.name);
    writer.WriteInt(row.score);
  }
}

int32_t InsertScoreRow(std::vector<ScoreEntry>& scores, int32_t score) {
  // A table of any other size is first padded or cut to twelve rows, so index last is valid.
  if (scores.size() != static_cast<size_t>(kScoreTableRows)) {
    scores.resize(kScoreTableRows);
  }
  const int last = kScoreTableRows - 1;
  if (score <= scores[last].score) {
    return -1;
  }
  int32_t place = last;
  // Rows are copied down one at a time from the second-to-last until a row at least as high is
  // met; for example, 1500 in the default table shifts the rows 1400 to 500 down and returns 7.
  for (int k = last - 1; k >= 0; --k) {
    if (scores[k].score >= score) {
      break;
    }
    scores[k + 1] = scores[k];
    place = k;
  }
  return place;
}
