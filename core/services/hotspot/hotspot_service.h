// SPDX-License-Identifier: MIT
#pragma once

#include "core/async/task.h"
#include "core/services/hotspot/hotspot_config.h"
#include "core/services/hotspot/hotspot_state.h"

namespace tarvex {

/// Controls the machine's Wi-Fi access point. Operations run on the main
/// context and are not serialised against each other.
class HotspotService {
 public:
  virtual ~HotspotService() = default;

  /// Whether this platform offers an access point at all.
  virtual bool isSupported() const = 0;
  /// Whether the program can switch the access point itself (else the user
  /// is sent to the system's network settings).
  virtual bool canCreate() const = 0;

  /// The current state; never fails (`unknown` when it cannot be read).
  virtual Task<HotspotState> getState() = 0;
  /// Switches the access point on with that network name and pass phrase.
  virtual Task<void> enable(HotspotConfig config) = 0;
  /// Switches the access point off.
  virtual Task<void> disable() = 0;
  /// Opens the platform's network settings.
  virtual Task<void> openSystemSettings() = 0;
};

}  // namespace tarvex
