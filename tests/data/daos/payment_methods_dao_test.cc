// SPDX-License-Identifier: MIT
// Payment methods over a real database file: seeding the built-in methods,
// merging methods that share a label (their sales follow), the lists and the
// row writes of the screens and of the sync paths.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/daos/payment_methods_dao.h"
#include "data/daos/sync_logs_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/sales.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "data/validation/invalid_data_exception.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Exercises the payment-method DAO on a database opened anew for each test, since gtest builds a
// fresh fixture object every time. Rows mostly go in through the DAO, while a sale needs a user
// and a working turn, which the helper stores on demand. The calls are asynchronous, and
// runUntilComplete drives one to its end before the next begins, so the steps of a test run
// strictly in order. Results are read back as rows through the DAO or as raw SQL, which also shows
// columns and tables that the DAO does not return.
class PaymentMethodsDaoTest : public ::testing::Test {
 protected:
  PaymentMethodsDao& methods() { return db->paymentMethodsDao(); }

  // Reads the first column of the first row. A query without rows throws from at(0), and NULL
  // becomes the word "NULL", so an empty group_concat shows up as a readable mismatch. A column
  // that is not text makes std::get throw.
  std::string text(const std::string& sql, std::vector<sqlite::SqlValue> args = {}) {
    const auto rows = runUntilComplete(db->customSelect(sql, std::move(args)));
    const auto& value = rows.at(0).at(0);
    return sqlite::isNull(value) ? "NULL" : std::get<std::string>(value);
  }
  // Needs an integer in the first column; NULL is not handled here as it is in text and would
  // throw. It also serves to read a rowid, not just counts.
  std::int64_t count(const std::string& sql, std::vector<sqlite::SqlValue> args = {}) {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect(sql, std::move(args))).at(0).at(0));
  }
  // Keeps the order of the list, so comparing labels checks the sorting as well as the membership.
  std::vector<std::string> labels(const std::vector<PaymentMethod>& list) {
    std::vector<std::string> out;
    for (const PaymentMethod& method : list) out.push_back(method.label);
    return out;
  }

  // Takes the creation time as whole seconds since the epoch, which lets a test decide ties
  // between equal sort orders.
  void addMethod(const std::string& id, const std::string& label, std::int64_t sortOrder, std::int64_t createdAt) {
    runUntilComplete(methods().createPaymentMethod(PaymentMethodsCompanion::insert(
        label, {.id = id, .sortOrder = sortOrder, .createdAt = DateTime::fromSeconds(createdAt)})));
  }
  void addSale(const std::string& id, const std::string& paymentMethod) {
    // The user and the turn are stored with the first sale and skipped afterwards, because their
    // fixed ids can be inserted once. The user comes first, as the turn names it.
    if (count("SELECT COUNT(*) FROM working_turns") == 0) {
      runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
      runUntilComplete(db->workingTurns().insert(
          WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    }
    // The sale refers to its method by id, not by label, which is why a merge has to rewrite
    // sales.
    runUntilComplete(
        db->sales().insert(SalesCompanion::insert(10.0, 10.0, 0.0, "turn", {.id = id, .paymentMethod = paymentMethod})));
  }

  // Members are built in this order and destroyed in reverse, so the database closes before the
  // fixture it came from goes away.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(PaymentMethodsDaoTest, SeedingAnEmptyTableCreatesTheFourBuiltInMethodsOnce) {
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  runUntilComplete(methods().seedDefaults());
  const auto seeded = runUntilComplete(methods().getAllPaymentMethods());
  // An assertion that stops the test, because the loop below indexes the four expected entries by
  // the size of this list.
  ASSERT_EQ(labels(seeded), (std::vector<std::string>{"Efectivo", "Tarjeta", "Transferencia", "Cuenta casa"}));

  struct Expected {
    std::int64_t iconCode;
    std::int64_t colorValue;
    bool requiresEvidence;
  };
  const Expected expected[] = {
      {62054, 4283215696, false}, {61327, 4280391411, true}, {60978, 4294940672, true}, {58136, 4286141768, false}};
  for (std::size_t i = 0; i < seeded.size(); ++i) {
    const PaymentMethod& method = seeded[i];
    SCOPED_TRACE(method.label);
    EXPECT_EQ(method.sortOrder, static_cast<std::int64_t>(i));
    EXPECT_EQ(method.iconCode, expected[i].iconCode);
    EXPECT_EQ(method.colorValue, expected[i].colorValue);
    EXPECT_EQ(method.requiresEvidence, expected[i].requiresEvidence);
    EXPECT_TRUE(method.isBuiltIn);
    EXPECT_TRUE(method.active);
    // The text form of a version 4 UUID: groups of 8, 4, 4, 4 and 12 digits with four hyphens make
    // 36 characters, and the version digit opens the third group at index 8 + 1 + 4 + 1 = 14.
    EXPECT_EQ(method.id.size(), 36u);
    EXPECT_EQ(method.id[14], '4');
    EXPECT_GE(method.createdAt.secondsSinceEpoch(), before);
    // The four rows share one creation time, so the sort orders 0 to 3 are what tells their places
    // apart.
    EXPECT_EQ(method.createdAt, seeded[0].createdAt);
    EXPECT_FALSE(method.updatedAt.has_value());
  }

  runUntilComplete(methods().seedDefaults());
  // Whole rows are compared, ids included, so a second seeding that deleted and recreated the
  // methods would fail here too.
  EXPECT_EQ(runUntilComplete(methods().getAllPaymentMethods()), seeded);
}

TEST_F(PaymentMethodsDaoTest, SeedingMatchesExactLabelsAndNeverChangesARowWithABuiltInLabel) {
  runUntilComplete(methods().createPaymentMethod(PaymentMethodsCompanion::insert(
      "Efectivo", {.id = std::string("cash"), .iconCode = 1, .active = false, .sortOrder = 9})));
  // Differs from the built-in label in case alone, so it does not stand in for "Tarjeta" and
  // seeding still adds that one.
  addMethod("lower", "tarjeta", 1, 100);
  runUntilComplete(methods().seedDefaults());

  // Two rows were there and "Efectivo" counts as present, so three are added: 2 + 3 = 5.
  EXPECT_EQ(count("SELECT COUNT(*) FROM payment_methods"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payment_methods WHERE label = 'Tarjeta' AND is_built_in = 1"), 1);
  const PaymentMethod cash = runUntilComplete(methods().getPaymentMethodById("cash")).value();
  EXPECT_EQ(cash.iconCode, 1);
  EXPECT_FALSE(cash.active);
  EXPECT_FALSE(cash.isBuiltIn);
  EXPECT_EQ(cash.sortOrder, 9);
}

TEST_F(PaymentMethodsDaoTest, MethodsSharingALabelAreMergedIntoTheFirstBySortOrderThenCreation) {
  // The loser is stored first and has the older creation time, 100 against 200, so cash-0 can win
  // by its sort order alone.
  addMethod("cash-5", "Efectivo", 5, 100);
  addMethod("cash-0", "Efectivo", 0, 200);
  // Equal sort orders of 2 leave the choice to the creation time: 100 comes before 300, so
  // wire-early stays.
  addMethod("wire-late", "Transferencia", 2, 300);
  addMethod("wire-early", "Transferencia", 2, 100);
  // The oldest of the three, so it would win if case were ignored. It survives as a method of its
  // own instead.
  addMethod("wire-lower", "transferencia", 2, 50);
  addMethod("card", "Tarjeta", 1, 100);
  addSale("s1", "cash-5");
  addSale("s2", "cash-0");
  addSale("s3", "wire-late");
  addSale("s4", "card");

  runUntilComplete(methods().deduplicateByLabel());

  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM payment_methods ORDER BY id)"),
            "card,cash-0,wire-early,wire-lower");
  // Sales s1 and s3 moved to the surviving ids; s2 and s4 already named a survivor and keep it.
  EXPECT_EQ(text("SELECT group_concat(payment_method) FROM (SELECT payment_method FROM sales ORDER BY id)"),
            "cash-0,cash-0,wire-early,card");
}

TEST_F(PaymentMethodsDaoTest, MergingAnnouncesThePaymentMethodsButNotTheSales) {
  addMethod("a", "Efectivo", 0, 100);
  addMethod("b", "Efectivo", 1, 100);
  addSale("s1", "b");
  std::vector<std::string> heard;
  // Listening starts after the setup writes, so what is heard comes from the merge.
  auto listening = db->tableUpdates().listen({"sales", "payment_methods"}, [&](const TableSet& changed) {
    for (const std::string& table : changed) heard.push_back(table);
  });
  runUntilComplete(methods().deduplicateByLabel());
  // The exact list also rules out a second announcement. A listener on sales alone is not woken by
  // a merge, although the next check shows that the sale was rewritten.
  EXPECT_EQ(heard, std::vector<std::string>{"payment_methods"});
  EXPECT_EQ(text("SELECT payment_method FROM sales"), "a");
}

TEST_F(PaymentMethodsDaoTest, AMergeRestartsTheChangeLogSoTerminalsResynchroniseInFull) {
  // The merge deletes rows and repoints sales outside the change log: a
  // terminal catching up by delta would keep the deleted method.
  runUntilComplete(db->syncLogsDao().append("update", std::string("x"), "product", "update", "{}"));
  // No payment method exists yet, so there is nothing to merge and the log must be left as it is.
  runUntilComplete(methods().deduplicateByLabel());
  EXPECT_EQ(count("SELECT count(*) FROM sync_logs"), 1) << "nothing merged, the log stays";

  addMethod("a", "Efectivo", 0, 100);
  addMethod("b", "Efectivo", 1, 100);
  runUntilComplete(methods().deduplicateByLabel());
  EXPECT_EQ(count("SELECT count(*) FROM sync_logs"), 0);
  // The first entry took number 1, the merge uses up 2 and this entry gets 3. An answer of 2 would
  // follow 1 directly and hide the merge from a terminal.
  EXPECT_EQ(runUntilComplete(db->syncLogsDao().append("update", std::string("y"), "product", "update", "{}")), 3)
      << "one sequence number skipped, so a cursor at 1 sees a gap";
}

TEST_F(PaymentMethodsDaoTest, TheActiveListDropsAMethodOnceItIsDeactivated) {
  runUntilComplete(methods().seedDefaults());
  const std::string card = text("SELECT id FROM payment_methods WHERE label = 'Tarjeta'");
  std::vector<std::vector<std::string>> seen;
  Subscription watch = methods().watchActivePaymentMethods().listen(
      [&](const std::vector<PaymentMethod>& list) { seen.push_back(labels(list)); });
  // The first list must arrive before the update, otherwise it could already lack the card method.
  testing::runUntil([&] { return seen.size() == 1; }, testing::kDefaultTimeout, "first list");
  // The unchanged label is passed along because an update without a label is refused.
  runUntilComplete(methods().updatePaymentMethod({.id = card, .label = std::string("Tarjeta"), .active = false}));
  testing::runUntil([&] { return seen.size() == 2; }, testing::kDefaultTimeout, "list after deactivation");

  EXPECT_EQ(seen[0], (std::vector<std::string>{"Efectivo", "Tarjeta", "Transferencia", "Cuenta casa"}));
  EXPECT_EQ(seen[1], (std::vector<std::string>{"Efectivo", "Transferencia", "Cuenta casa"}));
  // Deactivating hides the method from the active list but keeps its row.
  EXPECT_EQ(labels(runUntilComplete(methods().getAllPaymentMethods())).size(), 4u);
}

TEST_F(PaymentMethodsDaoTest, CreateUpdateAndDeleteOfTheScreens) {
  const std::string id = runUntilComplete(methods().createPaymentMethod(PaymentMethodsCompanion::insert("Vale")));
  EXPECT_EQ(id.size(), 36u);
  const PaymentMethod created = runUntilComplete(methods().getPaymentMethodById(id)).value();
  EXPECT_EQ(created.iconCode, 58825);
  EXPECT_EQ(created.colorValue, 4288585374);
  EXPECT_FALSE(created.requiresEvidence);
  EXPECT_FALSE(created.isBuiltIn);
  EXPECT_TRUE(created.active);
  // Sets values that differ from the defaults, so an update that reset the columns it was not
  // given would be noticed. No WHERE is needed with a single row.
  runUntilComplete(db->customStatement("UPDATE payment_methods SET created_at = 100, sort_order = 7, active = 0"));

  // An update names the columns it changes; the others, dates included, stay.
  EXPECT_TRUE(runUntilComplete(methods().updatePaymentMethod({.id = id, .label = std::string("Vale regalo")})));
  const PaymentMethod updated = runUntilComplete(methods().getPaymentMethodById(id)).value();
  EXPECT_EQ(updated.label, "Vale regalo");
  EXPECT_EQ(updated.sortOrder, 7);
  EXPECT_FALSE(updated.active);
  EXPECT_EQ(updated.createdAt.secondsSinceEpoch(), 100);
  // An unknown id is answered with false, not with an exception.
  EXPECT_FALSE(runUntilComplete(methods().updatePaymentMethod({.id = std::string("none"), .label = std::string("X")})));

  // A missing label is invalid data for both update and create, whereas a missing id on an update
  // is an invalid argument.
  EXPECT_THROW(runUntilComplete(methods().updatePaymentMethod({.id = id, .sortOrder = 1})), InvalidDataException);
  EXPECT_THROW(runUntilComplete(methods().createPaymentMethod({.id = std::string("no-label")})), InvalidDataException);
  EXPECT_THROW(runUntilComplete(methods().updatePaymentMethod({.label = std::string("X")})), std::invalid_argument);
  EXPECT_EQ(runUntilComplete(methods().getPaymentMethodById(id))->sortOrder, 7);

  addSale("s1", id);
  EXPECT_EQ(runUntilComplete(methods().deletePaymentMethod(id)), 1);
  EXPECT_EQ(runUntilComplete(methods().deletePaymentMethod(id)), 0);
  EXPECT_EQ(runUntilComplete(methods().getPaymentMethodById(id)), std::nullopt);
  // Deleting a method does not touch its sales, so a sale can name a method that no longer exists.
  EXPECT_EQ(text("SELECT payment_method FROM sales"), id);
}

TEST_F(PaymentMethodsDaoTest, AnUpsertInsertsOrWritesTheGivenColumnsAndAnswersTheRowsRowId) {
  const std::int64_t rowid = runUntilComplete(methods().upsertPaymentMethod(PaymentMethodsCompanion::insert(
      "QR", {.id = std::string("qr"), .requiresEvidence = true, .sortOrder = 4})));
  EXPECT_EQ(rowid, count("SELECT rowid FROM payment_methods WHERE id = 'qr'"));
  addMethod("other", "Otro", 5, 100);  // moves the connection's last insert elsewhere

  // This call updates, and an SQLite update leaves the last insert rowid at that of "other". The
  // right answer therefore has to come from the row itself.
  EXPECT_EQ(runUntilComplete(methods().upsertPaymentMethod({.id = std::string("qr"), .label = std::string("QR Pago")})),
            rowid);
  const PaymentMethod stored = runUntilComplete(methods().getPaymentMethodById("qr")).value();
  EXPECT_EQ(stored.label, "QR Pago");
  EXPECT_TRUE(stored.requiresEvidence);
  EXPECT_EQ(stored.sortOrder, 4);
  EXPECT_EQ(count("SELECT COUNT(*) FROM payment_methods"), 2);
  // Unlike create, an upsert draws no id of its own, so leaving it out is refused.
  EXPECT_THROW(runUntilComplete(methods().upsertPaymentMethod(PaymentMethodsCompanion::insert("Sin id"))),
               std::invalid_argument);
}

}  // namespace
}  // namespace tarvex
