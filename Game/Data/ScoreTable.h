#pragma once
// The table of the twelve best scores and its file, "Data\\scores.dat": the
// rows in place order, each a little-endian int32 name length, the name's
// bytes and an int32 score, the whole file scrambled.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Game/Data/GameDataTypes.h"

class CPFileWriter;

constexpr int kScoreTableRows = 12;
// The longest name a row keeps: the scores screen takes twelve characters,
// and a script's longer name is cut here, so that the table stays small.
constexpr size_t kLongestScoreName = 64;
// The largest table file the game reads: twelve rows of the longest names
// with room to spare. A larger file is no table of the game's.
constexpr uint64_t kLargestScoreFile = 4096;

// Twelve rows named "PLAYER", from 4000 at the top down to 200.
std::vector<ScoreEntry> DefaultScoreTable();

// Reads an unscrambled file image into the twelve rows. A name ends at its
// first zero byte. An image that is not exactly twelve complete rows (cut
// short, a length running past the end, or bytes left over) is rejected whole:
// false, and the table is left as it was.
bool ParseScoreTable(const uint8_t* data, size_t size, std::vector<ScoreEntry>& scores);

// Appends the rows in place order to a writer; the writer scrambles on Save.
void WriteScoreTable(CPFileWriter& writer, const std::vector<ScoreEntry>& scores);

// Makes room for a score: rows below the place it earns move down one, the
// last drops out, and the place (0 to 11) is returned; the row at that place
// keeps a copy of its old contents for the caller to overwrite. -1, and no
// change, when the score is not above the last row. An equal score goes below.
int32_t InsertScoreRow(std::vector<ScoreEntry>& scores, int32_t score);
