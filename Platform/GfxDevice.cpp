// Handles shared by every graphics device.
#include "Platform/GfxDevice.h"

GfxHandle NewGfxHandle() {
  // One program thread draws; handles are never reused, so a resource that
  // outlives its device can never free another device's object.
  static GfxHandle next = 0;
  return ++next;
}
