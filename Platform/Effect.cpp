// Effect files: parser and the GLSL prelude every pass is compiled with.
#include "Platform/Effect.h"

#include <charconv>
#include <cstdio>

namespace {

// ---------------------------------------------------------------------------
// The prelude. Vertex attributes follow the 48-byte vertex; the ARGB colours
// are read as BGRA bytes, which the attribute format turns into RGBA.

const char* const kCommonPrelude = R"(#version 330 core
uniform mat4 u_World;
uniform mat4 u_View;
uniform mat4 u_Proj;
uniform float u_AlphaRef;
)";

// In FixedLighting, a light whose packed type is 3 uses only its direction and keeps attenuation
// 1. Any other type is skipped past its range and divided by the attenuation polynomial. Type 2 is
// further cut to zero at or outside cos(phi/2), and between the two cone cosines it is scaled by
// the falloff power. Example: a0=1, a1=0, a2=0.25 at d=2 gives 1/(1+0+1) = 0.5.
const char* const kVertexPrelude = R"(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Diffuse;
layout(location = 3) in vec4 a_Specular;
layout(location = 4) in vec2 a_Tex0;
layout(location = 5) in vec2 a_Tex1;
out vec4 v_Diffuse;
out vec4 v_Specular;
out vec2 v_Tex0;
out vec2 v_Tex1;

// Up to 30 lights, packed: position.xyz + type, direction.xyz + range,
// attenuation a0, a1, a2 + spot falloff, spot cos(theta/2), cos(phi/2).
uniform int u_LightCount;
uniform vec4 u_LightPosition[30];
uniform vec4 u_LightDirection[30];
uniform vec4 u_LightDiffuse[30];
uniform vec4 u_LightAmbient[30];
uniform vec4 u_LightAttenuation[30];
uniform vec2 u_LightSpot[30];
uniform vec4 u_MaterialDiffuse;
uniform vec4 u_MaterialAmbient;
uniform vec4 u_MaterialEmissive;
uniform vec4 u_Ambient;
uniform int u_Lighting;

vec4 WorldPosition() { return u_World * vec4(a_Position, 1.0); }
vec3 WorldNormal() { return normalize(mat3(u_World) * a_Normal); }

// Clip position of a world point. The device folds the screen's
// conventions into u_Proj (depth 0..1 to GL's, row 0 at the top, pixel
// centres at integer coordinates), so it holds for every surface.
vec4 ProjectWorld(vec4 world) { return u_Proj * (u_View * world); }

// The classic per-vertex lighting: emissive + global ambient + for every
// light its ambient and its diffuse term, attenuated by 1 / (a0 + a1 d + a2 d^2);
// point and spot lights do nothing beyond their range. Off: the vertex colour.
vec4 FixedLighting(vec3 position, vec3 normal) {
  if (u_Lighting == 0) {
    return a_Diffuse;
  }
  vec3 ambient = u_Ambient.rgb;
  vec3 diffuse = vec3(0.0);
  for (int i = 0; i < u_LightCount; ++i) {
    int type = int(u_LightPosition[i].w + 0.5);
    vec3 toLight;
    float attenuation = 1.0;
    if (type == 3) {
      toLight = -normalize(u_LightDirection[i].xyz);
    } else {
      vec3 offset = u_LightPosition[i].xyz - position;
      float d = length(offset);
      if (d > u_LightDirection[i].w) {
        continue;
      }
      toLight = d > 0.0 ? offset / d : vec3(0.0, 0.0, 1.0);
      vec3 a = u_LightAttenuation[i].xyz;
      float denominator = a.x + a.y * d + a.z * d * d;
      attenuation = denominator > 0.0 ? 1.0 / denominator : 1.0;
      if (type == 2) {
        float rho = dot(-toLight, normalize(u_LightDirection[i].xyz));
        float cosTheta = u_LightSpot[i].x;
        float cosPhi = u_LightSpot[i].y;
        if (rho <= cosPhi) {
          attenuation = 0.0;
        } else if (rho < cosTheta) {
          float falloff = max(u_LightAttenuation[i].w, 0.0001);
          attenuation *= pow((rho - cosPhi) / max(cosTheta - cosPhi, 0.0001), falloff);
        }
      }
    }
    ambient += u_LightAmbient[i].rgb * attenuation;
    diffuse += u_LightDiffuse[i].rgb * max(dot(normal, toLight), 0.0) * attenuation;
  }
  vec3 colour = u_MaterialEmissive.rgb + ambient * u_MaterialAmbient.rgb + diffuse * u_MaterialDiffuse.rgb;
  return vec4(clamp(colour, 0.0, 1.0), clamp(u_MaterialDiffuse.a, 0.0, 1.0));
}

// Everything the built-in lit vertex stage does; custom stages may call it
// and then change what they need.
void StandardVertex() {
  vec4 world = WorldPosition();
  gl_Position = ProjectWorld(world);
  v_Diffuse = FixedLighting(world.xyz, WorldNormal());
  v_Specular = a_Specular;
  v_Tex0 = a_Tex0;
  v_Tex1 = a_Tex1;
}
)";

// These inputs match the vertex prelude's outputs by name; o_Colour is the one output each
// fragment body writes.
const char* const kFragmentPrelude = R"(
in vec4 v_Diffuse;
in vec4 v_Specular;
in vec2 v_Tex0;
in vec2 v_Tex1;
out vec4 o_Colour;
)";

// Every fragment stage ends with Finish, which applies the pass's alpha
// test. A pass without one gets a Finish that drops nothing: a stage that
// may drop fragments keeps the rasteriser from testing depth before it
// shades, so hidden surfaces would cost as much as visible ones.
const char* const kFinishWithAlphaTest = R"(
vec4 Finish(vec4 colour) {
  if (colour.a < u_AlphaRef) {
    discard;
  }
  return colour;
}
)";
// Used when the pass's alphaTest is off, so a body can call Finish either way.
const char* const kFinishWithoutAlphaTest = R"(
vec4 Finish(vec4 colour) { return colour; }
)";

// The built-in vertex bodies 'lit' and 'unlit'; unlit runs the standard stage, then puts the
// vertex's own diffuse colour back in place of the lit one.
const char* const kLitVertex = "void main() { StandardVertex(); }\n";
const char* const kUnlitVertex = R"(void main() {
  StandardVertex();
  v_Diffuse = a_Diffuse;
}
)";
// The built-in fragment body 'modulate' samples tex0, which is why BuildEffectProgram demands that
// the effect declares it.
const char* const kModulateFragment = "void main() { o_Colour = Finish(texture(tex0, v_Tex0) * v_Diffuse); }\n";
const char* const kDiffuseFragment = "void main() { o_Colour = Finish(v_Diffuse); }\n";

// ---------------------------------------------------------------------------
// Tokens: "{", "}", or a run of other non-space characters. Comments run from
// "//" or "#" to the end of the line.

class EffectReader {
 public:
  // Holds a reference to text, so the string must outlive the reader.
  explicit EffectReader(const std::string& text) : text(text) {}

  // Returns false only at the end of the text; blanks and comments before the token are skipped,
  // and their newlines are counted.
  bool Next(std::string& token) {
    SkipSpace();
    if (position >= text.size()) {
      return false;
    }
    // Line() then reports where this token starts, not where reading stopped.
    tokenLine = line;
    const char c = text[position];
    if (c == '{' || c == '}') {
      token.assign(1, c);
      ++position;
      return true;
    }
    const size_t start = position;
    // Braces end a word even without a space, so 'pass{' reads as 'pass' and then '{'.
    while (position < text.size() && !IsBlank(text[position]) && text[position] != '{' && text[position] != '}') {
      ++position;
    }
    token = text.substr(start, position - start);
    return true;
  }

  // The next token, left to be read again.
  bool Peek(std::string& token) {
    // Next moves the position and both line counters, so all three are restored and the peek
    // leaves no trace.
    const size_t savedPosition = position;
    const int savedLine = line;
    const int savedTokenLine = tokenLine;
    const bool found = Next(token);
    position = savedPosition;
    line = savedLine;
    tokenLine = savedTokenLine;
    return found;
  }

  // After an opening brace: the raw text up to the matching closing brace.
  // Braces inside GLSL comments do not count.
  bool ReadBody(std::string& body, int& bodyLine) {
    // Called with position just past the '{'. bodyLine is that brace's line, which
    // BuildEffectProgram's #line directive gives to the body's first line.
    bodyLine = line;
    const size_t start = position;
    // Depth counts the brace already read; nested GLSL blocks raise and lower it, and only a
    // return to 0 ends the body.
    int depth = 1;
    while (position < text.size()) {
      const char c = text[position];
      if (c == '\n') {
        ++line;
      } else if (c == '/' && position + 1 < text.size() && text[position + 1] == '/') {
        while (position < text.size() && text[position] != '\n') {
          ++position;
        }
        continue;
      } else if (c == '/' && position + 1 < text.size() && text[position + 1] == '*') {
        position += 2;
        while (position + 1 < text.size() && !(text[position] == '*' && text[position + 1] == '/')) {
          if (text[position] == '\n') {
            ++line;
          }
          ++position;
        }
        position += 2;
        continue;
      } else if (c == '{') {
        ++depth;
      } else if (c == '}') {
        --depth;
        if (depth == 0) {
          // The body leaves out the closing brace, and position moves just past it so that Next
          // resumes after the block.
          body = text.substr(start, position - start);
          ++position;
          return true;
        }
      }
      ++position;
    }
    // Reached only when the text ends with depth above 0.
    return false;
  }

  int Line() const { return tokenLine; }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

  void SkipSpace() {
    while (position < text.size()) {
      const char c = text[position];
      if (c == '\n') {
        ++line;
        ++position;
      } else if (IsBlank(c)) {
        ++position;
      } else if (c == '#' || (c == '/' && position + 1 < text.size() && text[position + 1] == '/')) {
        while (position < text.size() && text[position] != '\n') {
          ++position;
        }
      } else {
        return;
      }
    }
  }

  const std::string& text;
  size_t position = 0;
  int line = 1;
  int tokenLine = 1;
};

// Folds only A to Z, so keywords match in any case and other bytes pass through unchanged.
std::string ToLowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return text;
}

// Letters, digits and underscores, not starting with a digit: 'tex0' passes, '0tex' and 'tex-0' do
// not. Such names are pasted into the GLSL as identifiers.
bool IsIdentifier(const std::string& name) {
  if (name.empty() || (name[0] >= '0' && name[0] <= '9')) {
    return false;
  }
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) {
      return false;
    }
  }
  return true;
}

// Any word other than on, true, off or false, in any case, returns false and leaves out unchanged.
bool ParseSwitch(const std::string& word, bool& out) {
  const std::string lower = ToLowerAscii(word);
  if (lower == "on" || lower == "true") {
    out = true;
    return true;
  }
  if (lower == "off" || lower == "false") {
    out = false;
    return true;
  }
  return false;
}

// The names in the table are matched case-insensitively; an unknown name returns false and leaves
// out unchanged. ParseCompare works the same way.
bool ParseBlend(const std::string& word, GfxBlend& out) {
  static const struct {
    const char* name;
    GfxBlend value;
  } kBlends[] = {
      {"zero", GfxBlend::Zero},         {"one", GfxBlend::One},
      {"srccolor", GfxBlend::SrcColor}, {"invsrccolor", GfxBlend::InvSrcColor},
      {"srcalpha", GfxBlend::SrcAlpha}, {"invsrcalpha", GfxBlend::InvSrcAlpha},
      {"destcolor", GfxBlend::DestColor}, {"invdestcolor", GfxBlend::InvDestColor},
      {"destalpha", GfxBlend::DestAlpha}, {"invdestalpha", GfxBlend::InvDestAlpha},
  };
  const std::string lower = ToLowerAscii(word);
  for (const auto& blend : kBlends) {
    if (lower == blend.name) {
      out = blend.value;
      return true;
    }
  }
  return false;
}

bool ParseCompare(const std::string& word, GfxCompare& out) {
  static const struct {
    const char* name;
    GfxCompare value;
  } kCompares[] = {
      {"never", GfxCompare::Never},     {"less", GfxCompare::Less},
      {"equal", GfxCompare::Equal},     {"lessequal", GfxCompare::LessEqual},
      {"greater", GfxCompare::Greater}, {"notequal", GfxCompare::NotEqual},
      {"greaterequal", GfxCompare::GreaterEqual}, {"always", GfxCompare::Always},
  };
  const std::string lower = ToLowerAscii(word);
  for (const auto& compare : kCompares) {
    if (lower == compare.name) {
      out = compare.value;
      return true;
    }
  }
  return false;
}

bool ParseCull(const std::string& word, GfxCull& out) {
  const std::string lower = ToLowerAscii(word);
  if (lower == "none") {
    out = GfxCull::None;
  } else if (lower == "cw") {
    out = GfxCull::CW;
  } else if (lower == "ccw") {
    out = GfxCull::CCW;
  } else {
    return false;
  }
  return true;
}

// from_chars has to consume the whole word: '1.5' passes, while '1.5x', an empty word and a
// leading '+' fail. out is written only on success.
bool ParseFloat(const std::string& word, float& out) {
  float value = 0.0f;
  const char* end = word.data() + word.size();
  const auto result = std::from_chars(word.data(), end, value);
  if (result.ec != std::errc() || result.ptr != end) {
    return false;
  }
  out = value;
  return true;
}

std::string LineError(int line, const std::string& message) {
  char prefix[32];
  std::snprintf(prefix, sizeof(prefix), "line %d: ", line);
  return prefix + message;
}

// One pass statement; the keyword has been read.
bool ParsePassStatement(EffectReader& reader, const std::string& keyword, EffectPass& pass, std::string& error) {
  // The keyword's line is taken before the value is read, so errors point at the start of the
  // statement.
  const int line = reader.Line();
  std::string value;
  // A brace in place of a value is rejected, so 'zwrite }' is an error rather than a value of '}'.
  if (!reader.Next(value) || value == "{" || value == "}") {
    error = LineError(line, "'" + keyword + "' needs a value");
    return false;
  }
  // Keywords match in any case, while the values for 'vertex' and 'fragment' keep their case,
  // since they are compared exactly with body names.
  const std::string key = ToLowerAscii(keyword);
  GfxRenderState& state = pass.state;
  bool ok = true;
  if (key == "vertex") {
    pass.vertex = value;
  } else if (key == "fragment") {
    pass.fragment = value;
  } else if (key == "cull") {
    ok = ParseCull(value, state.cull);
  } else if (key == "zenable") {
    ok = ParseSwitch(value, state.zEnable);
  } else if (key == "zwrite") {
    ok = ParseSwitch(value, state.zWrite);
  } else if (key == "zfunc") {
    ok = ParseCompare(value, state.zFunc);
  } else if (key == "lighting") {
    ok = ParseSwitch(value, state.lighting);
  } else if (key == "colourwrite" || key == "colorwrite") {
    ok = ParseSwitch(value, state.colourWrite);
  } else if (key == "address") {
    // A bad mode still sets Wrap, but ok turns false and the statement fails below.
    const std::string mode = ToLowerAscii(value);
    ok = mode == "wrap" || mode == "clamp";
    state.address = mode == "clamp" ? GfxAddress::Clamp : GfxAddress::Wrap;
  } else if (key == "blend") {
    if (ToLowerAscii(value) == "off") {
      state.blend = false;
    } else {
      std::string second;
      // The second token may be anything, so 'blend srcalpha }' consumes the brace and fails here
      // with the blend message.
      ok = reader.Next(second) && ParseBlend(value, state.srcBlend) && ParseBlend(second, state.destBlend);
      state.blend = ok;
      if (!ok) {
        error = LineError(line, "'blend' needs 'off' or two factors such as 'srcalpha invsrcalpha'");
        return false;
      }
    }
  } else if (key == "stencil") {
    // "stencil off", "stencil mark 1" (write 1 where the pass draws),
    // "stencil equal 1" (draw only where the stored value is 1) or
    // "stencil equal 1 clear" (the same, setting the value to 0 where it draws).
    state.stencilMark = false;
    // Every stencil statement first resets all four fields, so a later one replaces an earlier one
    // entirely, and 'off' leaves just this reset.
    state.stencilFunc = GfxCompare::Always;
    state.stencilRef = 0;
    state.stencilClear = false;
    if (ToLowerAscii(value) != "off") {
      std::string reference;
      float number = 0.0f;
      // The reference must be a whole number from 0 to 255: '1' passes, while '1.5' and '256'
      // fail.
      ok = reader.Next(reference) && ParseFloat(reference, number) && number >= 0.0f && number <= 255.0f &&
           number == static_cast<float>(static_cast<int>(number));
      // 'mark' takes no 'clear'; a 'clear' after it is read as the next statement and fails there.
      if (ok && ToLowerAscii(value) == "mark") {
        state.stencilMark = true;
      } else {
        ok = ok && ParseCompare(value, state.stencilFunc);
        std::string after;
        // Peek takes an optional 'clear' without consuming the next statement's keyword when
        // 'clear' is absent.
        if (ok && reader.Peek(after) && ToLowerAscii(after) == "clear") {
          reader.Next(after);
          state.stencilClear = true;
        }
      }
      state.stencilRef = ok ? static_cast<uint8_t>(number) : 0;
      if (!ok) {
        error = LineError(line,
                          "'stencil' needs 'off', 'mark' and a value, or a comparison and a value (0 to 255), "
                          "then 'clear' if the pass clears what it draws over");
        return false;
      }
    }
  } else if (key == "reach") {
    // "reach 6 0": six texels across, none down.
    std::string down;
    float across = 0.0f;
    float downward = 0.0f;
    // Both counts must be whole numbers from 0 to 4096: 'reach 6 0' gives reachAcross 6 and
    // reachDown 0.
    ok = reader.Next(down) && ParseFloat(value, across) && ParseFloat(down, downward) && across >= 0.0f &&
         downward >= 0.0f && across <= 4096.0f && downward <= 4096.0f && across == static_cast<int>(across) &&
         downward == static_cast<int>(downward);
    if (!ok) {
      error = LineError(line, "'reach' needs two whole numbers of texels, across and down");
      return false;
    }
    pass.reachAcross = static_cast<int>(across);
    pass.reachDown = static_cast<int>(downward);
  } else if (key == "threshold") {
    float brightness = 0.0f;
    ok = ParseFloat(value, brightness) && brightness >= 0.0f && brightness <= 1.0f;
    // A bad value stores -1, then fails with the shared 'bad value' error below.
    pass.threshold = ok ? brightness : -1.0f;
  } else if (key == "alphatest") {
    if (ToLowerAscii(value) == "off") {
      state.alphaTest = false;
    } else {
      float reference = 0.0f;
      // The reference is given on the 0 to 255 scale and stored divided by 255 to match colour.a
      // in Finish: 128 becomes about 0.502.
      ok = ParseFloat(value, reference) && reference >= 0.0f && reference <= 255.0f;
      state.alphaTest = ok;
      state.alphaRef = reference / 255.0f;
    }
  } else {
    error = LineError(line, "unknown pass state '" + keyword + "'");
    return false;
  }
  // The branches that set ok without a message of their own report the bad value here.
  if (!ok) {
    error = LineError(line, "bad value '" + value + "' for '" + keyword + "'");
    return false;
  }
  return true;
}

// Called just after the technique's '{'; it reads passes until the matching '}', and a technique
// with no pass is an error.
bool ParseTechnique(EffectReader& reader, EffectTechnique& technique, std::string& error) {
  std::string token;
  while (reader.Next(token)) {
    if (token == "}") {
      if (technique.passes.empty()) {
        error = LineError(reader.Line(), "technique '" + technique.name + "' has no pass");
        return false;
      }
      return true;
    }
    if (ToLowerAscii(token) != "pass") {
      error = LineError(reader.Line(), "expected 'pass' or '}', found '" + token + "'");
      return false;
    }
    EffectPass pass;
    // Each break leaves the loop for the end-of-text error below.
    if (!reader.Next(token)) {
      break;
    }
    // The pass name is optional: both 'pass {' and 'pass shadow {' are accepted.
    if (token != "{") {
      pass.name = token;
      if (!reader.Next(token) || token != "{") {
        error = LineError(reader.Line(), "expected '{' after the pass name");
        return false;
      }
    }
    bool closed = false;
    while (reader.Next(token)) {
      if (token == "}") {
        closed = true;
        break;
      }
      if (!ParsePassStatement(reader, token, pass, error)) {
        return false;
      }
    }
    if (!closed) {
      break;
    }
    // A pass is stored only after its closing brace has been read.
    technique.passes.push_back(pass);
  }
  // Reached only when the text runs out before the technique's closing brace.
  error = LineError(reader.Line(), "the file ends inside a technique");
  return false;
}

// Vertex and fragment bodies are looked up apart, so one name may be defined once for each stage.
const EffectShader* FindShader(const EffectDesc& effect, const std::string& name, bool vertex) {
  for (const EffectShader& shader : effect.shaders) {
    if (shader.name == name && shader.vertex == vertex) {
      return &shader;
    }
  }
  return nullptr;
}

}  // namespace

bool EffectDesc::DeclaresTexture(const std::string& name) const {
  for (const std::string& texture : textures) {
    if (texture == name) {
      return true;
    }
  }
  return false;
}

// Parses into a local EffectDesc and assigns out only on success, so a failed parse leaves out as
// it was. Top-level statements may come in any order, and a pass may name a body defined after it,
// since names are resolved only in BuildEffectProgram.
bool ParseEffect(const std::string& text, EffectDesc& out, std::string& error) {
  EffectDesc effect;
  EffectReader reader(text);
  std::string token;
  while (reader.Next(token)) {
    const std::string keyword = ToLowerAscii(token);
    const int line = reader.Line();
    if (keyword == "texture") {
      std::string name;
      if (!reader.Next(name) || !IsIdentifier(name)) {
        error = LineError(line, "'texture' needs a parameter name such as tex0");
        return false;
      }
      // A repeated texture name is kept once, so its uniform is declared only once.
      if (!effect.DeclaresTexture(name)) {
        effect.textures.push_back(name);
      }
    } else if (keyword == "float") {
      std::string name;
      // The keyword matches in any case, but the name must be exactly 'time'.
      if (!reader.Next(name) || name != "time") {
        error = LineError(line, "the only float parameter is 'time'");
        return false;
      }
      effect.hasTime = true;
    } else if (keyword == "vertex" || keyword == "fragment") {
      EffectShader shader;
      shader.vertex = keyword == "vertex";
      if (!reader.Next(shader.name) || !IsIdentifier(shader.name)) {
        error = LineError(line, "'" + keyword + "' needs a name");
        return false;
      }
      if (FindShader(effect, shader.name, shader.vertex) != nullptr) {
        error = LineError(line, "'" + shader.name + "' is defined twice");
        return false;
      }
      if (!reader.Next(token) || token != "{") {
        error = LineError(line, "expected '{' after '" + keyword + " " + shader.name + "'");
        return false;
      }
      // The body is kept raw, together with its line, for the #line directive built later.
      if (!reader.ReadBody(shader.body, shader.line)) {
        error = LineError(line, "the body of '" + shader.name + "' is not closed");
        return false;
      }
      effect.shaders.push_back(shader);
    } else if (keyword == "technique") {
      EffectTechnique technique;
      if (!reader.Next(token)) {
        error = LineError(line, "the file ends after 'technique'");
        return false;
      }
      if (token != "{") {
        technique.name = token;
        if (!reader.Next(token) || token != "{") {
          error = LineError(line, "expected '{' after the technique name");
          return false;
        }
      }
      if (!ParseTechnique(reader, technique, error)) {
        return false;
      }
      effect.techniques.push_back(technique);
    } else {
      error = LineError(line, "unknown word '" + token + "'");
      return false;
    }
  }
  // An empty text, or one with no technique, fails here without a line number.
  if (effect.techniques.empty()) {
    error = "the effect has no technique";
    return false;
  }
  // Fill in the default stages now, so that every pass names its bodies.
  for (EffectTechnique& technique : effect.techniques) {
    for (EffectPass& pass : technique.passes) {
      if (pass.vertex.empty()) {
        pass.vertex = "lit";
      }
      if (pass.fragment.empty()) {
        // These defaults are set after all statements are read, so a pass gets 'modulate' when
        // tex0 is declared anywhere in the file, even after the technique.
        pass.fragment = effect.DeclaresTexture("tex0") ? "modulate" : "diffuse";
      }
    }
  }
  out = effect;
  return true;
}

// Built-in names are checked first, so a user body named 'lit', 'unlit', 'modulate' or 'diffuse'
// is never used.
bool BuildEffectProgram(const EffectDesc& effect, const EffectPass& pass, GfxProgramDesc& out, std::string& error) {
  std::string declarations;
  // Both stages get the same sampler and time declarations, in the order they were declared.
  for (const std::string& texture : effect.textures) {
    declarations += "uniform sampler2D " + texture + ";\n";
  }
  if (effect.hasTime) {
    declarations += "uniform float time;\n";
  }

  std::string vertexBody;
  if (pass.vertex == "lit") {
    vertexBody = kLitVertex;
  } else if (pass.vertex == "unlit") {
    vertexBody = kUnlitVertex;
  } else if (const EffectShader* shader = FindShader(effect, pass.vertex, true)) {
    // #line makes the GLSL compiler report errors in the body by their lines in the effect file.
    vertexBody = "#line " + std::to_string(shader->line) + "\n" + shader->body + "\n";
  } else {
    error = "pass '" + pass.name + "' names the missing vertex body '" + pass.vertex + "'";
    return false;
  }

  std::string fragmentBody;
  if (pass.fragment == "modulate") {
    // A pass can name 'modulate' outright in a file without tex0; that case is caught here.
    if (!effect.DeclaresTexture("tex0")) {
      error = "pass '" + pass.name + "' uses 'modulate', which needs 'texture tex0'";
      return false;
    }
    fragmentBody = kModulateFragment;
  } else if (pass.fragment == "diffuse") {
    fragmentBody = kDiffuseFragment;
  } else if (const EffectShader* shader = FindShader(effect, pass.fragment, false)) {
    fragmentBody = "#line " + std::to_string(shader->line) + "\n" + shader->body + "\n";
  } else {
    error = "pass '" + pass.name + "' names the missing fragment body '" + pass.fragment + "'";
    return false;
  }

  // The order matters: #version from kCommonPrelude must come first, and the declarations and the
  // vertex prelude must come before the body that uses them.
  out.vertexSource = std::string(kCommonPrelude) + declarations + kVertexPrelude + vertexBody;
  // Finish is placed before the fragment body so that main can call it.
  out.fragmentSource = std::string(kCommonPrelude) + declarations + kFragmentPrelude +
                       (pass.state.alphaTest ? kFinishWithAlphaTest : kFinishWithoutAlphaTest) + fragmentBody;
  // The sampler names, in the same order as the uniforms declared above.
  out.samplers = effect.textures;
  return true;
}
