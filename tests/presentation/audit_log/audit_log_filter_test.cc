// SPDX-License-Identifier: MIT
// The audit viewer's filter and its watched list over a real database, the
// figures, the user names and the exports' filter line.
#include "presentation/audit_log/audit_log_filter.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

// Drives the audit log's filter and its watched list through a ProviderContainer over an on-disk
// database. The fixture's helpers insert entries and users, listen to the list and wait for it to
// reach a given length, so a test changes a filter or adds a row and then compares ids. The filter
// lives in the container and carries over from step to step within a test. The last test needs no
// fixture: it calls the user name, description and counting functions on values built in place.
class AuditLogFilterTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The subscription ends first, then the container with its providers, and only then is the
    // database they read from closed.
    heard = {};
    container.reset();
    testing::runUntilComplete(database->close());
  }
  // An empty userId is stored as SQL NULL, so entries without a user can be written. createdAt is
  // in whole seconds, as the callers' secondsSinceEpoch() gives it.
  void entry(const std::string& id, const std::string& action, const std::string& type, std::int64_t createdAt,
             const std::string& details, const std::string& userId) {
    // The last argument names the table written, so that watched queries on it run again; the
    // "later" entry in the first test depends on this.
    testing::runUntilComplete(database->customUpdate(
        "INSERT INTO audit_logs (id, action, entity_type, details, user_id, created_at) VALUES (?, ?, ?, ?, ?, ?)",
        {id, action, type, details, userId.empty() ? sqlite::SqlValue(nullptr) : sqlite::SqlValue(userId), createdAt},
        {"audit_logs"}));
  }
  void user(const std::string& id, const std::string& name) {
    testing::runUntilComplete(database->customUpdate(
        "INSERT INTO users (id, name, password, role) VALUES (?, ?, 'pbkdf2:x', 'admin')", {id, name}, {"users"}));
  }
  // The list stays listened to for as long as heard holds the subscription. Assigning {} to heard
  // ends it, and calling watch() again starts a new one.
  void watch() {
    heard = container->listen(
        filteredAuditLogProvider, [this](const AsyncValue<std::vector<AuditLog>>& value) { latest = value; }, {}, true);
  }
  // The ids of the list once it holds `count` entries. Read, not the last
  // value heard: until the next idle a changed filter still has the previous
  // filter's list, which may have the same length.
  std::vector<std::string> idsWhen(std::size_t count) {
    testing::runUntil(
        [&] {
          latest = container->read(filteredAuditLogProvider);
          // hasValue() comes first because a value that is still loading or has failed holds no
          // list to measure.
          return latest.hasValue() && latest.value().size() == count;
        },
        testing::kDefaultTimeout, "the list never held " + std::to_string(count));
    // The ids keep the list's own order, so comparing them checks the sorting as well as the
    // selection.
    std::vector<std::string> ids;
    for (const AuditLog& row : latest.value()) ids.push_back(row.id);
    return ids;
  }
  AuditLogViewFilter& filter() { return *container->read(auditLogFilterProvider.notifier()); }

  // The order of these members matters: the database's path comes from folder and the container's
  // override takes database. They are destroyed in reverse, so the folder outlives both.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container =
      std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  AsyncValue<std::vector<AuditLog>> latest;
  Subscription heard;
};

TEST_F(AuditLogFilterTest, EachFilterNarrowsTheWatchedListAndClearAllTakesTheDatesToo) {
  user("ana", "Ana");
  user("bruno", "Bruno");
  const auto at = [](int day, int hour) { return testing::localTime(2024, 3, day, hour, 0).secondsSinceEpoch(); };
  entry("made", "create", "product", at(4, 9), "Cola", "ana");
  entry("sold", "sale", "sale", at(5, 9), "Total: 7.00", "bruno");
  entry("returned", "return_", "saleReturn", at(5, 10), "Total: 2.00", "bruno");
  // The only entry with a percent sign in its details, which the search for "%" below relies on.
  entry("wild", "update", "product", at(5, 11), "50% off", "ana");
  entry("signedIn", "login", "auth", at(6, 12), "", "ana");
  watch();
  // Newest first, from 6 March at 12:00 back to 4 March at 9:00.
  EXPECT_EQ(idsWhen(5), (std::vector<std::string>{"signedIn", "wild", "returned", "sold", "made"}));

  // "returned" has the action return_ and details without the word, so it can only be found
  // through its type, saleReturn.
  filter().setSearchQuery("SALE");
  EXPECT_EQ(idsWhen(2), (std::vector<std::string>{"returned", "sold"})) << "entity types containing it, any case";
  // Taken as an SQL wildcard, % would match all five entries.
  filter().setSearchQuery("%");
  EXPECT_EQ(idsWhen(1), (std::vector<std::string>{"wild"})) << "a typed % matches only itself";
  filter().setSearchQuery("");
  // Bruno has two entries and one of them is a sale, so a single result shows that the two filters
  // are combined, not added up.
  filter().setAction(AuditAction::sale);
  filter().setUser("bruno");
  EXPECT_EQ(idsWhen(1), (std::vector<std::string>{"sold"}));
  // Two, for the action and the user; the search text was emptied above and does not count.
  EXPECT_EQ(activeAuditLogFilters(container->read(auditLogFilterProvider)), 2);
  filter().setAction(std::nullopt);
  filter().setUser(std::nullopt);
  filter().setRange(testing::localTime(2024, 3, 6, 0, 0), testing::localTime(2024, 3, 5, 0, 0));
  EXPECT_EQ(idsWhen(0), std::vector<std::string>{}) << "a start after the end is kept, and selects nothing";
  // "sold" at 9:00 lies inside, "returned" at 10:00 falls exactly on the end, and "wild" at 11:00
  // is just outside.
  filter().setRange(testing::localTime(2024, 3, 5, 0, 0), testing::localTime(2024, 3, 5, 10, 0));
  EXPECT_EQ(idsWhen(2), (std::vector<std::string>{"returned", "sold"})) << "both bounds inclusive";
  EXPECT_EQ(activeAuditLogFilters(container->read(auditLogFilterProvider)), 0) << "the range never counts";

  filter().clearAll();
  // Equality with a default AuditLogSearch shows that the date range went too, although the active
  // count never includes it.
  EXPECT_EQ(container->read(auditLogFilterProvider), AuditLogSearch{});
  EXPECT_EQ(idsWhen(5).front(), "signedIn");
  entry("later", "delete", "tax", at(7, 8), "IVA", "ana");
  EXPECT_EQ(idsWhen(6).front(), "later") << "a new entry re-runs the query";
}

TEST_F(AuditLogFilterTest, TheFilterOutlivesTheScreenAndTheListHoldsTheHundredNewest) {
  // Times rise with i, so e149 is the newest. Every third entry, starting with e0, is a sale and
  // the others are updates.
  for (int i = 0; i < 150; ++i) entry("e" + std::to_string(i), i % 3 == 0 ? "sale" : "update", "product", 1000 + i, "", "");
  filter().setSearchQuery("x");
  watch();
  // None of the entries contains an "x", so an empty list shows the filter set before anyone was
  // listening is in force.
  EXPECT_EQ(idsWhen(0).size(), 0u);
  heard = {};  // the screen goes away; the filter stays
  EXPECT_EQ(container->read(auditLogFilterProvider).searchQuery, "x");
  filter().setSearchQuery("");
  watch();
  const std::vector<std::string> ids = idsWhen(100);
  EXPECT_EQ(ids.front(), "e149");
  EXPECT_EQ(ids.back(), "e50");
  // The figures come from the hundred listed entries, e50 to e149, not from all 150 stored. The
  // multiples of three from 51 to 147 give 33 sales, which leaves 67 updates.
  const AuditLogCounts counts = auditLogCounts(latest.value());
  EXPECT_EQ(counts, (AuditLogCounts{.all = 100, .created = 0, .updated = 67, .deleted = 0, .sales = 33, .returns = 0}));
}

TEST(AuditLogRules, UserNamesComeFromTheEntryFirstAndTheDescriptionNamesWhatIsSet) {
  const UserNames users{{"ana", "Ana"}};
  // The name recorded in the entry wins over the user's present name, so old entries keep reading
  // as they did when written.
  AuditLog stored{.userId = "ana", .userName = "Ana (old)"};
  AuditLog lookedUp{.userId = "ana"};
  // Neither a recorded name nor a known user, so the result is "-", the same as for an entry with
  // no user at all.
  AuditLog gone{.userId = "gone"};
  AuditLog nobody{};
  EXPECT_EQ(auditLogUserName(stored, users), "Ana (old)");
  EXPECT_EQ(auditLogUserName(lookedUp, users), "Ana");
  EXPECT_EQ(auditLogUserName(gone, users), "-");
  EXPECT_EQ(auditLogUserName(nobody, users), "-");

  const auto english = lookupAppLocalizations(Locale("en"));
  const auto spanish = lookupAppLocalizations(Locale("es"));
  // Designated initializers must follow the order of the declaration, which is why the end date
  // stands before the start date.
  AuditLogSearch filter{.endDate = testing::localTime(2024, 3, 31, 0, 0), .startDate = testing::localTime(2024, 3, 1, 0, 0)};
  EXPECT_EQ(auditLogFilterDescription(*english, filter, users), "Fecha: 01/03/2024 - 31/03/2024");
  EXPECT_EQ(auditLogFilterDescription(*spanish, filter, users), "Fecha: 01/03/2024 - 31/03/2024");
  filter = {.action = AuditAction::sale, .searchQuery = "cola", .userId = "ana"};
  EXPECT_EQ(auditLogFilterDescription(*english, filter, users), "Action: Sale | Usuario: Ana | Search: cola");
  EXPECT_EQ(auditLogFilterDescription(*english, filter, std::nullopt), "Action: Sale | Usuario: ana | Search: cola")
      << "while the users are not loaded, the id";
  filter = {.userId = "gone"};
  // Here the users are loaded and the id is not among them, so the user part is dropped, unlike
  // above where the list itself was absent and the raw id was shown.
  EXPECT_EQ(auditLogFilterDescription(*english, filter, users), "No filters applied");
  // A search of one space still counts as active, as does a user id that nobody has looked up;
  // with the action that makes three.
  EXPECT_EQ(activeAuditLogFilters(AuditLogSearch{.action = AuditAction::login, .searchQuery = " ", .userId = "x"}), 3);
}

}  // namespace
}  // namespace tarvex
