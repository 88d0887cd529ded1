// SPDX-License-Identifier: MIT
#include "network/server/commands/database_operations.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/errors/unsupported_operation.h"
#include "data/daos/steps/settings.h"
#include "data/tables/areas.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/ingredients.h"
#include "data/tables/mermas.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/permissions.h"
#include "data/tables/pre_sales.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/purchase_items.h"
#include "data/tables/purchases.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/stock_movements.h"
#include "data/tables/user_areas.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/server_database_fixture.h"
#include "network/server/stock_documents_fixture.h"
#include "network/server/support/operation_data.h"

namespace tarvex {
namespace {

using testing::dataOf;
using testing::hasData;

namespace ops = database_operations;
using testing::runUntilComplete;
using testing::summary;

// Gives one "type id" line per key, so {sale, s1} reads "sale s1". The order of the list is kept,
// which lets a test compare a whole capture, order included, in one expectation.
std::vector<std::string> keys(const std::vector<EntityKey>& list) {
  std::vector<std::string> lines;
  for (const EntityKey& key : list) lines.push_back(std::string(enumName(key.type)) + " " + key.id);
  return lines;
}

// Without a last argument the operation carries no data at all, which is not the same as an empty
// object; the deletes below are built this way.
Operation plain(OperationType type, std::string entityType, std::string entityId, std::optional<Json> data = {}) {
  return Operation::make(type, std::move(entityType), std::move(entityId), std::move(data));
}

// Seeds linked rows through the DAOs, runs a job of the operations layer on the worker and
// compares the returned operations as short text lines. The tests go from the capture around a
// write to the read-back of single rows, then to the merging of key lists and the refusals.
// Expected lists are compared in order, because the order in which a receiver applies the
// operations is part of the result.
class DatabaseOperationsTest : public testing::ServerDatabaseTest {
 protected:
  // The user goes in first because the turn names her as its opener. The helpers below rely on
  // both ids: sales and kitchen orders hang on "turn", waste records on "ana".
  void SetUp() override {
    run(db->users().insert(UsersCompanion::insert("Ana", "pbkdf2$secret", {.id = std::string("ana")})));
    run(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
  }

  template <class T>
  T run(Task<T> task) {
    return runUntilComplete(std::move(task));
  }

  // Stores one image of the bytes 1, 2, 3 with the product, so tests can expect an image count of
  // 1 in the light form and the encoded bytes in the full form.
  void addProduct(std::string id, std::optional<std::string> area = std::nullopt) {
    run(db->products().insert(ProductsCompanion::insert(
        "Producto " + id,
        {.id = id, .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{{1, 2, 3}})), .areaId = area})));
  }
  void addIngredient(std::string id) {
    run(db->ingredients().insert(IngredientsCompanion::insert("Ingrediente " + id, 1, 10, 0, UnitType::g, {.id = id})));
  }
  // The line gets no id of its own. It is addressed by its two foreign keys, joined as
  // "product|ingredient".
  void addRecipeLine(std::string product, std::string ingredient) {
    run(db->productIngredients().insert(ProductIngredientsCompanion::insert(product, ingredient, 2)));
  }
  void addSale(std::string id) {
    run(db->sales().insert(SalesCompanion::insert(10, 10, 0, "turn", {.id = std::move(id)})));
  }
  // A missing product makes a sale line that has no stock to give back, so it adds no touched rows
  // to a capture.
  void addSaleItem(std::string id, std::string sale, std::optional<std::string> product) {
    run(db->saleItems().insert(SaleItemsCompanion::insert(sale, 1, 5, 5, {.id = id, .productId = product})));
  }
  void addPreSale(std::string id, std::optional<std::string> cart) {
    run(db->preSales().insert(PreSalesCompanion::insert(PreSaleStatus::active, {.id = id, .cartInstanceId = cart})));
  }
  // The order hangs on three parents at once: its area, its pre-sale and the seeded turn. That is
  // why the same order shows up below the capture of each of them.
  void addComanda(std::string id, std::string area, std::string preSale) {
    run(db->comandas().insert(
        ComandasCompanion::insert(area, preSale, "turn", ComandaStatus::pendiente, {.id = std::move(id)})));
  }
  void addComandaItem(std::string id, std::string comanda, std::string product) {
    run(db->comandaItems().insert(ComandaItemsCompanion::insert(comanda, product, 1, {.id = std::move(id)})));
  }
  // Writes the waste record and its stock movement under the same id. That shared id is the link
  // between the two rows; reason and time are copied too but may repeat between records.
  void addMerma(std::string id, std::string product, DateTime at) {
    run(db->mermas().insert(MermasCompanion::insert(StockEntityType::product, product, MermaReason::damaged, 1, "ana",
                                                    {.id = id, .createdAt = at})));
    run(db->stockMovements().insert(StockMovementsCompanion::insert(
        StockEntityType::product, product, MovementType::out, 1, "ana",
        {.id = id, .reason = std::optional<std::string>("Merma: " + label(MermaReason::damaged)), .createdAt = at})));
  }

  // Runs plain SQL as the write in place of an entity's own routine, so a test decides exactly
  // what changes between the capture and the read-back. An empty list of statements stands for a
  // write that changed nothing.
  std::vector<Operation> collect(const Operation& op, std::vector<std::string> statements) {
    return onWorker([&](DatabaseSession& session) {
      return ops::collectAroundWrite(session, op, serverNow, [&] {
        for (const std::string& sql : statements) session.execute(sql);
      });
    });
  }
};

// Pins the order for a delete: the rows whose stock changes, then the sale, then its lines. The
// lines can only be known from a capture made before the write, since they are gone after it.
TEST_F(DatabaseOperationsTest, DeletingASaleGivesStockRowsThenTheSaleThenItsItems) {
  addIngredient("milk");
  addIngredient("sugar");
  addProduct("coffee");
  addProduct("tea");
  addRecipeLine("coffee", "milk");
  addRecipeLine("coffee", "sugar");
  addRecipeLine("tea", "milk");
  addSale("s1");
  addSaleItem("i1", "s1", "coffee");
  addSaleItem("i2", "s1", "tea");
  addSaleItem("i3", "s1", std::nullopt);

  const auto list = collect(plain(OperationType::delete_, "sale", "s1"),
                            {"DELETE FROM sale_items WHERE sale_id = 's1'", "DELETE FROM sales WHERE id = 's1'"});
  // Line i1 gives coffee and its two ingredients, i2 gives tea and milk again, and i3 has no
  // product and so adds just its own delete. Milk comes twice because repeats are not merged at
  // this stage.
  EXPECT_EQ(summary(list), (std::vector<std::string>{
                               "update product coffee", "update ingredient milk", "update ingredient sugar",
                               "update product tea", "update ingredient milk", "delete sale s1",
                               "delete saleItem i1", "delete saleItem i2", "delete saleItem i3"}));
  // Touched rows are read without their images; deletes carry no data.
  EXPECT_EQ(dataOf(list[0]).at("imageCount"), 1);
  EXPECT_FALSE(dataOf(list[0]).contains("images"));
  // Index 5 is the sale itself, after the five stock rows.
  EXPECT_FALSE(hasData(list[5]));
}

// The parents come before the order, cart first and then pre-sale, which matches the apply ranks
// 1, 2 and 3 checked further down.
TEST_F(DatabaseOperationsTest, AKitchenOrderWriteRefreshesItsPreSaleAndCart) {
  addProduct("coffee");
  run(db->areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
  run(db->cartInstances().insert(CartInstancesCompanion::insert("ana", "Mesa 1", {.id = std::string("cart1")})));
  addPreSale("ps", "cart1");
  addComanda("c1", "kitchen", "ps");

  const auto list = collect(plain(OperationType::update, "comanda", "c1", Json{{"id", "c1"}}),
                            {"UPDATE comandas SET status = 'enPreparacion' WHERE id = 'c1'"});
  EXPECT_EQ(summary(list), (std::vector<std::string>{"update cartInstance cart1", "update preSale ps",
                                                     "update comanda c1"}));
  // The operation's data held nothing but the id, so this status can only come from the row as
  // read after the write.
  EXPECT_EQ(dataOf(list[2]).at("status"), "enPreparacion");

  // A pre-sale without a cart gives the pre-sale alone.
  addPreSale("ps2", std::nullopt);
  addComanda("c2", "kitchen", "ps2");
  // The type is given in capitals and still finds its routine of capture; the result carries the
  // member spelling "comanda". With no statements and no data the order is simply read back.
  EXPECT_EQ(summary(collect(plain(OperationType::update, "COMANDA", "c2"), {})),
            (std::vector<std::string>{"update preSale ps2", "update comanda c2"}));
}

// The result tells the state of the row and not the kind of request: a row that is found becomes
// an update, one that is not found becomes a delete.
TEST_F(DatabaseOperationsTest, TheOperationsOwnRowByItsIdOrItsDataId) {
  addProduct("coffee");
  // An update the routine did not apply to any row: one delete.
  const auto missing = collect(plain(OperationType::update, "product", "ghost", Json{{"id", "ghost"}}), {});
  EXPECT_EQ(summary(missing), (std::vector<std::string>{"delete product ghost"}));
  EXPECT_FALSE(hasData(missing[0]));

  // A create without entity id names its row by the data's "id"; its own row carries the images.
  const auto created = collect(plain(OperationType::create, "product", "", Json{{"id", "coffee"}}), {});
  ASSERT_EQ(summary(created), (std::vector<std::string>{"update product coffee"}));
  // "AQID" is the base64 form of the bytes 1, 2, 3 from addProduct. The braces build a JSON array
  // with that one string in it.
  EXPECT_EQ(dataOf(created[0]).at("images"), (Json{"AQID"}));
  EXPECT_EQ(created[0].version, 1);
  EXPECT_EQ(created[0].priority, 0);
  // Searching backwards from position 0 can match at the start alone, so this is a test for the
  // prefix.
  EXPECT_EQ(created[0].id.rfind("srv_", 0), 0u);
}

// Two waste records that differ by nothing but their id show that a lookup by product, reason or
// time would pick up the wrong movement.
TEST_F(DatabaseOperationsTest, AWasteRecordsMovementIsFoundByTheRecordsIdOnly) {
  addProduct("coffee");
  // One whole-second time is shared by both records, so the creation time cannot tell them apart.
  const DateTime at = DateTime::fromSeconds(DateTime::now().secondsSinceEpoch());
  addMerma("m1", "coffee", at);
  addMerma("m2", "coffee", at);  // same entity, reason and time: not m1's movement

  // Calls the capture by itself, without a write, to see the split: children are rows that belong
  // to the record, touched rows are rows that stay but change with it.
  const CrudAffected affected =
      onWorker([](DatabaseSession& session) { return ops::captureCrudAffected(session, EntityType::merma, "m1"); });
  EXPECT_EQ(keys(affected.children), (std::vector<std::string>{"stockMovement m1"}));
  EXPECT_EQ(keys(affected.touched), (std::vector<std::string>{"product coffee"}));

  // An update rewrites the movement under the same id: its delete, then its update.
  const auto list = collect(plain(OperationType::update, "merma", "m1", Json{{"id", "m1"}}),
                            {"UPDATE mermas SET quantity = 2 WHERE id = 'm1'", "UPDATE stock_movements SET quantity = 2 WHERE id = 'm1'"});
  // The movement's delete has to stand before its update. Applied the other way round, a receiver
  // would end up without the rewritten movement. The product appears twice, as repeats are kept
  // here too, and m2 does not appear.
  EXPECT_EQ(summary(list), (std::vector<std::string>{"update merma m1", "delete stockMovement m1",
                                                     "update product coffee", "update product coffee",
                                                     "update stockMovement m1"}));
  // The last entry is read after the write, so it shows the quantity set by the second statement
  // and not the 1 from addMerma.
  EXPECT_EQ(dataOf(list[4]).at("quantity"), 2.0);
}

// Builds one net of linked rows and captures many of them in turn. Nothing is deleted by a
// capture, so the cases can share the rows and stand in any order.
TEST_F(DatabaseOperationsTest, DeletesCaptureTheirChildrenAndTouchedRows) {
  run(db->areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("kitchen")})));
  addIngredient("milk");
  // Coffee is assigned to the kitchen and tea to no area, so the capture of the area has to touch
  // coffee alone.
  addProduct("coffee", "kitchen");
  addProduct("tea");
  addRecipeLine("coffee", "milk");
  run(db->userAreas().insert(UserAreasCompanion::insert("ana", "kitchen", {.id = std::string("ua1")})));
  addPreSale("ps", std::nullopt);
  addComanda("c1", "kitchen", "ps");
  addComandaItem("ci1", "c1", "coffee");
  addComandaItem("ci2", "c1", "tea");
  addSale("s1");
  addSaleItem("i1", "s1", "coffee");
  run(db->saleReturns().insert(
      SaleReturnsCompanion::insert("s1", ReturnReason::damaged, "ana", 5, {.id = std::string("r1")})));
  run(db->saleReturnItems().insert(SaleReturnItemsCompanion::insert("r1", "i1", 1, {.id = std::string("ri1")})));
  // A line whose sale item is gone (as rows of an older database can be).
  onWorker([](DatabaseSession& session) {
    session.execute("PRAGMA foreign_keys = OFF");
    session.execute("INSERT INTO sale_return_items (id, return_id, sale_item_id, quantity) VALUES ('ri2', 'r1', 'gone', 1)");
    // The setting belongs to the connection and outlives this job, so it is switched back on for
    // the inserts that follow.
    session.execute("PRAGMA foreign_keys = ON");
  });
  run(db->purchases().insert(PurchasesCompanion::insert(3, "ana", {.id = std::string("pu1")})));
  // This line names an ingredient and a product, while the next one repeats the product. The
  // purchase is still expected to touch milk once and tea once.
  run(db->purchaseItems().insert(PurchaseItemsCompanion::insert(
      "pu1", 1, 1, 1, {.id = std::string("pl1"), .ingredientId = std::string("milk"), .productId = std::string("tea")})));
  run(db->purchaseItems().insert(
      PurchaseItemsCompanion::insert("pu1", 1, 1, 1, {.id = std::string("pl2"), .productId = std::string("tea")})));

  run(db->cartInstances().insert(CartInstancesCompanion::insert("ana", "Mesa 1", {.id = std::string("cart1")})));
  run(db->cartItems().insert(CartItemsCompanion::insert("cart1", "coffee", 1, {.id = std::string("ca1")})));
  // Ties a second pre-sale to the cart; "ps" above has none. Only this one may turn up when the
  // cart is captured.
  addPreSale("ps3", "cart1");
  run(db->stockMovements().insert(StockMovementsCompanion::insert(StockEntityType::ingredient, "milk", MovementType::in_,
                                                                  1, "ana", {.id = std::string("sm1")})));

  // One capture and the two lists it must give, in order. Empty lists are checked as well, so a
  // capture that returns too much also fails.
  struct Case {
    EntityType type;
    std::string id;
    std::vector<std::string> children;
    std::vector<std::string> touched;
  };
  // The return shows the longest path: r1 leads to ri1, that to sale item i1, then to coffee and
  // through its recipe to milk. What is absent matters as much: the turn does not list sale s1,
  // and the user lists neither her turn nor her cart. Missing ids and types without relations give
  // two empty lists instead of an error.
  const std::vector<Case> cases{
      {EntityType::product, "coffee", {"productIngredient coffee|milk"}, {}},
      {EntityType::ingredient, "milk", {"productIngredient coffee|milk"}, {}},
      {EntityType::area, "kitchen", {"comanda c1", "comandaItem ci1", "comandaItem ci2", "userArea ua1"}, {"product coffee"}},
      {EntityType::preSale, "ps", {"comanda c1", "comandaItem ci1", "comandaItem ci2"}, {}},
      {EntityType::workingTurn, "turn", {"comanda c1", "comandaItem ci1", "comandaItem ci2"}, {}},
      {EntityType::user, "ana", {"userArea ua1"}, {}},
      // The line of a sale item that is gone adds no sale item.
      {EntityType::saleReturn,
       "r1",
       {"saleReturnItem ri1", "saleReturnItem ri2"},
       {"sale s1", "saleItem i1", "product coffee", "ingredient milk"}},
      {EntityType::saleReturn, "missing", {}, {}},
      {EntityType::purchase, "pu1", {"purchaseItem pl1", "purchaseItem pl2"}, {"ingredient milk", "product tea"}},
      {EntityType::purchaseItem, "pl2", {}, {"product tea"}},
      {EntityType::comanda, "c1", {"comandaItem ci1", "comandaItem ci2"}, {}},
      // A cart's lines give their reserved units back.
      {EntityType::cartInstance, "cart1", {"cartItem ca1"}, {"product coffee", "ingredient milk", "preSale ps3"}},
      {EntityType::cartItem, "ca1", {}, {"product coffee", "ingredient milk"}},
      {EntityType::stockMovement, "sm1", {}, {"ingredient milk"}},
      {EntityType::stockMovement, "missing", {}, {}},
      {EntityType::currency, "any", {}, {}},
  };
  for (const Case& c : cases) {
    const CrudAffected affected =
        onWorker([&](DatabaseSession& session) { return ops::captureCrudAffected(session, c.type, c.id); });
    // The type and id are added to the message because the loop would otherwise not tell which
    // case failed.
    EXPECT_EQ(keys(affected.children), c.children) << enumName(c.type) << " " << c.id;
    EXPECT_EQ(keys(affected.touched), c.touched) << enumName(c.type) << " " << c.id;
  }
}

// Covers the rows whose canonical form is more than a copy of one table row with an id: joined
// keys, settings addressed by key, and users with their modules.
TEST_F(DatabaseOperationsTest, CanonicalRowsOfTheSpecialKinds) {
  addIngredient("milk");
  addProduct("coffee");
  addRecipeLine("coffee", "milk");
  run(db->permissions().insert(PermissionsCompanion::insert("ana", TarvexModules::pos)));
  run(db->payrollRuns().insert(PayrollRunsCompanion::insert("ana", DateTime::now(), DateTime::now(),
                                                            PayrollStatus::draft, {.id = std::string("run1")})));
  onWorker([](DatabaseSession& session) { writeSetting(session, "businessName", "Tarvex"); });

  // Reads a single row back as an operation. As in the tests above, an id that finds nothing
  // yields a delete.
  const auto canonical = [&](EntityType type, std::string id) {
    return onWorker([&](DatabaseSession& session) { return ops::canonicalOperation(session, type, id, serverNow); });
  };
  const Operation line = canonical(EntityType::productIngredient, "coffee|milk");
  EXPECT_EQ(line.type, OperationType::update);
  // Comparing the dumped text pins the order of the fields, the lack of an id and the number form:
  // the quantity was inserted as 2 and comes out as 2.0.
  EXPECT_EQ(dataOf(line).dump(), R"({"productId":"coffee","ingredientId":"milk","quantity":2.0})");
  // The id must split into exactly two filled parts. No separator, a third part and an empty
  // second part are all treated as a row that does not exist, without throwing.
  for (const std::string bad : {"coffeemilk", "coffee|milk|x", "coffee|"}) {
    EXPECT_EQ(canonical(EntityType::productIngredient, bad).type, OperationType::delete_) << bad;
  }
  // Payroll rows are read back like any other.
  const Operation run = canonical(EntityType::payrollRun, "run1");
  // The local variable run hides the fixture's run() for the rest of this test, so inserts have to
  // be made above it.
  EXPECT_EQ(run.type, OperationType::update);
  EXPECT_EQ(dataOf(run).at("userId"), "ana");
  EXPECT_EQ(canonical(EntityType::payrollItem, "gone").type, OperationType::delete_);

  const Operation setting = canonical(EntityType::appSetting, "businessName");
  // A setting is addressed by its key, and that key is repeated in the data.
  EXPECT_EQ(dataOf(setting).dump(), R"({"key":"businessName","value":"Tarvex"})");

  const Operation user = canonical(EntityType::user, "ana");
  // The modules are not a column of the user: the list comes from the permission row inserted
  // above, here with one entry.
  EXPECT_EQ(dataOf(user).at("modules"), (Json{"pos"}));
  EXPECT_FALSE(dataOf(user).contains("password"));

  // The member name, never an alias; ids never repeat.
  const Operation first = canonical(EntityType::saleReturn, "x");
  const Operation second = canonical(EntityType::saleReturn, "x");
  // Both calls use the same missing row and the same time, so the operation id cannot be derived
  // from those inputs alone.
  EXPECT_EQ(first.entityType, "saleReturn");
  EXPECT_NE(first.id, second.id);
}

// The two lists overlap on coffee and i9, in opposite orders, and each key must come out once.
TEST_F(DatabaseOperationsTest, ResolveOpsKeepsFirstPlacesAndLetsUpsertsWin) {
  addProduct("coffee");
  addSale("s1");
  const auto list = onWorker([now = serverNow](DatabaseSession& session) {
    return ops::resolveOps(session,
                           {{EntityType::saleItem, "i9"}, {EntityType::product, "coffee"}, {EntityType::sale, "s1"}},
                           {{EntityType::product, "coffee"}, {EntityType::saleItem, "i9"}}, now);
  });
  // Coffee and s1 exist and are read back as updates, whereas i9 was not inserted and becomes a
  // delete. The product, with rank 0, stands before the sale, with rank 1.
  EXPECT_EQ(summary(list), (std::vector<std::string>{"update product coffee", "update sale s1", "delete saleItem i9"}));
  EXPECT_FALSE(dataOf(list[0]).contains("images"));
}

// Lower ranks are applied first, so that a row arrives after the rows it refers to. Unknown names
// get rank 0 instead of an error, and both "return" and "RETURN" rank like a sale.
TEST(DatabaseOperationsRank, ApplyRanks) {
  const std::vector<std::pair<std::string, int>> cases{
      {"product", 0}, {"gizmo", 0},       {"cart", 0},          {"merma", 0},          {"auditLog", 0},
      {"sale", 1},    {"return", 1},      {"RETURN", 1},        {"cartInstance", 1},   {"preSale", 2},
      {"comanda", 3}, {"productIngredient", 4}, {"userArea", 4}, {"cartItem", 4},       {"saleReturnItem", 4}};
  for (const auto& [name, rank] : cases) EXPECT_EQ(ops::applyRank(name), rank) << name;

  std::vector<Operation> list;
  for (const char* type : {"comandaItem", "comanda", "product", "preSale", "sale", "user"}) {
    list.push_back(Operation::make(OperationType::update, type, "x"));
  }
  std::vector<std::string> order;
  for (const Operation& op : ops::sortOpsForApply(list)) order.push_back(op.entityType);
  // Product and user both have rank 0 and keep the order they had in the input, so the sort has to
  // be stable.
  EXPECT_EQ(order, (std::vector<std::string>{"product", "user", "sale", "preSale", "comanda", "comandaItem"}));
}

// Checks the exact messages, since the plain and the custom path word an unknown type differently.
TEST_F(DatabaseOperationsTest, UnknownTypesAndMissingRoutinesAreRefused) {
  // Returns the message of the refusal, or "no error" when the job succeeds, so a missing refusal
  // shows up as a failed comparison. Exceptions of other kinds are not caught and fail the test.
  const auto failure = [&](auto job) -> std::string {
    try {
      onWorker(job);
    } catch (const UnsupportedOperation& error) {
      return error.what();
    }
    return "no error";
  };
  EXPECT_EQ(failure([now = serverNow](DatabaseSession& session) {
              ops::executeAndCollect(session, plain(OperationType::create, "gizmo", "g1"), nullptr, now);
            }),
            "Unknown entity type: gizmo");
  // "cart" is a name for custom actions and no entity type, so a plain write under it is refused.
  EXPECT_EQ(failure([now = serverNow](DatabaseSession& session) {
              ops::execute(session, plain(OperationType::delete_, "cart", "c1"), nullptr, now);
            }),
            "Unknown entity type: cart");
  EXPECT_EQ(failure([now = serverNow](DatabaseSession& session) {
              ops::executeCustomAndCollect(session, "doIt", std::nullopt, std::nullopt, "gizmo", nullptr, now);
            }),
            "Unknown entity type for custom command: gizmo");
  // Looks for the first type that has no routine, checks its message and stops. If every type has
  // a routine, the loop ends without having checked anything.
  for (const EntityType type : enumValues<EntityType>()) {
    if (entityRoutineFor(type)) continue;
    const std::string name(enumName(type));
    EXPECT_EQ(failure([&](DatabaseSession& session) {
                ops::executeAndCollect(session, plain(OperationType::delete_, name, "x"), nullptr, serverNow);
              }),
              "No routine for entity type: " + name);
    break;
  }
}

// The decision needs both the type and the id: "themeMode" stays local as a setting, but a product
// with the same id is replicated.
TEST(DatabaseOperationsReplication, DeviceLocalSettingsStayOnTheServer) {
  EXPECT_FALSE(ops::isReplicated({EntityType::appSetting, "themeMode"}));
  EXPECT_FALSE(ops::isReplicated({EntityType::appSetting, "hotspotConfig"}));
  EXPECT_TRUE(ops::isReplicated({EntityType::appSetting, "businessName"}));
  EXPECT_TRUE(ops::isReplicated({EntityType::product, "themeMode"}));
}

// The key order is part of the contract, so a table added to the snapshot needs its name here in
// the same place. Permissions have no key of their own; they travel inside the users.
const std::vector<std::string> kSnapshotKeys{
    "areas",         "products",       "currencies",      "ingredients",        "users",          "sales",
    "saleItems",     "workingTurns",   "customers",       "suppliers",          "expenses",       "purchases",
    "purchaseItems", "saleReturns",    "saleReturnItems", "stockMovements",     "mermas",         "appSettings",
    "preSales",      "cartInstances",  "comandas",        "comandaItems",       "cartItems",      "productIngredients",
    "userAreas",     "auditLogs",      "exchangeRates",   "expenseCategories",  "productCategories", "fixedExpenses",
    "taxes",         "paymentMethods"};

// Derives from the server fixture directly, because the user and turn seeded by the fixture above
// would make an empty snapshot impossible.
class SnapshotTest : public testing::ServerDatabaseTest {};

TEST_F(SnapshotTest, AnEmptyDatabaseGivesThe32KeysInOrder) {
  // The rows a new database is seeded with.
  for (const char* table : {"payment_methods", "currencies", "app_settings", "expense_categories", "product_categories"}) {
    exec(std::string("DELETE FROM ") + table);
  }
  const Json data = onWorker([](DatabaseSession& session) { return ops::getAllData(session); });
  std::vector<std::string> names;
  // The names are collected in the order of iteration and the expected list is not alphabetical,
  // so this relies on a JSON type that keeps insertion order.
  for (const auto& [key, value] : data.items()) {
    names.push_back(key);
    // An empty table must give an empty array, not null and not a missing key.
    EXPECT_EQ(value, Json::array()) << key;
  }
  EXPECT_EQ(names, kSnapshotKeys);
}

// Reads the same rows through both snapshot functions, so the differences found come from the form
// and not from the data.
TEST_F(SnapshotTest, TheNetworkFormLeavesOutSecretsImagesAndDeviceSettingsTheBackupKeepsThem) {
  runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "pbkdf2$secret", {.id = std::string("ana")})));
  runUntilComplete(db->users().insert(UsersCompanion::insert("Bea", "pbkdf2$other", {.id = std::string("bea")})));
  runUntilComplete(db->permissions().insert(PermissionsCompanion::insert("ana", TarvexModules::reports)));
  runUntilComplete(db->products().insert(ProductsCompanion::insert(
      "Café", {.id = std::string("coffee"), .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{{7}}))})));
  // A turn whose opening user is gone is still part of the snapshot.
  runUntilComplete(
      db->workingTurns().insert(WorkingTurnsCompanion::insert("bea", DateTime::now(), 5.0, {.id = std::string("t1")})));
  onWorker([](DatabaseSession& session) {
    // Turn t1 still refers to this user. With enforcement off the delete goes through and leaves
    // the turn pointing at nobody.
    session.execute("PRAGMA foreign_keys = OFF");
    session.execute("DELETE FROM users WHERE id = 'bea'");
    session.execute("PRAGMA foreign_keys = ON");
  });
  onWorker([](DatabaseSession& session) {
    writeSetting(session, "themeMode", "dark");
    writeSetting(session, "businessName", "Tarvex");
  });

  // Collects the keys into a set because a new database already holds settings of its own; the
  // checks ask for single keys instead of an exact list.
  const auto settingKeys = [](const Json& data) {
    std::set<std::string> found;
    for (const Json& setting : data["appSettings"]) found.insert(setting["key"].get<std::string>());
    return found;
  };

  const Json network = onWorker([](DatabaseSession& session) { return ops::getAllData(session); });
  EXPECT_EQ(network.size(), 32u);
  // Searches the whole text instead of one field, so a password hash that slipped in under another
  // key would be noticed too.
  EXPECT_EQ(network.dump().find("pbkdf2"), std::string::npos);
  EXPECT_EQ(network.dump().find("\"password\""), std::string::npos);
  // One user is left, as Bea's row was deleted, yet her turn is expected below with her id
  // unchanged.
  ASSERT_EQ(network["users"].size(), 1u);
  EXPECT_EQ(network["users"][0]["modules"], (Json{"reports"}));
  EXPECT_FALSE(network["products"][0].contains("images"));
  EXPECT_EQ(network["products"][0]["imageCount"], 1);
  EXPECT_TRUE(settingKeys(network).contains("businessName"));
  EXPECT_FALSE(settingKeys(network).contains("themeMode"));
  ASSERT_EQ(network["workingTurns"].size(), 1u);
  EXPECT_EQ(network["workingTurns"][0]["openedByUserId"], "bea");

  const Json backup = onWorker([](DatabaseSession& session) { return ops::getBackupSnapshot(session); });
  EXPECT_EQ(backup["users"][0]["password"], "pbkdf2$secret");
  // "Bw==" is the base64 form of the single byte 7 stored above. The network form gave a count of
  // 1 in its place.
  EXPECT_EQ(backup["products"][0]["images"], (Json{"Bw=="}));
  EXPECT_TRUE(settingKeys(backup).contains("themeMode"));
}

}  // namespace
}  // namespace tarvex
