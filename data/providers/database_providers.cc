// SPDX-License-Identifier: MIT
#include "data/providers/database_providers.h"

#include "core/async/spawn.h"
#include "data/database/app_database.h"
#include "data/daos/app_settings_dao.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/currencies_dao.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/users_dao.h"
#include "data/daos/working_turns_dao.h"

namespace tarvex {
namespace {

// Creates the shared database and hands out its data-access objects through providers stamped from
// one template. Reading a DAO provider reads the database provider, which builds the database on
// first use, and the pointer returned counts as a reference to the whole database. When the
// database provider is disposed, a spawned task closes the database; that task takes its pointer
// by value, so the object outlives the close even if no one else holds it.
Task<void> closeAndRelease(std::shared_ptr<AppDatabase> database) { co_await database->close(); }

// The DAO shares ownership with its database (aliasing pointer).
template <class D, D& (AppDatabase::*getter)()>
Provider<std::shared_ptr<D>> daoProvider(const char* name) {
  // The getter is a template argument, so the factory lambda captures nothing and each DAO
  // provider gets its own instantiation.
  return Provider<std::shared_ptr<D>>(
      [](Ref& ref) {
        std::shared_ptr<AppDatabase> database = ref.read(databaseProvider);
        // The pointer addresses the DAO but counts references on the database: dropping the last
        // one destroys the database, never the DAO by itself.
        return std::shared_ptr<D>(database, &((*database).*getter)());
      },
      {.autoDispose = true, .name = name});
}

}  // namespace

// Not marked autoDispose, unlike the DAO providers: a database dropped between two reads would be
// closed and opened again.
const Provider<std::shared_ptr<AppDatabase>> databaseProvider(
    [](Ref& ref) {
      auto database = std::make_shared<AppDatabase>();
      // Kept alive by the closing task until its queue has run: the main
      // loop never waits for the worker.
      ref.onDispose([database] { spawn(closeAndRelease(database)); });
      // The dispose callback above holds a reference of its own, so the database is still there to
      // be closed when the provider lets go of its value.
      return database;
    },
    {.name = "databaseProvider"});

// Each definition pairs a DAO type with the getter that returns it; a getter of another type does
// not compile. The factories run at a read, not here, so these definitions open nothing.
const Provider<std::shared_ptr<AppSettingsDao>> appSettingsDaoProvider =
    daoProvider<AppSettingsDao, &AppDatabase::appSettingsDao>("appSettingsDaoProvider");
const Provider<std::shared_ptr<AuditLogsDao>> auditLogsDaoProvider =
    daoProvider<AuditLogsDao, &AppDatabase::auditLogsDao>("auditLogsDaoProvider");
const Provider<std::shared_ptr<CurrenciesDao>> currenciesDaoProvider =
    daoProvider<CurrenciesDao, &AppDatabase::currenciesDao>("currenciesDaoProvider");
const Provider<std::shared_ptr<IngredientsDao>> ingredientsDaoProvider =
    daoProvider<IngredientsDao, &AppDatabase::ingredientsDao>("ingredientsDaoProvider");
const Provider<std::shared_ptr<PayrollDao>> payrollDaoProvider =
    daoProvider<PayrollDao, &AppDatabase::payrollDao>("payrollDaoProvider");
const Provider<std::shared_ptr<ProductsDao>> productsDaoProvider =
    daoProvider<ProductsDao, &AppDatabase::productsDao>("productsDaoProvider");
const Provider<std::shared_ptr<SalesDao>> salesDaoProvider =
    daoProvider<SalesDao, &AppDatabase::salesDao>("salesDaoProvider");
const Provider<std::shared_ptr<UsersDao>> usersDaoProvider =
    daoProvider<UsersDao, &AppDatabase::usersDao>("usersDaoProvider");
const Provider<std::shared_ptr<WorkingTurnsDao>> workingTurnsDaoProvider =
    daoProvider<WorkingTurnsDao, &AppDatabase::workingTurnsDao>("workingTurnsDaoProvider");

}  // namespace tarvex
