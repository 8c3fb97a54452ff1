// Effect files: parsed, and every pass's program text built.
#include <string>

#include "FuzzSupport.h"
#include "Platform/Effect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EffectDesc effect;
  std::string error;
  // A refused effect ends the input here; only parsed ones reach program building.
  if (!ParseEffect(fuzz::AsText(data, size), effect, error)) {
    return 0;
  }
  for (const EffectTechnique& technique : effect.techniques) {
    for (const EffectPass& pass : technique.passes) {
      GfxProgramDesc program;
      // Each pass is built separately; a failed build is not checked, so the loop goes on.
      BuildEffectProgram(effect, pass, program, error);
    }
  }
  return 0;
}
