// SPDX-License-Identifier: MIT
#include "presentation/update/update_notifier.h"

#include <glib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/async/cancellation.h"
#include "core/errors/state_error.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/package_info.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "data/daos/app_settings_dao.h"
#include "data/providers/database_providers.h"
#include "network/update/https_update_service.h"
#include "network/update/manifest_signature.h"
#include "network/update/update_deployment.h"

namespace tarvex {
namespace {

// Drives the self-update as coroutines that each check the current status, publish a new one,
// await the service and publish the outcome. A check can run a download inside itself, and an
// install can do so when its file has gone. Because the notifier may be destroyed or a download
// cancelled during an await, the longer operations copy alive_ first and test it afterwards, and
// downloads also compare downloadGeneration_. Tasks that must wait for a transfer or a check to
// end queue in waiters_ and are woken when one does. The providers at the end build the service,
// which may be null, and hand it to the notifier.
constexpr std::string_view kUpdateTag = "update";

Task<std::optional<std::string>> readStoredAutoUpdate(ProviderContainer* container) {
  auto dao = container->read(appSettingsDaoProvider);
  auto reading = dao->get("autoUpdateEnabled");
  co_return co_await std::move(reading);
}

// Connection kinds other than these four do not count as being online in onConnectivity.
bool isNetworkKind(ConnectionKind kind) {
  return kind == ConnectionKind::wifi || kind == ConnectionKind::ethernet || kind == ConnectionKind::mobile ||
         kind == ConnectionKind::bluetooth;
}

}  // namespace

std::string_view nameOf(UpdateStatus status) {
  switch (status) {
    case UpdateStatus::idle: return "UpdateStatus.idle";
    case UpdateStatus::checking: return "UpdateStatus.checking";
    case UpdateStatus::upToDate: return "UpdateStatus.upToDate";
    case UpdateStatus::available: return "UpdateStatus.available";
    case UpdateStatus::downloading: return "UpdateStatus.downloading";
    case UpdateStatus::ready: return "UpdateStatus.ready";
    case UpdateStatus::installing: return "UpdateStatus.installing";
    case UpdateStatus::installed: return "UpdateStatus.installed";
    case UpdateStatus::error: return "UpdateStatus.error";
  }
  // Reached only by a value outside the enum; the switch has no default, so compilers can warn
  // when a new status lacks its case.
  return "UpdateStatus.idle";
}

UpdateNotifier::UpdateNotifier(Dependencies dependencies)
    : Notifier(UpdateState{}),
      service_(std::move(dependencies.service)),
      clock_(dependencies.clock ? std::move(dependencies.clock) : systemClock()),
      connectivity_(std::move(dependencies.connectivity)),
      readAutoUpdateSetting_(std::move(dependencies.readAutoUpdateSetting)) {}

// The flag goes false before anything else, so a coroutine that holds its own copy of alive_ can
// tell that `this` is gone. The waiters are failed with OperationCancelled so that their
// coroutines unwind instead of staying suspended on a notifier that no longer exists.
UpdateNotifier::~UpdateNotifier() {
  *alive_ = false;
  dropWatchers();
  for (Waiter& waiter : std::exchange(waiters_, {})) waiter.done->fail(std::make_exception_ptr(OperationCancelled()));
}

// The condition is tested again after each wake, since another task may have run in between and
// made it false. When the destructor fails the waiter, the await throws, and `ready`, which may
// refer to the notifier, is not called again.
Task<void> UpdateNotifier::waitUntil(std::function<bool()> ready) {
  while (!ready()) {
    auto done = std::make_shared<Completer<void>>();
    waiters_.push_back({ready, done});
    auto waiting = done->task();
    co_await std::move(waiting);
  }
}

void UpdateNotifier::wakeWaiters() {
  // The list is taken out first, so a waiter that is queued during the walk lands in the fresh
  // waiters_ and not in the vector being iterated.
  std::vector<Waiter> waiting = std::exchange(waiters_, {});
  for (Waiter& waiter : waiting) {
    if (waiter.ready())
      waiter.done->complete();
    else
      waiters_.push_back(std::move(waiter));
  }
}

std::string UpdateNotifier::currentVersion() const {
  return service_ ? service_->currentVersion() : packageInfo().version;
}

// Copies the current state with another status and no error. The manifest, progress and downloaded
// path carry over, so callers that need them reset must do it themselves.
UpdateState UpdateNotifier::with(UpdateStatus status) const {
  UpdateState next = state();
  next.status = status;
  next.error.reset();
  return next;
}

void UpdateNotifier::fail(std::string reason) {
  UpdateState next = with(UpdateStatus::error);
  next.error = std::move(reason);
  setState(std::move(next));
}

Task<void> UpdateNotifier::start() {
  if (!service_) {
    AppLogger::info("Updater off: no manifest address configured", kUpdateTag);
    co_return;
  }
  std::optional<std::string> stored;
  if (readAutoUpdateSetting_) {
    auto reading = readAutoUpdateSetting_();
    stored = co_await std::move(reading);
  }
  // Only the exact text "false" turns automatic updates off; no stored value, no reader or any
  // other text leaves them on.
  autoUpdateEnabled_ = stored != std::optional<std::string>("false");
  if (service_->hasPreviousVersion()) {
    UpdateState kept = state();
    kept.previousVersionKept = true;
    setState(std::move(kept));
  }
  setUpWatchers();
  // With automatic updates off the start ends here, and a check happens only when something asks
  // for one.
  if (!autoUpdateEnabled_) co_return;
  auto alive = alive_;
  auto waiting = clock_->delay(kFirstUpdateCheckDelay);
  co_await std::move(waiting);
  if (!*alive) co_return;
  auto checking = checkForUpdates(false);
  // The setting may have been switched off during the delay; checkForUpdates tests it again, so an
  // idle notifier then does nothing.
  co_await std::move(checking);
}

// Can be called repeatedly: an active connectivity subscription is kept, while the timer is
// cancelled and scheduled anew, so its full interval of 21600 seconds, or six hours, starts over.
void UpdateNotifier::setUpWatchers() {
  if (!autoUpdateEnabled_ || !service_) return;
  if (!connectivityWatch_.isActive() && connectivity_) {
    connectivityWatch_ = connectivity_->changes().listen(
        [this](const ConnectionKinds& kinds) { onConnectivity(kinds); },
        [](std::exception_ptr error) {
          std::string text = "?";
          try {
            std::rethrow_exception(error);
          } catch (const std::exception& e) {
            text = e.what();
          } catch (...) {
          }
          AppLogger::warning("Error en connectivity watcher: " + text, kUpdateTag);
        });
  }
  periodic_.cancel();
  periodic_ = clock_->schedule(
      std::chrono::duration_cast<Clock::Duration>(kUpdateCheckInterval),
      [this] {
        // The timer leaves other statuses alone, so an update that is available or ready, or an
        // error on display, is not replaced by a background check.
        if (state().status == UpdateStatus::idle || state().status == UpdateStatus::upToDate)
          scope_.spawn(checkForUpdates(false));
      },
      true);
}

void UpdateNotifier::dropWatchers() {
  periodic_.cancel();
  connectivityWatch_.cancel();
}

void UpdateNotifier::onConnectivity(const ConnectionKinds& kinds) {
  const bool connected = std::any_of(kinds.begin(), kinds.end(), isNetworkKind);
  // A reconnect checks only from idle; after an upToDate result the next automatic check is left
  // to the timer.
  if (connected && state().status == UpdateStatus::idle) scope_.spawn(checkForUpdates(false));
}

// Changes this object's flag and watchers only: it neither stores the setting nor starts a check
// at once. A check already waiting for its manifest sees the new value when it decides whether to
// download.
void UpdateNotifier::setAutoUpdateEnabled(bool enabled) {
  autoUpdateEnabled_ = enabled;
  if (enabled)
    setUpWatchers();
  else
    dropWatchers();
}

Task<void> UpdateNotifier::checkForUpdates(bool force) {
  if (!service_) co_return;
  if (state().status == UpdateStatus::downloading || state().status == UpdateStatus::installing) co_return;
  // `force` lifts only this test; a running transfer, install or check still turns a forced call
  // away.
  if (!force && !autoUpdateEnabled_ && state().status == UpdateStatus::idle) co_return;
  if (isChecking_) co_return;
  // Set before the first await, so a second call made while the manifest is being fetched returns
  // at the test above.
  isChecking_ = true;
  dialogShown_ = false;
  auto alive = alive_;
  setState(with(UpdateStatus::checking));
  try {
    auto fetching = service_->fetchManifest();
    std::optional<UpdateManifest> manifest = co_await std::move(fetching);
    if (!*alive) co_return;
    if (!manifest) {
      fail(std::string(currentL10n()->sNoSePudoVerificarActualizaciones()));
    } else {
      const std::string running = service_->currentVersion();
      if (manifest->isNewerThan(running)) {
        UpdateState next;
        next.status = UpdateStatus::available;
        next.manifest = *manifest;
        setState(std::move(next));
        AppLogger::info("Actualización disponible: " + manifest->latestVersion() + " (actual: " + running + ")",
                        kUpdateTag);
        if (autoUpdateEnabled_) {
          // The download is awaited inside the check, so isChecking_ stays true until the transfer
          // has ended. That is why resumeAfterBackground waits for both the transfer count and
          // this flag.
          auto downloading = downloadUpdate(0);
          co_await std::move(downloading);
        }
      } else {
        UpdateState next = with(UpdateStatus::upToDate);
        next.manifest = *manifest;
        setState(std::move(next));
        AppLogger::info("App actualizada: " + running, kUpdateTag);
      }
    }
  } catch (const OperationCancelled&) {
    if (*alive) {
      // Cancellation is passed on to the caller, but the flag must be cleared first, or later
      // checks would return early and tasks waiting for the check to end would stay queued.
      isChecking_ = false;
      wakeWaiters();
    }
    throw;
  } catch (const ManifestFormatError& error) {
    if (*alive) fail(std::string(currentL10n()->errorInvalidFormat()));
    AppLogger::warning(std::string("Error verificando actualizaciones: ") + error.what(), kUpdateTag);
  } catch (const std::exception& error) {
    // The signature's and the redirect's refusals say why in the user's words.
    if (*alive) fail(error.what());
    AppLogger::warning(std::string("Error verificando actualizaciones: ") + error.what(), kUpdateTag);
  }
  if (*alive) {
    isChecking_ = false;
    wakeWaiters();
  }
}

// `retry` is the number of the first attempt: from 0 one repeat is possible, from 1 none. The
// status becomes downloading before the first await, so another call in the meantime is refused.
Task<void> UpdateNotifier::downloadUpdate(int retry) {
  if (!service_ || !state().manifest) co_return;
  if (state().status == UpdateStatus::downloading || state().status == UpdateStatus::installing) co_return;
  // A copy, because setState replaces the state while this coroutine is suspended, and a reference
  // into it would dangle.
  const UpdateManifest manifest = *state().manifest;
  auto alive = alive_;
  const std::uint64_t generation = ++downloadGeneration_;
  // `alive` is tested first, so the counter is not read once the notifier has been destroyed. This
  // must be asked after each await before the state is touched.
  const auto current = [this, alive, generation] { return *alive && generation == downloadGeneration_; };
  UpdateState starting = with(UpdateStatus::downloading);
  starting.progress = 0.0;
  starting.bannerDismissed = false;
  setState(std::move(starting));
  // A cancelled transfer may still be unwinding in the service.
  auto previous = waitUntil([this] { return transfersRunning_ == 0; });
  co_await std::move(previous);
  // Several downloads can wait for the same old transfer. If number 1 runs, a cancel makes the
  // counter 2, a new start 3, another cancel 4 and another start 5; when transfer 1 ends, both 3
  // and 5 wake, but only 5 matches the counter and goes on.
  if (!current()) co_return;
  ++transfersRunning_;
  // Lowers the count on every way out of the coroutine, whether by return or exception, and wakes
  // those waiting for it. It is declared outside the try block, so the catch handlers have
  // finished, and any failure is published, before the count drops.
  struct TransferRun {
    UpdateNotifier* self;
    std::shared_ptr<bool> alive;
    ~TransferRun() {
      if (!*alive) return;
      --self->transfersRunning_;
      self->wakeWaiters();
    }
  } run{this, alive};
  try {
    for (int attempt = retry;; ++attempt) {
      if (attempt > retry) {
        UpdateState again = with(UpdateStatus::downloading);
        again.progress = 0.0;
        setState(std::move(again));
      }
      auto downloading = service_->downloadInstaller(manifest, [this, current](double fraction) {
        // Progress can still be reported after a cancel; without this test it would write a
        // fraction into a state that has moved on.
        if (!current() || state().status != UpdateStatus::downloading) return;
        UpdateState next = state();
        next.progress = fraction;
        setState(std::move(next));
      });
      const std::filesystem::path path = co_await std::move(downloading);
      if (!current()) co_return;
      auto verifying = service_->verifySha256(path, manifest.sha256ForCurrentPlatform());
      const bool verified = co_await std::move(verifying);
      if (!current()) co_return;
      std::error_code missing;
      if (verified) {
        UpdateState next = with(UpdateStatus::ready);
        next.progress = 1.0;
        next.downloadedPath = path.string();
        setState(std::move(next));
        AppLogger::info("Installer verificado y listo: " + path.string(), kUpdateTag);
        co_return;
      }
      // Only a file that has vanished is fetched again, and only once: attempt 0 continues to
      // attempt 1, where a second disappearance falls through to the failure below. A file that is
      // present with the wrong hash fails straight away.
      if (!std::filesystem::exists(path, missing) && attempt < 1) {
        AppLogger::warning("Installer desapareció de " + path.string() + " antes de verificar, re-descargando",
                           kUpdateTag);
        continue;
      }
      fail(std::string(currentL10n()->sLaVerificacionDeIntegridadFalloSha256No()));
      std::error_code removed;
      // remove() returns false both when deleting fails and when there was no file; the error code
      // is set only in the first case, which picks the text that is logged.
      if (!std::filesystem::remove(path, removed))
        AppLogger::warning("No se pudo limpiar el archivo de update corrupto: " +
                               (removed ? removed.message() : std::string("not found")),
                           kUpdateTag);
      co_return;
    }
  } catch (const UpdateDownloadCancelled&) {
    // The user's cancel already set the state.
  } catch (const OperationCancelled&) {
    throw;
  } catch (const UpdateDownloadError& error) {
    // The service's own message becomes the reason shown, while other exceptions are logged and
    // replaced by a translated general text.
    if (current()) fail(error.what());
  } catch (const std::exception& error) {
    AppLogger::error(std::string("Error descargando actualización: ") + error.what(), kUpdateTag);
    if (current()) fail(std::string(currentL10n()->sErrorAlDescargarLaActualizacion()));
  }
}

// Needs a downloaded path in the state. If that file has gone from the disk, it is downloaded
// again before the install goes on.
Task<void> UpdateNotifier::installUpdate() {
  if (!service_ || !state().downloadedPath) co_return;
  if (state().status == UpdateStatus::installing || state().status == UpdateStatus::downloading) co_return;
  auto alive = alive_;
  std::string path = *state().downloadedPath;
  std::error_code missing;
  if (!std::filesystem::exists(path, missing)) {
    AppLogger::warning("Installer no encontrado en " + path + ", re-descargando", kUpdateTag);
    // Starting from an empty state drops the path that no longer exists; the manifest is carried
    // over because downloadUpdate returns at once without one.
    UpdateState fresh;
    fresh.manifest = state().manifest;
    setState(std::move(fresh));
    auto downloading = downloadUpdate(0);
    co_await std::move(downloading);
    // The download reports its own failure or cancel through the state, so anything but ready ends
    // here with that status left in place.
    if (!*alive || !state().downloadedPath || state().status != UpdateStatus::ready) co_return;
    path = *state().downloadedPath;
  }
  const std::string expected = state().manifest ? state().manifest->sha256ForCurrentPlatform() : std::string();
  // Published before the service is called: from here on cancelDownload, dismiss, checks and
  // further downloads turn themselves away.
  setState(with(UpdateStatus::installing));
  try {
    auto installing = service_->installUpdate(path, expected);
    co_await std::move(installing);
    if (!*alive) co_return;
    UpdateState installed = with(UpdateStatus::installed);
    installed.previousVersionKept = service_->hasPreviousVersion();
    setState(std::move(installed));
    AppLogger::info("Actualización instalada, pendiente de reinicio", kUpdateTag);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const UpdateInstallError& error) {
    if (*alive) fail(error.what());
  } catch (const std::exception& error) {
    AppLogger::error(std::string("Error instalando actualización: ") + error.what(), kUpdateTag);
    if (*alive) fail(std::string(currentL10n()->sErrorAlInstalarLaActualizacion()));
  }
}

// Uses the same installing and installed statuses as an install, so the same operations are
// refused while files are put back.
Task<void> UpdateNotifier::rollBack() {
  if (!service_ || !state().previousVersionKept) co_return;
  if (state().status == UpdateStatus::installing || state().status == UpdateStatus::downloading) co_return;
  auto alive = alive_;
  setState(with(UpdateStatus::installing));
  try {
    auto rolling = service_->rollback();
    co_await std::move(rolling);
    if (!*alive) co_return;
    // The empty state forgets the manifest and the downloaded path, so installUpdate has nothing
    // to install until another download has finished.
    UpdateState back;
    back.status = UpdateStatus::installed;
    back.previousVersionKept = service_->hasPreviousVersion();
    setState(std::move(back));
    AppLogger::info("Versión anterior restaurada, pendiente de reinicio", kUpdateTag);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const std::exception& error) {
    AppLogger::error(std::string("Error volviendo a la versión anterior: ") + error.what(), kUpdateTag);
    if (*alive) fail(std::string(currentL10n()->sErrorAlInstalarLaActualizacion()));
  }
}

Task<void> UpdateNotifier::relaunch() {
  if (!service_) co_return;
  try {
    service_->relaunchApp();
  } catch (const std::exception& error) {
    AppLogger::error(std::string("Error reiniciando la app: ") + error.what(), kUpdateTag);
    fail(std::string(currentL10n()->sErrorAlReiniciarLaAplicacion()));
  }
  co_return;
}

void UpdateNotifier::dismiss() {
  // A mandatory manifest cannot be dismissed, whatever the status.
  if (state().manifest && state().manifest->mandatory()) return;
  if (state().status == UpdateStatus::installing || state().status == UpdateStatus::downloading) return;
  dialogShown_ = true;
  // The manifest and any downloaded path survive the return to idle, so a later download or
  // install can still use them.
  setState(with(UpdateStatus::idle));
}

Task<void> UpdateNotifier::cancelDownload() {
  if (!service_) co_return;
  if (state().status == UpdateStatus::installing) {
    AppLogger::info("Cancel refused: the install is replacing files", kUpdateTag);
    co_return;
  }
  if (state().status != UpdateStatus::downloading) co_return;
  // The number moves on before the service is told, so whatever the old transfer reports while it
  // is being stopped is already out of date. For a download still waiting its turn, this alone is
  // enough to end it.
  ++downloadGeneration_;
  try {
    service_->cancelDownload();
  } catch (const std::exception& error) {
    AppLogger::warning(std::string("Error cancelando descarga: ") + error.what(), kUpdateTag);
  }
  // Reached even when the service's cancel throws, so the status leaves downloading in either
  // case.
  UpdateState next = with(UpdateStatus::idle);
  next.progress = 0.0;
  next.bannerDismissed = false;
  setState(std::move(next));
  co_return;
}

void UpdateNotifier::dismissBanner() {
  UpdateState next = state();
  next.bannerDismissed = true;
  setState(std::move(next));
}

// Acts only on an interrupted download or an earlier error; any other status is left as it was.
Task<void> UpdateNotifier::resumeAfterBackground() {
  if (!service_) co_return;
  if (state().status == UpdateStatus::downloading) {
    AppLogger::info("Resuming after background: download was in progress, cancelling stale download", kUpdateTag);
    ++downloadGeneration_;
    try {
      service_->cancelDownload();
    } catch (const std::exception& error) {
      AppLogger::warning(std::string("Error cancelling stale download: ") + error.what(), kUpdateTag);
    }
    UpdateState next = with(UpdateStatus::idle);
    next.progress = 0.0;
    setState(std::move(next));
    // The check starts once the stale transfer, and the check that ran it, have ended.
    auto unwound = waitUntil([this] { return transfersRunning_ == 0 && !isChecking_; });
    co_await std::move(unwound);
    // Forced, because the status is now idle and an unforced check would do nothing with automatic
    // updates off. In that case the check still reports a new version but does not download it.
    auto checking = checkForUpdates(true);
    co_await std::move(checking);
  } else if (state().status == UpdateStatus::error) {
    AppLogger::info("Resuming after background: previous error, retrying", kUpdateTag);
    setState(with(UpdateStatus::idle));
    auto checking = checkForUpdates(true);
    co_await std::move(checking);
  }
}

const Provider<std::shared_ptr<Clock>> updateClockProvider([](Ref&) { return systemClock(); },
                                                           {.name = "updateClockProvider"});

// Gives null both when the deployment is not configured and when building the service throws;
// UpdateNotifier takes null to mean that updating is off.
const Provider<std::shared_ptr<UpdateService>> updateServiceProvider(
    [](Ref& ref) -> std::shared_ptr<UpdateService> {
      const UpdateDeployment deployment = updateDeployment();
      if (!deployment.configured()) return nullptr;
      HttpsUpdateOptions options;
      options.manifestUrl = deployment.manifestUrl;
      options.publicKeyHex = deployment.publicKeyHex;
      options.currentVersion = packageInfo().version;
      options.downloadFolder = std::filesystem::path(g_get_user_cache_dir()) / kApplicationId / "updates";
      std::error_code failed;
      // On Linux this link points to the running executable, so the install folder is the one the
      // program was started from.
      options.installFolder = std::filesystem::read_symlink("/proc/self/exe", failed).parent_path();
      options.clock = ref.watch(updateClockProvider);
      try {
        return std::make_shared<HttpsUpdateService>(std::move(options));
      } catch (const std::exception& error) {
        AppLogger::error(std::string("Updater off: ") + error.what(), kUpdateTag);
        return nullptr;
      }
    },
    {.name = "updateServiceProvider"});

const NotifierProvider<UpdateNotifier> updateProvider(
    [](Ref& ref) {
      UpdateNotifier::Dependencies dependencies;
      dependencies.service = ref.watch(updateServiceProvider);
      dependencies.clock = ref.watch(updateClockProvider);
      dependencies.connectivity = ref.watch(networkConnectivityProvider);
      ProviderContainer* container = &ref.container();
      // The function runs later, in start(), after this builder has returned, so it captures the
      // container and not `ref`.
      dependencies.readAutoUpdateSetting = [container] { return readStoredAutoUpdate(container); };
      return std::make_shared<UpdateNotifier>(std::move(dependencies));
    },
    {.name = "updateProvider"});

}  // namespace tarvex
