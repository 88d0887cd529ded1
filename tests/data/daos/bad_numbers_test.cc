// SPDX-License-Identifier: MIT
// The money and quantity fields of the writes that other terminals' commands
// reach too (purchases, waste, expenses, payroll runs and lines), fed the
// values no form should let through: each is refused with the field's own
// refusal and the database file stays byte for byte as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/daos/purchases_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "support/failure_of.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Feeds bad numbers, unknown ids and over-long texts to the DAO writes for purchases, waste,
// expenses and payroll, and demands the matching refusal each time. SetUp creates valid rows
// first, so that edits have something to change. The helpers wrap one write each and default the
// remaining arguments to valid values, which leaves a single fault per case. Every table of cases
// goes through expectRefusedUnchanged, which runs the writes in turn and compares the database
// file and its write-ahead log with copies taken beforehand.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

using testing::readFile;

// One write that has to fail, with the text that identifies its refusal.
struct BadValue {
  const char* name;
  // Held as a callable so that it runs inside expectRefusedUnchanged, after the files have been
  // copied and where its exception is caught.
  std::function<void()> write;
  std::string refusal;  // the text the write fails with, or a line of it for a text column's rule
};

// The line of the write validation's refusal for a text over its column's limit.
std::string tooLong(const std::string& field, int limit) {
  // The leading bullet is also a signal: expectRefusedUnchanged looks for such a line within the
  // message, while other refusals must match in full.
  return "\u2022 " + field + ": Must at most be " + std::to_string(limit) + " characters long.";
}

// Ana, the product "p" (stock 10) and the ingredient "i" (stock 10), one
// purchase, one waste record and one payroll run with a line.
class BadNumbersTest : public ::testing::Test {
 protected:
  // The order matters: the user, product and ingredient come first, because the purchase, waste
  // record and payroll run created after them refer to them by id. The ids returned by those
  // writes are kept for the edit helpers.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->products().insert(
        ProductsCompanion::insert("Café", {.id = std::string("p"), .unitaryPriceBuy = 1.0, .stock = 10.0})));
    runUntilComplete(db->ingredients().insert(
        IngredientsCompanion::insert("Leche", 1.0, 10.0, 0.0, UnitType::l, {.id = std::string("i")})));
    purchaseId = runUntilComplete(db->purchasesDao().createPurchase(
        {PurchaseItemInput{.productId = std::string("p"), .quantity = 2.0, .unitaryPriceBuy = 1.5}}, "ana", {}));
    mermaId = runUntilComplete(
        db->mermasDao().createMerma(StockEntityType::product, "p", MermaReason::expired, 1.0, "ana"));
    // The line gets the fixed id "line", so payrollLineAmount can address it without a lookup.
    runId = runUntilComplete(db->runInTransaction({"payroll_runs", "payroll_items"}, [](DatabaseSession& session) {
      return PayrollDao::createRunWithItemsOn(
          session, PayrollRunsCompanion::insert("ana", DateTime::fromSeconds(0), DateTime::fromSeconds(86400),
                                                PayrollStatus::draft),
          {PayrollItemsCompanion::insert("", PayrollConcept::fixedSalary, 100.0, {.id = std::string("line")})});
    }));
    // Moves the content of the write-ahead log into the main file and cuts the log to zero bytes.
    // The comparisons then start from a settled state in which nothing is waiting to be moved.
    runUntilComplete(db->customStatement("PRAGMA wal_checkpoint(TRUNCATE)"));
  }

  // Every case is refused as it says, and none leaves a trace in the file.
  void expectRefusedUnchanged(const std::vector<BadValue>& cases) {
    // Both files are needed, since in write-ahead mode a commit lands in the -wal file first and
    // the main file alone could look untouched. The copies are taken once, so a case that does
    // write something makes the cases after it fail as well.
    const std::string before = readFile(fixture.file);
    const std::string walBefore = readFile(fixture.file + "-wal");
    for (const BadValue& c : cases) {
      SCOPED_TRACE(c.name);
      const std::string failure = failureOf(c.write);
      // A column rule's message also quotes the refused values around the failing line, so only
      // that line is searched for. The other refusals are compared as a whole.
      if (c.refusal.starts_with("\u2022")) {
        EXPECT_NE(failure.find(c.refusal), std::string::npos) << failure;
      } else {
        EXPECT_EQ(failure, c.refusal);
      }
      // Compared inside EXPECT_TRUE, so a mismatch does not print the contents of two binary
      // files.
      EXPECT_TRUE(readFile(fixture.file) == before);
      EXPECT_TRUE(readFile(fixture.file + "-wal") == walBefore);
    }
  }

  // Makes a purchase with a single line. Passing no product and an ingredient id turns it into an
  // ingredient line.
  void purchase(double quantity, double price, std::optional<std::string> product = std::string("p"),
                std::optional<std::string> ingredient = std::nullopt) {
    runUntilComplete(db->purchasesDao().createPurchase(
        {PurchaseItemInput{.ingredientId = ingredient, .productId = product, .quantity = quantity,
                           .unitaryPriceBuy = price}},
        "ana", {}));
  }
  // Edits the purchase made in SetUp, replacing its lines with a single one.
  void repurchase(double quantity, double price, std::optional<std::string> product = std::string("p")) {
    runUntilComplete(db->purchasesDao().updatePurchase(
        purchaseId, {PurchaseItemInput{.productId = product, .quantity = quantity, .unitaryPriceBuy = price}},
        std::nullopt, std::nullopt));
  }
  // The default target is the product "p" with a stock of 10; a test passes another type or id to
  // reach the unknown-entity refusals.
  void waste(double quantity, StockEntityType type = StockEntityType::product, std::string id = "p",
             std::optional<std::string> description = std::nullopt) {
    runUntilComplete(db->mermasDao().createMerma(type, id, MermaReason::damaged, quantity, "ana", description));
  }
  // Edits the waste record from SetUp, with the product type fixed.
  void rewaste(double quantity, std::string id = "p", std::optional<std::string> description = std::nullopt) {
    runUntilComplete(
        db->mermasDao().updateMerma(mermaId, StockEntityType::product, id, MermaReason::damaged, quantity, description));
  }
  // Category and description default to short valid texts, so the amount is what gets refused
  // unless a case replaces one of them.
  void expense(double amount, std::string category = "Luz", std::string description = "Factura") {
    runUntilComplete(db->expensesDao().createExpense(ExpensesCompanion::insert(category, description, amount, "ana")));
  }
  // The run and its line are written in one transaction, so a refused line must also take the run
  // with it; a run left behind would show up in the file comparison.
  void payrollRun(std::string userId, double amount = 50.0) {
    runUntilComplete(db->runInTransaction({"payroll_runs", "payroll_items"}, [=](DatabaseSession& session) {
      return PayrollDao::createRunWithItemsOn(
          session, PayrollRunsCompanion::insert(userId, DateTime::fromSeconds(0), DateTime::fromSeconds(86400),
                                                PayrollStatus::draft),
          {PayrollItemsCompanion::insert("", PayrollConcept::bonus, amount)});
    }));
  }
  // Adds a line to the run from SetUp. The capture names this because runId is a member and is
  // read inside the job.
  void payrollLine(double amount) {
    runUntilComplete(db->runInTransaction({"payroll_items"}, [=, this](DatabaseSession& session) {
      return PayrollDao::addItemOn(session, PayrollItemsCompanion::insert(runId, PayrollConcept::bonus, amount));
    }));
  }
  // Changes the amount of the existing line, the third way an amount can reach a payroll row
  // beside new runs and added lines.
  void payrollLineAmount(double amount) {
    runUntilComplete(db->runInTransaction(
        {"payroll_items"}, [=](DatabaseSession& session) { return PayrollDao::updateItemAmountOn(session, "line", amount); }));
  }

  // Takes the expected text from Refusal itself, so the tests pin the kind and its arguments and
  // do not repeat the wording.
  static std::string refused(RefusalKind kind, std::vector<RefusalArgument> arguments = {}) {
    return Refusal(kind, std::move(arguments)).what();
  }

  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
  std::string purchaseId;
  std::string mermaId;
  std::string runId;
};

TEST_F(BadNumbersTest, APurchaseRefusesItsBadLines) {
  const std::string quantity = refused(RefusalKind::quantityNotPositive);
  const std::string price = refused(RefusalKind::priceNotValid);
  // A check for values at or below zero is not enough here: every ordered comparison with NaN is
  // false, and plus infinity is above zero. The price 1e308 is finite, but adding two of them
  // passes the largest double, about 1.8e308, and gives infinity.
  expectRefusedUnchanged({
      {"negative units", [&] { purchase(-5, 1.0); }, quantity},
      {"no units", [&] { purchase(0, 1.0); }, quantity},
      {"units not a number", [&] { purchase(kNaN, 1.0); }, quantity},
      {"infinite units", [&] { purchase(kInf, 1.0); }, quantity},
      {"minus infinite units", [&] { purchase(-kInf, 1.0); }, quantity},
      {"negative price", [&] { purchase(1, -1.0); }, price},
      {"price not a number", [&] { purchase(1, kNaN); }, price},
      {"infinite price", [&] { purchase(1, kInf); }, price},
      {"a price whose sums would overflow", [&] { purchase(1, 1e308); }, price},
      {"unknown product", [&] { purchase(1, 1.0, std::string("nope")); },
       refused(RefusalKind::productNotFound, {std::string("nope")})},
      {"unknown ingredient", [&] { purchase(1, 1.0, std::nullopt, std::string("nope")); },
       refused(RefusalKind::ingredientNotFound, {std::string("nope")})},
  });
  // Kept out of the cases because it is accepted and writes to the file; a refusal would throw and
  // fail the test. Zero is thus valid as a price but not as a quantity.
  purchase(1, 0.0);  // a gift from the supplier costs nothing
}

TEST_F(BadNumbersTest, APurchaseEditRefusesItsBadLines) {
  const std::string quantity = refused(RefusalKind::quantityNotPositive);
  // The edit path has to apply the same rules as creation, since it also receives complete lines.
  // An unknown product is refused here too, although the purchase itself exists.
  expectRefusedUnchanged({
      {"negative units", [&] { repurchase(-5, 1.0); }, quantity},
      {"no units", [&] { repurchase(0, 1.0); }, quantity},
      {"units not a number", [&] { repurchase(kNaN, 1.0); }, quantity},
      {"infinite units", [&] { repurchase(kInf, 1.0); }, quantity},
      {"negative price", [&] { repurchase(1, -0.5); }, refused(RefusalKind::priceNotValid)},
      {"unknown product", [&] { repurchase(1, 1.0, std::string("nope")); },
       refused(RefusalKind::productNotFound, {std::string("nope")})},
  });
}

TEST_F(BadNumbersTest, WasteRefusesItsBadQuantitiesAndEntities) {
  const std::string quantity = refused(RefusalKind::quantityNotPositive);
  // The refusal for an unknown id follows the entity type, so the same "nope" gives a product or
  // an ingredient refusal. The descriptions have 501 characters, one above the limit of 500, with
  // a valid quantity of 1, so the text rule is what refuses them.
  expectRefusedUnchanged({
      {"negative quantity", [&] { waste(-3); }, quantity},
      {"no quantity", [&] { waste(0); }, quantity},
      {"quantity not a number", [&] { waste(kNaN); }, quantity},
      {"infinite quantity", [&] { waste(kInf); }, quantity},
      {"minus infinite quantity", [&] { waste(-kInf); }, quantity},
      {"unknown product", [&] { waste(1, StockEntityType::product, "nope"); },
       refused(RefusalKind::productNotFound, {std::string("nope")})},
      {"unknown ingredient", [&] { waste(1, StockEntityType::ingredient, "nope"); },
       refused(RefusalKind::ingredientNotFound, {std::string("nope")})},
      {"edited to a negative quantity", [&] { rewaste(-3); }, quantity},
      {"edited to not a number", [&] { rewaste(kNaN); }, quantity},
      {"edited to an unknown product", [&] { rewaste(1, "nope"); },
       refused(RefusalKind::productNotFound, {std::string("nope")})},
      {"over-long description", [&] { waste(1, StockEntityType::product, "p", std::string(501, 'x')); },
       tooLong("description", 500)},
      {"edited to an over-long description", [&] { rewaste(1, "p", std::string(501, 'x')); },
       tooLong("description", 500)},
  });
}

TEST_F(BadNumbersTest, AnExpenseRefusesAnAmountThatIsNotAboveZero) {
  const std::string amount = refused(RefusalKind::amountNotPositive);
  // Unlike a purchase price, an expense of zero is refused. The two over-long texts come with a
  // valid amount of 10 and exceed their limits by one character: 501 over 500 and 101 over 100.
  expectRefusedUnchanged({
      {"negative", [&] { expense(-40); }, amount},
      {"zero", [&] { expense(0); }, amount},
      {"not a number", [&] { expense(kNaN); }, amount},
      {"infinite", [&] { expense(kInf); }, amount},
      {"minus infinite", [&] { expense(-kInf); }, amount},
      {"over-long description", [&] { expense(10, "Luz", std::string(501, 'x')); }, tooLong("description", 500)},
      {"over-long category", [&] { expense(10, std::string(101, 'x')); }, tooLong("category", 100)},
  });
}

TEST_F(BadNumbersTest, APayrollRunNeedsAKnownEmployeeAndLinesThatAreNumbers) {
  const std::string amount = refused(RefusalKind::amountNotANumber);
  // Payroll amounts have to be finite but not positive, hence a different refusal from the one for
  // expenses. The employee cases keep the valid default amount of 50, and the amount cases use the
  // known employee ana or the run from SetUp.
  expectRefusedUnchanged({
      {"no employee", [&] { payrollRun(""); }, refused(RefusalKind::employeeRequired)},
      {"unknown employee", [&] { payrollRun("nadie"); }, refused(RefusalKind::employeeNotFound, {std::string("nadie")})},
      {"line not a number", [&] { payrollRun("ana", kNaN); }, amount},
      {"infinite line", [&] { payrollRun("ana", kInf); }, amount},
      {"added line not a number", [&] { payrollLine(kNaN); }, amount},
      {"added line minus infinite", [&] { payrollLine(-kInf); }, amount},
      {"line amount changed to infinite", [&] { payrollLineAmount(kInf); }, amount},
  });
  // Negative lines are accepted, so this call stands outside the refused cases and must complete
  // without throwing.
  payrollLine(-20.0);  // a deduction
}

}  // namespace
}  // namespace tarvex
