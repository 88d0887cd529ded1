// SPDX-License-Identifier: MIT
// The hand-overs of sales, returns, pre-sales and working turns on a server
// (the change-log rows, each broadcast to a signed-in socket, with the audit
// entry first) and in local mode (nothing logged). The shop's toast "p2" is
// made of 1 bread "i1" and 0.5 butter "i2"; the sale "s1" sold two toasts
// ("si1", one of them returned) and one line without a product ("si2").
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/dao_rows.h"
#include "data/daos/whole_table_reads.h"
#include "data/daos/products_dao.h"
#include "data/daos/sales_dao.h"
#include "network/providers/interceptor_device.h"
#include "network/providers/stored_rows.h"
#include "support/journalled.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::InterceptorDevice;
using testing::InterceptorServer;
using testing::journalledOn;
using testing::keysOf;
using testing::kindsOf;
using testing::runUntilComplete;

// Hand-overs of sales, returns, pre-sales and turns run against a database that these statements
// fill on top of the shop's own rows. A case's builder gets a session and can read stored rows
// back, so the expected changes depend on the figures here as well as on the values in the case.
// The statements run in order, i2 before the recipe row that uses it and s1 before its lines, and
// they count on p2, t1 and u-ana being there already. The first test gives each case a fresh
// server, the second works out stock amounts, and the last runs the table on one local device.
const std::vector<std::string> kSaleShop{
    "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) VALUES "
    "('i2', 'Manteca', 1, 10, 0, 'kg')",
    "INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('p2', 'i2', 0.5)",
    "INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, served_by_user_id, "
    "returned_total) VALUES ('s1', 8, 'cash', 10, 2, 't1', 'u-ana', 4)",
    "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, returned_quantity) VALUES "
    "('si1', 's1', 'p2', 2, 4, 8, 1), ('si2', 's1', NULL, 1, 0, 0, 0)",
};

// A builder that works from given values alone leaves its session unused. When a case starts with
// an audit entry, unset details mean that null is expected, not that the check is skipped.
struct Case {
  std::string name;
  std::function<StoredChanges(DatabaseSession&)> stored;  ///< read as the write job reads
  std::vector<std::string> kinds;         ///< every change in order
  std::optional<std::string> details{};   ///< of the audit entry, when one is among the kinds
  std::vector<std::string> mainKeys{};    ///< of the first change after the audit entry; empty: not checked
  Json mainHas = Json::object();          ///< values that change carries
};

// For p2 this includes i2 with 0.5, and the ingredient amounts expected further down are such
// recipe quantities times the number of toasts.
std::vector<ProductIngredient> recipeOf(DatabaseSession& session, const std::string& productId) {
  return ProductsDao::getIngredientsForProductOn(session, productId);
}

// A return as its job reads back what it stored: each line's sale line and
// recipe, then the sale.
StoredChanges returned(DatabaseSession& session, std::vector<ReturnedLine> lines, std::optional<std::string> notes,
                       ReturnReason reason, double total) {
  // The ids are fixed so that composed ones such as r1_si1 can be written into the table.
  // createdAt is the current time, which is why only its key is checked and never its value.
  const SaleReturn stored{.id = "r1", .saleId = "s1", .reason = reason, .notes = std::move(notes), .userId = "u-ana",
                          .createdAt = DateTime::now(), .total = total};
  std::vector<stored_rows::StoredReturnLine> read;
  for (const ReturnedLine& line : lines) {
    // A line without a product gets an empty recipe and brings no stock updates, so si2 is
    // followed only by its own sale line. The sale line is read from the table: its returned
    // quantity is the stored one, whatever quantity this return asks for.
    read.push_back({.line = line,
                    .saleItem = rowByIdOn<SaleItem>(session, saleItemsTableInfo(), line.saleItemId),
                    .recipe = line.productId ? recipeOf(session, *line.productId) : std::vector<ProductIngredient>{}});
  }
  // Nothing is written here. The returned amounts already in kSaleShop, 1 on si1 and 4 on s1, play
  // the part of a return that was stored before it is read back.
  return stored_rows::newReturn(stored, read, SalesDao::getSaleByIdOn(session, "s1"));
}

// The money figures fit each other, 10 paid - 8 total = 2 change, but they are not added up from
// the lines passed in.
NewSale checkedOut(std::vector<SaleLineInput> lines) {
  NewSale sale;
  sale.workingTurnId = "t1";
  sale.paymentMethod = "cash";
  sale.total = 8;
  sale.amountPaid = 10;
  sale.change = 2;
  sale.subtotal = 8;
  sale.servedByUserId = "u-ana";
  sale.items = std::move(lines);
  return sale;
}

// Two tests run this table, and the local one compares with a written-out number of audit entries.
// A new case that writes one means raising that number too.
std::vector<Case> cases() {
  // The sale's wire form, as the stored row gives it.
  const std::vector<std::string> saleKeys{"id",           "subtotal",      "discount",      "discountType",
                                          "discountValue", "taxRate",      "taxAmount",     "taxBreakdown",
                                          "total",        "paymentMethod", "amountPaid",    "change",
                                          "evidence",     "createdAt",     "workingTurnId", "currencyId",
                                          "exchangeRate", "customerId",    "servedByUserId", "returnedTotal"};
  return {
      {"a sale with stored lines hands them over under their ids",
       [](DatabaseSession& session) {
         // The cart holds one line and s1 has two stored ones. The stored ones are told, si1 and
         // si2, and no id is composed from the cart's p2.
         NewSale sale = checkedOut({SaleLineInput{.price = 4, .productId = "p2", .quantity = 2, .total = 8}});
         return stored_rows::newSale("s1", sale, SalesDao::getSaleByIdOn(session, "s1"),
                                     SalesDao::getSaleItemsOn(session, "s1"));
       },
       {"create auditLog", "create sale s1", "create saleItem si1", "create saleItem si2"},
       "Total: 8.00 - Método: cash",
       saleKeys,
       Json{{"paymentMethod", "cash"}, {"servedByUserId", "u-ana"}, {"taxBreakdown", nullptr}}},
      {"a sale without stored lines hands over the cart's lines under composed ids",
       [](DatabaseSession& session) {
         // kSaleShop has no sale s9, so no stored lines are found and the ids are put together
         // from sale and product, as in s9_p1. The lines add up to 2.5 + 8 = 10.5, yet the details
         // say 8.00: the total is the sale's own figure.
         NewSale sale = checkedOut({SaleLineInput{.price = 2.5, .productId = "p1", .quantity = 1, .total = 2.5},
                                    SaleLineInput{.price = 4, .productId = "p2", .quantity = 2, .total = 8}});
         return stored_rows::newSale("s9", sale, SalesDao::getSaleByIdOn(session, "s9"),
                                     SalesDao::getSaleItemsOn(session, "s9"));
       },
       {"create auditLog", "create sale s9", "create saleItem s9_p1", "create saleItem s9_p2"},
       "Total: 8.00 - Método: cash"},
      {"a sale delete carries no data",
       [](DatabaseSession&) { return StoredChanges{storedDelete("sale", "s1")}; },
       {"create auditLog", "delete sale s1"},
       std::nullopt,
       {}},
      {"a return: each line, its stock and recipe, the line as stored; then the sale's returned total",
       [](DatabaseSession& session) {
         // si1 names p2, so the toast and both its ingredients come between the return line and
         // the sale line. The sale itself follows once, after all the lines.
         return returned(session, {{"si1", 1, "p2"}, {"si2", 1, std::nullopt}}, "roto", ReturnReason::damaged, 4);
       },
       {"create auditLog", "create saleReturn r1", "create saleReturnItem r1_si1", "update product p2",
        "update ingredient i1", "update ingredient i2", "update saleItem si1", "create saleReturnItem r1_si2",
        "update saleItem si2", "update sale s1"},
       "Venta: s1 - Total: 4.00",
       {"id", "saleId", "reason", "notes", "userId", "total", "createdAt"},  // the return's wire form
       Json{{"reason", "damaged"}, {"notes", "roto"}, {"total", 4.0}}},
      {"a return delete",
       [](DatabaseSession&) { return StoredChanges{storedDelete("saleReturn", "r1")}; },
       {"create auditLog", "delete saleReturn r1"}},
      {"a new pre-sale",
       [](DatabaseSession&) {
         // saleId is not set yet and must still be sent, as null. The paid pre-sale in the next
         // case names its sale.
         PreSale preSale{.id = "ps2", .cartInstanceId = "c1", .status = PreSaleStatus::active,
                         .createdAt = DateTime::fromSeconds(1700000000)};
         return StoredChanges{stored_rows::newPreSale(preSale)};
       },
       {"create auditLog", "create preSale ps2"},
       std::nullopt,
       {"id", "cartInstanceId", "saleId", "status", "createdAt"},
       Json{{"status", "active"}, {"saleId", nullptr}}},
      {"a paid pre-sale",
       [](DatabaseSession&) { return StoredChanges{stored_rows::paidPreSale("ps1", "s1", "c1")}; },
       {"create auditLog", "update preSale ps1"},
       "Venta: s1",
       {"id", "saleId", "cartInstanceId", "status"},
       Json{{"status", "paid"}}},
      {"an opened turn",
       [](DatabaseSession&) {
         // A new turn has the key userId where the closed turn below has openedByUserId and
         // closedByUserId, so the two key lists cannot be shared.
         const WorkingTurn opened{.id = "t2", .openedByUserId = "u-ana", .initialCash = 100, .notes = "caja"};
         return StoredChanges{stored_rows::openedTurn(opened)};
       },
       {"create auditLog", "create workingTurn t2"},
       "Efectivo inicial: 100.00",
       {"id", "userId", "startTime", "initialCash", "initialTax", "accumulatedSales", "notes"},
       Json{{"accumulatedSales", 0.0}, {"notes", "caja"}}},
      {"a closed turn as stored, its closer and its sales' tax with it; the notes as the reason, first",
       [](DatabaseSession&) {
         // The starting cash and tax are not set, but their keys are expected, because a closed
         // turn goes out whole. The declared 250.5 is printed with two decimals in the details, as
         // 250.50.
         WorkingTurn closed{.id = "t1",
                            .openedByUserId = "u-ana",
                            .closedByUserId = "u-ana",
                            .startTime = DateTime::fromSeconds(1600000000),
                            .endTime = DateTime::fromSeconds(1600003600),
                            .accumulatedSales = 40,
                            .taxAmount = 6.4,
                            .declaredCash = 250.5,
                            .notes = "cuadra"};
         // The notes are passed once more as the reason, and that argument is what puts the
         // "Motivo" line ahead of the declared cash.
         return StoredChanges{stored_rows::closedTurn(closed, "cuadra")};
       },
       {"create auditLog", "update workingTurn t1"},
       "Motivo: cuadra\nEfectivo declarado: 250.50",
       {"id", "openedByUserId", "closedByUserId", "startTime", "endTime", "initialCash", "initialTax",
        "accumulatedSales", "taxAmount", "declaredCash", "notes"},
       Json{{"taxAmount", 6.4}, {"declaredCash", 250.5}, {"closedByUserId", "u-ana"}, {"accumulatedSales", 40.0}}},
      {"a turn's new sales totals, without audit entry",
       [](DatabaseSession&) {
         // The tax is not given and goes out as 0.0 instead of being left out. With no audit entry
         // in front, the turn is the change at index 0.
         return StoredChanges{stored_rows::turnSales(WorkingTurn{.id = "t1", .accumulatedSales = 42})};
       },
       {"update workingTurn t1"},
       std::nullopt,
       {"id", "accumulatedSales", "taxAmount"},
       Json{{"accumulatedSales", 42.0}, {"taxAmount", 0.0}}},
      {"a sale edit: the sale, the removed and the current lines, then the stock given back",
       [](DatabaseSession& session) {
         // Only si1 stays in the edited sale. si2 is passed by its id as removed, and its delete
         // is told before the update of si1.
         Sale sale{.id = "s1", .total = 4, .paymentMethod = "cash", .workingTurnId = "t1"};
         SaleItem line{.id = "si1", .saleId = "s1", .productId = "p2", .quantity = 1, .price = 4, .total = 4};
         // The numbers are changes of the quantity sold, so a negative one gives goods back. The 0
         // of p1 brings no stock update, although its recipe is passed along.
         std::map<std::string, int> change{{"p1", 0}, {"p2", -2}};  // p2 from 3 down to 1
         // New values are passed before old ones: 4.0 ends up under "new" and 12.0 under "old" in
         // the details.
         return stored_rows::editedSale(sale, {line}, Json{{"total", 4.0}}, Json{{"total", 12.0}}, change,
                                        "error de cobro", {"si2"},
                                        {{"p1", recipeOf(session, "p1")}, {"p2", recipeOf(session, "p2")}});
       },
       {"create auditLog", "update sale s1", "delete saleItem si2", "update saleItem si1", "update product p2",
        "update ingredient i1", "update ingredient i2"},
       R"(Motivo: error de cobro
{"changes":{"total":{"old":12.0,"new":4.0}}})"},
      {"a sale edit that changes no audited value writes no audit entry but hands everything over",
       [](DatabaseSession&) {
         // Old and new total are both 8.0, so no audit entry is expected even though a reason is
         // given. With no lines, removals or stock changes, the sale is the only change left.
         Sale sale{.id = "s1", .total = 8, .paymentMethod = "cash", .workingTurnId = "t1"};
         return stored_rows::editedSale(sale, {}, Json{{"total", 8.0}}, Json{{"total", 8.0}}, {}, "nada", {}, {});
       },
       {"update sale s1"}},
  };
}

class SyncWriteInterceptorSalesTest : public testing::InterceptorTest {};

TEST_F(SyncWriteInterceptorSalesTest, OnAServerEachHandOverIsLoggedAndBroadcastInItsOrder) {
  int n = 0;
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Each case has its own numbered folder and so its own database. The fixed ids of kSaleShop
    // can then be inserted for every case without meeting those of the case before.
    InterceptorServer server(folder.path() / std::to_string(n++), clock);
    // The rows must be in place before the hand-over, since the builders read s1, its lines and
    // the recipe of p2 from them.
    for (const std::string& sql : kSaleShop) server.device.exec(sql);
    auto interceptor = server.interceptor();
    // The builder is passed on without being called, because the session it needs is only given to
    // it during the run.
    runUntilComplete(journalledOn(*interceptor, *server.device.database, c.stored));

    const std::vector<testing::LoggedChange> changes = server.takeChanges();
    // Equal lists are needed before going on: the reads of the front and of index 1 below do not
    // check the size.
    ASSERT_EQ(kindsOf(changes), c.kinds);
    const bool audited = changes.front().kind == "create auditLog";
    if (audited) { EXPECT_EQ(changes.front().data["details"], c.details ? Json(*c.details) : Json(nullptr)); }
    const Json& main = changes[audited ? 1 : 0].data;
    if (!c.mainKeys.empty()) { EXPECT_EQ(keysOf(main), c.mainKeys); }
    // Only the values a case lists are compared; the other keys of the change may hold anything.
    for (auto it = c.mainHas.begin(); it != c.mainHas.end(); ++it) EXPECT_EQ(main[it.key()], it.value()) << it.key();
  }
}

// The table names the stock updates of a return and an edit but not their amounts. Those are
// worked out here from the recipe.
TEST_F(SyncWriteInterceptorSalesTest, ReturnAndEditStockDeltasFollowTheRecipe) {
  InterceptorServer server(folder.path(), clock);
  for (const std::string& sql : kSaleShop) server.device.exec(sql);
  auto interceptor = server.interceptor();

  // Two toasts back make 2 x 1 = 2 of i1 and 2 x 0.5 = 1 of i2. The eight changes are the audit
  // entry, the return, its line, p2, i1, i2, si1 and s1, which settles the indices used below.
  runUntilComplete(journalledOn(*interceptor, *server.device.database, [](DatabaseSession& session) {
    return returned(session, {{"si1", 2, "p2"}}, std::nullopt, ReturnReason::other, 8);
  }));
  std::vector<testing::LoggedChange> changes = server.takeChanges();
  ASSERT_EQ(changes.size(), 8u);
  EXPECT_EQ(changes[3].data, (Json{{"id", "p2"}, {"stockDelta", 2.0}}));  // the goods go back into stock
  EXPECT_EQ(changes[4].data, (Json{{"id", "i1"}, {"stockDelta", 2.0}}));
  EXPECT_EQ(changes[5].data, (Json{{"id", "i2"}, {"stockDelta", 1.0}}));
  // The return asks for 2 toasts and a total of 8, but sale line and sale carry what their tables
  // hold, 1 and 4.
  EXPECT_EQ(changes[6].data["returnedQuantity"], 1);  // the line as stored
  EXPECT_EQ(changes[7].data["returnedTotal"], 4.0);  // the sale as stored, whole
  EXPECT_EQ(changes[7].data["workingTurnId"], "t1");

  Sale sale{.id = "s1", .total = 4, .paymentMethod = "cash", .workingTurnId = "t1"};
  // p1 is left out altogether here, where the table passes it with 0. The stock updates expected
  // are the same in both.
  std::map<std::string, int> change{{"p2", -2}};
  runUntilComplete(journalledOn(*interceptor, *server.device.database, [sale, change](DatabaseSession& session) {
    return stored_rows::editedSale(sale, {}, Json{{"total", 4.0}}, Json{{"total", 8.0}}, change, "x", {},
                                   {{"p2", recipeOf(session, "p2")}});
  }));
  changes = server.takeChanges();
  // No lines are passed, so nothing stands between the sale and the stock: p2 is at index 2 and
  // the butter at index 4.
  ASSERT_EQ(kindsOf(changes), (std::vector<std::string>{"create auditLog", "update sale s1", "update product p2",
                                                         "update ingredient i1", "update ingredient i2"}));
  // The sign turns round: a change of -2 in the quantity sold is +2 in stock, and with it 2 x 0.5
  // = 1 of i2.
  EXPECT_EQ(changes[2].data["stockDelta"], 2.0);
  EXPECT_EQ(changes[4].data["stockDelta"], 1.0);
  EXPECT_EQ(changes[1].data["id"], "s1");  // the whole edited sale
  // The edit names only the total as changed, yet returnedTotal has to be there too, which a
  // change limited to the edited values would lack.
  EXPECT_TRUE(changes[1].data.contains("returnedTotal"));
}

TEST_F(SyncWriteInterceptorSalesTest, InLocalModeNothingIsLogged) {
  InterceptorDevice device(folder.path() / "local");
  device.seedShop();
  // This comes after seedShop, because the statements refer to the shop's product, turn and user
  // without inserting them.
  for (const std::string& sql : kSaleShop) device.exec(sql);
  device.signIn(testing::kAnaSignedIn);
  auto interceptor = device.interceptor();
  // The builders only read, so the cases can share one database here, and their audit entries add
  // up on the device.
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    runUntilComplete(journalledOn(*interceptor, *device.database, c.stored));
  }
  EXPECT_EQ(device.changeLogSize(), 0);
  // The audit entries stay on the device: one per audited case.
  EXPECT_EQ(device.auditEntries().size(), 10u);
}

}  // namespace
}  // namespace tarvex
