/*
 * Start refuses a task already started and clears canKill; Stop reverses both.
 */
#include "Core/Task.h"

bool IPTask::Start() {
  if (started) {
    return false;
  }
  canKill = false;
  started = true;
  return true;
}

void IPTask::Stop() {
  canKill = true;
  started = false;
}
