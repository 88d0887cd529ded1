// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/providers/provider_container.h"
#include "data/daos/products_dao.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/providers/database_providers.h"

namespace tarvex {
namespace {

// Database access objects are handed out by providers but belong to the database itself. The tests
// replace databaseProvider with a database in a temporary folder and read the others through the
// container. Repeated reads must give the same object, and a pointer obtained this way must keep
// the whole database alive.
TEST(DatabaseProviders, DatabaseAndItsDaosAreTheSameObjectsOnEveryRead) {
  testing::TemporaryFolder folder;
  auto database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  ProviderContainer container({databaseProvider.overrideWithValue(database)});

  EXPECT_EQ(container.read(databaseProvider), database);
  EXPECT_EQ(container.read(databaseProvider), database);

  // Nobody listens: each read builds the provider anew and disposes it, yet
  // it hands out the database's own object every time.
  ProductsDao* first = container.read(productsDaoProvider).get();
  ProductsDao* second = container.read(productsDaoProvider).get();
  EXPECT_EQ(first, &database->productsDao());
  EXPECT_EQ(second, first);
  EXPECT_EQ(container.read(usersDaoProvider).get(), &database->usersDao());
}

// When the inner block ends, the local database pointer and the container are gone, so the DAO
// pointer must share ownership of the database.
TEST(DatabaseProviders, AHeldDaoKeepsItsDatabaseAlive) {
  testing::TemporaryFolder folder;
  std::shared_ptr<ProductsDao> dao;
  std::weak_ptr<AppDatabase> watched;
  {
    auto database = std::make_shared<AppDatabase>(
        AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
    // A weak pointer observes the database without prolonging its life, which would make the check
    // below meaningless.
    watched = database;
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    dao = container.read(productsDaoProvider);
  }
  EXPECT_FALSE(watched.expired());
  EXPECT_EQ(&dao->attachedDatabase(), watched.lock().get());
}

}  // namespace
}  // namespace tarvex
