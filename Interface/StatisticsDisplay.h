#pragma once
// The render statistics on the screen: while the setting "statistic" is on,
// the render task's text (mode, frame rate, draw calls and triangles of the
// frame before) in the body font at the top left, over everything else of
// the body font's layer.
#include <string>

#include "Core/Task.h"

class CPGameObject;

class CPStatisticsDisplay : public IPTask {
 public:
  // Runs after the game's tasks and before the render task draws.
  static constexpr int PRIORITY = 9500;
  static constexpr const char* FONT = "body";

  CPStatisticsDisplay();
  ~CPStatisticsDisplay() override;

  void Update() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPStatisticsDisplay"; }

  const std::string& GetShownText() const { return shownText; }

 private:
  CPRef<CPGameObject> textObject;
  std::string shownText;
};
