// The AI's files: the first byte picks the kind file ("Data\ai.dat", whose
// lines also make kinds) or an attack file ("Data\Ai\<kind>.atk").
#include "AI/AIKindFile.h"
#include "AI/AttackFile.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* rest = size > 0 ? data + 1 : data;
  const size_t restSize = size > 0 ? size - 1 : 0;
  if (fuzz::Selector(data, size) % 2 == 0) {
    for (const AIKindEntry& entry : ReadAIKindFile(rest, restSize)) {
      MakeAIKind(entry);
    }
  } else {
    AIKind kind;
    ReadAttackFile(rest, restSize, kind);
  }
  return 0;
}
