// SPDX-License-Identifier: MIT
#pragma once
// The demo café run from the diagnostics page: the business data replaced by
// a generated café with 180 days of trading. It checks for itself: an
// administrator who types their password again, this device's own database
// (never a client's replica) and, in server mode, no terminal connected.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/l10n/app_exception.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"

namespace tarvex {

class ProviderContainer;

struct DemoDataRunState {
  bool running = false;
  std::optional<AppException> error;  ///< the last run's failure
};

class DemoDataRun : public Notifier<DemoDataRunState> {
 public:
  explicit DemoDataRun(ProviderContainer& container);

  /// The demo users' new password, to be shown once and never kept; none
  /// when a run is already going (the press does nothing). In one database
  /// transaction: everything but the users wiped, the café seeded and its
  /// days lived (a server's change log restarts, so its terminals resync in
  /// full); then one audit entry and the signed-in user reloaded.
  /// @throw AppException settingsAdminOnlyAction, sContrasenaIncorrecta,
  ///        settingsDemoRefusedOnClient, settingsDemoTerminalsConnected, or unknown wrapping the run's error
  Task<std::optional<std::string>> run(std::string adminPassword);

 private:
  Task<std::string> runChecked(std::string adminPassword, std::weak_ptr<const bool> open);

  ProviderContainer& container_;
};

/// Lives as long as the process.
extern const NotifierProvider<DemoDataRun> demoDataRunProvider;

/// Where a run's new password for the demo users comes from:
/// generatePassword(12); screen tests give a fixed one to show.
extern const Provider<std::function<std::string()>> demoPasswordSourceProvider;

/// Refuses a destructive operation while terminals are connected to this
/// device's server. @throw AppException settingsDemoTerminalsConnected
void refuseWhileTerminalsConnected(ProviderContainer& container);

}  // namespace tarvex
