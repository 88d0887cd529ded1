// SPDX-License-Identifier: MIT
#pragma once
// A device on its own database file and user folders, with the sign-in state
// to set: the users and profile screens' logic over the real repositories.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/daos/users_dao.h"
#include "data/tables/users.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

// Builds a provider container whose database, preferences store and application support folder all
// lie under one temporary folder, so real repositories can run against it. Rows written by the
// user helpers go straight through the DAO, while the sign-in helper only sets the auth state and
// needs no row. The folder is declared first because the database path is taken from it, and
// members are destroyed in reverse order, so the folder outlives both the database and the
// container.
class UsersPresentationFixture {
 public:
  UsersPresentationFixture() {
    setDefaultLocaleName("es");
    const std::string support = (folder.path() / "support").string();
    // The preferences override captures this, which holds because the fixture can be neither
    // copied (it owns a unique_ptr) nor moved (it declares a destructor).
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([this](Ref) { return PreferencesStore::open(folder.path() / "prefs"); }),
        userFoldersProvider.overrideWithValue(UserFolders{.applicationSupport = support, .documents = std::nullopt,
                                                          .temporary = std::nullopt})});
  }
  ~UsersPresentationFixture() {
    // The container goes first, so that nothing it holds is still using the database when that is
    // closed.
    container.reset();
    runUntilComplete(database->close());
  }

  /// A user row with the password "secret".
  std::string addUser(const std::string& id, UserRole role, const std::string& name = "") {
    runUntilComplete(database->usersDao().createUser(
        UsersCompanion{.id = id, .name = name.empty() ? id : name, .password = std::string("secret"), .role = role}, {}));
    return id;
  }
  void signIn(const std::string& id, UserRole role) {
    // The name in the auth state is the id, even when addUser stored another name.
    container->read(authProvider.notifier())->setSignedInUser(UserViewModel{.id = id, .name = id, .role = role});
  }
  std::optional<User> user(const std::string& id) { return runUntilComplete(database->usersDao().getUserById(id)); }
  std::vector<User> users() { return runUntilComplete(database->usersDao().getUsers()); }

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace tarvex::testing
