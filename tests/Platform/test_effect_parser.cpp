// The effect file format: what parses, the defaults it fills in, the errors
// it names by line, and the GLSL it builds around each body.
#include <gtest/gtest.h>

#include "Platform/Effect.h"

namespace {

TEST(EffectParser, AFullEffect) {
  // The vertex body nests braces and the fragment body holds a block comment with unbalanced
  // braces, so the parser must match the body's own closing brace and skip braces inside comments.
  const char* text = R"(# a comment
texture tex0   // the base
texture tex1
float time
vertex wave {
  void main() { StandardVertex(); if (true) { v_Tex0.x += time; } }
}
fragment glow {
  /* } braces in comments do not end the body { */
  void main() { o_Colour = Finish(texture(tex1, v_Tex1)); }
}
technique first {
  pass base {
    vertex wave
    cull none
    zwrite off
    zfunc always
    blend srcalpha invsrcalpha
    alphatest 128
    lighting off
    address clamp
  }
  pass { fragment glow }
}
technique second { pass { } }
)";
  EffectDesc effect;
  std::string error;
  ASSERT_TRUE(ParseEffect(text, effect, error)) << error;
  EXPECT_EQ(effect.textures, (std::vector<std::string>{"tex0", "tex1"}));
  EXPECT_TRUE(effect.hasTime);
  ASSERT_EQ(effect.shaders.size(), 2u);
  // The vertex body keeps the "}" that closes the inner if; a parser that ended the body at the
  // first "}" would cut it off before that point and fail here.
  EXPECT_NE(effect.shaders[0].body.find("v_Tex0.x += time; }"), std::string::npos) << "nested braces stay in the body";
  EXPECT_NE(effect.shaders[1].body.find("Finish"), std::string::npos);
  ASSERT_EQ(effect.techniques.size(), 2u);
  ASSERT_EQ(effect.techniques[0].passes.size(), 2u);
  const EffectPass& base = effect.techniques[0].passes[0];
  EXPECT_EQ(base.name, "base");
  EXPECT_EQ(base.vertex, "wave");
  // The default fragment depends on the parameters: "modulate" when tex0 is declared, as here, and
  // "diffuse" when it is not (see TheShortestMaterialIsThreeLines).
  EXPECT_EQ(base.fragment, "modulate") << "tex0 declared: the default fragment modulates it";
  EXPECT_EQ(base.state.cull, GfxCull::None);
  EXPECT_FALSE(base.state.zWrite);
  EXPECT_EQ(base.state.zFunc, GfxCompare::Always);
  EXPECT_TRUE(base.state.blend);
  EXPECT_EQ(base.state.srcBlend, GfxBlend::SrcAlpha);
  EXPECT_EQ(base.state.destBlend, GfxBlend::InvSrcAlpha);
  EXPECT_TRUE(base.state.alphaTest);
  // alphatest takes a byte from 0 to 255 and stores a fraction: 128 becomes 128/255, about 0.502.
  EXPECT_NEAR(base.state.alphaRef, 128.0f / 255.0f, 1e-6f);
  EXPECT_FALSE(base.state.lighting);
  EXPECT_EQ(base.state.address, GfxAddress::Clamp);
  const EffectPass& second = effect.techniques[0].passes[1];
  EXPECT_EQ(second.vertex, "lit") << "the default vertex stage is the lit one";
  // Compares whole render states, so every state field the pass does not name must keep its
  // default.
  EXPECT_EQ(second.state, GfxRenderState()) << "a pass that sets nothing keeps the default states";
}

// Each case wraps its words in a one-technique, one-pass effect; the words are read in order, so a
// later "stencil off" resets the function to Always, the reference to 0 and drops an earlier
// "clear".
TEST(EffectParser, StencilMarksOrTests) {
  const struct {
    const char* pass;
    bool mark;
    GfxCompare func;
    int ref;
    // Defaults to false, so cases that do not clear need only four values.
    bool clear = false;
  } kCases[] = {
      {"stencil mark 1", true, GfxCompare::Always, 1},
      {"stencil equal 1", false, GfxCompare::Equal, 1},
      {"stencil NotEqual 255", false, GfxCompare::NotEqual, 255},
      {"stencil mark 1  stencil off", false, GfxCompare::Always, 0},
      {"stencil equal 1 clear", false, GfxCompare::Equal, 1, true},
      {"stencil equal 1 CLEAR  zwrite off", false, GfxCompare::Equal, 1, true},
      {"stencil equal 1 clear  stencil off", false, GfxCompare::Always, 0},
      {"stencil equal 1  zwrite off", false, GfxCompare::Equal, 1},
  };
  // Keywords match without regard to case: "NotEqual" and "CLEAR" are accepted.
  for (const auto& c : kCases) {
    EffectDesc effect;
    std::string error;
    ASSERT_TRUE(ParseEffect(std::string("technique { pass { ") + c.pass + " } }", effect, error)) << c.pass << error;
    const GfxRenderState& state = effect.techniques[0].passes[0].state;
    EXPECT_EQ(state.stencilMark, c.mark) << c.pass;
    EXPECT_EQ(state.stencilFunc, c.func) << c.pass;
    EXPECT_EQ(state.stencilRef, c.ref) << c.pass;
    EXPECT_EQ(state.stencilClear, c.clear) << c.pass << ": whether the pass clears what it passes";
  }
}

// What a full-screen pass declares about where its output can be other
// than black: undeclared, it could be anywhere.
TEST(EffectParser, APassMayDeclareItsReachAndThreshold) {
  // -1 stands for an undeclared reach on either axis, and -1.0 for no threshold.
  const struct {
    const char* pass;
    int across;
    int down;
    float threshold;
  } kCases[] = {
      {"", -1, -1, -1.0f},
      {"reach 6 0", 6, 0, -1.0f},
      {"reach 0 12 threshold 0.72", 0, 12, 0.72f},
      {"threshold 0", -1, -1, 0.0f},
      {"threshold 1 reach 1 1", 1, 1, 1.0f},
  };
  // Reach and threshold may come in either order and never touch the render state.
  for (const auto& c : kCases) {
    EffectDesc effect;
    std::string error;
    ASSERT_TRUE(ParseEffect(std::string("technique { pass { ") + c.pass + " } }", effect, error)) << c.pass << error;
    const EffectPass& pass = effect.techniques[0].passes[0];
    EXPECT_EQ(pass.reachAcross, c.across) << c.pass;
    EXPECT_EQ(pass.reachDown, c.down) << c.pass;
    EXPECT_FLOAT_EQ(pass.threshold, c.threshold) << c.pass;
    EXPECT_EQ(pass.state, GfxRenderState()) << c.pass << ": no render state changes";
  }
}

// The minimum is a technique holding one empty pass; no parameters or bodies are needed.
TEST(EffectParser, TheShortestMaterialIsThreeLines) {
  EffectDesc effect;
  std::string error;
  ASSERT_TRUE(ParseEffect("technique { pass { } }", effect, error)) << error;
  // With no tex0 declared the default fragment is "diffuse", which draws the vertex colour.
  EXPECT_EQ(effect.techniques[0].passes[0].fragment, "diffuse") << "without tex0 the vertex colour is drawn";
}

TEST(EffectParser, ErrorsNameTheirLine) {
  const struct {
    const char* text;
    const char* expected;
  } kCases[] = {
      {"", "no technique"},
      {"\ntexture\n", "line 2: 'texture' needs a parameter name"},
      {"float speed\ntechnique { pass { } }", "line 1: the only float parameter is 'time'"},
      {"technique {\n pass {\n  cull sideways\n }\n}", "line 3: bad value 'sideways' for 'cull'"},
      {"technique {\n pass {\n  shine on\n }\n}", "line 3: unknown pass state 'shine'"},
      {"technique { }", "has no pass"},
      {"technique { pass { cull none ", "ends inside a technique"},
      {"vertex v { void main() {", "is not closed"},
      {"vertex v { }\nvertex v { }\ntechnique { pass { } }", "line 2: 'v' is defined twice"},
      {"shader x", "line 1: unknown word 'shader'"},
      {"technique { pass { blend one } }", "needs 'off' or two factors"},
      {"technique { pass { alphatest 300 } }", "bad value '300'"},
      {"technique { pass { address mirror } }", "bad value 'mirror' for 'address'"},
      {"technique { pass { stencil mark } }", "'stencil' needs"},
      {"technique { pass { stencil equal 256 } }", "'stencil' needs"},
      {"technique { pass { stencil equal 1.5 } }", "'stencil' needs"},
      {"technique { pass { stencil mark 1 clear } }", "'clear' needs a value"},
      {"technique { pass { stencil above 1 } }", "'stencil' needs"},
      {"technique { pass { reach 6 } }", "'reach' needs two whole numbers"},
      {"technique { pass { reach 6 -1 } }", "'reach' needs two whole numbers"},
      {"technique { pass { reach 1.5 2 } }", "'reach' needs two whole numbers"},
      {"technique { pass { threshold 1.2 } }", "bad value '1.2' for 'threshold'"},
      {"technique { pass { threshold bright } }", "bad value 'bright' for 'threshold'"},
  };
  for (const auto& c : kCases) {
    EffectDesc effect;
    std::string error;
    EXPECT_FALSE(ParseEffect(c.text, effect, error)) << c.text;
    // A failed parse must both return false and explain itself, so both checks are made for every
    // case.
    EXPECT_NE(error.find(c.expected), std::string::npos) << "for \"" << c.text << "\" the error was: " << error;
  }
}

// Builds the GLSL for the shortest pass with tex0 and time declared, and checks what the prelude
// adds around the default bodies.
TEST(EffectProgram, ThePreludeComesFirstAndDeclaresTheParameters) {
  EffectDesc effect;
  std::string error;
  ASSERT_TRUE(ParseEffect("texture tex0\nfloat time\ntechnique { pass { } }", effect, error));
  GfxProgramDesc program;
  ASSERT_TRUE(BuildEffectProgram(effect, effect.techniques[0].passes[0], program, error)) << error;
  // rfind at position 0 tests that the source begins with the version line, which GLSL needs
  // before anything else.
  EXPECT_EQ(program.vertexSource.rfind("#version 330 core", 0), 0u);
  EXPECT_NE(program.vertexSource.find("uniform sampler2D tex0;"), std::string::npos);
  EXPECT_NE(program.fragmentSource.find("uniform float time;"), std::string::npos);
  EXPECT_NE(program.vertexSource.find("FixedLighting"), std::string::npos);
  // The lit vertex stage declares an array of light positions sized for 30 lights.
  EXPECT_NE(program.vertexSource.find("u_LightPosition[30]"), std::string::npos) << "room for 30 lights";
  // The samplers list names each declared texture the program binds, here tex0 alone.
  EXPECT_EQ(program.samplers, (std::vector<std::string>{"tex0"}));
}

// Whether the fragment source contains "discard" shows whether the pass can drop fragments.
TEST(EffectProgram, OnlyAlphaTestedPassesCanDropFragments) {
  // Any fragment stage that may drop fragments makes the rasteriser shade
  // before it tests depth; only the alpha test needs to.
  const struct {
    const char* pass;
    bool drops;
  } kCases[] = {
      {"pass { }", false},
      {"pass { alphatest off }", false},
      {"pass { alphatest 128 }", true},
      {"pass { alphatest 0 fragment own }", true},
      {"pass { blend srcalpha invsrcalpha fragment own }", false},
  };
  for (const auto& c : kCases) {
    EffectDesc effect;
    std::string error;
    // Declares tex0, so the default "modulate" fragment can build, and a fragment body named own,
    // so the last two cases can choose it.
    const std::string text = std::string("texture tex0\nfragment own { void main() { o_Colour = Finish(v_Diffuse); } }\n") +
                             "technique { " + c.pass + " }";
    ASSERT_TRUE(ParseEffect(text, effect, error)) << error;
    GfxProgramDesc program;
    ASSERT_TRUE(BuildEffectProgram(effect, effect.techniques[0].passes[0], program, error)) << error;
    // "alphatest 0 fragment own" still drops fragments: the alpha test adds the discard even with
    // reference 0 and a custom body, while blending alone never does.
    EXPECT_EQ(program.fragmentSource.find("discard") != std::string::npos, c.drops) << c.pass;
    EXPECT_NE(program.fragmentSource.find("vec4 Finish(vec4 colour)"), std::string::npos)
        << c.pass << ": every fragment body can end with Finish";
  }
}

// Parsing accepts an unknown vertex name and a fragment that needs tex0; both are refused only
// when one pass is built, each with its own message.
TEST(EffectProgram, MissingBodiesAndUndeclaredTexturesAreErrors) {
  EffectDesc effect;
  std::string error;
  ASSERT_TRUE(ParseEffect("technique { pass { vertex nowhere } pass { fragment modulate } }", effect, error));
  GfxProgramDesc program;
  EXPECT_FALSE(BuildEffectProgram(effect, effect.techniques[0].passes[0], program, error));
  EXPECT_NE(error.find("nowhere"), std::string::npos);
  // The second pass names the "modulate" fragment explicitly, and with no tex0 declared it fails
  // the build.
  EXPECT_FALSE(BuildEffectProgram(effect, effect.techniques[0].passes[1], program, error));
  EXPECT_NE(error.find("needs 'texture tex0'"), std::string::npos);
}

}  // namespace
