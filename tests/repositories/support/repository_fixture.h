// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <string>

#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/enums/user_role.h"
#include "repositories/support/recording_sync_interceptor.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

/// A real database file with the application's schema, a provider container
/// whose database is that file and whose interceptor records, and the
/// sign-in state to set. Closes the database on the way out.
class RepositoryFixture {
 public:
  RepositoryFixture();
  ~RepositoryFixture();

  AppDatabase& db() { return *database; }
  /// Reads a provider of the container (a repository provider, say).
  template <class P>
  auto read(const P& provider) {
    return container->read(provider);
  }
  /// Signs in a user with the role (the row must exist for writes that name it).
  void signIn(UserRole role, std::string id = "admin", std::string name = "Admin");
  void signOut();
  /// Inserts a user row and returns its id.
  std::string addUser(std::string id, UserRole role);

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database;
  std::shared_ptr<RecordingSyncInterceptor> interceptor;
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace tarvex::testing
