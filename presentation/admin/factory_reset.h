// SPDX-License-Identifier: MIT
#pragma once
// The factory reset: the device back to a fresh start — nobody signed in, no
// sync server, local mode, an empty database but for the defaults a new one
// has, no pictures, no preferences. The route guards then show the first
// start's screens.
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/l10n/app_exception.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"

namespace tarvex {

class ProviderContainer;

struct FactoryResetState {
  enum class Phase { done, running, failed };
  Phase phase = Phase::done;
  std::optional<AppException> error;  ///< when failed

  bool isRunning() const { return phase == Phase::running; }
};

class FactoryReset : public Notifier<FactoryResetState> {
 public:
  explicit FactoryReset(ProviderContainer& container);

  /// An administrator who has just typed their password again (checked first,
  /// before anything changes; the state stays as it was when refused). Then,
  /// in order: sign-out, the sync server stopped, local mode, the
  /// repositories rebuilt, the data wiped (deleteAllData), the sync settings
  /// and the currency list reloaded. The first failing step stops the reset,
  /// fails the state and is raised; the steps before it are not undone.
  /// @throw AppException settingsAdminOnlyAction, sContrasenaIncorrecta, or the failing step's
  Task<void> run(std::string adminPassword);

 private:
  Task<void> resetSteps(std::weak_ptr<const bool> open);

  ProviderContainer& container_;
};

/// Lives as long as the process: the last outcome stays for whoever watches.
extern const NotifierProvider<FactoryReset> factoryResetProvider;

}  // namespace tarvex
