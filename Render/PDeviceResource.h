#pragma once
// Objects that hold device state register here, so that the render task can
// tell them all when the device is lost and when it has been reset.
#include <cstddef>
#include <list>

class IPDeviceResource {
 public:
  // Release what the lost device took with it, and flag what derives from it.
  virtual void OnLostDevice() = 0;
  // Rebuild what OnLostDevice released.
  virtual void OnResetDevice() = 0;
  virtual ~IPDeviceResource();

 protected:
  IPDeviceResource();
  IPDeviceResource(const IPDeviceResource&) = delete;
  IPDeviceResource& operator=(const IPDeviceResource&) = delete;

 private:
  std::list<IPDeviceResource*>::iterator registryNode;
};

// Both walk every registered object, oldest first. Objects must not be made
// or destroyed from inside a notification.
void NotifyLostDevice();
void NotifyResetDevice();
// How many objects are registered (diagnostics and tests).
size_t GetDeviceResourceCount();
