// SPDX-License-Identifier: MIT
#include "presentation/admin/demo_data_run.h"

#include <exception>
#include <memory>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/platform/user_folders.h"
#include "core/providers/container_lifetime.h"
#include "core/providers/provider_container.h"
#include "core/security/password_generator.h"
#include "data/demo/demo_generator.h"
#include "data/demo/demo_photo_fetcher.h"
#include "data/providers/audit_service.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/admin/demo_photo_settings.h"
#include "presentation/auth/auth.h"
#include "presentation/settings/backup_operation.h"
#include "repositories/currencies/currency_providers.h"
#include "repositories/users/user_providers.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/users/users_repository.h"

namespace tarvex {
namespace {

// The signed-in user's modules and areas as the run left them.
Task<void> reloadSignedInUser(ProviderContainer& container) {
  // Taken before the first suspension, so it can still tell afterwards whether the container is
  // there. The two awaits below touch only the repository, which the local shared pointer keeps
  // alive; the container is used again only after throwIfClosed.
  const std::weak_ptr<const bool> open = container.lifetime();
  const std::optional<UserViewModel> user = container.read(authProvider);
  if (!user) co_return;
  std::shared_ptr<UsersRepository> users = container.read(usersRepositoryProvider);
  auto reading = users->getUserWithModules(user->id);
  const std::optional<UserWithModules> stored = co_await std::move(reading);
  // The user's row may be missing after the run; the signed-in view model then stays as it was.
  if (!stored) co_return;
  auto readingAreas = users->getAreasForUser(user->id);
  const std::vector<Area> areas = co_await std::move(readingAreas);
  throwIfClosed(open);
  std::vector<std::string> areaIds;
  for (const Area& area : areas) areaIds.push_back(area.id);
  container.read(signInProvider.notifier())->updateUser(UserViewModel::fromUser(stored->user, stored->modules, areaIds));
}

}  // namespace

void refuseWhileTerminalsConnected(ProviderContainer& container) {
  // This sees only the terminals connected at this instant, so a caller that suspends afterwards
  // has to ask again before it destroys anything.
  if (!container.read(syncServerProvider.notifier())->currentClients().empty()) {
    throw AppException::custom(std::string(currentL10n()->settingsDemoTerminalsConnected()));
  }
}

DemoDataRun::DemoDataRun(ProviderContainer& container) : Notifier(DemoDataRunState{}), container_(container) {}

Task<std::optional<std::string>> DemoDataRun::run(std::string adminPassword) {
  // Nothing suspends between this check and the setState that marks the run as running, so a
  // second press finds the mark and gets no password.
  if (state().running) co_return std::nullopt;
  // The container owns this holder: once it has gone (the application closed
  // during the run) nothing of either is touched again.
  const std::weak_ptr<const bool> open = container_.lifetime();
  setState(DemoDataRunState{.running = true, .error = std::nullopt});
  // The handler only stores the exception, so success and failure both pass the closed check below
  // before the state is touched.
  std::exception_ptr failure;
  std::string password;
  try {
    auto running = runChecked(std::move(adminPassword), open);
    password = co_await std::move(running);
  } catch (...) {
    failure = std::current_exception();
  }
  throwIfClosed(open);
  if (!failure) {
    // The default state clears an earlier run's error. The password leaves through the return
    // value alone and is not put in the state.
    setState(DemoDataRunState{});
    co_return password;
  }
  AppException error = toAppException(failure);
  // Refusals from the checks arrive here as well as real failures. The error goes to whoever
  // watches the state and is also raised to the caller; running turns false so that another run
  // can start.
  setState(DemoDataRunState{.running = false, .error = error});
  throw error;
}

Task<std::string> DemoDataRun::runChecked(std::string adminPassword, std::weak_ptr<const bool> open) {
  // A client's database is a replica of the server's: refused before anything else.
  const SyncOperationMode mode = container_.read(syncModeProvider);
  // The mode is read once, and the same value later tells generateDemoShop whether this is a
  // server. A client is refused before the password is even looked at.
  if (mode == SyncOperationMode::client) {
    throw AppException::custom(std::string(currentL10n()->settingsDemoRefusedOnClient()));
  }
  auto confirming = confirmAdministrator(container_, std::move(adminPassword));
  co_await std::move(confirming);
  throwIfClosed(open);
  // Asked after the password check, because that suspends and a terminal may connect meanwhile.
  refuseWhileTerminalsConnected(container_);
  // Reached only when all the checks have passed, so a refused run leaves this setting alone.
  container_.read(autoSeedEnabledProvider.notifier())->enable();

  // The café's days end at the database's "now", the time its new rows are stamped with.
  std::shared_ptr<AppDatabase> database = container_.read(databaseProvider);
  // The seed is a constant, while the password source is called once for each run that gets this
  // far.
  DemoRunOptions options{.now = database->stamps().now(), .seed = 20260512,
                         .password = container_.read(demoPasswordSourceProvider)(), .photos = {},
                         .avatarFolder = std::nullopt};
  // Without an application support folder avatarFolder stays unset.
  if (const auto support = container_.read(userFoldersProvider).applicationSupport) {
    options.avatarFolder = std::filesystem::path(*support) / "avatars";
  }
  // Fetched before the transaction opens; nothing fetched leaves the generated pictures.
  const DemoPhotoSettings photoSettings = container_.read(demoPhotoSettingsProvider);
  if (photoSettings.sources) {
    auto fetching = demo::fetchDemoPhotos(
        {.sources = *photoSettings.sources, .get = photoSettings.get, .clock = photoSettings.clock});
    options.photos = co_await std::move(fetching);
    // The fetch can take long enough for the application to close, so the container is checked
    // before it is read again.
    throwIfClosed(open);
    refuseWhileTerminalsConnected(container_);  // one may have connected while the pictures came
  }
  // Copied now because options is moved into the generator below and its password can't be read
  // after that.
  std::string password = options.password;
  std::exception_ptr failure;
  try {
    // The local shared pointer keeps the database alive while the generator works on it by
    // reference. The last argument is true only in server mode.
    auto generating = generateDemoShop(*database, std::move(options), mode == SyncOperationMode::server);
    co_await std::move(generating);
  } catch (...) {
    failure = std::current_exception();
  }
  throwIfClosed(open);
  // Whatever the generator raised is wrapped as unknown, whereas errors from the checks above
  // leave this method as they were thrown.
  if (failure) throw AppException::unknown(failure);
  container_.invalidate(currenciesStreamProvider);
  // Written after the generation, which wipes everything but the users: an earlier entry would be
  // lost with the old log.
  auto auditing = container_.read(auditServiceProvider)->log(AuditAction::importData, "demoData", "Demo data generated");
  co_await std::move(auditing);
  throwIfClosed(open);
  auto reloading = reloadSignedInUser(container_);
  co_await std::move(reloading);
  // No closed check is needed after the reload, since only a local string is used from here.
  co_return password;
}

// The holder keeps a plain reference to the container that owns it, so it must not be used beyond
// that container's life.
const NotifierProvider<DemoDataRun> demoDataRunProvider(
    [](Ref& ref) { return std::make_shared<DemoDataRun>(ref.container()); }, {.name = "demoDataRunProvider"});

// The provided value is a function and not a password, so a value kept by the container still
// yields a new password at each call.
const Provider<std::function<std::string()>> demoPasswordSourceProvider(
    [](Ref&) { return std::function<std::string()>([] { return generatePassword(12); }); },
    {.name = "demoPasswordSourceProvider"});

}  // namespace tarvex
