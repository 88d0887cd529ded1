// SPDX-License-Identifier: MIT
#pragma once
// The state machine of the self-update: when to look for a new version, and
// the road check → download (hash checked) → install → relaunch through the
// update service (network/update/update_service.h). It publishes one
// immutable UpdateState that the dialog, the banner, the notification centre
// and the settings' updates section follow; apart from start() it never
// throws to its callers: a failure is the error status with its reason.
//
// A user's cancel of a download leaves the status idle (the transfer that
// unwinds afterwards changes nothing); a cancel while installing is refused,
// so the status never says idle while files are being replaced. One transfer
// runs at a time: a download started while a cancelled one still unwinds
// waits for it, and so does the check after a return from the background.
//
// With no service (no manifest address in this build) the updater is off:
// every operation does nothing and `enabled()` is false.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/clock.h"
#include "core/async/completion.h"
#include "core/async/spawn.h"
#include "core/platform/network_connectivity.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/streams/subscription.h"
#include "network/update/update_manifest.h"
#include "network/update/update_service.h"

namespace tarvex {

enum class UpdateStatus { idle, checking, upToDate, available, downloading, ready, installing, installed, error };

/// "UpdateStatus.idle", … (log lines).
std::string_view nameOf(UpdateStatus status);

struct UpdateState {
  UpdateStatus status = UpdateStatus::idle;
  std::optional<UpdateManifest> manifest{};
  double progress = 0.0;
  std::optional<std::string> downloadedPath{};
  /// The reason of the last failure, in the language of the moment it failed.
  std::optional<std::string> error{};
  /// The user hid the download banner (until the next download or a cancel).
  bool bannerDismissed = false;
  /// An install kept the version it replaced, which can be put back.
  bool previousVersionKept = false;

  bool operator==(const UpdateState&) const = default;
};

/// The automatic check's period and the delay of the first one.
inline constexpr std::chrono::seconds kUpdateCheckInterval{21600};
inline constexpr std::chrono::seconds kFirstUpdateCheckDelay{3};

class UpdateNotifier : public Notifier<UpdateState> {
 public:
  struct Dependencies {
    /// None: the updater is off in this build.
    std::shared_ptr<UpdateService> service;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<NetworkConnectivity> connectivity;
    /// The device's own "autoUpdateEnabled" setting.
    std::function<Task<std::optional<std::string>>()> readAutoUpdateSetting;
  };

  explicit UpdateNotifier(Dependencies dependencies);
  ~UpdateNotifier() override;

  bool enabled() const { return service_ != nullptr; }
  bool autoUpdateEnabled() const { return autoUpdateEnabled_; }
  bool dialogShown() const { return dialogShown_; }
  /// The running version (as the build stamped it when the updater is off).
  std::string currentVersion() const;

  /// Reads the setting, sets up the watchers and, when automatic updates are
  /// on, checks after 3 seconds. @throw the setting's read failure.
  Task<void> start();
  Task<void> resumeAfterBackground();
  void setAutoUpdateEnabled(bool enabled);
  Task<void> checkForUpdates(bool force = false);
  Task<void> downloadUpdate(int retry = 0);
  Task<void> installUpdate();
  /// Puts the kept previous version back; installed (waiting for the
  /// restart) once done, the error status with its reason when it fails.
  Task<void> rollBack();
  Task<void> relaunch();
  void dismiss();
  Task<void> cancelDownload();
  void dismissBanner();
  void markDialogShown() { dialogShown_ = true; }

 private:
  void setUpWatchers();
  void dropWatchers();
  void onConnectivity(const ConnectionKinds& kinds);
  void fail(std::string reason);
  UpdateState with(UpdateStatus status) const;
  /// Ends when `ready` holds (checked again each time a check or a transfer ends).
  Task<void> waitUntil(std::function<bool()> ready);
  void wakeWaiters();

  struct Waiter {
    std::function<bool()> ready;
    std::shared_ptr<Completer<void>> done;
  };

  std::shared_ptr<UpdateService> service_;
  std::shared_ptr<Clock> clock_;
  std::shared_ptr<NetworkConnectivity> connectivity_;
  std::function<Task<std::optional<std::string>>()> readAutoUpdateSetting_;
  bool autoUpdateEnabled_ = true;
  bool dialogShown_ = false;
  bool isChecking_ = false;
  /// Each download and each cancel takes the next number; a transfer whose
  /// number is no longer the current one was cancelled and changes nothing.
  std::uint64_t downloadGeneration_ = 0;
  /// Transfers under way in the service (0 or 1), including one that unwinds.
  int transfersRunning_ = 0;
  std::vector<Waiter> waiters_;
  Subscription periodic_;
  Subscription connectivityWatch_;
  AsyncScope scope_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

/// The process's update service; none when this build has no manifest
/// address or release key (update_deployment.h). Tests override it.
extern const Provider<std::shared_ptr<UpdateService>> updateServiceProvider;
/// The update clock (tests give a manual one).
extern const Provider<std::shared_ptr<Clock>> updateClockProvider;
extern const NotifierProvider<UpdateNotifier> updateProvider;

}  // namespace tarvex
