#include "Interface/StatisticsDisplay.h"

#include "Core/Settings.h"
#include "Game/World/PGameObject.h"
#include "Interface/PFontManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "Render/PRenderObject.h"

namespace {

// Where the text starts, in pixels: below the in-game display's top bar
// (which ends 36 pixels down), so that it does not run over the score.
constexpr float kLeft = 20.0f;
constexpr float kTop = 40.0f;

}  // namespace

CPStatisticsDisplay::CPStatisticsDisplay() {
  textObject = new CPGameObject("statistics");
  textObject->renderKind = RENDER_KIND_OBJECT;
  textObject->renderObject = CPRef<IPMMObject>(new CPRenderObject(textObject.Get()));
}

CPStatisticsDisplay::~CPStatisticsDisplay() = default;

void CPStatisticsDisplay::Update() {
  CPRender* render = CPRender::GetInstance();
  CPFontManager* fonts = CPFontManager::GetInstance();
  if (statistic == 0 || render == nullptr || fonts == nullptr) {
    return;
  }
  // The quads are rebuilt only when the text changes.
  const std::string& text = render->GetStatisticsText();
  if (text != shownText) {
    shownText = text;
    fonts->DrawText(textObject.Get(), kLeft, kTop, FONT, shownText);
  }
  if (CPRef<CPRenderBlock> block = render->GetRenderBlock()) {
    block->AddObject(textObject);
  }
}
