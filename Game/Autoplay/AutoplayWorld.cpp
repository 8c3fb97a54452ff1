#include "Game/Autoplay/AutoplayWorld.h"

// The game has no levels yet: no mission ever runs for the driver.
std::unique_ptr<IAutoplayWorld> CreateAutoplayWorld() { return std::make_unique<CPNullAutoplayWorld>(); }
