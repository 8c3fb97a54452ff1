#include "Game/Data/PEnemyTypes.h"

#include <vector>

#include "Core/Log.h"
#include "Game/Data/DataLines.h"

CPEnemyTypes* CPEnemyTypes::instance = nullptr;

CPEnemyTypes::CPEnemyTypes() : types(100) { instance = this; }

CPEnemyTypes::~CPEnemyTypes() {
  if (instance == this) {
    instance = nullptr;
  }
}

bool CPEnemyTypes::Load(const std::string& path) {
  std::vector<std::string> lines;
  if (!ReadDataLines(path, lines)) {
    return false;
  }
  for (const std::string& line : lines) {
    // The name ends at the first blank; the fields follow it. A second blank
    // leaves the fields empty, and anything after that is ignored.
    const CPDataFields parts(line, " ");
    const CPDataFields fields(parts.Text(1), ";");
    EnemyType type;
    type.number1 = fields.Float(0);
    type.text2 = fields.Text(1);
    type.number3 = fields.Float(2);
    type.text4 = fields.Text(3);
    type.text5 = fields.Text(4);
    types[parts.Text(0)] = type;
  }
  LOG_PRINT(3, "Enemy types: %zu kinds from %s\n", types.size(), path.c_str());
  return true;
}

const EnemyType& CPEnemyTypes::GetEnemyType(const std::string& name) const {
  static const EnemyType blank;
  const auto found = types.find(name);
  return found != types.end() ? found->second : blank;
}
