/*
 * Keeps every live IPDeviceResource in one list. The constructor appends the object and keeps its
 * node, the destructor erases that node, and the notify functions call each entry in list order.
 */
#include "Render/PDeviceResource.h"

namespace {
// Constructed on first use, so objects made before main find it in place.
std::list<IPDeviceResource*>& Registry() {
  static std::list<IPDeviceResource*> registry;
  return registry;
}
}  // namespace

IPDeviceResource::IPDeviceResource() { registryNode = Registry().insert(Registry().end(), this); }

IPDeviceResource::~IPDeviceResource() { Registry().erase(registryNode); }

void NotifyLostDevice() {
  std::list<IPDeviceResource*>& registry = Registry();
  for (auto node = registry.begin(); node != registry.end();) {
    IPDeviceResource* resource = *node;
    // The loop steps past the node before the call, so it no longer holds the notified object's
    // node.
    ++node;
    resource->OnLostDevice();
  }
}

void NotifyResetDevice() {
  std::list<IPDeviceResource*>& registry = Registry();
  for (auto node = registry.begin(); node != registry.end();) {
    IPDeviceResource* resource = *node;
    ++node;
    resource->OnResetDevice();
  }
}

size_t GetDeviceResourceCount() { return Registry().size(); }
