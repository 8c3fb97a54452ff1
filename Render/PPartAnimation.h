#pragma once
// A keyed matrix animation of one part of a model (a lid that opens, a door
// that swings): a task that blends from key to key and hands the blended
// matrix to the node it moves.
//
// The blended matrix places the node inside its own frame, before the node's
// pose: world = key matrix x local x parent. The node can still be moved and
// turned as a whole while its part animation plays.
#include <string>
#include <vector>

#include "Core/Task.h"
#include "Platform/Maths.h"

class CPGameObject;

class CPPartAnimation : public IPTask {
 public:
  CPPartAnimation();
  ~CPPartAnimation() override;

  int GetSize() const override { return static_cast<int>(sizeof(*this)); }
  std::string GetClassName() const override { return "CPPartAnimation"; }
  int GetKind() const override { return 1; }

  // Copies both lists. The durations the file reader hands over are already
  // checked (no negative or NaN values).
  void SetKeys(const std::vector<Mat4>& newKeys, const std::vector<float>& newDurations);
  // Takes the source's keys, durations and loop flag; not its target or its
  // running time.
  void CopyFrom(const CPRef<CPPartAnimation>& source);

  // One frame: the clock moves on by deltaTime; the end of a run is reported
  // to the target ("animation_end" to its script), then a looping animation
  // starts over and any other stops. The blended key goes to the target,
  // which rebuilds its transform. Without a target nothing happens.
  void Update() override;

  // The blended key of the last update; the identity before the first.
  const Mat4& GetKeyMatrix() const { return keyMatrix; }

  std::vector<Mat4> keys;
  std::vector<float> durations;
  CPGameObject* target = nullptr;  // not counted: the node owns its animations
  float keyTime = 0.0f;
  int keyIndex = 0;
  bool looping = false;

 private:
  Mat4 keyMatrix;
};
