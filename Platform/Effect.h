#pragma once
// Effect files: the text format materials are drawn with.
//
// An effect declares its texture parameters (tex0, tex1, ...) and the time
// parameter, holds named GLSL bodies, and one or more techniques of passes;
// each pass names its vertex and fragment bodies (or a built-in one) and its
// render states. The loader puts a prelude in front of every body with the
// standard uniforms (matrices, 30 lights, material) and the lighting function
// of the classic fixed-function pipeline. content/EFFECTS.md describes the
// format for content authors.
#include <string>
#include <vector>

#include "Platform/GfxDevice.h"

struct EffectShader {
  std::string name;
  bool vertex = true;
  std::string body;
  int line = 0;  // where the body starts in the file, for messages
};

struct EffectPass {
  std::string name;
  std::string vertex;    // a shader's name, or a built-in: "lit", "unlit"
  std::string fragment;  // a shader's name, or a built-in: "modulate", "diffuse"
  GfxRenderState state;
  // For full-screen passes over a picture: how far, in texels across and
  // down, a texel of the source that is not black can show in the output
  // (negative: not declared, anywhere), and the brightness (0.30 r + 0.59 g
  // + 0.11 b, 0..1) a source texel must exceed to show at all (negative:
  // any texel that is not black). With them the engine need not draw the
  // pass where its output must be black.
  int reachAcross = -1;
  int reachDown = -1;
  float threshold = -1.0f;
};

struct EffectTechnique {
  std::string name;
  std::vector<EffectPass> passes;
};

struct EffectDesc {
  // Declared parameters, in the order of declaration.
  std::vector<std::string> textures;
  bool hasTime = false;
  std::vector<EffectShader> shaders;
  std::vector<EffectTechnique> techniques;

  bool DeclaresTexture(const std::string& name) const;
};

// Parses an effect file; false with a message naming the line on any error.
bool ParseEffect(const std::string& text, EffectDesc& out, std::string& error);

// The full GLSL of one pass (prelude, declarations, body) and its samplers,
// ready for IGfxDevice::CreateProgram. False when a named body is missing.
bool BuildEffectProgram(const EffectDesc& effect, const EffectPass& pass, GfxProgramDesc& out, std::string& error);
