#pragma once
// Small pieces that several shot families share: loading a shot's model,
// reading the colour and name lists of a parameter, a random tumble, and
// handing a piece to the physics and taking it back.
#include <string>
#include <vector>

#include "Core/MMObject.h"
#include "Platform/Maths.h"

class CPGameObject;

// Every model a shot loads lies at the base layer of the world's models.
constexpr int SHOT_MODEL_LAYER = 20;

// A uniform draw from 0 to 2 pi, from the game's one random generator.
float RandomAngle();
// A rotation by a random yaw, pitch and roll, drawn in that order.
Mat4 RandomTumble();
// The parameter split at "," (double quotes group); an empty text gives no names.
std::vector<std::string> SplitNames(const std::string& text);
// Three numbers separated by "," (atof, so a missing or bad one reads 0).
Vec3 ReadColour(const std::string& text);
// Loads the model file as written (a missing one gives the loader's stand-in)
// and makes the shot a copy of it; nothing without a model loader.
void CopyModelInto(CPGameObject& shot, const std::string& file);
// The eye of the camera the level is seen through; false when there is none.
bool GetViewerEye(Vec3& eye);

// Puts a piece into the physics as a moving body and, when it got a rigid
// body, pushes it with the impulse at the point. A piece without a physics
// description stays out of the physics.
void AddPieceToPhysics(CPGameObject& piece, const Vec3& impulse, const Vec3& point);
// Takes the piece out of the moving set and parks its body.
void RemovePieceFromPhysics(CPGameObject& piece);
