#pragma once
// The enemy-type table of "data\\enemies.dat": five values per enemy kind that
// the scripts ask for by kind name. (The AI keeps its own table of the kinds it
// can build; this one only answers the scripts.)
//
// One kind per line: the kind's name, one blank, then five fields separated by
// ";": number, text, number, text, text.
#include <string>
#include <unordered_map>

struct EnemyType {
  float number1 = 0.0f;
  float number3 = 0.0f;
  std::string text4;
  std::string text2;
  std::string text5;
};

class CPEnemyTypes {
 public:
  CPEnemyTypes();
  virtual ~CPEnemyTypes();
  CPEnemyTypes(const CPEnemyTypes&) = delete;
  CPEnemyTypes& operator=(const CPEnemyTypes&) = delete;

  static CPEnemyTypes* GetInstance() { return instance; }

  // Reads the kinds of a file; false, and the table unchanged, when it cannot
  // be opened. A kind listed again gets the later line's values.
  bool Load(const std::string& path);
  // The kind's values; a kind the table does not hold gives zeros and empty
  // texts, and the table stays as it is.
  const EnemyType& GetEnemyType(const std::string& name) const;
  size_t GetCount() const { return types.size(); }

 private:
  static CPEnemyTypes* instance;

  std::unordered_map<std::string, EnemyType> types;
};
