#pragma once
// The super weapon's blow: every enemy of the level takes the amount at once.
// The AI's enemy list answers it unless a test sets a target of its own.
class IPEnemyStrike {
 public:
  virtual ~IPEnemyStrike() = default;
  virtual void DamageAll(float amount) = 0;
};

// Whoever keeps the enemies sets itself here (null when it goes).
void SetEnemyStrike(IPEnemyStrike* target);
IPEnemyStrike* GetEnemyStrike();
