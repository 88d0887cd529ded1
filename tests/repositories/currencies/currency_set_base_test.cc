// SPDX-License-Identifier: MIT
// Making a currency the base with the process's own interceptor: the flags,
// the rate, the audit entries and (on a server) the change-log rows commit
// together, or nothing changes.
#include <gtest/gtest.h>

#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/tables/users.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Changes the base currency against a database file with an administrator signed in, and checks
// that currencies, audit entries and change-log rows move as one. The constructor stores the user,
// signs them in and seeds four currencies, two of them marked as base. setBase() turns a failed
// result into an exception, while currencies() condenses the table into one string, so a whole
// state can be compared before and after. Failures are provoked by an unknown id and by a trigger
// that stops audit inserts.
class CurrencySetBaseTest : public ::testing::Test {
 public:
  CurrencySetBaseTest() {
    const std::filesystem::path prefs = folder.path() / "prefs";
    // The providers are pointed at this test's own database and preferences folder before anything
    // is read from them.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })});
    // The user row is stored under the same id that is signed in next, so the session matches a
    // real user.
    runUntilComplete(database->users().insert(UsersCompanion::insert(
        "ana", PasswordHasher::hash("secret"), {.id = std::string("u-ana"), .role = UserRole::admin})));
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
    // Two bases, as an older write could leave them, and two secondaries.
    exec("INSERT INTO currencies (id, code, name, exchange_rate, symbol, is_base) VALUES "
         "('usd', 'USD', 'Dólar', 1, '$', 1), ('cup', 'CUP', 'Peso', 0.0025, '$', 0), "
         "('eur', 'EUR', 'Euro', 1.08, '€', 0), ('old', 'VES', 'Bolívar', 0.5, 'Bs', 1)");
  }
  ~CurrencySetBaseTest() override {
    // The container goes first, so that what it holds of the database is released before the
    // database is closed.
    container.reset();
    runUntilComplete(database->close());
  }

  void exec(const std::string& sql) { runUntilComplete(database->customStatement(sql)); }
  std::string text(const std::string& sql) {
    // The cast lets numbers and counts come back as text too, which the std::get below relies on.
    const auto rows = runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    // No row and a NULL both become an empty string, so the two cannot be told apart here.
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  // Gives each currency as code:rate:flag in code order, for example "CUP:0.0025:0"; the inner
  // query sorts the rows before they are joined.
  std::string currencies() {
    return text("SELECT group_concat(code || ':' || exchange_rate || ':' || is_base, ' ') FROM "
                "(SELECT * FROM currencies ORDER BY code)");
  }
  void setBase(const std::string& id) {
    auto setting = container->read(currencyRepositoryProvider)->setBase(id);
    throwIfFailed(runUntilComplete(std::move(setting)));
  }

  // Declared before the database, whose path is built from it, and so also destroyed after it.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(CurrencySetBaseTest, TheChosenCurrencyBecomesTheOneBaseAndTheOldBasesKeepTheirRates) {
  // Change-log rows are expected only on a server, so the mode is set before the base changes.
  container->read(syncModeProvider.notifier())->setServerMode();
  setBase("eur");
  // EUR goes from 1.08 to 1.0 as the new base, USD and VES lose the flag but keep 1 and 0.5, and
  // CUP is untouched.
  EXPECT_EQ(currencies(), "CUP:0.0025:0 EUR:1.0:1 USD:1.0:0 VES:0.5:0");
  // The three changed rows reach the other terminals; the untouched one does not.
  EXPECT_EQ(text("SELECT group_concat(entity_id, ' ') FROM (SELECT entity_id FROM sync_logs "
                 "WHERE entity_type = 'currency' ORDER BY id)"),
            "usd old eur");
  EXPECT_EQ(text("SELECT COUNT(*) FROM audit_logs WHERE entity_type = 'currency'"), "3");
}

TEST_F(CurrencySetBaseTest, AFailureChangesNothing) {
  const std::string before = currencies();
  // The same failures are tried in both modes, since a server has change-log rows to undo as well.
  for (const SyncOperationMode mode : {SyncOperationMode::local, SyncOperationMode::server}) {
    SCOPED_TRACE(std::string(nameOf(mode)));
    auto modes = container->read(syncModeProvider.notifier());
    mode == SyncOperationMode::server ? modes->setServerMode() : modes->setLocalMode();
    // An unknown id is refused with a message naming it, before or without any lasting change to
    // the flags.
    EXPECT_EQ(failureOf([&] { setBase("nope"); }), "No currency with id nope");
    EXPECT_EQ(currencies(), before);

    // Every audit insert now aborts, so a valid change fails partway and whatever it had written
    // must be undone.
    exec("CREATE TRIGGER audit_down BEFORE INSERT ON audit_logs BEGIN SELECT RAISE(ABORT, 'audit log full'); END");
    EXPECT_NE(failureOf([&] { setBase("cup"); }).find("audit log full"), std::string::npos);
    // Removed again so that the second pass can create a trigger of the same name.
    exec("DROP TRIGGER audit_down");
    EXPECT_EQ(currencies(), before);
    EXPECT_EQ(text("SELECT COUNT(*) FROM sync_logs"), "0");
  }
}

}  // namespace
}  // namespace tarvex
