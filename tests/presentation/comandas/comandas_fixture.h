// SPDX-License-Identifier: MIT
#pragma once
// A terminal in local mode on its own database file, with two preparation
// areas, a few products, an open cart with its pre-sale and an open working
// turn: the kitchen orders of the board, the history and the ready
// notifications are made here directly in the database.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/daos/app_settings_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/tables/areas.h"
#include "data/tables/cart_instances.h"
#include "data/tables/pre_sales.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex::testing {

// Builds a small working business in a temporary database and serves it through a
// ProviderContainer whose database provider points at that same database. The constructor inserts
// rows under fixed ids, and addComanda relies on two of them, "presale" and "turn", for the orders
// it makes. Database calls are asynchronous, so the helpers that make them wait in
// runUntilComplete and a test sees the effect on its next line. The sign-in helpers only set the
// user held by the auth notifier; no password is checked.
class ComandasFixture {
 public:
  explicit ComandasFixture(std::vector<Override> extra = {}, bool openTurn = true) {
    setDefaultLocaleName("en");
    // The database member already exists here, because default member initialisers run before the
    // constructor body.
    std::vector<Override> overrides{databaseProvider.overrideWithValue(database)};
    for (Override& o : extra) overrides.push_back(std::move(o));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    for (const char* id : {"ana", "leo", "sol"}) {
      runUntilComplete(database->users().insert(UsersCompanion::insert(id, "secret", {.id = std::string(id)})));
    }
    // The parameter hides the method of the same name, so a plain openTurn() would try to call a
    // bool and not compile.
    if (openTurn) this->openTurn();
    runUntilComplete(database->areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
    runUntilComplete(database->areas().insert(AreasCompanion::insert("Barra", {.id = std::string("bar")})));
    for (const char* id : {"burger", "fries", "cola"}) {
      runUntilComplete(database->products().insert(ProductsCompanion::insert(id, {.id = std::string(id)})));
    }
    // The cart goes in before the pre-sale, which refers to it by the id "cart".
    runUntilComplete(database->cartInstances().insert(
        CartInstancesCompanion::insert("ana", "Mesa 12", {.id = std::string("cart")})));
    runUntilComplete(database->preSales().insert(
        PreSalesCompanion::insert(PreSaleStatus::active, {.id = std::string("presale"),
                                                          .cartInstanceId = std::string("cart")})));
  }
  ~ComandasFixture() {
    // The container goes first, so what its providers hold is released before the database closes.
    container.reset();
    runUntilComplete(database->close());
    setDefaultLocaleName("es");
  }

  // The default start time is taken anew at each call. The id is fixed, so call this only on a
  // fixture built with openTurn false; otherwise the same id is inserted twice.
  void openTurn(DateTime startTime = DateTime::now()) {
    runUntilComplete(database->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", startTime, 0.0, {.id = std::string("turn")})));
  }
  /// The language setting ("locale") of the business.
  void useLanguage(const std::string& language) {
    runUntilComplete(database->appSettingsDao().set("locale", language));
  }
  void signIn(const std::string& id, UserRole role, std::vector<std::string> areaIds = {}) {
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = id, .name = id, .role = role, .areaIds = std::move(areaIds)});
  }
  void signOut() { container->read(authProvider.notifier())->setSignedInUser(std::nullopt); }

  /// A kitchen order of the open cart in `area` holding one line per product.
  std::string addComanda(const std::string& area, const std::vector<std::string>& products, ComandaStatus status,
                         CreateComandaOptions options = {}) {
    std::vector<ComandaItemInput> items;
    // Each entry becomes its own line of quantity 2, so {"cola", "cola"} gives two lines, not one
    // of 4.
    for (const std::string& product : products) items.push_back(ComandaItemInput{.productId = product, .quantity = 2});
    return runUntilComplete(
        database->comandasDao().createComanda(area, items, "presale", status, "turn", std::move(options)));
  }
  void setStatus(const std::string& id, ComandaStatus status) {
    runUntilComplete(database->comandasDao().updateComandaStatus(id, status, /*force=*/true));
  }
  // The lookup is dereferenced unchecked, so the id must belong to an existing order.
  ComandaStatus statusOf(const std::string& id) {
    return runUntilComplete(database->comandasDao().getComandaById(id))->status;
  }

  // Declared before the database, whose initialiser needs the path; members are destroyed in
  // reverse, so the folder outlives the database object.
  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
};

}  // namespace tarvex::testing
