// SPDX-License-Identifier: MIT
// The plain writes of purchases, stock movements and waste records: what
// moves stock, what does not, and the one movement each waste record keeps
// under its own id.
#include <gtest/gtest.h>

#include <string>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "data/daos/dao_rows.h"
#include "data/enums/merma_reason.h"
#include "data/tables/mermas.h"
#include "data/tables/stock_movements.h"
#include "network/server/stock_documents_fixture.h"
#include "network/server/support/operation_data.h"

namespace tarvex {
namespace {

using testing::dataOf;
using testing::hasData;

using testing::summary;

// Follows purchases, stock movements and waste records from the write to the stock they leave
// behind, again by comparing reported operations, stored rows and stock. Purchases and movements
// change no stock when written, only when deleted, while a waste record takes its units at once
// and writes a movement for them. The amounts build on each other within a test, starting from 5
// teas, 10 coffees and 100 of milk, so a changed step shifts the figures after it.
class StockRoutinesTest : public testing::StockDocumentsTest {
 protected:
  std::optional<Merma> merma(const std::string& id) {
    return onWorker([id](DatabaseSession& s) {
      const sqlite::SqlValue key[] = {id};
      return singleRowAs<Merma>(s.select("SELECT * FROM mermas WHERE id = ?", key));
    });
  }
  // A waste record and its movement share one id, so merma("m1") and movement("m1") read the two
  // halves of the same waste.
  std::optional<StockMovement> movement(const std::string& id) {
    return onWorker([id](DatabaseSession& s) {
      const sqlite::SqlValue key[] = {id};
      return singleRowAs<StockMovement>(s.select("SELECT * FROM stock_movements WHERE id = ?", key));
    });
  }

  static Json purchaseData(const std::string& id) { return Json{{"id", id}, {"total", 30}, {"userId", "ana"}}; }
  // The key chooses the target, "productId" or "ingredientId", so one helper serves both kinds of
  // line. Each line belongs to purchase p1, which a test must create under that id.
  static Json purchaseLine(const std::string& id, const char* key, const std::string& target, double quantity) {
    return Json{{"id", id}, {"purchaseId", "p1"}, {key, target}, {"quantity", quantity}, {"unitaryPriceBuy", 2},
                {"total", 2 * quantity}};
  }
  // The type goes in as raw text so that tests can send spellings that are not accepted. The
  // entity type is left out, which makes the target a product.
  static Json movementData(const std::string& id, const char* type, double quantity) {
    return Json{{"id", id}, {"entityId", "tea"}, {"movementType", type}, {"quantity", quantity}, {"userId", "ana"}};
  }
  // The creation time is fixed, so two records made here agree in product, reason and second, and
  // differ only in id and quantity.
  static Json wasteData(const std::string& id, double quantity) {
    return Json{{"id", id},           {"entityType", "product"}, {"entityId", "tea"},    {"quantity", quantity},
                {"reason", "damaged"}, {"description", "Rota"},   {"userId", "ana"},     {"workingTurnId", "turn"},
                {"createdAt", "2024-05-01T10:00:00.000"}};
  }
};

TEST_F(StockRoutinesTest, APurchaseIsStoredWithoutStockAndItsDeleteTakesItBack) {
  create("purchase", purchaseData("p1"));
  create("purchaseItem", purchaseLine("pi1", "productId", "tea", 4));
  // An update for a line that does not exist yet inserts it, and like the create it leaves stock
  // alone.
  update("purchaseItem", purchaseLine("pi2", "ingredientId", "milk", 10));
  EXPECT_DOUBLE_EQ(productStock("tea"), 5);
  EXPECT_DOUBLE_EQ(milk(), 100);

  // The line's delete takes its quantity out of its own target.
  EXPECT_EQ(summary(remove("purchaseItem", "pi2")),
            (std::vector<std::string>{"update ingredient milk", "delete purchaseItem pi2"}));
  // The line was for 10 of milk that the write never added, so the delete goes below the starting
  // figure: 100 − 10 = 90.
  EXPECT_DOUBLE_EQ(milk(), 90);

  // The purchase's delete refuses a stock that no longer holds its lines, and changes nothing then.
  exec("UPDATE products SET stock = 3 WHERE id = 'tea'");
  // The line holds 4 teas and only 3 are in stock, so taking them back would end below zero.
  EXPECT_EQ(failure(OperationType::delete_, "purchase", "p1"), "Exception: Stock insuficiente para revertir el producto tea");
  EXPECT_EQ(count("SELECT id FROM purchase_items"), 1u);
  // With 6 teas the same delete passes and leaves 6 − 4 = 2. Line pi2 was deleted before, so milk
  // is not taken a second time.
  exec("UPDATE products SET stock = 6 WHERE id = 'tea'");
  EXPECT_EQ(summary(remove("purchase", "p1")),
            (std::vector<std::string>{"update product tea", "delete purchase p1", "delete purchaseItem pi1"}));
  EXPECT_DOUBLE_EQ(productStock("tea"), 2);
  EXPECT_EQ(count("SELECT id FROM purchases UNION ALL SELECT id FROM purchase_items"), 0u);

  EXPECT_NE(failure(OperationType::create, "purchase", "", Json{{"id", "p2"}, {"total", 1}}), "");  // no user
}

TEST_F(StockRoutinesTest, APurchaseLineWithUnitsOrAPriceBelowZeroIsRefused) {
  create("purchase", purchaseData("p1"));
  Json units = purchaseLine("pi1", "productId", "tea", -5);
  // The expected text is built from the refusal kind in the current language, so the check follows
  // the translations instead of repeating their wording.
  EXPECT_EQ(failure(OperationType::create, "purchaseItem", "", units),
            "Exception: " + Refusal(RefusalKind::quantityNotPositive).message(*currentL10n()));
  // The quantity is valid this time, so the price alone can cause the refusal.
  Json price = purchaseLine("pi1", "productId", "tea", 1);
  price["unitaryPriceBuy"] = -2;
  EXPECT_EQ(failure(OperationType::create, "purchaseItem", "", price),
            "Exception: " + Refusal(RefusalKind::priceNotValid).message(*currentL10n()));
  EXPECT_EQ(count("SELECT id FROM purchase_items"), 0u);
  EXPECT_DOUBLE_EQ(productStock("tea"), 5);
}

TEST_F(StockRoutinesTest, AMovementIsStoredWithoutStockAndItsDeleteReversesIt) {
  create("stockMovement", movementData("out3", "out", 3));
  // The incoming type is spelled "in_" with an underscore in the data. The plain "in" is refused
  // further down.
  update("stockMovement", movementData("in3", "in_", 3));
  // Neither type nor quantity is sent: the movement is still stored, as an adjustment of a
  // product.
  create("stockMovement", Json{{"id", "adj"}, {"entityId", "tea"}, {"userId", "ana"}});
  EXPECT_DOUBLE_EQ(productStock("tea"), 5);
  EXPECT_EQ(movement("adj")->movementType, MovementType::adjustment);
  EXPECT_EQ(movement("adj")->entityType, StockEntityType::product);
  // Type names must match exactly, so a missing underscore or capital letters make the write fail
  // instead of falling back to an adjustment.
  EXPECT_NE(failure(OperationType::create, "stockMovement", "", movementData("bad", "in", 3)), "");
  EXPECT_NE(failure(OperationType::create, "stockMovement", "", movementData("bad", "OUT", 3)), "");
  EXPECT_FALSE(movement("bad"));

  // Undoing an outgoing movement adds its units: 5 + 3 = 8. The movement comes before the product
  // in the report, whereas a purchase's delete lists the stock first.
  EXPECT_EQ(summary(remove("stockMovement", "out3")),
            (std::vector<std::string>{"delete stockMovement out3", "update product tea"}));
  EXPECT_DOUBLE_EQ(productStock("tea"), 8);

  exec("UPDATE products SET stock = 2 WHERE id = 'tea'");
  // Undoing an incoming 3 from a stock of 2 would give −1, so the movement has to stay.
  EXPECT_EQ(failure(OperationType::delete_, "stockMovement", "in3"),
            "Exception: No se puede revertir el movimiento: stock resultante sería negativo");
  EXPECT_TRUE(movement("in3"));
  // This is the exact limit: 3 − 3 = 0 is allowed, since only a result below zero is refused.
  exec("UPDATE products SET stock = 3 WHERE id = 'tea'");
  remove("stockMovement", "in3");
  EXPECT_DOUBLE_EQ(productStock("tea"), 0);
}

TEST_F(StockRoutinesTest, AWasteCreateTakesItsStockAndWritesItsMovement) {
  const auto ops = create("merma", wasteData("m1", 2));
  // The create comes back as updates of the three rows it touched: the record, the product with 5
  // − 2 = 3 teas, and the movement under the record's id.
  EXPECT_EQ(summary(ops), (std::vector<std::string>{"update merma m1", "update product tea",
                                                    "update stockMovement m1"}));
  EXPECT_EQ(dataOf(ops[1]).at("stock"), 3.0);
  EXPECT_DOUBLE_EQ(productStock("tea"), 3);
  const std::optional<Merma> record = merma("m1");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->createdAt, DateTime::parse("2024-05-01T10:00:00.000"));
  EXPECT_EQ(record->description, "Rota");
  const std::optional<StockMovement> out = movement("m1");
  ASSERT_TRUE(out);
  EXPECT_EQ(out->movementType, MovementType::out);
  EXPECT_DOUBLE_EQ(out->quantity, 2);
  EXPECT_EQ(out->reason, "Merma: " + label(MermaReason::damaged));
  // The movement takes its time from the record and not from the moment of writing, so both carry
  // the date that was sent.
  EXPECT_EQ(out->createdAt, record->createdAt);
  EXPECT_EQ(out->workingTurnId, "turn");
  EXPECT_EQ(count("SELECT id FROM stock_movements"), 1u);

  // More than the stock holds: nothing of it stays.
  EXPECT_EQ(failure(OperationType::create, "merma", "", wasteData("m2", 6)),
            "Bad state: Stock insuficiente para producto tea con delta -6.0");
  // The same id m2 serves for each failing write; since none of them may leave a row, each starts
  // as a new record. An entity that does not exist gives a different error from one that is short
  // of stock.
  Json ingredient = wasteData("m2", 0.5);
  ingredient["entityType"] = "ingredient";
  ingredient["entityId"] = "cream";
  EXPECT_EQ(failure(OperationType::create, "merma", "", ingredient),
            "Exception: " + Refusal(RefusalKind::ingredientNotFound, {std::string("cream")}).message(*currentL10n()));
  ingredient["entityId"] = "milk";
  ingredient["quantity"] = 500;
  EXPECT_EQ(failure(OperationType::create, "merma", "", ingredient),
            "Bad state: Stock insuficiente para ingrediente milk con delta -500.0");
  EXPECT_FALSE(merma("m2"));
  // The one movement left is m1's, so the failed writes did not leave a movement without its
  // record.
  EXPECT_EQ(count("SELECT id FROM stock_movements"), 1u);

  // A quantity that is not above 0 would give stock back: refused, nothing stored.
  for (double quantity : {-3.0, 0.0}) {
    EXPECT_EQ(failure(OperationType::create, "merma", "", wasteData("m2", quantity)),
              "Exception: " + Refusal(RefusalKind::quantityNotPositive).message(*currentL10n()));
  }
  EXPECT_FALSE(merma("m2"));
  EXPECT_DOUBLE_EQ(productStock("tea"), 3);

  // A recipe is never followed; an unknown reason is "other"; an unknown entity type fails.
  Json coffee = wasteData("m3", 1);
  coffee["entityId"] = "coffee";
  // An unknown waste reason is tolerated and stored as "other", unlike an unknown movement type,
  // which fails.
  coffee["reason"] = "broken";
  coffee.erase("createdAt");
  create("merma", coffee);
  // Only the coffee itself is taken: 10 − 1 = 9, with milk still at 100. Deleting a sale, by
  // contrast, moves the milk of each coffee as well.
  EXPECT_DOUBLE_EQ(productStock("coffee"), 9);
  EXPECT_DOUBLE_EQ(milk(), 100);
  EXPECT_EQ(merma("m3")->reason, MermaReason::other);
  coffee["id"] = "m4";
  coffee["entityType"] = "box";
  EXPECT_NE(failure(OperationType::create, "merma", "", coffee), "");
  EXPECT_FALSE(merma("m4"));
}

TEST_F(StockRoutinesTest, AWasteUpdateRewritesOnlyItsOwnMovement) {
  create("merma", wasteData("m1", 2));
  create("merma", wasteData("m2", 1));  // same product, reason and second
  // 5 − 2 − 1 = 2 teas are left, fewer than the 4 that the next update asks for.
  ASSERT_DOUBLE_EQ(productStock("tea"), 2);

  // From 2 to 4 units: 2 go back, 4 are taken; m2's movement stays as it was.
  Json data = wasteData("m1", 4);
  const auto ops = update("merma", data);
  // The product appears twice because the old units go back before the new ones are taken: 2 + 2 =
  // 4, then 4 − 4 = 0. In the opposite order the 2 teas in stock could not cover 4 and the update
  // would fail.
  EXPECT_EQ(summary(ops), (std::vector<std::string>{"update merma m1", "delete stockMovement m1",
                                                    "update product tea", "update product tea",
                                                    "update stockMovement m1"}));
  EXPECT_DOUBLE_EQ(productStock("tea"), 0);
  EXPECT_DOUBLE_EQ(movement("m1")->quantity, 4);
  EXPECT_EQ(movement("m1")->createdAt, DateTime::parse("2024-05-01T10:00:00.000"));
  EXPECT_DOUBLE_EQ(movement("m2")->quantity, 1);
  EXPECT_EQ(count("SELECT id FROM stock_movements"), 2u);

  // Moved to the ingredient: the product has its units back, the ingredient gives them.
  data["entityType"] = "ingredient";
  data["entityId"] = "milk";
  const auto moved = update("merma", data);
  // The old and the new target each change once: tea gets its 4 back, 0 + 4 = 4, and milk gives 4,
  // 100 − 4 = 96.
  EXPECT_EQ(summary(moved), (std::vector<std::string>{"update merma m1", "delete stockMovement m1",
                                                      "update product tea", "update ingredient milk",
                                                      "update stockMovement m1"}));
  EXPECT_DOUBLE_EQ(productStock("tea"), 4);
  EXPECT_DOUBLE_EQ(milk(), 96);
  EXPECT_EQ(movement("m1")->entityId, "milk");

  // Only the quantity sent: entity, reason, user and turn stay; the description goes.
  update("merma", Json{{"id", "m1"}, {"quantity", 1}});
  const std::optional<Merma> record = merma("m1");
  EXPECT_EQ(record->entityType, StockEntityType::ingredient);
  EXPECT_EQ(record->entityId, "milk");
  EXPECT_EQ(record->reason, MermaReason::damaged);
  EXPECT_EQ(record->workingTurnId, "turn");
  EXPECT_EQ(record->description, std::nullopt);
  EXPECT_EQ(record->createdAt, DateTime::parse("2024-05-01T10:00:00.000"));
  // The former 4 went back before 1 was taken: 96 + 4 − 1 = 99.
  EXPECT_DOUBLE_EQ(milk(), 99);
  EXPECT_EQ(movement("m1")->reason, "Merma: " + label(MermaReason::damaged));

  // Taking more than the stock holds fails, leaving the stored record and its stock.
  EXPECT_EQ(failure(OperationType::update, "merma", "", Json{{"id", "m1"}, {"quantity", 500}}),
            "Bad state: Stock insuficiente para ingrediente milk con delta -500.0");
  // The update gives the old unit back before it finds the stock too small, so a failure has to
  // undo that step too: milk is at 99, not 100.
  EXPECT_DOUBLE_EQ(merma("m1")->quantity, 1);
  EXPECT_DOUBLE_EQ(milk(), 99);
}

TEST_F(StockRoutinesTest, AWasteWriteForAnUnknownOrStoredIdCountsTheWasteOnce) {
  // An update of an unknown id is a create.
  update("merma", wasteData("m1", 2));
  EXPECT_DOUBLE_EQ(productStock("tea"), 3);
  ASSERT_TRUE(movement("m1"));

  // A create for a stored id replaces the record: its 2 units go back first,
  // and the record keeps one movement.
  Json again = wasteData("m1", 1);
  again["createdAt"] = "2024-06-01T08:00:00.000";
  create("merma", again);
  // The first record's 2 teas go back and the new one takes 1: 3 + 2 − 1 = 4. Without the first
  // step the waste would count twice and leave 2.
  EXPECT_DOUBLE_EQ(productStock("tea"), 4);
  EXPECT_EQ(count("SELECT id FROM stock_movements"), 1u);
  EXPECT_DOUBLE_EQ(movement("m1")->quantity, 1);
  EXPECT_EQ(merma("m1")->createdAt, DateTime::parse("2024-06-01T08:00:00.000"));
}

TEST_F(StockRoutinesTest, AWasteDeleteGivesItsStockBackAndReportsExactlyItsRows) {
  create("merma", wasteData("m1", 2));
  create("merma", wasteData("m2", 1));
  const auto ops = remove("merma", "m1");
  // Nothing of m2 appears, although it matches m1 in product, reason and time. Of the 2 teas left
  // after both records, only m1's units are added: 2 + 2 = 4.
  EXPECT_EQ(summary(ops), (std::vector<std::string>{"delete merma m1", "delete stockMovement m1",
                                                    "update product tea"}));
  EXPECT_DOUBLE_EQ(productStock("tea"), 4);
  EXPECT_FALSE(merma("m1"));
  EXPECT_FALSE(movement("m1"));
  EXPECT_TRUE(movement("m2"));
  EXPECT_EQ(summary(remove("merma", "ghost")), (std::vector<std::string>{"delete merma ghost"}));
}

}  // namespace
}  // namespace tarvex
