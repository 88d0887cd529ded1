// SPDX-License-Identifier: MIT
#pragma once
// An access-point service that switches nothing on the machine: it records
// the configurations it was switched on with, and can be told to fail.
#include <stdexcept>
#include <vector>

#include "core/services/hotspot/hotspot_service.h"

namespace tarvex::testing {

class RecordingHotspotService : public HotspotService {
 public:
  bool isSupported() const override { return true; }
  bool canCreate() const override { return true; }
  Task<HotspotState> getState() override { co_return current; }
  Task<void> enable(HotspotConfig config) override {
    if (failEnable) throw std::runtime_error("nmcli failed");
    enabled.push_back(config);
    current = HotspotState::on;
    co_return;
  }
  Task<void> disable() override {
    current = HotspotState::off;
    co_return;
  }
  Task<void> openSystemSettings() override { co_return; }

  HotspotState current = HotspotState::off;
  bool failEnable = false;
  std::vector<HotspotConfig> enabled;
};

}  // namespace tarvex::testing
