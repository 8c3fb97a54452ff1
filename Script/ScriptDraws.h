#pragma once
// What the scripts may hand the renderer in one frame. An object a script
// asks to have drawn (DrawDynamicObject, UpdateInterface) is drawn after the
// script's step, out of the step's time: a script that drew a model a
// thousand times a frame made every frame take seconds, and the game answered
// nothing, not even a signal, meanwhile. The game's own scripts draw a
// handful of objects a frame.
constexpr int MOST_SCRIPT_DRAWS_PER_FRAME = 64;

// The layers scripts may load models and make screens at (the engine's own
// run from 16 to 197, and a screen adds about 200 to its base): every layer
// a model or a screen is made at keeps its materials for the rest of the game.
constexpr int MOST_SCRIPT_LAYER = 1000;

// Takes one of this frame's draws for the running script; false when they
// are spent (logged once a frame, naming the script).
bool TakeScriptDraw();
// The render task's frame begins: the scripts have their draws again. A
// frame is the renderer's and not the game timer's, which stands still
// while the game is paused and the pause screen is drawn.
void NewScriptDrawFrame();
