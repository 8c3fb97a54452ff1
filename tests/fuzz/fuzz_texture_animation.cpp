// Texture animations as model sections and particle types name them: a
// kind and its comma-separated numbers, then a few frames of playing.
#include <cstdlib>
#include <string>
#include <vector>

#include "Core/GlobalTimer.h"
#include "Core/StringUtils.h"
#include "Core/Tokenizer.h"
#include "FuzzSupport.h"
#include "Render/PTextureAnimation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // "kind;p1,p2,p3" as a section's line holds it.
  const std::string text = fuzz::AsText(data, size);
  const size_t split = text.find(';');
  const std::string kind = text.substr(0, split);
  std::vector<std::string> params;
  if (split != std::string::npos) {
    CPTokenizer tokenizer(text.substr(split + 1), ",", false);
    std::string field;
    while (tokenizer.NextToken(field)) {
      params.push_back(field);
    }
  }
  std::unique_ptr<CPTexAnim> animation = CreateTexAnim(kind, params);
  if (!animation) {
    return 0;
  }
  Vertex48 quad[4] = {};
  Vertex48 out[4] = {};
  for (const float step : {0.0f, 0.016f, 0.5f, 1e6f, -3.0f}) {
    deltaTime = step;
    animation->Update(step);
    animation->Apply(out, quad, 4);
  }
  std::unique_ptr<CPTexAnim> copy = animation->Clone();
  copy->Reset();
  copy->Apply(quad, quad, 4);
  return 0;
}
