// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/process_runner.h"
#include "core/services/hotspot/hotspot_service.h"

namespace tarvex {

/// The access point through NetworkManager's command-line tool `nmcli`, run
/// with an argument vector (never a shell). The access point is the
/// connection profile named "hotspot".
///
/// The pass phrase never appears on a command line (where every user of the
/// machine could read it) nor in a log: switching on writes the profile
/// without it and hands it to `nmcli connection up` in a 0600 file
/// (`passwd-file`), removed as soon as the tool has ended.
class LinuxHotspotService final : public HotspotService {
 public:
  /// The error `enable` fails with when the tool reports failure; the layer
  /// that knows the user's language supplies it (without one, a plain
  /// std::runtime_error).
  using EnableFailure = std::function<std::exception_ptr()>;

  LinuxHotspotService(std::shared_ptr<ProcessRunner> runner, EnableFailure enableFailure);

  bool isSupported() const override { return true; }
  bool canCreate() const override { return true; }
  Task<HotspotState> getState() override;
  Task<void> enable(HotspotConfig config) override;
  Task<void> disable() override;
  Task<void> openSystemSettings() override;

  /// The argument vectors the service runs `nmcli` with.
  static std::vector<std::string> stateArguments();
  static std::vector<std::string> disableArguments();
  static std::vector<std::string> deleteProfileArguments();
  static std::vector<std::string> addProfileArguments(const std::string& ssid);
  static std::vector<std::string> activateArguments(const std::string& passwordFile);
  /// The passwd-file line that gives the pass phrase to `nmcli`.
  static std::string passwordFileContents(const std::string& password);

  /// The state in a terse listing of the active connections ("NAME:TYPE"
  /// lines): `on` when a line begins "hotspot:" and names 802-11-wireless.
  static HotspotState stateFromListing(const std::string& listing);

 private:
  std::shared_ptr<ProcessRunner> runner_;
  EnableFailure enableFailure_;
};

}  // namespace tarvex
