// SPDX-License-Identifier: MIT
// The plain writes of sales, sale lines, returns and return lines: stored as
// sent without stock effects; deletes undo the document's effect on stock.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "data/daos/dao_rows.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "network/server/stock_documents_fixture.h"
#include "network/server/support/operation_data.h"

namespace tarvex {
namespace {

using testing::dataOf;
using testing::hasData;

using testing::summary;

// Sends sales, sale lines, returns and return lines through the fixture's write calls, then
// compares the operations handed back, the rows left in the tables and the stock. The helpers
// build valid JSON, and the tests change single fields of it, or set columns directly with SQL, to
// show what a write replaces, keeps or refuses. The expected figures start from 10 coffees, 5 teas
// and 100 of milk, and one coffee stands for 2 of milk when a document's stock effect is undone.
class SalesRoutinesTest : public testing::StockDocumentsTest {
 protected:
  // Reads the row itself on the database worker, so a check rests on what was stored and not on
  // what the write returned. The result is empty when no row has the id.
  std::optional<Sale> sale(const std::string& id) {
    return onWorker([id](DatabaseSession& s) {
      const sqlite::SqlValue key[] = {id};
      return singleRowAs<Sale>(s.select("SELECT * FROM sales WHERE id = ?", key));
    });
  }
  std::optional<SaleItem> line(const std::string& id) {
    return onWorker([id](DatabaseSession& s) {
      const sqlite::SqlValue key[] = {id};
      return singleRowAs<SaleItem>(s.select("SELECT * FROM sale_items WHERE id = ?", key));
    });
  }

  // Leaves out the discount, returned total, tax breakdown and creation time, so a test can tell a
  // kept column from a sent one. The total of 20 is not tied to the lines: those of
  // sellAndReturnOneCoffee come to 3 × 5 + 2 × 5 = 25, and both are taken as sent.
  static Json saleData(const std::string& id) {
    return Json{{"id", id},          {"subtotal", 20},      {"total", 20},    {"paymentMethod", "cash"},
                {"amountPaid", 20},  {"change", 0},         {"workingTurnId", "turn"}};
  }
  // The quantity is a double so that tests can send fractions and negative numbers. The total
  // follows from it at a price of 5: a quantity of 3 gives 15.
  static Json lineData(const std::string& id, const std::string& saleId, const std::string& product, double quantity) {
    return Json{{"id", id}, {"saleId", saleId}, {"productId", product}, {"quantity", quantity}, {"price", 5},
                {"total", 5 * quantity}};
  }

  // A sale of 3 coffees and 2 teas, one coffee of it returned by "r1".
  void sellAndReturnOneCoffee() {
    create("sale", saleData("s1"));
    create("saleItem", lineData("i1", "s1", "coffee", 3));
    create("saleItem", lineData("i2", "s1", "tea", 2));
    create("saleReturn", Json{{"id", "r1"}, {"saleId", "s1"}, {"reason", "damaged"}, {"userId", "ana"}, {"total", 5}});
    // The return line names the sale line i1, and through it the coffee. Deleting r1 later relies
    // on this link to know which stock and which sale line to correct.
    create("saleReturnItem", Json{{"id", "ri1"}, {"returnId", "r1"}, {"saleItemId", "i1"}, {"quantity", 1}});
  }
};

TEST_F(SalesRoutinesTest, ASaleIsStoredAsSentWithoutTouchingStockOrItsDiscount) {
  // An update for an unknown id inserts it, with the table's discount and the present time.
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  // The discount and the 2020 creation time are sent on purpose: the checks below expect neither
  // of them in the new row.
  Json data = saleData("s1");
  data["discountType"] = "percentage";
  data["discountValue"] = 10;
  data["createdAt"] = "2020-01-01T00:00:00.000";
  const auto ops = update("sale", data);
  // Asserted, not just expected, because the next check indexes ops[0].
  ASSERT_EQ(summary(ops), (std::vector<std::string>{"update sale s1"}));
  EXPECT_EQ(dataOf(ops[0]).at("total"), 20.0);
  std::optional<Sale> stored = sale("s1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->discountType, std::nullopt);
  EXPECT_DOUBLE_EQ(stored->discountValue, 0);
  // The comparison allows equality because both times are in whole seconds and the write can fall
  // in the same second. A stored 2020 date would be far below it.
  EXPECT_GE(stored->createdAt.secondsSinceEpoch(), before);
  EXPECT_DOUBLE_EQ(stored->exchangeRate, 1);
  EXPECT_EQ(stored->taxBreakdown, std::nullopt);

  // A create for a stored id updates it; what the sender leaves out of the
  // returned total, the breakdown, the discount and the creation time stays.
  exec("UPDATE sales SET discount_type = 'fixed', discount_value = 2, created_at = 1000, returned_total = 3, "
       "tax_breakdown = '{\"items\":[]}' WHERE id = 's1'");
  // Starting again from the helper drops the discount and date keys added above, so the values
  // found afterwards can only come from the columns set by SQL.
  data = saleData("s1");
  data["total"] = 18;
  create("sale", data);
  stored = sale("s1");
  EXPECT_DOUBLE_EQ(stored->total, 18);
  EXPECT_EQ(stored->discountType, "fixed");
  EXPECT_DOUBLE_EQ(stored->discountValue, 2);
  EXPECT_EQ(stored->createdAt.secondsSinceEpoch(), 1000);
  EXPECT_DOUBLE_EQ(stored->returnedTotal, 3);
  EXPECT_TRUE(stored->taxBreakdown.has_value());

  // A key that is present counts even when it is null: the breakdown is cleared here, whereas
  // leaving the key out kept it in the write before.
  data["returnedTotal"] = 5;
  data["taxBreakdown"] = nullptr;
  update("sale", data);
  stored = sale("s1");
  EXPECT_DOUBLE_EQ(stored->returnedTotal, 5);
  EXPECT_EQ(stored->taxBreakdown, std::nullopt);
  EXPECT_DOUBLE_EQ(productStock("coffee"), 10);
}

TEST_F(SalesRoutinesTest, DataIsReadStrictly) {
  // Without data, or without an id, nothing is written.
  EXPECT_EQ(failure(OperationType::create, "sale", "s9"), "");
  // A null id is treated like a missing one: the write is skipped without an error, so failure
  // gives an empty text. "return" is accepted here as a second name for "saleReturn".
  for (const char* type : {"sale", "saleItem", "return", "saleReturnItem"}) {
    EXPECT_EQ(failure(OperationType::update, type, "", Json{{"id", nullptr}, {"saleId", "s1"}}), "") << type;
  }
  // UNION ALL keeps equal ids from different tables apart, so one count covers the three tables.
  EXPECT_EQ(count("SELECT id FROM sales UNION ALL SELECT id FROM sale_items UNION ALL SELECT id FROM sale_returns"),
            0u);

  // The sale and the line must exist first, so that the wrong data for s1 and i1 meets stored rows
  // and the rest fails for its own fault, not for a missing sale.
  create("sale", saleData("s1"));
  create("saleItem", lineData("i1", "s1", "coffee", 1));
  struct Case {
    const char* entityType;
    Json data;
  };
  Json noTurn = saleData("s2");
  noTurn.erase("workingTurnId");
  // Null is not the same as absent here: a sale without returnedTotal keeps the stored figure, but
  // an explicit null is an error.
  Json nullReturned = saleData("s1");
  nullReturned["returnedTotal"] = nullptr;
  Json textTotal = saleData("s1");
  textTotal["total"] = "20";
  // A tax breakdown may be null, as the test above shows, but a list in its place is refused.
  Json listBreakdown = saleData("s1");
  listBreakdown["taxBreakdown"] = Json::array();
  Json noProduct = lineData("i2", "s1", "coffee", 1);
  noProduct.erase("productId");
  Json nullReturnedQuantity = lineData("i1", "s1", "coffee", 1);
  nullReturnedQuantity["returnedQuantity"] = nullptr;
  // The last three cases fail on a reason whose capital letter matches no known value, on a date
  // that cannot be parsed, and on a return line without its sale line and quantity.
  const Case wrong[] = {
      {"sale", noTurn},
      {"sale", nullReturned},
      {"sale", textTotal},
      {"sale", listBreakdown},
      {"saleItem", noProduct},
      {"saleItem", nullReturnedQuantity},
      {"saleReturn", Json{{"id", "r1"}, {"saleId", "s1"}, {"reason", "Damaged"}, {"userId", "ana"}}},
      {"saleReturn", Json{{"id", "r1"}, {"saleId", "s1"}, {"userId", "ana"}, {"createdAt", "ayer"}}},
      {"saleReturnItem", Json{{"id", "ri1"}, {"returnId", "r1"}}},
  };
  for (const Case& c : wrong) {
    EXPECT_NE(failure(OperationType::create, c.entityType, "", c.data), "") << c.entityType << " " << c.data.dump();
  }
  // A refused write leaves no part behind: s2 was not inserted and s1 still has its first total.
  EXPECT_FALSE(sale("s2"));
  EXPECT_DOUBLE_EQ(sale("s1")->total, 20);
  EXPECT_EQ(count("SELECT id FROM sale_returns"), 0u);
}

TEST_F(SalesRoutinesTest, ASaleLineKeepsWhatTheSenderLeavesOut) {
  create("sale", saleData("s1"));
  create("saleItem", lineData("i1", "s1", "coffee", 2.9));
  // Units are whole numbers, cut and not rounded: 2.9 is stored as 2, and 3.7 below as 3.
  EXPECT_EQ(line("i1")->quantity, 2);
  EXPECT_DOUBLE_EQ(productStock("coffee"), 10);

  // Sets columns that lineData does not send, so the next update shows whether they survive it.
  exec("UPDATE sale_items SET returned_quantity = 1, discount_type = 'fixed', discount_amount = 1 WHERE id = 'i1'");
  update("saleItem", lineData("i1", "s1", "coffee", 3.7));
  std::optional<SaleItem> stored = line("i1");
  EXPECT_EQ(stored->quantity, 3);
  EXPECT_EQ(stored->returnedQuantity, 1);
  EXPECT_EQ(stored->discountType, "fixed");
  EXPECT_DOUBLE_EQ(stored->discountAmount, 1);
  Json returned = lineData("i1", "s1", "coffee", 2);
  // Once sent, the returned quantity replaces the stored 1 and is cut like the quantity: 2.5
  // becomes 2.
  returned["returnedQuantity"] = 2.5;
  update("saleItem", returned);
  EXPECT_EQ(line("i1")->returnedQuantity, 2);

  // A line's delete removes the line alone.
  EXPECT_EQ(summary(remove("saleItem", "i1")), (std::vector<std::string>{"delete saleItem i1"}));
  EXPECT_FALSE(line("i1"));
  EXPECT_TRUE(sale("s1"));
  EXPECT_DOUBLE_EQ(productStock("coffee"), 10);
}

// A terminal's plain write of a sale or a line passes the sale's number
// rules: money goes back only by a return, and no figure is infinite.
TEST_F(SalesRoutinesTest, ASaleOrLineOutsideTheNumberRulesIsRefusedAndWritesNothing) {
  create("sale", saleData("s1"));
  create("saleItem", lineData("i1", "s1", "coffee", 2));
  // Overwrites one field of a valid sale and returns the error text. Within this test the lambda
  // hides the fixture's sale(), which is why the last checks call it through this.
  const auto sale = [this](const char* key, double value) {
    Json data = saleData("s1");
    data[key] = value;
    return failure(OperationType::update, "sale", "", data);
  };
  const auto saleLine = [this](const char* key, double value) {
    Json data = lineData("i1", "s1", "coffee", 2);
    data[key] = value;
    return failure(OperationType::update, "saleItem", "", data);
  };
  EXPECT_EQ(sale("total", -10), "Exception: El total debe ser un número igual o mayor que 0");
  EXPECT_EQ(sale("amountPaid", std::numeric_limits<double>::infinity()),
            "Exception: El monto pagado debe ser un número igual o mayor que 0");
  // 1e308 is finite and positive yet refused, so the rule has an upper limit as well. The message
  // speaks of the total although the returned total is at fault.
  EXPECT_EQ(sale("returnedTotal", 1e308), "Exception: El total debe ser un número igual o mayor que 0");
  // Zero marks the difference between the rules: a quantity must be above it, while a price or a
  // total may equal it.
  EXPECT_EQ(saleLine("quantity", -5), "Exception: La cantidad debe ser un número mayor que 0");
  // NaN needs its own case because every ordering comparison with it is false, so a bare "less
  // than 0" test would let it pass.
  EXPECT_EQ(saleLine("price", std::numeric_limits<double>::quiet_NaN()),
            "Exception: El precio debe ser un número igual o mayor que 0");
  EXPECT_DOUBLE_EQ(this->sale("s1")->total, 20);
  EXPECT_EQ(line("i1")->quantity, 2);
}

TEST_F(SalesRoutinesTest, DeletingASaleGivesBackWhatWasNotReturned) {
  sellAndReturnOneCoffee();
  // The refusal depends on the return record being there, so the sale and its lines stay until
  // that record is gone.
  EXPECT_EQ(failure(OperationType::delete_, "sale", "s1"),
            "Exception: No se puede eliminar una venta con devoluciones asociadas");
  EXPECT_TRUE(sale("s1"));

  // Returned units went back with the return; the delete gives back the rest.
  exec("UPDATE sale_items SET returned_quantity = 1 WHERE id = 'i1'");
  // Removing the return records lifts the refusal, while the returned quantity set on the line
  // still tells the delete that one coffee is already back.
  exec("DELETE FROM sale_returns");
  const auto ops = remove("sale", "s1");
  EXPECT_EQ(summary(ops), (std::vector<std::string>{"update product coffee", "update ingredient milk",
                                                    "update product tea", "delete sale s1", "delete saleItem i1",
                                                    "delete saleItem i2"}));
  // Of 3 coffees 1 was returned, so 2 go back: 10 + 2 = 12 coffees and 100 + 2 × 2 = 104 of milk.
  // No tea was returned, so 5 + 2 = 7.
  EXPECT_EQ(dataOf(ops[0]).at("stock"), 12.0);
  EXPECT_DOUBLE_EQ(productStock("coffee"), 12);
  EXPECT_DOUBLE_EQ(milk(), 104);
  EXPECT_DOUBLE_EQ(productStock("tea"), 7);
  EXPECT_EQ(count("SELECT id FROM sales UNION ALL SELECT id FROM sale_items"), 0u);

  // An unknown sale changes nothing.
  EXPECT_EQ(summary(remove("sale", "ghost")), (std::vector<std::string>{"delete sale ghost"}));
}

TEST_F(SalesRoutinesTest, AReturnIsStoredAsSentAndItsDeleteUndoesIt) {
  sellAndReturnOneCoffee();
  // Storing the return moved nothing: neither stock nor the sale's counts.
  EXPECT_DOUBLE_EQ(productStock("coffee"), 10);
  EXPECT_EQ(line("i1")->returnedQuantity, 0);
  EXPECT_DOUBLE_EQ(sale("s1")->returnedTotal, 0);
  update("saleReturn", Json{{"id", "r1"}, {"saleId", "s1"}, {"userId", "ana"}, {"total", 5},
                            {"createdAt", "2024-05-01T10:00:00.000"}});
  // The update left the reason out, and the stored "damaged" became "other". Unlike the discount
  // of a sale, a missing reason is not kept.
  EXPECT_EQ(onWorker([](DatabaseSession& s) {
              return singleRowAs<SaleReturn>(s.select("SELECT * FROM sale_returns WHERE id = 'r1'"))->reason;
            }),
            ReturnReason::other);

  // As another terminal recorded it: the coffee back in stock, counted on the sale.
  exec("UPDATE products SET stock = 11 WHERE id = 'coffee'");
  // One returned coffee brings 2 of milk with it, hence 100 + 2 = 102. The four statements
  // together put stock and sale in the state that the delete has to undo.
  exec("UPDATE ingredients SET stock = 102 WHERE id = 'milk'");
  exec("UPDATE sale_items SET returned_quantity = 1 WHERE id = 'i1'");
  exec("UPDATE sales SET returned_total = 5 WHERE id = 's1'");

  const auto ops = remove("return", "r1");
  // The sale and its line are reported too, because their returned figures change: 5 − 5 = 0 on s1
  // and 1 − 1 = 0 on i1. Stock returns from 11 to 10 coffees and from 102 to 100 of milk.
  EXPECT_EQ(summary(ops), (std::vector<std::string>{"update product coffee", "update ingredient milk",
                                                    "delete saleReturn r1", "update sale s1",
                                                    "delete saleReturnItem ri1", "update saleItem i1"}));
  EXPECT_DOUBLE_EQ(productStock("coffee"), 10);
  EXPECT_DOUBLE_EQ(milk(), 100);
  EXPECT_EQ(line("i1")->returnedQuantity, 0);
  EXPECT_DOUBLE_EQ(sale("s1")->returnedTotal, 0);
  EXPECT_EQ(count("SELECT id FROM sale_returns UNION ALL SELECT id FROM sale_return_items"), 0u);
}

TEST_F(SalesRoutinesTest, AReturnLineDeleteRemovesTheLineAlone) {
  sellAndReturnOneCoffee();
  EXPECT_EQ(summary(remove("saleReturnItem", "ri1")), (std::vector<std::string>{"delete saleReturnItem ri1"}));
  EXPECT_EQ(count("SELECT id FROM sale_return_items"), 0u);
  // The return stays even though its only line is gone, and the coffee stock does not move.
  EXPECT_EQ(count("SELECT id FROM sale_returns"), 1u);
  EXPECT_DOUBLE_EQ(productStock("coffee"), 10);
}

}  // namespace
}  // namespace tarvex
