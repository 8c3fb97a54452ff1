// The OpenGL 3.3 core device on the main window.
//
// Frames are drawn straight into the window's own back buffer when it has
// the screen's size; otherwise (or when asked) into an off-screen back buffer
// of the screen size that Present copies, scaled, to the window. GL keeps
// the window's row 0 at the bottom, while off-screen surfaces (that back
// buffer and the render targets) keep row 0 at GL's y = 0 so that they read
// like textures, top row first: the device turns the projection, the screen
// quads, the winding and the copies for whichever surface is drawn into.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include "Platform/DesktopWindow.h"
#include "Platform/GfxDevice.h"
#include "Platform/MipChain.h"

namespace {

// The compressed internal formats CreateTexture hands to glCompressedTexImage2D for DXT1, DXT3 and
// DXT5 images; the blocks are uploaded exactly as the image stores them.
constexpr GLenum kCompressedDxt1 = 0x83F1;  // RGBA DXT1
constexpr GLenum kCompressedDxt3 = 0x83F2;
constexpr GLenum kCompressedDxt5 = 0x83F3;
// Bytes from one Vertex48 to the next, matching the header's static_assert; SetStreamSource and
// DrawIndexedPrimitive both measure vertices with it.
constexpr GLsizei kVertexStride = 48;
// The store a buffer made without contents starts with (see CreateBuffer).
constexpr size_t kFirstBufferStore = 64 * 1024;

// Shared by both screen-quad programs. rhw is the reciprocal of w, so the vertex goes out as (ndc
// x w, depth x w, w) and GL's divide by w gives back ndc while interpolating
// perspective-correctly; an rhw of 0 is taken as w = 1. Depth 0..1 becomes -1..1.
const char* const kQuadVertex = R"(#version 330 core
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Colour;
// Pixels to clip space for the surface drawn into: scale x, y, then offset
// x, y; pixel centres sit at integer coordinates and row 0 at the top.
uniform vec4 u_PixelToClip;
out vec4 v_Colour;
void main() {
  vec2 ndc = a_Position.xy * u_PixelToClip.xy + u_PixelToClip.zw;
  float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;
  gl_Position = vec4(ndc * w, (2.0 * a_Position.z - 1.0) * w, w);
  v_Colour = a_Colour;
}
)";

// The untextured quad writes its interpolated vertex colour unchanged.
const char* const kQuadFragment = R"(#version 330 core
in vec4 v_Colour;
out vec4 o_Colour;
void main() { o_Colour = v_Colour; }
)";

// The textured screen quad: the same corners, with the texture coordinates.
const char* const kTexturedQuadVertex = R"(#version 330 core
layout(location = 0) in vec4 a_Position;
layout(location = 1) in vec4 a_Colour;
layout(location = 2) in vec2 a_Tex;
uniform vec4 u_PixelToClip;
out vec4 v_Colour;
out vec2 v_Tex;
void main() {
  vec2 ndc = a_Position.xy * u_PixelToClip.xy + u_PixelToClip.zw;
  float w = a_Position.w != 0.0 ? 1.0 / a_Position.w : 1.0;
  gl_Position = vec4(ndc * w, (2.0 * a_Position.z - 1.0) * w, w);
  v_Colour = a_Colour;
  v_Tex = a_Tex;
}
)";

// u_Texture is fixed to unit 0 once in Init, and DrawTexturedScreenQuad binds the quad's texture
// there.
const char* const kTexturedQuadFragment = R"(#version 330 core
in vec4 v_Colour;
in vec2 v_Tex;
uniform sampler2D u_Texture;
out vec4 o_Colour;
void main() { o_Colour = texture(u_Texture, v_Tex) * v_Colour; }
)";

// The uniform locations of one linked effect program, looked up once in CreateProgram. A name the
// program lacks keeps -1, and GL ignores uniform calls at location -1, so UploadUniforms can set
// every field without checking.
struct ProgramInfo {
  GLuint program = 0;
  GLint world = -1;
  GLint view = -1;
  GLint proj = -1;
  GLint alphaRef = -1;
  GLint lightCount = -1;
  GLint lightPosition = -1;
  GLint lightDirection = -1;
  GLint lightDiffuse = -1;
  GLint lightAmbient = -1;
  GLint lightAttenuation = -1;
  GLint lightSpot = -1;
  GLint materialDiffuse = -1;
  GLint materialAmbient = -1;
  GLint materialEmissive = -1;
  GLint ambient = -1;
  GLint lighting = -1;
  GLint time = -1;
};

// Plain textures and render targets share one map. frameBuffer stays 0 for plain textures, which
// is how FindTarget tells the two apart; width and height are level 0's, the bounds UpdateTexture
// checks.
struct TextureInfo {
  GLuint texture = 0;
  int width = 0;
  int height = 0;
  // Render targets only: the framebuffer that draws into the texture.
  GLuint frameBuffer = 0;
};

// Maps each blend factor to GL's; the return after the switch only serves values outside the
// enumeration.
GLenum ToGl(GfxBlend blend) {
  switch (blend) {
    case GfxBlend::Zero:
      return GL_ZERO;
    case GfxBlend::One:
      return GL_ONE;
    case GfxBlend::SrcColor:
      return GL_SRC_COLOR;
    case GfxBlend::InvSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case GfxBlend::SrcAlpha:
      return GL_SRC_ALPHA;
    case GfxBlend::InvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case GfxBlend::DestColor:
      return GL_DST_COLOR;
    case GfxBlend::InvDestColor:
      return GL_ONE_MINUS_DST_COLOR;
    case GfxBlend::DestAlpha:
      return GL_DST_ALPHA;
    case GfxBlend::InvDestAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
  }
  return GL_ONE;
}

// The same for comparisons; a value outside the enumeration falls back to less-or-equal, the
// render state's default depth test.
GLenum ToGl(GfxCompare compare) {
  switch (compare) {
    case GfxCompare::Never:
      return GL_NEVER;
    case GfxCompare::Less:
      return GL_LESS;
    case GfxCompare::Equal:
      return GL_EQUAL;
    case GfxCompare::LessEqual:
      return GL_LEQUAL;
    case GfxCompare::Greater:
      return GL_GREATER;
    case GfxCompare::NotEqual:
      return GL_NOTEQUAL;
    case GfxCompare::GreaterEqual:
      return GL_GEQUAL;
    case GfxCompare::Always:
      return GL_ALWAYS;
  }
  return GL_LEQUAL;
}

// Unpacks 0xAARRGGBB into (r, g, b, a) in 0..1: 0x80FF0000 gives (1, 0, 0, 128/255, about 0.502).
Vec4 ColourToVec4(uint32_t argb) {
  return Vec4(static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
              static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f);
}

// Returns the shader name, or 0 after appending the driver's message, prefixed with the stage, to
// log; a shader that fails is deleted before returning.
GLuint CompileShader(GLenum kind, const std::string& source, std::string& log) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    char buffer[4096] = {};
    glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
    log += kind == GL_VERTEX_SHADER ? "vertex stage: " : "fragment stage: ";
    log += buffer;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Both stages are compiled before either is checked, so log holds both messages when both fail. On
// success the shaders are flagged for deletion right after linking, and GL frees them together
// with the program.
GLuint LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string& log) {
  const GLuint vertex = CompileShader(GL_VERTEX_SHADER, vertexSource, log);
  const GLuint fragment = CompileShader(GL_FRAGMENT_SHADER, fragmentSource, log);
  if (vertex == 0 || fragment == 0) {
    // GL ignores deleting the name 0, so whichever stage did compile is freed here.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vertex);
  glAttachShader(program, fragment);
  glLinkProgram(program);
  glDeleteShader(vertex);
  glDeleteShader(fragment);
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    char buffer[4096] = {};
    glGetProgramInfoLog(program, sizeof(buffer) - 1, nullptr, buffer);
    log += "link: ";
    log += buffer;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// Draw-time state lives in the device (transforms, lights, material, stage textures) and reaches
// GL lazily: BindTextures and UploadUniforms run only inside DrawIndexedPrimitive, guarded by
// boundTexturesDirty and by the uniformSerial and programSerial pair, while ApplyState sends only
// the render-state fields that differ from the last ones applied.
class GlDevice : public IGfxDevice {
 public:
  // targetWidth and targetHeight start at the screen size, so counting and ClipAdjust have a
  // surface before the first SetRenderTarget; all GL objects are made later, by Init.
  GlDevice(SDL_Window* window, SDL_GLContext context, const GfxDeviceDesc& desc)
      : window(window),
        context(context),
        width(desc.width),
        height(desc.height),
        alwaysOffScreen(desc.offScreenBackBuffer),
        targetWidth(desc.width),
        targetHeight(desc.height) {}

  // GL ignores the name 0, so objects that were never made cost nothing here. Programs are freed
  // through sharedPrograms rather than programs, so a GL program used by several handles is
  // deleted once; the context goes last, after everything made in it.
  ~GlDevice() override {
    for (auto& entry : textures) {
      glDeleteTextures(1, &entry.second.texture);
      glDeleteFramebuffers(1, &entry.second.frameBuffer);
    }
    for (auto& entry : sharedPrograms) {
      glDeleteProgram(entry.second.info.program);
    }
    for (auto& entry : buffers) {
      glDeleteBuffers(1, &entry.second);
    }
    glDeleteProgram(quadProgram);
    glDeleteProgram(texturedQuadProgram);
    glDeleteBuffers(1, &quadBuffer);
    glDeleteVertexArrays(1, &quadArray);
    glDeleteVertexArrays(1, &sceneArray);
    glDeleteTextures(1, &whiteTexture);
    glDeleteSamplers(1, &clampSampler);
    glDeleteFramebuffers(1, &frameBuffer);
    glDeleteRenderbuffers(1, &colourBuffer);
    glDeleteRenderbuffers(1, &depthBuffer);
    SDL_GL_DeleteContext(context);
  }

  // Runs once, right after the context is made and before any other method. It picks the back
  // buffer, makes the helper objects and leaves GL in the default render state; false means the
  // device cannot draw.
  bool Init() {
    // Drawing into the window needs its origin at the top left (GL 4.5, or
    // an extension older drivers have); without it frames go off-screen.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // When neither holds, clipControl stays null: ChooseBackBuffer then never draws into the
    // window, and SetRenderTarget skips setting the origin.
    if (major > 4 || (major == 4 && minor >= 5) || SDL_GL_ExtensionSupported("GL_ARB_clip_control")) {
      clipControl = reinterpret_cast<PFNGLCLIPCONTROLPROC>(SDL_GL_GetProcAddress("glClipControl"));
    }
    // Read once here while the window's framebuffer can be queried; ChooseBackBuffer consults the
    // result at every BeginScene.
    windowHasStencil = WindowHasStencil();
    ChooseBackBuffer();
    if (!toWindow && frameBuffer == 0) {
      return false;
    }
    // Nothing is drawn yet, but binding the chosen back buffer now keeps GL's framebuffer in step
    // with CurrentFrameBuffer from the start.
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrameBuffer());
    glViewport(0, 0, width, height);

    // A 1 x 1 white texture stands in for every empty or unknown stage, so sampling it yields 1
    // and leaves the colour it multiplies unchanged.
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Level 0 is its only level, so it stays complete even while the clamping sampler, whose
    // minification filter uses mipmaps, is bound over it.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    // Filtering as every texture has it (a texture without mipmaps stops
    // at its level 0), edges clamped.
    glGenSamplers(1, &clampSampler);
    glSamplerParameteri(clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    std::string log;
    // Both quad programs are built from the fixed sources above; either one failing makes Init
    // fail.
    quadProgram = LinkProgram(kQuadVertex, kQuadFragment, log);
    if (quadProgram == 0) {
      SDL_Log("The screen-quad program does not build: %s", log.c_str());
      return false;
    }
    // u_PixelToClip is set from the current surface's size by SetPixelToClip at every quad draw.
    quadPixelToClip = glGetUniformLocation(quadProgram, "u_PixelToClip");
    texturedQuadProgram = LinkProgram(kTexturedQuadVertex, kTexturedQuadFragment, log);
    if (texturedQuadProgram == 0) {
      SDL_Log("The textured screen-quad program does not build: %s", log.c_str());
      return false;
    }
    texturedQuadPixelToClip = glGetUniformLocation(texturedQuadProgram, "u_PixelToClip");
    // Sampler uniforms are program state, so pointing u_Texture at unit 0 once lasts for the
    // program's life; glUseProgram(0) afterwards leaves no program bound.
    glUseProgram(texturedQuadProgram);
    glUniform1i(glGetUniformLocation(texturedQuadProgram, "u_Texture"), 0);
    glUseProgram(0);
    // The quad array describes GfxScreenVertex: attribute 0 reads x, y, z and rhw as one vec4,
    // attribute 1 the colour, attribute 2 u and v. The buffer holds exactly four vertices and is
    // rewritten for every quad.
    glGenVertexArrays(1, &quadArray);
    glBindVertexArray(quadArray);
    glGenBuffers(1, &quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(GfxScreenVertex) * 4, nullptr, GL_STREAM_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(GfxScreenVertex), nullptr);
    glEnableVertexAttribArray(1);
    // Size GL_BGRA reads the 32-bit ARGB colour, whose bytes lie B, G, R, A in memory on a
    // little-endian machine, as an RGBA vec4 normalised to 0..1.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GfxScreenVertex),
                          reinterpret_cast<const void*>(offsetof(GfxScreenVertex, colour)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(GfxScreenVertex),
                          reinterpret_cast<const void*>(offsetof(GfxScreenVertex, u)));

    // Left bound so that SetStreamSource and SetIndices configure the scene's array.
    glGenVertexArrays(1, &sceneArray);
    glBindVertexArray(sceneArray);
    // Forcing sends every field of the default state to GL, so GL and the device's copy agree
    // before any non-forced ApplyState compares against it. Any GL error raised during setup fails
    // Init.
    ApplyState(GfxRenderState(), true);
    return glGetError() == GL_NO_ERROR;
  }

  // The screen size from the description, not the window's drawable size.
  int GetWidth() const override { return width; }
  int GetHeight() const override { return height; }

  // A GL context is not lost with its window.
  bool TestCooperativeLevel() override { return true; }
  bool Reset() override { return true; }

  // Returns 0 for an image without a positive level 0, or when GL reports an error; otherwise a
  // fresh handle from NewGfxHandle.
  GfxHandle CreateTexture(const GfxImage& image) override {
    if (image.levels.empty() || image.levels[0].width <= 0 || image.levels[0].height <= 0) {
      return 0;
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Uploaded rows are read tightly packed, as the image keeps them.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A chain the device is asked to make is made here, not by the driver
    // (see MipChain.h); an image with levels of its own keeps them.
    std::vector<GfxImageLevel> madeLevels;
    if (image.makeMips && image.levels.size() == 1 && image.format == GfxFormat::RGBA8) {
      madeLevels = BuildMipLevels(image.levels[0]);
    }
    // madeLevels takes the indices after the image's own: an image of one RGBA8 level with
    // makeMips gets level 0 from the image and levels 1 onward from BuildMipLevels.
    const int levelCount = static_cast<int>(image.levels.size() + madeLevels.size());
    for (int i = 0; i < levelCount; ++i) {
      const GfxImageLevel& level = i < static_cast<int>(image.levels.size())
                                       ? image.levels[static_cast<size_t>(i)]
                                       : madeLevels[static_cast<size_t>(i) - image.levels.size()];
      if (image.format == GfxFormat::RGBA8) {
        // A level with no bytes still gets storage of its size, with undefined contents.
        glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA8, level.width, level.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     level.bytes.empty() ? nullptr : level.bytes.data());
      } else {
        const GLenum format = image.format == GfxFormat::DXT1   ? kCompressedDxt1
                              : image.format == GfxFormat::DXT3 ? kCompressedDxt3
                                                                : kCompressedDxt5;
        // Compressed levels pass their byte count as given; GL rejects a size that does not fit
        // the level's dimensions, and the error check below then returns 0.
        glCompressedTexImage2D(GL_TEXTURE_2D, i, format, level.width, level.height, 0,
                               static_cast<GLsizei>(level.bytes.size()), level.bytes.data());
      }
    }
    // Capping the highest level at the last one given keeps a texture with a partial chain
    // complete; a lone level also gets a minification filter without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levelCount - 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, levelCount > 1 ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Textures repeat by default; GfxAddress::Clamp is applied by binding clampSampler over them,
    // not by changing these parameters.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // An error from any upload above lands here; the half-made texture is deleted and no handle is
    // spent.
    if (glGetError() != GL_NO_ERROR) {
      glDeleteTextures(1, &texture);
      return 0;
    }
    const GfxHandle handle = NewGfxHandle();
    // The recorded size is level 0's, the limit UpdateTexture enforces.
    textures[handle] = TextureInfo{texture, image.levels[0].width, image.levels[0].height};
    // glBindTexture above replaced the texture bound on the active unit, so the next draw must
    // rebind every stage.
    boundTexturesDirty = true;
    return handle;
  }

  // Fails for an unknown handle, null data, a non-positive size, or a rectangle larger than level
  // 0: on a 128 x 64 texture, 100 x 64 is accepted and 129 x 64 refused. Only level 0 is written.
  bool UpdateTexture(GfxHandle handle, int w, int h, const uint8_t* rgba) override {
    auto found = textures.find(handle);
    if (found == textures.end() || rgba == nullptr || w <= 0 || h <= 0 || w > found->second.width ||
        h > found->second.height) {
      return false;
    }
    glBindTexture(GL_TEXTURE_2D, found->second.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // As in CreateTexture, binding for the upload disturbed the active unit's texture.
    boundTexturesDirty = true;
    return true;
  }

  // An unknown or stale handle does nothing. A target being drawn into is first replaced by the
  // back buffer, so no draw goes to a deleted framebuffer; for a plain texture frameBuffer is 0,
  // which glDeleteFramebuffers ignores.
  void DestroyTexture(GfxHandle handle) override {
    auto found = textures.find(handle);
    if (found != textures.end()) {
      if (handle == currentTarget) {
        SetRenderTarget(0);
      }
      glDeleteFramebuffers(1, &found->second.frameBuffer);
      glDeleteTextures(1, &found->second.texture);
      textures.erase(found);
      boundTexturesDirty = true;
    }
  }

  // Each call returns its own handle, whose ProgramInfo is a copy of the shared one, and
  // sharedPrograms counts the handles using each GL program. A failed link leaves no entry,
  // returns 0 and writes the log to errors when errors is given.
  GfxHandle CreateProgram(const GfxProgramDesc& desc, std::string* errors) override {
    // Effects often build the very same program (the default effect under
    // many names): they share one GL program, linked once, and the driver
    // compiles its code for drawing once.
    std::string key = desc.vertexSource + '\0' + desc.fragmentSource;
    for (const std::string& sampler : desc.samplers) {
      key += '\0' + sampler;
    }
    auto shared = sharedPrograms.find(key);
    if (shared != sharedPrograms.end()) {
      // A reuse compiles and links nothing and leaves errors untouched.
      ++shared->second.users;
      const GfxHandle handle = NewGfxHandle();
      programs[handle] = shared->second.info;
      return handle;
    }
    std::string log;
    const GLuint program = LinkProgram(desc.vertexSource, desc.fragmentSource, log);
    if (program == 0) {
      if (errors != nullptr) {
        *errors = log;
      }
      return 0;
    }
    ProgramInfo info;
    info.program = program;
    info.world = glGetUniformLocation(program, "u_World");
    info.view = glGetUniformLocation(program, "u_View");
    info.proj = glGetUniformLocation(program, "u_Proj");
    info.alphaRef = glGetUniformLocation(program, "u_AlphaRef");
    info.lightCount = glGetUniformLocation(program, "u_LightCount");
    info.lightPosition = glGetUniformLocation(program, "u_LightPosition");
    info.lightDirection = glGetUniformLocation(program, "u_LightDirection");
    info.lightDiffuse = glGetUniformLocation(program, "u_LightDiffuse");
    info.lightAmbient = glGetUniformLocation(program, "u_LightAmbient");
    info.lightAttenuation = glGetUniformLocation(program, "u_LightAttenuation");
    info.lightSpot = glGetUniformLocation(program, "u_LightSpot");
    info.materialDiffuse = glGetUniformLocation(program, "u_MaterialDiffuse");
    info.materialAmbient = glGetUniformLocation(program, "u_MaterialAmbient");
    info.materialEmissive = glGetUniformLocation(program, "u_MaterialEmissive");
    info.ambient = glGetUniformLocation(program, "u_Ambient");
    info.lighting = glGetUniformLocation(program, "u_Lighting");
    info.time = glGetUniformLocation(program, "time");
    // Sampler i is pointed at texture unit i, matching SetTexture's stage i; a sampler name the
    // program does not use is skipped.
    glUseProgram(program);
    for (size_t i = 0; i < desc.samplers.size(); ++i) {
      const GLint location = glGetUniformLocation(program, desc.samplers[i].c_str());
      if (location >= 0) {
        glUniform1i(location, static_cast<GLint>(i));
      }
    }
    glUseProgram(0);
    // GL now has no program bound, so the cached current program is forgotten; otherwise a later
    // SetProgram of the same handle would be skipped and draws would run with no program.
    currentProgram = nullptr;
    const GfxHandle handle = NewGfxHandle();
    programs[handle] = info;
    sharedPrograms[key] = SharedProgram{info, 1};
    return handle;
  }

  // Unknown handles are ignored. The shared entry is found by GL name and its count dropped; the
  // GL program is deleted only when the last handle using it goes.
  void DestroyProgram(GfxHandle handle) override {
    auto found = programs.find(handle);
    if (found != programs.end()) {
      // currentProgram points into the map entry about to be erased, so it is cleared and GL
      // unbinds the program first.
      if (currentProgram == &found->second) {
        currentProgram = nullptr;
        glUseProgram(0);
      }
      const GLuint program = found->second.program;
      programs.erase(found);
      for (auto shared = sharedPrograms.begin(); shared != sharedPrograms.end(); ++shared) {
        if (shared->second.info.program == program) {
          if (--shared->second.users == 0) {
            glDeleteProgram(program);
            sharedPrograms.erase(shared);
          }
          // Each GL program is stored under one key, so the search ends at the first match.
          break;
        }
      }
    }
  }

  // Returns 0 when GL cannot allocate. bufferSizes keeps the requested size, the limit for updates
  // and draws, while bufferStores keeps how much the driver actually holds.
  GfxHandle CreateBuffer(GfxBufferKind kind, size_t bytes, const void* data, bool dynamic) override {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // A buffer made empty gets a small store that grows as it is filled:
    // the frame's shared buffers are made for the largest frame, and the
    // software driver clears every byte of a store it is given.
    const size_t store = data == nullptr ? std::min(bytes, kFirstBufferStore) : bytes;
    // Buffers are filled through the copy target so that the scene's
    // element binding is left alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    // Example: a 1 MiB buffer made without data starts with a 64 KiB store; given data, the whole
    // 1 MiB is allocated and filled at once.
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(store), data, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
      glDeleteBuffers(1, &buffer);
      return 0;
    }
    static_cast<void>(kind);
    const GfxHandle handle = NewGfxHandle();
    buffers[handle] = buffer;
    bufferSizes[handle] = bytes;
    bufferStores[handle] = BufferStore{store, dynamic};
    return handle;
  }

  // Rejects unknown handles and ranges past the buffer's size. The test is written as bytes > size
  // - offset so offset + bytes cannot overflow: a 100-byte buffer refuses offset 90 with 20 bytes.
  // The store is grown to cover the range before writing.
  bool UpdateBuffer(GfxHandle handle, size_t offset, const void* data, size_t bytes) override {
    auto found = buffers.find(handle);
    if (found == buffers.end() || offset > bufferSizes[handle] || bytes > bufferSizes[handle] - offset) {
      return false;
    }
    if (!GrowBufferStore(handle, found->second, offset + bytes)) {
      return false;
    }
    // The copy target again, so neither the vertex binding nor the scene array's index binding
    // changes.
    glBindBuffer(GL_COPY_WRITE_BUFFER, found->second);
    glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes), data);
    return true;
  }

  // Makes the store hold at least the first `needed` bytes, keeping what it
  // holds: at least twice its size each time, never beyond the buffer's.
  bool GrowBufferStore(GfxHandle handle, GLuint buffer, size_t needed) {
    // Example: a 64 KiB store needing 100 KiB of a 1 MiB buffer grows to min(1 MiB, max(100 KiB,
    // 128 KiB)) = 128 KiB; a store already covering needed is left alone.
    BufferStore& store = bufferStores[handle];
    if (needed <= store.bytes) {
      return true;
    }
    const size_t grown = std::min(bufferSizes[handle], std::max(needed, store.bytes * 2));
    // glBufferData discards a buffer's contents, so what the store holds is first copied into a
    // temporary buffer and copied back after the reallocation; an empty store has nothing to keep.
    GLuint kept = 0;
    if (store.bytes > 0) {
      glGenBuffers(1, &kept);
      glBindBuffer(GL_COPY_READ_BUFFER, buffer);
      glBindBuffer(GL_COPY_WRITE_BUFFER, kept);
      glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(store.bytes), nullptr, GL_STREAM_COPY);
      glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, static_cast<GLsizeiptr>(store.bytes));
    }
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(grown), nullptr,
                 store.dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (kept != 0) {
      glBindBuffer(GL_COPY_READ_BUFFER, kept);
      glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, static_cast<GLsizeiptr>(store.bytes));
      glDeleteBuffers(1, &kept);
    }
    // On a GL error the recorded store size stays as it was and the caller fails.
    if (glGetError() != GL_NO_ERROR) {
      return false;
    }
    store.bytes = grown;
    return true;
  }

  // Unknown handles are ignored. A buffer bound as stream source or indices is dropped from the
  // device's record, so DrawIndexedPrimitive refuses to draw until another is set.
  void DestroyBuffer(GfxHandle handle) override {
    auto found = buffers.find(handle);
    if (found != buffers.end()) {
      if (handle == streamSource) {
        streamSource = 0;
      }
      if (handle == indices) {
        indices = 0;
      }
      glDeleteBuffers(1, &found->second);
      buffers.erase(found);
      bufferSizes.erase(handle);
      bufferStores.erase(handle);
    }
  }

  // Resets the frame's figures, picks the back buffer anew because the window's drawable size may
  // have changed, and starts on it, so each frame begins with no target, no scissor and the
  // scene's vertex array.
  void BeginScene() override {
    counter.BeginFrame();
    ChooseBackBuffer();
    SetRenderTarget(0);
    glBindVertexArray(sceneArray);
  }

  // Nothing to do; the frame is finished by Present.
  void EndScene() override {}

  // Clears the current surface's colour, depth and stencil together, the stencil to 0 as
  // GfxRenderState's stencil rules expect.
  void Clear(uint32_t colour, float z) override {
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrameBuffer());
    const Vec4 c = ColourToVec4(colour);
    glClearColor(c.x, c.y, c.z, c.w);
    glClearDepth(z);
    // Clearing ignores the pass states: every channel and the depth are written.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glClearStencil(0);
    glStencilMask(0xFF);
    // glClear obeys the scissor, so it is lifted for the clear and restored by ApplyScissor
    // afterwards.
    glDisable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    ApplyScissor();
    // The masks opened above are put back as the current pass has them; forcing is needed because
    // GL no longer matches the device's copy of the state.
    ApplyState(state, true);
  }

  // Transforms are only stored; UploadUniforms sends them at the next draw, which the serial bump
  // asks for.
  void SetTransform(GfxTransform which, const Mat4& matrix) override {
    if (which == GfxTransform::World) {
      world = matrix;
    } else if (which == GfxTransform::View) {
      view = matrix;
    } else {
      projection = matrix;
    }
    ++uniformSerial;
  }

  // Indices outside 0..GFX_MAX_LIGHTS - 1 are ignored, here and in LightEnable.
  void SetLight(int index, const GfxLight& light) override {
    if (index >= 0 && index < GFX_MAX_LIGHTS) {
      lights[index] = light;
      ++uniformSerial;
    }
  }

  void LightEnable(int index, bool enable) override {
    if (index >= 0 && index < GFX_MAX_LIGHTS) {
      lightEnabled[index] = enable;
      ++uniformSerial;
    }
  }

  // Stored for the next draw's upload, like every other uniform source.
  void SetMaterial(const GfxMaterial& value) override {
    material = value;
    ++uniformSerial;
  }

  void SetAmbient(uint32_t colour) override {
    ambient = ColourToVec4(colour);
    ++uniformSerial;
  }

  // Only the fields that differ reach GL; the serial bump is for alphaTest, alphaRef and lighting,
  // which go up as program uniforms rather than GL state.
  void SetRenderState(const GfxRenderState& value) override {
    ApplyState(value, false);
    ++uniformSerial;
  }

  // An unknown handle selects no program, which DrawIndexedPrimitive then refuses. Resetting
  // programSerial to 0 (uniformSerial starts at 1 and only grows) makes the next draw upload every
  // uniform to the newly bound program.
  void SetProgram(GfxHandle handle) override {
    auto found = programs.find(handle);
    ProgramInfo* info = found != programs.end() ? &found->second : nullptr;
    if (info != currentProgram) {
      currentProgram = info;
      glUseProgram(info != nullptr ? info->program : 0);
      programSerial = 0;
    }
  }

  // Stages outside 0..7 are ignored; the handle is resolved only at draw time, so a texture
  // destroyed after this call samples as white.
  void SetTexture(int stage, GfxHandle texture) override {
    if (stage < 0 || stage >= kStages) {
      return;
    }
    stageTextures[stage] = texture;
    boundTexturesDirty = true;
  }

  // The value reaches a program's "time" uniform, where it has one, at the next draw.
  void SetTime(float seconds) override {
    time = seconds;
    ++uniformSerial;
  }

  // An unknown handle clears the stream source so draws refuse, and leaves the array's previous
  // attribute bindings in place.
  void SetStreamSource(GfxHandle handle) override {
    auto found = buffers.find(handle);
    if (found == buffers.end()) {
      streamSource = 0;
      return;
    }
    streamSource = handle;
    glBindVertexArray(sceneArray);
    // glVertexAttribPointer records the buffer bound to GL_ARRAY_BUFFER for each attribute, so
    // this binding must come before the loop.
    glBindBuffer(GL_ARRAY_BUFFER, found->second);
    // The Vertex48 layout: position at 0, normal at 12, diffuse at 24, specular at 28, tex0 at 32,
    // tex1 at 40; the two colours are read like the quad's, as BGRA bytes normalised to 0..1.
    const struct {
      GLuint index;
      GLint size;
      GLenum type;
      GLboolean normalised;
      size_t offset;
    } kAttributes[] = {
        {0, 3, GL_FLOAT, GL_FALSE, 0},          {1, 3, GL_FLOAT, GL_FALSE, 12},
        {2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24}, {3, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 28},
        {4, 2, GL_FLOAT, GL_FALSE, 32},         {5, 2, GL_FLOAT, GL_FALSE, 40},
    };
    for (const auto& attribute : kAttributes) {
      glEnableVertexAttribArray(attribute.index);
      glVertexAttribPointer(attribute.index, attribute.size, attribute.type, attribute.normalised, kVertexStride,
                            reinterpret_cast<const void*>(attribute.offset));
    }
  }

  // The element binding belongs to the vertex array, so the scene array is bound first; an unknown
  // handle binds no index buffer.
  void SetIndices(GfxHandle handle) override {
    auto found = buffers.find(handle);
    indices = found != buffers.end() ? handle : 0;
    glBindVertexArray(sceneArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, found != buffers.end() ? found->second : 0);
  }

  // Returns false without drawing when no program, vertex buffer or index buffer is set, or a
  // count or start is out of range. Textures and uniforms are sent here, just before the draw, and
  // only when something changed.
  bool DrawIndexedPrimitive(int minIndex, int numVertices, int startIndex, int primitiveCount) override {
    if (currentProgram == nullptr || streamSource == 0 || indices == 0 || primitiveCount <= 0 || numVertices <= 0 ||
        minIndex < 0 || startIndex < 0) {
      return false;
    }
    // The end of the index range in bytes, at two per 16-bit index: startIndex 6 and
    // primitiveCount 2 end at (6 + 6) x 2 = 24 bytes.
    const size_t end = (static_cast<size_t>(startIndex) + static_cast<size_t>(primitiveCount) * 3) * 2;
    if (end > bufferSizes[indices]) {
      return false;
    }
    // What a draw reads lies in the stores, as zeros where nothing was written.
    const size_t vertexEnd = (static_cast<size_t>(minIndex) + static_cast<size_t>(numVertices)) * kVertexStride;
    // Example: minIndex 10 and numVertices 4 need (10 + 4) x 48 = 672 bytes of vertices, cut to
    // the buffer's size; both stores are grown so the driver reads within them.
    if (!GrowBufferStore(indices, buffers[indices], end) ||
        !GrowBufferStore(streamSource, buffers[streamSource], std::min(vertexEnd, bufferSizes[streamSource]))) {
      return false;
    }
    glBindVertexArray(sceneArray);
    BindTextures();
    UploadUniforms();
    // Indexed draws count as draw calls only, never as full-screen passes.
    counter.Draw();
    // The end given to glDrawRangeElements is inclusive, hence minIndex + numVertices - 1; the
    // index offset is in bytes.
    glDrawRangeElements(GL_TRIANGLES, static_cast<GLuint>(minIndex), static_cast<GLuint>(minIndex + numVertices - 1),
                        primitiveCount * 3, GL_UNSIGNED_SHORT,
                        reinterpret_cast<const void*>(static_cast<size_t>(startIndex) * 2));
    return true;
  }

  // Draws with the quad program and array, then puts back the scene's program, array and render
  // state, so later scene draws see no change; currentProgram and the uniform serials are not
  // touched.
  void DrawScreenQuad(const GfxScreenVertex (&vertices)[4], const GfxRenderState& quadState) override {
    const GfxRenderState saved = state;
    ApplyState(quadState, false);
    glUseProgram(quadProgram);
    // Must follow glUseProgram, since glUniform writes to the bound program.
    SetPixelToClip(quadPixelToClip);
    glBindVertexArray(quadArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(GfxScreenVertex) * 4, vertices);
    // Counted against the surface drawn into: a quad covering a screen-sized target counts as a
    // full-screen pass, one on a smaller target does not.
    counter.Quad(vertices, targetWidth, targetHeight, width, height);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(sceneArray);
    glUseProgram(currentProgram != nullptr ? currentProgram->program : 0);
    ApplyState(saved, false);
  }

  // Returns 0 for a non-positive size or a framebuffer GL will not complete. The target lives in
  // the texture map, so SetTexture can sample it and DestroyTexture frees it.
  GfxHandle CreateRenderTarget(int w, int h) override {
    if (w <= 0 || h <= 0) {
      return 0;
    }
    TextureInfo info;
    info.width = w;
    info.height = h;
    glGenTextures(1, &info.texture);
    glBindTexture(GL_TEXTURE_2D, info.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &info.frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, info.frameBuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, info.texture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // A new target starts transparent black rather than with undefined contents.
    if (complete) {
      const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
      glClearBufferfv(GL_COLOR, 0, black);
    }
    // Making the target bound its framebuffer; drawing goes back to the current surface.
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrameBuffer());
    // Binding the new texture replaced the active unit's texture.
    boundTexturesDirty = true;
    if (!complete || glGetError() != GL_NO_ERROR) {
      glDeleteFramebuffers(1, &info.frameBuffer);
      glDeleteTextures(1, &info.texture);
      return 0;
    }
    const GfxHandle handle = NewGfxHandle();
    textures[handle] = info;
    return handle;
  }

  // A plain texture or unknown handle falls back to the back buffer and returns false. Besides
  // binding the surface and matching the viewport, it lifts the scissor and sets the clip origin
  // for the surface.
  bool SetRenderTarget(GfxHandle target) override {
    auto found = textures.find(target);
    const bool known = target == 0 || (found != textures.end() && found->second.frameBuffer != 0);
    currentTarget = known ? target : 0;
    if (currentTarget == 0) {
      targetWidth = width;
      targetHeight = height;
    } else {
      targetWidth = found->second.width;
      targetHeight = found->second.height;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrameBuffer());
    glViewport(0, 0, targetWidth, targetHeight);
    scissorOn = false;
    glDisable(GL_SCISSOR_TEST);
    if (clipControl != nullptr) {
      // Off-screen surfaces keep GL's lower-left origin, so NDC y = -1 lands on their row 0; the
      // window takes the upper-left origin so that its top row is NDC -1 too. Either way row 0
      // ends up at the top, as the interface promises.
      clipControl(DrawingRowsFromTop() ? GL_LOWER_LEFT : GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    }
    // ClipAdjust depends on the target's size, so the projection uniform must be sent again.
    ++uniformSerial;
    return known;
  }

  // The rectangle is kept in the interface's rows; ApplyScissor turns it into GL's rows of the
  // current surface.
  void SetScissor(int x, int y, int w, int h) override {
    scissorOn = w > 0 && h > 0;
    scissorX = x;
    scissorY = y;
    scissorWidth = w;
    scissorHeight = h;
    ApplyScissor();
  }

  // Fails when source and destination are the same surface or a non-zero handle names no target.
  // The blit obeys the scissor, so it is lifted for the copy and restored afterwards, and the
  // framebuffer binding is put back as well.
  bool CopyRenderTarget(GfxHandle source, GfxHandle destination) override {
    const TextureInfo* from = FindTarget(source);
    const TextureInfo* to = FindTarget(destination);
    if (source == destination || (source != 0 && from == nullptr) || (destination != 0 && to == nullptr)) {
      return false;
    }
    // A copy counts as a full-screen pass when either end is the back buffer or a target at least
    // the screen's size.
    counter.Pass(ScreenSized(from) || ScreenSized(to));
    // A copy between the window (row 0 at the bottom) and an off-screen
    // surface turns the picture over.
    const bool flip = RowsFromTop(from) != RowsFromTop(to);
    glDisable(GL_SCISSOR_TEST);
    const int toHeight = to != nullptr ? to->height : height;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, from != nullptr ? from->frameBuffer : BackBufferFrameBuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to != nullptr ? to->frameBuffer : BackBufferFrameBuffer());
    // With flip the destination's y range runs from its height down to 0, which turns the copy
    // over; the back buffer is taken as width x height on either side.
    glBlitFramebuffer(0, 0, from != nullptr ? from->width : width, from != nullptr ? from->height : height, 0,
                      flip ? toHeight : 0, to != nullptr ? to->width : width, flip ? 0 : toHeight,
                      GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrameBuffer());
    ApplyScissor();
    return glGetError() == GL_NO_ERROR;
  }

  // Like DrawScreenQuad, but with the textured program and the texture on unit 0; an unknown
  // texture draws as the plain vertex colour through the white texture. Address is forced to Clamp
  // so the picture's edges never wrap.
  void DrawTexturedScreenQuad(const GfxScreenVertex (&vertices)[4], GfxHandle texture,
                              const GfxRenderState& quadState) override {
    const GfxRenderState saved = state;
    GfxRenderState clamped = quadState;
    clamped.address = GfxAddress::Clamp;
    ApplyState(clamped, false);
    glUseProgram(texturedQuadProgram);
    SetPixelToClip(texturedQuadPixelToClip);
    auto found = textures.find(texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, found != textures.end() ? found->second.texture : whiteTexture);
    // Unit 0 now holds the quad's texture rather than the scene's stage 0, so the next scene draw
    // rebinds.
    boundTexturesDirty = true;
    glBindVertexArray(quadArray);
    glBindBuffer(GL_ARRAY_BUFFER, quadBuffer);
    glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(GfxScreenVertex) * 4, vertices);
    counter.Quad(vertices, targetWidth, targetHeight, width, height);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray(sceneArray);
    glUseProgram(currentProgram != nullptr ? currentProgram->program : 0);
    // Restoring the saved state also rebinds the scene's samplers when its address mode is not
    // Clamp.
    ApplyState(saved, false);
  }

  // Returns false for a handle that is not a render target. glReadPixels into client memory
  // returns only once the draws into the target are done, which gives the wait the interface
  // promises.
  bool ReadRenderTarget(GfxHandle target, std::vector<uint8_t>& rgba) override {
    const TextureInfo* info = FindTarget(target);
    if (info == nullptr) {
      return false;
    }
    // width x height x 4 bytes: a 320 x 240 target gives 307200.
    rgba.assign(static_cast<size_t>(info->width) * static_cast<size_t>(info->height) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, info->frameBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A target's memory rows are its texture rows: the first is read with v = 0.
    glReadPixels(0, 0, info->width, info->height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrameBuffer());
    return glGetError() == GL_NO_ERROR;
  }

  // Frames drawn off-screen are copied, scaled to the window's drawable size and turned over, into
  // the window's own buffer, which counts as one more full-screen pass. The frame's figures are
  // then fixed before the swap.
  void Present() override {
    if (!toWindow) {
      int drawableWidth = width;
      int drawableHeight = height;
      SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, frameBuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glDisable(GL_SCISSOR_TEST);
      // The destination rows run from drawableHeight down to 0 because the off-screen buffer keeps
      // row 0 at GL's y = 0 while the window keeps it at the bottom.
      glBlitFramebuffer(0, 0, width, height, 0, drawableHeight, drawableWidth, 0, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      counter.Pass(true);
    }
    counter.EndFrame();
    // The frame goes to the rasteriser now, whatever the swap does: an
    // off-screen surface's swap hands nothing over, and the glow and the
    // screens over the picture waited for the next frame's first flush
    // while the game worked out that frame.
    glFlush();
    SDL_GL_SwapWindow(window);
    // The blit left separate read and draw bindings; starting on the back buffer again rebinds it
    // and resets viewport, scissor and origin for the next frame.
    SetRenderTarget(0);
  }

  // Reads the screen-sized back buffer in screen pixels and fails for any rectangle not wholly
  // inside it.
  bool ReadPixels(int x, int y, int w, int h, std::vector<uint8_t>& rgba) override {
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height) {
      return false;
    }
    rgba.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, BackBufferFrameBuffer());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The off-screen buffer already keeps row 0 at GL's y = 0, so its rows come out top first.
    if (!toWindow) {
      glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    } else {
      // The window's rows run from the bottom: read the mirrored rows and
      // put them top first.
      glReadPixels(x, height - y - h, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
      // Example: on a 480-high screen, y 10 and h 20 read GL rows 450..469; their bottom-first
      // order is then reversed by swapping row pairs from the ends inwards, an odd middle row
      // staying put.
      const size_t row = static_cast<size_t>(w) * 4;
      for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(top)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(top + 1)),
                         rgba.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(bottom)));
      }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, CurrentFrameBuffer());
    return glGetError() == GL_NO_ERROR;
  }

  // The frame finished by the last Present, not the one being drawn.
  GfxFrameStats GetFrameStats() const override { return counter.Last(); }
  void Finish() override { glFinish(); }
  void Flush() override { glFlush(); }

 private:
  // The number of texture stages SetTexture accepts and BindTextures and BindSamplers go over.
  static constexpr int kStages = 8;

  // Only entries with a framebuffer are targets; plain textures and unknown handles give null.
  const TextureInfo* FindTarget(GfxHandle handle) const {
    auto found = textures.find(handle);
    return found != textures.end() && found->second.frameBuffer != 0 ? &found->second : nullptr;
  }

  // The back buffer (null) or a target at least as big as the screen.
  bool ScreenSized(const TextureInfo* target) const {
    // Used to count copies; the back buffer counts as screen-sized.
    return target == nullptr || (target->width >= width && target->height >= height);
  }

  // The back buffer's framebuffer: the window's (0) or the off-screen one.
  GLuint BackBufferFrameBuffer() const { return toWindow ? 0 : frameBuffer; }

  // The framebuffer draws and clears go to: the current target's, else the back buffer's.
  GLuint CurrentFrameBuffer() const {
    const TextureInfo* target = FindTarget(currentTarget);
    return target != nullptr ? target->frameBuffer : BackBufferFrameBuffer();
  }

  // Whether a surface (null: the back buffer) keeps row 0 at GL's y = 0.
  bool RowsFromTop(const TextureInfo* target) const { return target != nullptr || !toWindow; }
  // Whether the surface drawn into keeps row 0 at GL's y = 0; false only for the window.
  bool DrawingRowsFromTop() const { return RowsFromTop(FindTarget(currentTarget)); }

  // Whether the window's own buffer came with a stencil (some pixel formats
  // have none; the shadows need it).
  bool WindowHasStencil() const {
    GLint bits = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_STENCIL, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE, &bits);
    // The query may raise an error on some default framebuffers; draining every pending error
    // keeps it from failing Init's final glGetError check.
    while (glGetError() != GL_NO_ERROR) {
    }
    return bits > 0;
  }

  // Frames go to the window's own buffer when it has the screen's size, a
  // stencil, and nobody asked for the off-screen one; the off-screen buffer is made when
  // first needed and kept.
  void ChooseBackBuffer() {
    int drawableWidth = width;
    int drawableHeight = height;
    SDL_GL_GetDrawableSize(window, &drawableWidth, &drawableHeight);
    // The window needs clipControl to put its row 0 at the top, a stencil for the shadows, and the
    // screen's exact size so that no scaling is needed.
    toWindow = !alwaysOffScreen && clipControl != nullptr && drawableWidth == width && drawableHeight == height &&
               windowHasStencil;
    // Made at most once while making it succeeds; after a failure frameBuffer stays 0, so the next
    // BeginScene tries again.
    if (!toWindow && frameBuffer == 0 && !MakeOffScreenBuffer()) {
      // Without it the window's buffer is all there is; Present shows it unscaled.
      toWindow = true;
    }
  }

  // Colour plus a combined 24-bit depth and 8-bit stencil, both of the screen's size. On failure
  // every name is deleted and zeroed, so frameBuffer of 0 keeps meaning there is no off-screen
  // buffer.
  bool MakeOffScreenBuffer() {
    glGenRenderbuffers(1, &colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &frameBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Leaves framebuffer 0 bound; both callers of ChooseBackBuffer bind the current surface
    // afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
      SDL_Log("The off-screen back buffer of %dx%d cannot be made", width, height);
      glDeleteFramebuffers(1, &frameBuffer);
      glDeleteRenderbuffers(1, &colourBuffer);
      glDeleteRenderbuffers(1, &depthBuffer);
      frameBuffer = 0;
      colourBuffer = 0;
      depthBuffer = 0;
    }
    return complete;
  }

  // The last step from the projection to GL's clip space: depth 0..1
  // becomes -w..w, y turns over so that row 0 is the top, and pixel centres
  // move to integer coordinates. As a row vector: clip' = clip x adjust.
  // Every surface is drawn with row 0 at the top (the window through its
  // upper-left origin), which also gives the screen's rule for pixels whose
  // centres lie on an edge: top and left edges are inside.
  Mat4 ClipAdjust() const {
    // In the row-vector product each column of adjust yields one clip coordinate; with identity
    // elsewhere, x' = x + w / width, y' = -y + w / height and z' = 2z - w.
    Mat4 adjust;
    adjust.m[1][1] = -1.0f;
    adjust.m[2][2] = 2.0f;
    // After the divide by w, x moves by 1 / width in NDC, which is half a pixel since a pixel
    // spans 2 / width: 1/640 on a 640-wide surface.
    adjust.m[3][0] = 1.0f / static_cast<float>(targetWidth);
    adjust.m[3][1] = 1.0f / static_cast<float>(targetHeight);
    // z' = 2z - w turns the projection's depth range 0..w into GL's -w..w.
    adjust.m[3][2] = -1.0f;
    return adjust;
  }

  // The scissor rectangle in GL's rows of the surface drawn into.
  void ApplyScissor() const {
    if (!scissorOn) {
      glDisable(GL_SCISSOR_TEST);
      return;
    }
    // On the window, whose rows run from the bottom, y 10 with height 100 on a 480-high screen
    // becomes GL y 480 - 10 - 100 = 370; on off-screen surfaces y is used as given.
    const int y = DrawingRowsFromTop() ? scissorY : targetHeight - scissorY - scissorHeight;
    glScissor(scissorX, y, scissorWidth, scissorHeight);
    glEnable(GL_SCISSOR_TEST);
  }

  // The same for screen quads given in pixels.
  void SetPixelToClip(GLint location) const {
    const float w = static_cast<float>(targetWidth);
    const float h = static_cast<float>(targetHeight);
    // ndc = x x 2/w + (1/w - 1): pixel 0 maps to -1 + 1/w and pixel w - 1 to 1 - 1/w, the centres
    // of the first and last pixels. y is treated alike, row 0 landing on NDC -1, which the clip
    // origin set by SetRenderTarget puts at the top.
    glUniform4f(location, 2.0f / w, 2.0f / h, 1.0f / w - 1.0f, 1.0f / h - 1.0f);
  }


  // Sends to GL only the fields that differ from the last applied state, or all of them when
  // forced, then records value as the current state. alphaTest, alphaRef and lighting reach GL
  // through UploadUniforms instead.
  void ApplyState(const GfxRenderState& value, bool force) {
    if (force || value.zEnable != state.zEnable) {
      if (value.zEnable) {
        glEnable(GL_DEPTH_TEST);
      } else {
        glDisable(GL_DEPTH_TEST);
      }
    }
    if (force || value.zWrite != state.zWrite) {
      glDepthMask(value.zWrite ? GL_TRUE : GL_FALSE);
    }
    if (force || value.zFunc != state.zFunc) {
      glDepthFunc(ToGl(value.zFunc));
    }
    if (force || value.cull != state.cull) {
      // Row 0 at the top mirrors the picture for GL's winding test (on the
      // window too, whose origin is then at the top left): what shows
      // counter-clockwise on screen is clockwise to GL.
      if (value.cull == GfxCull::None) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glFrontFace(GL_CCW);
        glCullFace(value.cull == GfxCull::CCW ? GL_BACK : GL_FRONT);
      }
    }
    // The three blend fields are compared together, so a change to any of them resends both the
    // switch and the factors.
    if (force || value.blend != state.blend || value.srcBlend != state.srcBlend || value.destBlend != state.destBlend) {
      if (value.blend) {
        glEnable(GL_BLEND);
      } else {
        glDisable(GL_BLEND);
      }
      glBlendFunc(ToGl(value.srcBlend), ToGl(value.destBlend));
    }
    if (force || value.colourWrite != state.colourWrite) {
      const GLboolean on = value.colourWrite ? GL_TRUE : GL_FALSE;
      glColorMask(on, on, on, on);
    }
    if (force || value.address != state.address) {
      // The address mode is carried by sampler objects, rebound only when it changes.
      BindSamplers(value.address);
    }
    if (force || value.stencilMark != state.stencilMark || value.stencilFunc != state.stencilFunc ||
        value.stencilRef != state.stencilRef || value.stencilClear != state.stencilClear) {
      ApplyStencil(value);
    }
    state = value;
  }

  // When stencilMark is off and stencilFunc is Always the test is off and stencil writes are
  // masked. Otherwise stencilRef is compared with all 8 stored bits; a marking pass replaces the
  // stored value with stencilRef and a clearing pass writes 0.
  void ApplyStencil(const GfxRenderState& value) const {
    if (!value.stencilMark && value.stencilFunc == GfxCompare::Always) {
      glDisable(GL_STENCIL_TEST);
      glStencilMask(0x00);
      return;
    }
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(ToGl(value.stencilFunc), value.stencilRef, 0xFF);
    const bool writes = value.stencilMark || value.stencilClear;
    // Only the last operation, for fragments passing both the stencil and the depth test, writes;
    // fragments failing either keep the stored value.
    glStencilOp(GL_KEEP, GL_KEEP, value.stencilMark ? GL_REPLACE : (value.stencilClear ? GL_ZERO : GL_KEEP));
    glStencilMask(writes ? 0xFF : 0x00);
  }

  // The clamping sampler overrides each texture's own repeating edges.
  void BindSamplers(GfxAddress address) const {
    // Binding sampler 0 lets each texture's own repeating parameters apply again.
    for (int stage = 0; stage < kStages; ++stage) {
      glBindSampler(static_cast<GLuint>(stage), address == GfxAddress::Clamp ? clampSampler : 0);
    }
  }

  // Binds each stage's texture, white where the handle names nothing, only when a stage, a texture
  // or unit 0's binding changed since the last draw. It ends with unit 0 active, the unit later
  // glBindTexture calls disturb.
  void BindTextures() {
    if (!boundTexturesDirty) {
      return;
    }
    for (int stage = 0; stage < kStages; ++stage) {
      GLuint texture = whiteTexture;
      auto found = textures.find(stageTextures[stage]);
      if (found != textures.end()) {
        texture = found->second.texture;
      }
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
      glBindTexture(GL_TEXTURE_2D, texture);
    }
    glActiveTexture(GL_TEXTURE0);
    boundTexturesDirty = false;
  }

  // Skipped when no uniform source changed since this program last received them; otherwise every
  // uniform, the light arrays included, is sent and the serial recorded.
  void UploadUniforms() {
    ProgramInfo& p = *currentProgram;
    if (programSerial == uniformSerial && lastUploaded == &p) {
      return;
    }
    // Matrices go up as the maths library keeps them: GL reads them
    // transposed, which turns row vectors into its column vectors.
    glUniformMatrix4fv(p.world, 1, GL_FALSE, &world.m[0][0]);
    glUniformMatrix4fv(p.view, 1, GL_FALSE, &view.m[0][0]);
    const Mat4 clipProjection = projection * ClipAdjust();
    glUniformMatrix4fv(p.proj, 1, GL_FALSE, &clipProjection.m[0][0]);
    // With the alpha test off the reference becomes -1, below any alpha in 0..1.
    glUniform1f(p.alphaRef, state.alphaTest ? state.alphaRef : -1.0f);
    glUniform1i(p.lighting, state.lighting ? 1 : 0);
    glUniform4f(p.ambient, ambient.x, ambient.y, ambient.z, ambient.w);
    glUniform4f(p.materialDiffuse, material.diffuse.x, material.diffuse.y, material.diffuse.z, material.diffuse.w);
    glUniform4f(p.materialAmbient, material.ambient.x, material.ambient.y, material.ambient.z, material.ambient.w);
    glUniform4f(p.materialEmissive, material.emissive.x, material.emissive.y, material.emissive.z, material.emissive.w);
    glUniform1f(p.time, time);

    // Enabled lights are packed in index order into the first count slots, so a program reads only
    // u_LightCount entries: with lights 2 and 5 enabled, light 2 fills slot 0 and light 5 slot 1.
    float position[GFX_MAX_LIGHTS][4] = {};
    float direction[GFX_MAX_LIGHTS][4] = {};
    float diffuse[GFX_MAX_LIGHTS][4] = {};
    float ambientLight[GFX_MAX_LIGHTS][4] = {};
    float attenuation[GFX_MAX_LIGHTS][4] = {};
    float spot[GFX_MAX_LIGHTS][2] = {};
    int count = 0;
    for (int i = 0; i < GFX_MAX_LIGHTS; ++i) {
      if (!lightEnabled[i]) {
        continue;
      }
      const GfxLight& l = lights[i];
      // Spare w components carry more: the position's holds the light type, the direction's the
      // range, and the attenuation vector's the falloff.
      const float values[4][4] = {{l.position.x, l.position.y, l.position.z, static_cast<float>(l.type)},
                                  {l.direction.x, l.direction.y, l.direction.z, l.range},
                                  {l.diffuse.x, l.diffuse.y, l.diffuse.z, l.diffuse.w},
                                  {l.ambient.x, l.ambient.y, l.ambient.z, l.ambient.w}};
      std::memcpy(position[count], values[0], sizeof(values[0]));
      std::memcpy(direction[count], values[1], sizeof(values[1]));
      std::memcpy(diffuse[count], values[2], sizeof(values[2]));
      std::memcpy(ambientLight[count], values[3], sizeof(values[3]));
      attenuation[count][0] = l.attenuation0;
      attenuation[count][1] = l.attenuation1;
      attenuation[count][2] = l.attenuation2;
      attenuation[count][3] = l.falloff;
      // The cone's inner and outer angles go up as cosines of their halves: a theta of pi/2 gives
      // cos(pi/4), about 0.707.
      spot[count][0] = std::cos(l.theta * 0.5f);
      spot[count][1] = std::cos(l.phi * 0.5f);
      ++count;
    }
    glUniform1i(p.lightCount, count);
    // With no enabled light the arrays are not sent at all.
    if (count > 0) {
      glUniform4fv(p.lightPosition, count, &position[0][0]);
      glUniform4fv(p.lightDirection, count, &direction[0][0]);
      glUniform4fv(p.lightDiffuse, count, &diffuse[0][0]);
      glUniform4fv(p.lightAmbient, count, &ambientLight[0][0]);
      glUniform4fv(p.lightAttenuation, count, &attenuation[0][0]);
      glUniform2fv(p.lightSpot, count, &spot[0][0]);
    }
    programSerial = uniformSerial;
    lastUploaded = &p;
  }

  // The window and the context handed over by CreateGlDevice; the destructor deletes the context.
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  int width = 0;
  int height = 0;

  // The off-screen back buffer and its two renderbuffers, all 0 while there is none.
  GLuint frameBuffer = 0;
  GLuint colourBuffer = 0;
  GLuint depthBuffer = 0;
  GLuint whiteTexture = 0;
  GLuint clampSampler = 0;
  GLuint sceneArray = 0;
  GLuint quadArray = 0;
  GLuint quadBuffer = 0;
  GLuint quadProgram = 0;
  GLint quadPixelToClip = -1;
  GLuint texturedQuadProgram = 0;
  GLint texturedQuadPixelToClip = -1;
  // Asked to keep every frame off-screen, and whether this frame goes to the window.
  bool alwaysOffScreen = false;
  // Null when the driver lacks glClipControl, which keeps frames off the window's own buffer.
  PFNGLCLIPCONTROLPROC clipControl = nullptr;
  bool toWindow = false;
  // Measured once in Init.
  bool windowHasStencil = false;
  // Where draws go: a render target, or 0 for the back buffer, and its size.
  GfxHandle currentTarget = 0;
  int targetWidth = 0;
  int targetHeight = 0;
  // The scissor rectangle of the current surface, row 0 at the top.
  bool scissorOn = false;
  int scissorX = 0;
  int scissorY = 0;
  int scissorWidth = 0;
  int scissorHeight = 0;

  // Plain textures and render targets, by handle.
  std::unordered_map<GfxHandle, TextureInfo> textures;
  // One ProgramInfo per handle; handles sharing a GL program hold equal copies, and currentProgram
  // and lastUploaded point into this map.
  std::unordered_map<GfxHandle, ProgramInfo> programs;
  // Every GL program by its sources and samplers, with the number of handles
  // that use it.
  struct SharedProgram {
    ProgramInfo info;
    int users = 0;
  };
  std::unordered_map<std::string, SharedProgram> sharedPrograms;
  // Together with bufferSizes and bufferStores, keyed by the same handles and added and erased
  // together.
  std::unordered_map<GfxHandle, GLuint> buffers;
  std::unordered_map<GfxHandle, size_t> bufferSizes;
  // The size of each buffer's driver store, which grows up to the buffer's.
  struct BufferStore {
    size_t bytes = 0;
    bool dynamic = false;
  };
  std::unordered_map<GfxHandle, BufferStore> bufferStores;

  GfxFrameCounter counter;
  // The render state last sent to GL, which ApplyState compares against and the screen quads save
  // and restore.
  GfxRenderState state;
  // Null when no program is selected.
  ProgramInfo* currentProgram = nullptr;
  // The program UploadUniforms last filled, compared by address.
  ProgramInfo* lastUploaded = nullptr;
  // Bumped by every change to a uniform source; it starts above programSerial's reset value of 0,
  // so the first draw after any program switch uploads.
  uint64_t uniformSerial = 1;
  uint64_t programSerial = 0;
  // Handles per stage, resolved at draw time; 0 or a destroyed texture samples white.
  GfxHandle stageTextures[kStages] = {};
  // Starts true so the first draw binds every stage.
  bool boundTexturesDirty = true;
  GfxHandle streamSource = 0;
  GfxHandle indices = 0;

  Mat4 world;
  Mat4 view;
  Mat4 projection;
  GfxLight lights[GFX_MAX_LIGHTS];
  // Every light starts disabled until LightEnable turns it on.
  bool lightEnabled[GFX_MAX_LIGHTS] = {};
  GfxMaterial material;
  Vec4 ambient;
  float time = 0.0f;
};

}  // namespace

// Returns null for a missing window, a non-positive size, a context SDL cannot make, or a device
// Init rejects; a rejected device's destructor frees its GL objects and the context.
std::unique_ptr<IGfxDevice> CreateGlDevice(NativeWindow* nativeWindow, const GfxDeviceDesc& desc) {
  SDL_Window* window = GetSdlWindow(nativeWindow);
  if (window == nullptr || desc.width <= 0 || desc.height <= 0) {
    return nullptr;
  }
  // Attributes apply to contexts made after they are set, so they precede SDL_GL_CreateContext;
  // the stencil asked for here is checked again by WindowHasStencil, since the window may come
  // without one.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    SDL_Log("Cannot create the OpenGL 3.3 context: %s", SDL_GetError());
    return nullptr;
  }
  // Immediate presentation; some X servers refuse, and then they choose.
  SDL_GL_SetSwapInterval(0);
  // The device takes the context; from here on it is deleted with the device.
  auto device = std::make_unique<GlDevice>(window, context, desc);
  if (!device->Init()) {
    SDL_Log("The OpenGL device cannot be set up");
    return nullptr;
  }
  return device;
}
