// An unattended play-through's plan (KORDAVAN_AUTOPLAY): read whole or refused.
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "Game/Autoplay/AutoplayPlan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<AutoplayStep> steps;
  std::string error;
  ParseAutoplayPlan(fuzz::AsText(data, size), steps, error);
  return 0;
}
