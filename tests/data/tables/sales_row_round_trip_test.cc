// SPDX-License-Identifier: MIT
// Sales-side rows through the database and through their row JSON: what is
// written reads back equal, absent columns take the Parts' defaults, the
// integrity check and SQLite refuse what they must, and references act on delete.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/sqlite/exception.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/customers.h"
#include "data/tables/payment_methods.h"
#include "data/tables/pre_sales.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/working_turn_inventory_snapshot.h"
#include "data/tables/working_turns.h"
#include "data/validation/invalid_data_exception.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Writes sales-side rows into an open database, reads them back and checks values, defaults,
// refusals and delete actions. A companion goes in through insertAndRead, which finds the stored
// row by its rowid and maps it to a row struct; expectJsonRoundTrip then sends that struct through
// its JSON. Raw SQL through exec prepares or deletes related rows, and readWhere or count shows
// what the delete left behind. SetUp must run first, since it turns foreign keys on and inserts
// the parents the tests refer to by fixed ids such as t1 and p1.
class SalesRows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The parents every sales-side row points to.
    exec("PRAGMA foreign_keys = ON");
    exec("INSERT INTO users (id, name, password) VALUES ('u1', 'Ana', 'h')");
    exec("INSERT INTO areas (id, name) VALUES ('a1', 'Cocina')");
    exec("INSERT INTO products (id, name) VALUES ('p1', 'Latte')");
    exec("INSERT INTO currencies (id, code, name) VALUES ('c1', 'USD', 'Dólar')");
    // Has to follow the insert into users: foreign keys are already on, and opened_by_user_id must
    // find u1.
    exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('t1', 'u1', 0, 0)");
  }

  // Waits for the statement to finish, so a refusal by SQLite is thrown at the call itself. The
  // checks on forbidden deletes rely on that.
  void exec(const std::string& sql) { runUntilComplete(db->customStatement(sql)); }

  // Reads back by rowid and not by id, because a companion may leave the id out and have it
  // generated during the insert. This works only for tables that have a rowid.
  template <class Table, class Companion>
  typename Table::Row insertAndRead(Table& table, const Companion& values) {
    const std::int64_t rowid = runUntilComplete(table.insert(values));
    return readWhere(table, "rowid = ?", {rowid});
  }

  // Expects exactly one match. Zero or several rows throw std::runtime_error, and map can throw as
  // well when a stored text names no enum member.
  template <class Table>
  typename Table::Row readWhere(Table& table, std::string where, std::vector<sqlite::SqlValue> args) {
    auto rows = runUntilComplete(table.selectWhere(std::move(where), std::move(args)));
    if (rows.size() != 1) throw std::runtime_error("expected one row, got " + std::to_string(rows.size()));
    return table.map(rows[0]);
  }

  // The query must return an integer in its first column. An empty result throws from at(0), and a
  // value of another type throws from std::get.
  std::int64_t count(const std::string& sql) {
    auto rows = runUntilComplete(db->customSelect(sql));
    return std::get<std::int64_t>(rows.at(0).at(0));
  }

  // Every row must survive its own JSON unchanged.
  template <class Row>
  static void expectJsonRoundTrip(const Row& row) {
    EXPECT_EQ(Row::fromJson(row.toJson()), row) << row.toString();
  }

  // Cuts the clock to whole seconds, as the SQL default of created_at does. Without the cut, a
  // start at 10.7 s compared with a stored 10 s would make the row look older than the test.
  static DateTime nowSeconds() { return DateTime::fromSeconds(DateTime::now().secondsSinceEpoch()); }

  // Declared before db because members are initialized in this order and db is opened from it.
  // Destruction runs the other way, so the database goes before the fixture.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(SalesRows, FullSaleReadsBackEqualThroughTheTableAndTheJson) {
  // The two entries add up to the sale's own tax values: 16.0 + 2.5 = 18.5 for taxRate and 1.2 +
  // 0.19 = 1.39 for taxAmount.
  const SaleTaxBreakdown breakdown{{{"tx1", "IVA", 16.0, 1.2}, {"", "Municipal", 2.5, 0.19}}};
  // The three amounts are total, amount paid and change, with 10.0 - 8.7 = 1.3. They share one
  // type, so swapped arguments would still compile.
  SalesCompanion values = SalesCompanion::insert(8.7, 10.0, 1.3, "t1");
  values.id = "s1";
  values.subtotal = 7.5;
  values.discountType = std::string("fixed");
  values.discountValue = 0.5;
  values.taxRate = 18.5;
  values.taxAmount = 1.39;
  // No payment method with this id exists. The column has no reference, so the insert passes even
  // with foreign keys on.
  values.paymentMethod = "pm-card";
  values.evidence = std::string("TRX-99");
  values.createdAt = DateTime::fromSeconds(1700000000);
  // Unlike the payment method, the currency and the serving user are real references and need the
  // rows from SetUp.
  values.currencyId = std::string("c1");
  values.exchangeRate = 36.5;
  values.servedByUserId = std::string("u1");
  values.returnedTotal = 2.0;
  values.taxBreakdown = breakdown;
  const Sale sale = insertAndRead(db->sales(), values);

  EXPECT_EQ(sale.id, "s1");
  EXPECT_EQ(sale.discountType, "fixed");
  EXPECT_EQ(sale.evidence, "TRX-99");
  EXPECT_EQ(sale.createdAt, DateTime::fromSeconds(1700000000));
  EXPECT_EQ(sale.exchangeRate, 36.5);
  EXPECT_EQ(sale.taxBreakdown, breakdown);
  expectJsonRoundTrip(sale);
  EXPECT_EQ(sale.toJson()["taxBreakdown"], breakdown.toJson());  // the object, not its text
  EXPECT_TRUE(sale.toString().starts_with("Sale(id: s1, "));
  EXPECT_TRUE(sale.toString().ends_with("taxBreakdown: " + breakdown.toString() + ")"));
}

TEST_F(SalesRows, SaleWithOnlyItsRequiredValuesTakesTheDefaults) {
  const DateTime before = nowSeconds();
  const Sale sale = insertAndRead(db->sales(), SalesCompanion::insert(5.0, 5.0, 0.0, "t1"));
  // A generated id is a UUID in text form: 32 hex digits and 4 hyphens make 36 characters.
  EXPECT_EQ(sale.id.size(), 36u);
  EXPECT_EQ(sale.subtotal, 0.0);
  EXPECT_EQ(sale.discount, 0.0);
  EXPECT_EQ(sale.discountValue, 0.0);
  EXPECT_EQ(sale.taxRate, 0.0);
  EXPECT_EQ(sale.taxAmount, 0.0);
  EXPECT_EQ(sale.returnedTotal, 0.0);
  EXPECT_EQ(sale.exchangeRate, 1.0);
  EXPECT_EQ(sale.paymentMethod, "");
  EXPECT_GE(sale.createdAt, before);
  // The time came from the SQL default, which counts whole seconds, so no microseconds may remain.
  EXPECT_EQ(sale.createdAt.microsecondsSinceEpoch() % 1000000, 0);
  // The optional columns are tested together: a single one holding a value makes the whole
  // condition true and fails the check.
  EXPECT_FALSE(sale.discountType || sale.evidence || sale.currencyId || sale.customerId || sale.servedByUserId ||
               sale.taxBreakdown);

  // The ordered type keeps the keys as they were added. Plain nlohmann::json would sort them, and
  // amountPaid would come first instead of id.
  const nlohmann::ordered_json json = sale.toJson();
  // One key for each of the 20 columns, absent values included. It is an ASSERT because the next
  // checks step to the first and last key.
  ASSERT_EQ(json.size(), 20u);
  EXPECT_EQ(json.begin().key(), "id");
  EXPECT_EQ((--json.end()).key(), "taxBreakdown");
  EXPECT_TRUE(json["taxBreakdown"].is_null());
  expectJsonRoundTrip(sale);
}

TEST_F(SalesRows, SaleLineDefaultsAndProductDeletionKeepTheAmounts) {
  exec("INSERT INTO sales (id, total, amount_paid, change, working_turn_id) VALUES ('s1', 9, 9, 0, 't1')");
  // Quantity, price and line total: 3 x 3.0 = 9.0, the same total as the sale above.
  SaleItemsCompanion values = SaleItemsCompanion::insert("s1", 3, 3.0, 9.0);
  values.productId = std::string("p1");
  const SaleItem line = insertAndRead(db->saleItems(), values);
  EXPECT_FALSE(line.discountType);
  EXPECT_EQ(line.discountValue, 0.0);
  EXPECT_EQ(line.discountAmount, 0.0);
  EXPECT_EQ(line.returnedQuantity, 0);
  expectJsonRoundTrip(line);

  // product_id is declared ON DELETE SET NULL, so the line stays and loses only its link to the
  // product.
  exec("DELETE FROM products WHERE id = 'p1'");
  const SaleItem after = readWhere(db->saleItems(), "id = ?", {line.id});
  EXPECT_FALSE(after.productId);
  EXPECT_EQ(after.quantity, 3);
  EXPECT_EQ(after.total, 9.0);
  // A sale with lines cannot go; without them it can.
  EXPECT_THROW(exec("DELETE FROM sales WHERE id = 's1'"), sqlite::Exception);
  // With the lines gone, the delete that was just refused goes through. Neither call needs a check
  // of its own, since a refusal would throw and fail the test.
  exec("DELETE FROM sale_items WHERE sale_id = 's1'");
  exec("DELETE FROM sales WHERE id = 's1'");
}

TEST_F(SalesRows, ReturnsKeepTheirReasonByNameAndCascadeToTheirLines) {
  exec("INSERT INTO sales (id, total, amount_paid, change, working_turn_id) VALUES ('s1', 9, 9, 0, 't1')");
  exec("INSERT INTO sale_items (id, sale_id, quantity, price, total) VALUES ('si1', 's1', 3, 3, 9)");
  // Stores one return per reason. The later lookup by reason depends on this, because readWhere
  // rejects a second match.
  for (ReturnReason reason : enumValues<ReturnReason>()) {
    const SaleReturn row = insertAndRead(db->saleReturns(), SaleReturnsCompanion::insert("s1", reason, "u1", 3.0));
    EXPECT_EQ(row.reason, reason);
    EXPECT_FALSE(row.notes);
    expectJsonRoundTrip(row);
  }
  const SaleReturn ret = readWhere(db->saleReturns(), "reason = 'damaged'", {});
  std::vector<std::string> keys;
  // Kept in a named variable because items() only refers to the object. Called on a temporary, it
  // would leave the loop reading a destroyed value in C++ before C++23.
  const nlohmann::ordered_json retJson = ret.toJson();
  for (const auto& [key, value] : retJson.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "saleId", "reason", "notes", "userId", "createdAt", "total"}));
  EXPECT_EQ(ret.toJson()["reason"], "damaged");

  const SaleReturnItem line =
      insertAndRead(db->saleReturnItems(), SaleReturnItemsCompanion::insert(ret.id, "si1", 2));
  EXPECT_TRUE(line.toJson()["quantity"].is_number_integer());
  expectJsonRoundTrip(line);
  // sale_item_id has no delete action, so the sale line is held for as long as a return line
  // points to it. The check therefore comes before the return is deleted.
  EXPECT_THROW(exec("DELETE FROM sale_items WHERE id = 'si1'"), sqlite::Exception);
  // return_id is ON DELETE CASCADE, so this delete takes the return's only line with it and the
  // count drops to 0.
  exec("DELETE FROM sale_returns WHERE id = '" + ret.id + "'");
  EXPECT_EQ(count("SELECT COUNT(*) FROM sale_return_items"), 0);

  // Another letter case names no member: the row cannot be read.
  exec("UPDATE sale_returns SET reason = 'Damaged'");
  // The subquery narrows the result to one row, so the exception comes from mapping the reason. A
  // wrong row count would raise std::runtime_error, which this check does not accept.
  EXPECT_THROW(readWhere(db->saleReturns(), "rowid = (SELECT MIN(rowid) FROM sale_returns)", {}),
               std::invalid_argument);
}

TEST_F(SalesRows, CartsAreWrittenWholeAndTheirLinesGoWithThem) {
  const CartInstance cart = insertAndRead(db->cartInstances(), CartInstancesCompanion::insert("u1", "Mesa 1"));
  EXPECT_FALSE(cart.isActive);
  EXPECT_FALSE(cart.discountType);
  EXPECT_EQ(cart.discountValue, 0.0);
  EXPECT_FALSE(cart.selectedCustomerId || cart.selectedCustomerName);

  const CartItem line = insertAndRead(db->cartItems(), CartItemsCompanion::insert(cart.id, "p1", 2));
  EXPECT_EQ(line.discountValue, 0.0);
  EXPECT_FALSE(line.discountType || line.sendStrategy || line.dependsOnProductId || line.notes);
  // contains has to be asked separately: operator[] on a non-const object adds a missing key as
  // null, so the null check alone would also pass for an absent key.
  EXPECT_TRUE(line.toJson().contains("sendStrategy"));
  EXPECT_TRUE(line.toJson()["sendStrategy"].is_null());
  // The same product may stand on two lines.
  insertAndRead(db->cartItems(), CartItemsCompanion::insert(cart.id, "p1", 1));

  // replaceRow receives a complete row, so the unchanged fields are copied from the line read
  // before.
  CartItem changed = line;
  changed.sendStrategy = SendStrategy::afterProductReady;
  changed.quantity = 5;
  changed.notes = "sin azúcar";
  ASSERT_TRUE(runUntilComplete(db->cartItems().replaceRow(changed)));
  EXPECT_EQ(readWhere(db->cartItems(), "id = ?", {line.id}), changed);
  // The strategy is stored under its enumerator name. A count of 1 also shows that the second line
  // was not overwritten.
  EXPECT_EQ(count("SELECT COUNT(*) FROM cart_items WHERE send_strategy = 'afterProductReady'"), 1);
  changed.sendStrategy = std::nullopt;
  ASSERT_TRUE(runUntilComplete(db->cartItems().replaceRow(changed)));
  // An empty optional overwrites the stored name with NULL. Both lines count now, as the second
  // one never had a strategy.
  EXPECT_EQ(count("SELECT COUNT(*) FROM cart_items WHERE send_strategy IS NULL"), 2);

  CartInstance active = cart;
  active.isActive = true;
  // No such customer exists; selected_customer_id is plain text without a reference, so the cart
  // accepts it.
  active.selectedCustomerId = "gone";
  active.selectedCustomerName = "Luis";
  ASSERT_TRUE(runUntilComplete(db->cartInstances().replaceRow(active)));
  EXPECT_EQ(readWhere(db->cartInstances(), "id = ?", {cart.id}), active);
  expectJsonRoundTrip(active);
  expectJsonRoundTrip(changed);

  // The lambda is called on the spot, because cartInstanceId is optional and not among the
  // arguments of insert.
  const PreSale preSale = insertAndRead(db->preSales(), [&] {
    PreSalesCompanion values = PreSalesCompanion::insert(PreSaleStatus::active);
    values.cartInstanceId = cart.id;
    return values;
  }());
  // One delete sets off two actions: the cart's lines are removed by CASCADE, while the pre-sale
  // stays and has its cart id set to NULL.
  exec("DELETE FROM cart_instances WHERE id = '" + cart.id + "'");
  EXPECT_EQ(count("SELECT COUNT(*) FROM cart_items"), 0);
  const PreSale kept = readWhere(db->preSales(), "id = ?", {preSale.id});
  EXPECT_FALSE(kept.cartInstanceId);
  EXPECT_EQ(kept.status, PreSaleStatus::active);
}

TEST_F(SalesRows, PreSaleDefaultsAndItsSaleGoingAway) {
  const DateTime before = nowSeconds();
  const PreSale active = insertAndRead(db->preSales(), PreSalesCompanion::insert(PreSaleStatus::active));
  EXPECT_EQ(active.id.size(), 36u);
  EXPECT_FALSE(active.cartInstanceId || active.saleId || active.updatedAt);
  EXPECT_GE(active.createdAt, before);

  exec("INSERT INTO sales (id, total, amount_paid, change, working_turn_id) VALUES ('s1', 9, 9, 0, 't1')");
  PreSalesCompanion paidValues = PreSalesCompanion::insert(PreSaleStatus::paid);
  paidValues.saleId = std::string("s1");
  paidValues.createdAt = DateTime::fromMilliseconds(1700000000000);
  paidValues.updatedAt = DateTime::fromMilliseconds(1700000060000);
  const PreSale paid = insertAndRead(db->preSales(), paidValues);
  const nlohmann::ordered_json json = paid.toJson();
  EXPECT_EQ(json["status"], "paid");
  // The JSON carries times in milliseconds, so the update 60 s later shows as 60000 more. The SQL
  // default of the column counts seconds.
  EXPECT_EQ(json["createdAt"], 1700000000000);
  EXPECT_EQ(json["updatedAt"], 1700000060000);
  expectJsonRoundTrip(paid);

  exec("DELETE FROM sales WHERE id = 's1'");
  const PreSale after = readWhere(db->preSales(), "id = ?", {paid.id});
  EXPECT_EQ(after.status, PreSaleStatus::paid);
  EXPECT_FALSE(after.saleId);

  // No status: the check lets it through, the NOT NULL constraint does not.
  EXPECT_THROW(runUntilComplete(db->preSales().insert(PreSalesCompanion{})), sqlite::Exception);
}

TEST_F(SalesRows, CustomerNameBoundsAndDeletionKeepTheSales) {
  // 255 characters is the longest name allowed, so this insert must pass; 256 is refused further
  // down.
  const Customer customer = insertAndRead(db->customers(), CustomersCompanion::insert(std::string(255, 'x')));
  EXPECT_FALSE(customer.phone || customer.email || customer.address || customer.notes ||
               customer.defaultDiscountType || customer.updatedAt);
  EXPECT_EQ(customer.defaultDiscountValue, 0.0);
  expectJsonRoundTrip(customer);
  // No unique key: the same name and phone twice.
  CustomersCompanion twin = CustomersCompanion::insert("Luis");
  twin.phone = std::string("555");
  // The same companion can be stored twice because it carries no id, and each insert generates a
  // fresh one.
  insertAndRead(db->customers(), twin);
  insertAndRead(db->customers(), twin);

  for (const auto& [name, message] : {std::pair{std::string(256, 'x'), "Must at most be 255 characters long."},
                                      std::pair{std::string(), "Must at least be 1 characters long."}}) {
    // A try block in place of EXPECT_THROW, since the failures inside the exception are inspected
    // too. Any other exception type escapes and fails the test.
    try {
      runUntilComplete(db->customers().insert(CustomersCompanion::insert(name)));
      ADD_FAILURE() << "a name of " << name.size() << " characters was stored";
    } catch (const InvalidDataException& e) {
      ASSERT_EQ(e.failures().size(), 1u);
      EXPECT_EQ(e.failures()[0], (ColumnFailure{"name", message}));
    }
  }

  exec("INSERT INTO sales (id, total, amount_paid, change, working_turn_id, customer_id) "
       "VALUES ('s1', 9, 9, 0, 't1', '" + customer.id + "')");
  exec("DELETE FROM customers WHERE id = '" + customer.id + "'");
  const Sale sale = readWhere(db->sales(), "id = 's1'", {});
  EXPECT_FALSE(sale.customerId);
  EXPECT_EQ(sale.total, 9.0);
}

TEST_F(SalesRows, KitchenOrdersDefaultsAndCascades) {
  const PreSale preSale = insertAndRead(db->preSales(), PreSalesCompanion::insert(PreSaleStatus::active));
  const DateTime before = nowSeconds();
  const Comanda comanda =
      insertAndRead(db->comandas(), ComandasCompanion::insert("a1", preSale.id, "t1", ComandaStatus::pendiente));
  EXPECT_EQ(comanda.priority, 0);
  EXPECT_GE(comanda.createdAt, before);
  EXPECT_FALSE(comanda.saleId || comanda.dependsOnProductId || comanda.cancellationReason || comanda.turnNumber ||
               comanda.updatedAt);
  expectJsonRoundTrip(comanda);

  ComandaItemsCompanion itemValues = ComandaItemsCompanion::insert(comanda.id, "p1", 2);
  itemValues.cartItemId = std::string("no-longer-there");  // no reference
  const ComandaItem item = insertAndRead(db->comandaItems(), itemValues);
  expectJsonRoundTrip(item);

  // A plain value set without the status passes the check and meets NOT NULL.
  ComandasCompanion noStatus{.areaId = std::string("a1"), .preSaleId = preSale.id, .workingTurnId = std::string("t1")};
  EXPECT_THROW(runUntilComplete(db->comandas().insert(noStatus)), sqlite::Exception);

  // The delete travels two levels: the pre-sale takes its comanda, and the comanda takes its
  // items.
  exec("DELETE FROM pre_sales WHERE id = '" + preSale.id + "'");
  EXPECT_EQ(count("SELECT COUNT(*) FROM comandas"), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items"), 0);
}

TEST_F(SalesRows, WorkingTurnsReportMissingValuesAndCascadeToSnapshots) {
  try {
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion{.openedByUserId = std::string("u1"), .startTime = DateTime::fromSeconds(10)}));
    ADD_FAILURE() << "a turn without initial cash was stored";
  } catch (const InvalidDataException& e) {
    // Comparing the full list shows that initialCash is the only column reported, and that columns
    // with a default are not treated as missing.
    EXPECT_EQ(e.failures(), (std::vector<ColumnFailure>{{"initialCash", "This value was required, but isn't present"}}));
  }

  const WorkingTurn turn = insertAndRead(db->workingTurns(),
                                         WorkingTurnsCompanion::insert("u1", DateTime::fromSeconds(100), 50.0));
  EXPECT_EQ(turn.initialTax, 0.0);
  EXPECT_EQ(turn.accumulatedSales, 0.0);
  EXPECT_EQ(turn.taxAmount, 0.0);
  EXPECT_FALSE(turn.closedByUserId || turn.endTime || turn.declaredCash || turn.notes);
  expectJsonRoundTrip(turn);

  const DateTime before = nowSeconds();
  const WorkingTurnInventorySnapshot snapshot = insertAndRead(
      db->workingTurnInventorySnapshots(),
      WorkingTurnInventorySnapshotsCompanion::insert(turn.id, InventorySnapshotType::final_));
  EXPECT_GE(snapshot.createdAt, before);
  // The stored text is the enumerator name exactly as spelled in the code, trailing underscore
  // included.
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turn_inventory_snapshots WHERE snapshot_type = 'final_'"), 1);
  expectJsonRoundTrip(snapshot);
  // Every required value is present, so the integrity check passes and the foreign key is what
  // refuses the unknown turn.
  EXPECT_THROW(runUntilComplete(db->workingTurnInventorySnapshots().insert(
                   WorkingTurnInventorySnapshotsCompanion::insert("no-turn", InventorySnapshotType::initial))),
               sqlite::Exception);

  // This turn has no sales. A sale would block the delete, because its working_turn_id has no
  // delete action.
  exec("DELETE FROM working_turns WHERE id = '" + turn.id + "'");
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turn_inventory_snapshots"), 0);
}

TEST_F(SalesRows, PaymentMethodWithOnlyItsLabel) {
  const PaymentMethod method = insertAndRead(db->paymentMethods(), PaymentMethodsCompanion::insert("Efectivo"));
  EXPECT_EQ(method.iconCode, 58825);
  // This value is above 2147483647, the largest signed 32-bit integer, so the field needs a wider
  // type.
  EXPECT_EQ(method.colorValue, 4288585374);
  EXPECT_FALSE(method.requiresEvidence || method.isBuiltIn || method.updatedAt);
  EXPECT_TRUE(method.active);
  EXPECT_EQ(method.sortOrder, 0);
  EXPECT_TRUE(method.toString().starts_with("PaymentMethod("));
  EXPECT_TRUE(PaymentMethodsCompanion::insert("x").toString().starts_with("PaymentMethodsCompanion("));
  // One character over the limit of 100, refused by the integrity check before SQLite could store
  // it.
  EXPECT_THROW(runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert(std::string(101, 'a')))),
               InvalidDataException);

  // A sale keeps the id of a method that no longer exists.
  exec("INSERT INTO sales (id, total, amount_paid, change, working_turn_id, payment_method) "
       "VALUES ('s1', 9, 9, 0, 't1', '" + method.id + "')");
  // Sales do not reference this table, so the delete is neither blocked nor passed on to the sale.
  exec("DELETE FROM payment_methods");
  EXPECT_EQ(readWhere(db->sales(), "id = 's1'", {}).paymentMethod, method.id);
}

}  // namespace
}  // namespace tarvex
