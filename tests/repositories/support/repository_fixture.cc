// SPDX-License-Identifier: MIT
#include "repositories/support/repository_fixture.h"

#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/tables/users.h"
#include "network/sync/sync_interceptor.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

// Wires a database file, a recording interceptor and a provider container together, and tears them
// down in a fixed order. The interceptor gets the user's role from the container, so sign-in
// changes take effect at its next lookup.
RepositoryFixture::RepositoryFixture()
    : database(std::make_shared<AppDatabase>(
          AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false})) {
  interceptor = std::make_shared<RecordingSyncInterceptor>([this]() -> std::optional<UserRole> {
    // The interceptor is created before the container it reads from; until that exists, there is
    // no role.
    if (!container) return std::nullopt;
    const std::optional<UserViewModel> user = container->read(authProvider);
    return user ? std::optional<UserRole>(user->role) : std::nullopt;
  });
  container = std::make_unique<ProviderContainer>(std::vector<Override>{
      databaseProvider.overrideWithValue(database),
      syncInterceptorProvider.overrideWithValue(interceptor),
  });
}

RepositoryFixture::~RepositoryFixture() {
  // The container goes first, so its providers are gone before the database they use is closed.
  container.reset();
  runUntilComplete(database->close());
}

void RepositoryFixture::signIn(UserRole role, std::string id, std::string name) {
  // Sets only the sign-in state; addUser() is what inserts a row.
  container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = std::move(id), .name = std::move(name), .role = role});
}

void RepositoryFixture::signOut() { container->read(authProvider.notifier())->setSignedInUser(std::nullopt); }

std::string RepositoryFixture::addUser(std::string id, UserRole role) {
  runUntilComplete(database->users().insert(UsersCompanion::insert(id, "secret", {.id = id, .role = role})));
  return id;
}

}  // namespace tarvex::testing
