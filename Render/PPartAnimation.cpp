#include "Render/PPartAnimation.h"

#include "Core/GlobalTimer.h"
#include "Game/World/PGameObject.h"
#include "Render/PAnimationFile.h"

CPPartAnimation::CPPartAnimation() { priority = DEFAULT_TASK_PRIORITY; }

CPPartAnimation::~CPPartAnimation() = default;

void CPPartAnimation::SetKeys(const std::vector<Mat4>& newKeys, const std::vector<float>& newDurations) {
  keys = newKeys;
  durations = newDurations;
}

void CPPartAnimation::CopyFrom(const CPRef<CPPartAnimation>& source) {
  if (!source || source.Get() == this) {
    return;
  }
  keys = source->keys;
  durations = source->durations;
  looping = source->looping;
}

void CPPartAnimation::Update() {
  // A part animation that no node has bound (one straight from the file
  // reader) has nothing to move.
  if (target == nullptr) {
    return;
  }
  const PartAnimationStep step =
      StepPartAnimation(durations, looping, static_cast<float>(deltaTime), keyIndex, keyTime);
  // The end handler may run script code that drops the node: keep it alive
  // for the rest of this update.
  CPRef<CPGameObject> node(target);
  if (step.endReports > 0) {
    node->OnAnimationEnd();
  }
  if (step.stop) {
    Stop();
  }
  keyMatrix = InterpolatePartKeys(keys, keyIndex, step.blend);
  if (target == node.Get()) {
    node->SetPartMatrix(keyMatrix);
    node->UpdateTransform();
  }
}
