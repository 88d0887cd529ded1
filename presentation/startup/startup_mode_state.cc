// SPDX-License-Identifier: MIT
#include "presentation/startup/startup_mode_state.h"

#include <memory>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/providers/provider_container.h"
#include "core/l10n/app_localizations.h"
#include "network/providers/sync_server.h"
#include "network/providers/sync_settings.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/errors/friendly_error_message.h"
#include "repositories/frame/flush_repository_layer.h"

namespace tarvex {

// Carries out the choice between server and client mode and reports it through the callback.
// startServerMode switches the mode, flushes the repositories, saves the setting and starts the
// server, in that order; a failure undoes this and leaves a text in the state. The `starting` flag
// guards the whole run, and a watch on the mode clears it when the mode turns local.
std::string startupFailureText(std::exception_ptr error) { return friendlyErrorMessage(*currentL10n(), error); }

StartupModeNotifier::StartupModeNotifier(ProviderContainer& container, OnModeSelected onModeSelected)
    : Notifier(StartupModeState{}), container_(container), onModeSelected_(std::move(onModeSelected)) {
  modeWatch_ = container_.listen(syncModeProvider, [this](const SyncOperationMode& mode) {
    if (mode == SyncOperationMode::local && state().starting) {
      // Changes a copy of the state, so an error text in it is kept.
      auto next = state();
      next.starting = false;
      setState(std::move(next));
    }
  });
}

StartupModeNotifier::~StartupModeNotifier() = default;

Task<void> StartupModeNotifier::startServerMode() {
  if (state().starting) co_return;
  setState(StartupModeState{.starting = true, .errorText = std::nullopt});

  std::shared_ptr<SyncModeNotifier> mode = container_.read(syncModeProvider.notifier());
  mode->setServerMode();
  flushRepositoryLayer(container_);

  std::shared_ptr<SyncSettingsNotifier> settings = container_.read(syncSettingsProvider.notifier());
  // A coroutine cannot co_await inside a catch block, so the exception is kept and the way back,
  // which awaits, runs after it.
  std::exception_ptr failure;
  try {
    auto save = settings->setServerMode();
    co_await std::move(save);
    std::shared_ptr<SyncServer> server = container_.read(syncServerProvider.notifier());
    auto start = server->start();
    co_await std::move(start);
  } catch (const OperationCancelled&) {
    // Cancellation goes on to the awaiting code and is not shown as a failed start.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) {
    if (onModeSelected_) onModeSelected_(true);
    co_return;
  }

  // Set before the mode turns local, so the mode watch finds `starting` already false and leaves
  // this state alone.
  setState(StartupModeState{.starting = false, .errorText = startupFailureText(failure)});
  mode->setLocalMode();
  flushRepositoryLayer(container_);
  auto clear = settings->clearSettings();
  co_await std::move(clear);
}

void StartupModeNotifier::chooseClientMode() {
  container_.read(syncModeProvider.notifier())->setClientMode();
  if (onModeSelected_) onModeSelected_(false);
}

}  // namespace tarvex
