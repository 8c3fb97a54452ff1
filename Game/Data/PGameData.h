#pragma once
// The game database: item tables, texts, shop, scores, player car, coefficients.

class CPGameData {
 public:
  CPGameData();
  ~CPGameData();
  CPGameData(const CPGameData&) = delete;
  CPGameData& operator=(const CPGameData&) = delete;

  static CPGameData* GetInstance() { return instance; }

  // Reads every database file; false when one cannot be read.
  bool LoadDatabase();
 private:
  static CPGameData* instance;
};
