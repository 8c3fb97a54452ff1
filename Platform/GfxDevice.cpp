// Handles shared by every graphics device.
#include "Platform/GfxDevice.h"

#include <algorithm>

GfxHandle NewGfxHandle() {
  // One program thread draws; handles are never reused, so a resource that
  // outlives its device can never free another device's object.
  static GfxHandle next = 0;
  return ++next;
}

void GfxFrameCounter::Pass(bool fullScreen) {
  ++current.drawCalls;
  if (fullScreen) {
    ++current.fullScreenPasses;
  }
}

void GfxFrameCounter::Quad(const GfxScreenVertex (&vertices)[4], int surfaceWidth, int surfaceHeight,
                           int screenWidth, int screenHeight) {
  float left = vertices[0].x;
  float right = vertices[0].x;
  float top = vertices[0].y;
  float bottom = vertices[0].y;
  for (const GfxScreenVertex& vertex : vertices) {
    left = std::min(left, vertex.x);
    right = std::max(right, vertex.x);
    top = std::min(top, vertex.y);
    bottom = std::max(bottom, vertex.y);
  }
  // Pixel centres sit at integer coordinates: covering 0 .. size - 1 is covering all.
  const bool covers = left <= 0.0f && top <= 0.0f && right >= static_cast<float>(surfaceWidth - 1) &&
                      bottom >= static_cast<float>(surfaceHeight - 1);
  Pass(covers && surfaceWidth >= screenWidth && surfaceHeight >= screenHeight);
}
