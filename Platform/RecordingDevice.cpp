// The recording device: every call becomes a line of text.
#include "Platform/RecordingDevice.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Gives the name that SetTransform writes into its log line; "?" covers any value outside the
// three listed.
const char* TransformName(GfxTransform which) {
  switch (which) {
    case GfxTransform::World:
      return "World";
    case GfxTransform::View:
      return "View";
    case GfxTransform::Projection:
      return "Projection";
  }
  return "?";
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// printf-style formatting into a 256-byte buffer, so a result longer than 255 characters is cut
// short; the attribute on the declaration lets the compiler check the arguments against the
// format.
std::string Format(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  return text;
}

}  // namespace

std::vector<std::string> CPRecordingDevice::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& call : calls) {
    // Compares at most prefix.size() characters, so an empty prefix matches every call and a call
    // shorter than the prefix never matches; matches keep their recorded order.
    if (call.compare(0, prefix.size(), prefix) == 0) {
      found.push_back(call);
    }
  }
  return found;
}

bool CPRecordingDevice::TestCooperativeLevel() {
  // Only a successful Reset clears lost, so this keeps answering false until one succeeds.
  calls.push_back(lost ? "TestCooperativeLevel lost" : "TestCooperativeLevel ok");
  return !lost;
}

bool CPRecordingDevice::Reset() {
  // Counted before the outcome is known, so failed attempts count too.
  ++resets;
  calls.push_back(resetSucceeds ? "Reset ok" : "Reset failed");
  if (resetSucceeds) {
    lost = false;
  }
  return resetSucceeds;
}

GfxHandle CPRecordingDevice::CreateTexture(const GfxImage& image) {
  // An image with no levels or an empty top level is refused with 0 and leaves no log line.
  if (image.levels.empty() || image.levels[0].width <= 0 || image.levels[0].height <= 0) {
    return 0;
  }
  const GfxHandle handle = NewHandle();
  textures[handle].image = image;
  calls.push_back(Format("CreateTexture %u %dx%d", handle, image.levels[0].width, image.levels[0].height));
  return handle;
}

bool CPRecordingDevice::UpdateTexture(GfxHandle texture, int w, int h, const uint8_t* rgba) {
  auto found = textures.find(texture);
  if (found == textures.end() || found->second.image.levels.empty() || rgba == nullptr) {
    return false;
  }
  GfxImageLevel& level = found->second.image.levels[0];
  // Only RGBA8 textures take updates, and the region must fit inside the top level.
  if (found->second.image.format != GfxFormat::RGBA8 || w > level.width || h > level.height) {
    return false;
  }
  // Source rows are packed at w*4 bytes, while destination rows are level.width*4 apart, starting
  // at the top-left corner; for a 4x4 level and a 2x2 update, row 1 reads 8 bytes from source
  // offset 8 and writes them at offset 16.
  for (int row = 0; row < h; ++row) {
    std::memcpy(level.bytes.data() + static_cast<size_t>(row) * level.width * 4, rgba + static_cast<size_t>(row) * w * 4,
                static_cast<size_t>(w) * 4);
  }
  calls.push_back(Format("UpdateTexture %u %dx%d", texture, w, h));
  return true;
}

void CPRecordingDevice::DestroyTexture(GfxHandle texture) {
  // Only a known handle is logged, so destroying twice or destroying an unknown handle leaves no
  // line.
  if (textures.erase(texture) != 0) {
    calls.push_back(Format("DestroyTexture %u", texture));
  }
}

GfxHandle CPRecordingDevice::CreateProgram(const GfxProgramDesc& desc, std::string* errors) {
  // An empty failProgramsContaining turns forced failures off; otherwise a match in either source
  // fails the program.
  if (!failProgramsContaining.empty() && (desc.vertexSource.find(failProgramsContaining) != std::string::npos ||
                                          desc.fragmentSource.find(failProgramsContaining) != std::string::npos)) {
    if (errors != nullptr) {
      *errors = "recorded compile failure";
    }
    calls.push_back("CreateProgram failed");
    return 0;
  }
  const GfxHandle handle = NewHandle();
  programs[handle] = desc;
  calls.push_back(Format("CreateProgram %u", handle));
  return handle;
}

void CPRecordingDevice::DestroyProgram(GfxHandle handle) {
  if (programs.erase(handle) != 0) {
    calls.push_back(Format("DestroyProgram %u", handle));
  }
}

GfxHandle CPRecordingDevice::CreateBuffer(GfxBufferKind kind, size_t bytes, const void* data, bool dynamic) {
  const GfxHandle handle = NewHandle();
  std::vector<uint8_t>& copy = buffers[handle];
  // The copy is zero-filled first, so a null data pointer gives a buffer of zeros of the requested
  // size.
  copy.assign(bytes, 0);
  if (data != nullptr && bytes > 0) {
    std::memcpy(copy.data(), data, bytes);
  }
  // Any kind other than Vertex is logged as "index".
  calls.push_back(Format("CreateBuffer %u %s %zu%s", handle, kind == GfxBufferKind::Vertex ? "vertex" : "index", bytes,
                         dynamic ? " dynamic" : ""));
  return handle;
}

bool CPRecordingDevice::UpdateBuffer(GfxHandle buffer, size_t offset, const void* data, size_t bytes) {
  auto found = buffers.find(buffer);
  // Checking offset first and then comparing bytes with the remaining size avoids overflow in
  // offset + bytes; with 16 bytes, offset 12 and 8 bytes fails because 8 > 4, while 0 bytes at
  // offset 16 succeeds and is logged.
  if (found == buffers.end() || offset > found->second.size() || bytes > found->second.size() - offset) {
    return false;
  }
  if (bytes > 0) {
    std::memcpy(found->second.data() + offset, data, bytes);
  }
  calls.push_back(Format("UpdateBuffer %u %zu %zu", buffer, offset, bytes));
  return true;
}

void CPRecordingDevice::DestroyBuffer(GfxHandle buffer) {
  if (buffers.erase(buffer) != 0) {
    calls.push_back(Format("DestroyBuffer %u", buffer));
  }
}

void CPRecordingDevice::BeginScene() {
  // Each scene starts drawing to the back buffer (target 0), whatever target the last scene left
  // set.
  renderTarget = 0;
  counter.BeginFrame();
  calls.push_back("BeginScene");
}
void CPRecordingDevice::EndScene() { calls.push_back("EndScene"); }

void CPRecordingDevice::Clear(uint32_t colour, float z) { calls.push_back(Format("Clear %08X %g", colour, z)); }

void CPRecordingDevice::SetTransform(GfxTransform which, const Mat4& matrix) {
  if (which == GfxTransform::World) {
    world = matrix;
  } else if (which == GfxTransform::View) {
    view = matrix;
  } else {
    projection = matrix;
  }
  calls.push_back(std::string("SetTransform ") + TransformName(which));
}

void CPRecordingDevice::SetLight(int index, const GfxLight& light) {
  // An out-of-range index is still logged but changes no stored light; LightEnable and SetTexture
  // do the same.
  if (index >= 0 && index < GFX_MAX_LIGHTS) {
    lights[index] = light;
  }
  calls.push_back(Format("SetLight %d", index));
}

void CPRecordingDevice::LightEnable(int index, bool enable) {
  if (index >= 0 && index < GFX_MAX_LIGHTS) {
    lightEnabled[index] = enable;
  }
  calls.push_back(Format("LightEnable %d %d", index, enable ? 1 : 0));
}

void CPRecordingDevice::SetMaterial(const GfxMaterial& value) {
  material = value;
  calls.push_back("SetMaterial");
}

void CPRecordingDevice::SetAmbient(uint32_t colour) {
  ambient = colour;
  calls.push_back(Format("SetAmbient %08X", colour));
}

void CPRecordingDevice::SetRenderState(const GfxRenderState& state) {
  renderState = state;
  calls.push_back("SetRenderState");
}

void CPRecordingDevice::SetProgram(GfxHandle handle) {
  program = handle;
  calls.push_back(Format("SetProgram %u", handle));
}

void CPRecordingDevice::SetTexture(int stage, GfxHandle texture) {
  if (stage >= 0 && stage < 8) {
    stageTextures[stage] = texture;
  }
  calls.push_back(Format("SetTexture %d %u", stage, texture));
}

// Stores the time only; it adds no log line.
void CPRecordingDevice::SetTime(float seconds) { time = seconds; }

void CPRecordingDevice::SetStreamSource(GfxHandle vertexBuffer) {
  calls.push_back(Format("SetStreamSource %u", vertexBuffer));
}

void CPRecordingDevice::SetIndices(GfxHandle indexBuffer) { calls.push_back(Format("SetIndices %u", indexBuffer)); }

// Captures the whole current device state with the draw, so tests can check what each draw was
// made with.
bool CPRecordingDevice::DrawIndexedPrimitive(int minIndex, int numVertices, int startIndex, int primitiveCount) {
  Draw draw;
  draw.minIndex = minIndex;
  draw.numVertices = numVertices;
  draw.startIndex = startIndex;
  draw.primitiveCount = primitiveCount;
  draw.world = world;
  draw.view = view;
  draw.projection = projection;
  draw.program = program;
  draw.state = renderState;
  for (int i = 0; i < 8; ++i) {
    draw.textures[i] = stageTextures[i];
  }
  // Counts the enabled light slots; which slots they are is not kept.
  for (bool enabled : lightEnabled) {
    draw.lightsEnabled += enabled ? 1 : 0;
  }
  draw.target = renderTarget;
  draw.scissor = scissor;
  // The draw is recorded and counted even when failDraws is set; only the return value and the "
  // failed" suffix change.
  draws.push_back(draw);
  counter.Draw();
  calls.push_back(Format("DrawIndexedPrimitive %d %d %d %d%s", minIndex, numVertices, startIndex, primitiveCount,
                         failDraws ? " failed" : ""));
  return !failDraws;
}

void CPRecordingDevice::DrawScreenQuad(const GfxScreenVertex (&vertices)[4], const GfxRenderState& state) {
  ScreenQuad quad;
  for (int i = 0; i < 4; ++i) {
    quad.vertices[i] = vertices[i];
  }
  quad.state = state;
  quad.target = renderTarget;
  screenQuads.push_back(quad);
  int w = 0;
  int h = 0;
  // The counter gets both the current target's size and the device size.
  TargetSize(w, h);
  counter.Quad(vertices, w, h, width, height);
  calls.push_back(Format("DrawScreenQuad %08X", vertices[0].colour));
}

void CPRecordingDevice::Present() {
  ++presents;
  counter.EndFrame();
  calls.push_back("Present");
}

// Always fails and leaves no log line.
bool CPRecordingDevice::ReadPixels(int, int, int, int, std::vector<uint8_t>&) { return false; }

bool CPRecordingDevice::ReadRenderTarget(GfxHandle target, std::vector<uint8_t>& rgba) {
  auto found = textures.find(target);
  if (found == textures.end() || !found->second.renderTarget) {
    calls.push_back(Format("ReadRenderTarget %u failed", target));
    return false;
  }
  const GfxImageLevel& level = found->second.image.levels[0];
  // Succeeds only when the top level holds exactly width*height*4 bytes.
  const bool ok = level.bytes.size() == static_cast<size_t>(level.width) * static_cast<size_t>(level.height) * 4;
  if (ok) {
    rgba = level.bytes;
  }
  calls.push_back(Format("ReadRenderTarget %u%s", target, ok ? "" : " failed"));
  return ok;
}

GfxHandle CPRecordingDevice::CreateRenderTarget(int w, int h) {
  if (w <= 0 || h <= 0) {
    return 0;
  }
  const GfxHandle handle = NewHandle();
  Texture& texture = textures[handle];
  texture.renderTarget = true;
  GfxImageLevel level;
  level.width = w;
  level.height = h;
  texture.image.levels.push_back(level);
  // Render targets are single-level, with no mip chain.
  texture.image.makeMips = false;
  calls.push_back(Format("CreateRenderTarget %u %dx%d", handle, w, h));
  return handle;
}

bool CPRecordingDevice::SetRenderTarget(GfxHandle target) {
  auto found = textures.find(target);
  // Handle 0 stands for the back buffer; any handle that is not a known render target also falls
  // back to 0, and the call is still logged with " failed".
  const bool known = target == 0 || (found != textures.end() && found->second.renderTarget);
  renderTarget = known ? target : 0;
  // Every target change clears the scissor, whether or not it succeeds.
  scissor = Scissor();
  calls.push_back(Format("SetRenderTarget %u%s", target, known ? "" : " failed"));
  return known;
}

void CPRecordingDevice::SetScissor(int x, int y, int w, int h) {
  // A zero or negative width or height turns the scissor off instead of storing an empty
  // rectangle.
  scissor = w > 0 && h > 0 ? Scissor{x, y, w, h} : Scissor();
  calls.push_back(w > 0 && h > 0 ? Format("SetScissor %d %d %d %d", x, y, w, h) : std::string("SetScissor off"));
}

bool CPRecordingDevice::CopyRenderTarget(GfxHandle source, GfxHandle destination) {
  auto isTarget = [this](GfxHandle handle) {
    auto found = textures.find(handle);
    return handle == 0 || (found != textures.end() && found->second.renderTarget);
  };
  // Copying a target onto itself fails; the back buffer (0) may be either side.
  const bool ok = isTarget(source) && isTarget(destination) && source != destination;
  if (ok) {
    // The pass is screen-sized when either side covers at least the device size.
    counter.Pass(ScreenSized(source) || ScreenSized(destination));
  }
  calls.push_back(Format("CopyRenderTarget %u %u%s", source, destination, ok ? "" : " failed"));
  return ok;
}

void CPRecordingDevice::DrawTexturedScreenQuad(const GfxScreenVertex (&vertices)[4], GfxHandle texture,
                                               const GfxRenderState& state) {
  ScreenQuad quad;
  for (int i = 0; i < 4; ++i) {
    quad.vertices[i] = vertices[i];
  }
  quad.state = state;
  quad.texture = texture;
  quad.target = renderTarget;
  screenQuads.push_back(quad);
  int w = 0;
  int h = 0;
  TargetSize(w, h);
  counter.Quad(vertices, w, h, width, height);
  calls.push_back(Format("DrawTexturedScreenQuad %u %08X", texture, vertices[0].colour));
}

bool CPRecordingDevice::ScreenSized(GfxHandle target) const {
  auto found = textures.find(target);
  // Handle 0 is always screen-sized; an unknown handle never is.
  if (target == 0 || found == textures.end()) {
    return target == 0;
  }
  const GfxImageLevel& level = found->second.image.levels[0];
  return level.width >= width && level.height >= height;
}

// Falls back to the device size when the current target is the back buffer or no longer exists.
void CPRecordingDevice::TargetSize(int& w, int& h) const {
  w = width;
  h = height;
  auto found = textures.find(renderTarget);
  if (renderTarget != 0 && found != textures.end()) {
    w = found->second.image.levels[0].width;
    h = found->second.image.levels[0].height;
  }
}
