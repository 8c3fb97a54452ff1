#pragma once
// The frame clock: the first task of every pass publishes the frame time.
#include <cstdint>

#include "Core/Task.h"

extern float deltaTime;    // seconds of the last frame, times timeScale; 0 while inactive
extern double totalTime;   // sum of every deltaTime since the first start
extern int32_t frameCount;  // timer updates since the first start
extern float timeScale;    // slow-motion factor, 1 by default

class CPGlobalTimer : public IPTask {
 public:
  CPGlobalTimer();
  ~CPGlobalTimer() override;

  static CPGlobalTimer* GetInstance() { return instance; }

  bool Start() override;
  void Update() override;
  void OnResume() override;
  void Stop() override;
  int GetKind() const override { return TASK_KIND_SYSTEM; }
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPGlobalTimer"; }

  // The frame being measured begins now: what came before (a level's load)
  // is no part of the next frame's time.
  void RestartFrame();

  // Set while a script has stopped the timer; physics does not step then.
  bool IsStopped() const { return stopped; }

  // The most that any frame counts (seconds, before timeScale).
  static constexpr double LONGEST_FRAME = 1.0;
  // A tighter limit (seconds, before timeScale); 0, as in play, leaves only
  // LONGEST_FRAME. The unattended player sets one so that a busy or slow
  // machine plays the same game as a quick one, only slower: a long frame
  // would otherwise move everything in one big step, further than a driver
  // who looks once a frame can steer.
  static void SetLongestStep(double seconds) { longestStep = seconds; }
  static double GetLongestStep() { return longestStep; }

 private:
  int64_t ReadClock() const;

  static CPGlobalTimer* instance;
  static double longestStep;

  bool useCounter = false;
  int64_t frequency = 0;
  int64_t last = 0;
  bool initialised = false;
  bool stopped = false;
};
