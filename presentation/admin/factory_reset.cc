// SPDX-License-Identifier: MIT
#include "presentation/admin/factory_reset.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/providers/container_lifetime.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "data/daos/audit_logs_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "presentation/admin/demo_data_run.h"
#include "data/providers/delete_all_data.h"
#include "network/providers/sync_server.h"
#include "network/providers/sync_settings.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
#include "presentation/settings/backup_operation.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/frame/flush_repository_layer.h"

namespace tarvex {

// Brings the device back to its first start in three stages: the administrator is confirmed, the
// destructive steps run in a fixed order, and one audit entry is written into the emptied log. The
// state follows these stages and also guards against a second run. A refusal in the first stage
// puts the earlier state back, while a failing step leaves the failed state with its error. After
// each suspension the container's lifetime is checked before the container or the state is used
// again.
FactoryReset::FactoryReset(ProviderContainer& container) : Notifier(FactoryResetState{}), container_(container) {}

Task<void> FactoryReset::run(std::string adminPassword) {
  if (state().isRunning()) co_return;  // a second press while one runs
  // The container owns this holder: once it has gone (the application closed
  // during the reset) nothing of either is touched again.
  const std::weak_ptr<const bool> open = container_.lifetime();
  // Kept so that a refusal can restore it: a reset that had failed before shows that same failure
  // again after a mistyped password.
  const FactoryResetState before = state();
  setState(FactoryResetState{.phase = FactoryResetState::Phase::running, .error = std::nullopt});
  std::optional<UserViewModel> admin;
  try {
    auto confirming = confirmAdministrator(container_, std::move(adminPassword));
    co_await std::move(confirming);
    throwIfClosed(open);
    refuseWhileTerminalsConnected(container_);
    // Remembered now because the steps below sign the user out and delete the row, yet the audit
    // entry needs the name and role.
    admin = container_.read(authProvider);
  } catch (...) {
    // Comes before setState because a closed container has taken this holder with it.
    throwIfClosed(open);
    setState(before);
    throw;
  }
  std::exception_ptr failure;
  try {
    auto steps = resetSteps(open);
    co_await std::move(steps);
  } catch (...) {
    // Only stored here, so that the closed check below runs before either outcome changes the
    // state.
    failure = std::current_exception();
  }
  throwIfClosed(open);
  if (!failure) {
    // The reset's own entry, the only one the emptied log holds; its user row is gone.
    try {
      auto logging = container_.read(databaseProvider)
                         ->auditLogsDao()
                         .log(AuditAction::delete_, "database", std::nullopt, "Factory reset", std::nullopt,
                               admin ? std::optional<std::string>(admin->name) : std::nullopt,
                               admin ? std::optional<UserRole>(admin->role) : std::nullopt);
      co_await std::move(logging);
    } catch (const std::exception& e) {
      // The data is already wiped at this point, so an entry that can't be written is logged as a
      // warning and the reset still counts as done.
      AppLogger::warning(std::string("factory reset: audit entry not written: ") + e.what());
    }
    throwIfClosed(open);
    setState(FactoryResetState{});
    co_return;
  }
  AppException error = toAppException(failure);
  setState(FactoryResetState{.phase = FactoryResetState::Phase::failed, .error = error});
  throw error;
}

Task<void> FactoryReset::resetSteps(std::weak_ptr<const bool> open) {
  auto signingOut = container_.read(signInProvider.notifier())->logout();
  co_await std::move(signingOut);
  throwIfClosed(open);
  // Stopped before the wipe, so that the server isn't serving a database while it is being
  // emptied.
  auto stopping = container_.read(syncServerProvider.notifier())->stop();
  co_await std::move(stopping);
  throwIfClosed(open);
  container_.read(syncModeProvider.notifier())->setLocalMode();
  // Follows the change to local mode, so that repositories built after the flush find the new
  // mode.
  flushRepositoryLayer(container_);
  auto wiping = deleteAllData(container_);
  co_await std::move(wiping);
  throwIfClosed(open);
  // Invalidated after the wipe; done earlier, a new read could bring back the old values.
  container_.invalidate(syncSettingsProvider);
  container_.invalidate(currenciesStreamProvider);
}

const NotifierProvider<FactoryReset> factoryResetProvider(
    [](Ref& ref) { return std::make_shared<FactoryReset>(ref.container()); }, {.name = "factoryResetProvider"});

}  // namespace tarvex
