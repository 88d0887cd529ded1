// SPDX-License-Identifier: MIT
#pragma once
// The start-up mode choice as a state holder: this device becomes the shop's
// server (the sync server starts here and now) or a client of one (only the
// in-memory mode changes; the client set-up saves the server after it has
// connected). It never navigates: it reports the choice through its callback.
#include <exception>
#include <functional>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/streams/subscription.h"

namespace tarvex {

class ProviderContainer;

struct StartupModeState {
  /// True while the server is being started; the choice cannot be made twice.
  bool starting = false;
  /// The last start failure as the user reads it, shown until the next attempt.
  std::optional<std::string> errorText;

  bool operator==(const StartupModeState&) const = default;
};

/// The text a failed server start shows.
std::string startupFailureText(std::exception_ptr error);

class StartupModeNotifier : public Notifier<StartupModeState> {
 public:
  /// True once server mode runs, false when client mode was chosen.
  using OnModeSelected = std::function<void(bool serverMode)>;

  /// Follows the operation mode of `container` while it lives: a return to
  /// local mode by another path while starting ends the starting.
  StartupModeNotifier(ProviderContainer& container, OnModeSelected onModeSelected);
  ~StartupModeNotifier() override;

  /// Server mode: the mode, the repositories rebuilt for it, the saved mode,
  /// then the sync server; onModeSelected(true) once it runs. A failure shows
  /// its text, and the device goes back to local mode with its repositories
  /// rebuilt and the saved mode and server removed. Does nothing while starting.
  Task<void> startServerMode();
  /// Client mode in memory only, then onModeSelected(false).
  void chooseClientMode();

 private:
  ProviderContainer& container_;
  OnModeSelected onModeSelected_;
  Subscription modeWatch_;
};

}  // namespace tarvex
