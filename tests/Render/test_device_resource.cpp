// The device-resource registry: notification order and leaving it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Render/PDeviceResource.h"

namespace {

// Writes each notification it gets, with its own name, into a log the test owns, so the order in
// which the registry called its members can be read back afterwards.
class Resource : public IPDeviceResource {
 public:
  Resource(std::string name, std::vector<std::string>& log) : name(std::move(name)), log(log) {}
  void OnLostDevice() override { log.push_back("lost " + name); }
  void OnResetDevice() override { log.push_back("reset " + name); }

 private:
  std::string name;
  // A reference, so the log has to outlive every Resource that writes to it; each test declares
  // its log before its resources to keep that true.
  std::vector<std::string>& log;
};

TEST(DeviceResourceRegistry, NotifiesInOrderOfRegistration) {
  std::vector<std::string> log;
  const size_t before = GetDeviceResourceCount();
  Resource a("A", log);
  auto b = std::make_unique<Resource>("B", log);
  Resource c("C", log);
  NotifyLostDevice();
  NotifyResetDevice();
  EXPECT_EQ(log, (std::vector<std::string>{"lost A", "lost B", "lost C", "reset A", "reset B", "reset C"}));
  b.reset();
  log.clear();
  NotifyLostDevice();
  EXPECT_EQ(log, (std::vector<std::string>{"lost A", "lost C"})) << "a destroyed object leaves the registry";
  // A and C are still alive, so the count is two more than before; destroying B took its entry
  // away.
  EXPECT_EQ(GetDeviceResourceCount(), before + 2);
}

TEST(DeviceResourceRegistry, AnEmptyRegistryIsQuiet) {
  const size_t count = GetDeviceResourceCount();
  NotifyLostDevice();
  NotifyResetDevice();
  EXPECT_EQ(GetDeviceResourceCount(), count);
}

}  // namespace
