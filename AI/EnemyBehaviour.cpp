// The enemy's behaviour: how it chooses and runs its states and what its
// animation events do. For now a new enemy enters pursuit at its first step
// and then keeps its state; its steps and its animation events do nothing.
#include "AI/AI_Entity.h"

void AI_Entity::ChooseNextState() {
  if (life <= 0.0f) {
    return;
  }
  if (currentState == nullptr) {
    EnterState(AI_STATE_PURSUIT);
    return;
  }
  stateTime = 0.0f;
}

void AI_Entity::RunState(float /*dt*/) {}

void AI_Entity::OnAnimationEnd() {}

void AI_Entity::OnAnimationFrame1(float /*value*/) {}

void AI_Entity::OnAnimationFrame2(float /*value*/) {}
