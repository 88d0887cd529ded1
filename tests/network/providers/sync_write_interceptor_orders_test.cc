// SPDX-License-Identifier: MIT
// The hand-overs of carts, kitchen orders, purchases and waste on a server
// (the change-log rows broadcast to a signed-in socket, the audit entry
// first) and in local mode (nothing logged).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "network/providers/interceptor_device.h"
#include "network/providers/stored_rows.h"
#include "support/journalled.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::InterceptorDevice;
using testing::InterceptorServer;
using testing::journalled;
using testing::keysOf;
using testing::kindsOf;
using testing::runUntilComplete;

// Each entry of cases() pairs a builder of StoredChanges with the changes the write interceptor
// must make of it. The first test runs the table on one server and the last one on a device in
// local mode, so a new entry is covered by both. Empty mainKeys or mainHas and an unset
// auditReason leave those checks out, while unset details still demand null from an audit entry.
// The two tests in between build their own changes, because the table compares neither signed
// stock amounts nor the state of a cart line.
struct Case {
  std::string name;
  std::function<StoredChanges()> stored;
  std::vector<std::string> kinds;
  std::optional<std::string> details{};
  std::vector<std::string> mainKeys{};
  Json mainHas = Json::object();
  std::optional<std::string> auditReason{};  // checked when given
};

// The buying price is fixed at 1, so a line's total equals its quantity: 4 of i1 cost 4. Whether
// the ingredient or the product id is given decides which of the two gets the stock update. The
// parent is pu1, the id that purchase() sets.
PurchaseItem purchaseLine(std::string id, std::optional<std::string> ingredientId,
                          std::optional<std::string> productId, double quantity) {
  PurchaseItem item;
  item.id = std::move(id);
  item.purchaseId = "pu1";
  item.ingredientId = std::move(ingredientId);
  item.productId = std::move(productId);
  item.quantity = quantity;
  item.unitaryPriceBuy = 1;
  item.total = quantity;
  return item;
}

// The total is taken as given and not added up from lines, so callers pass a figure that fits
// theirs: 10 for lines of 4 and 6.
Purchase purchase(double total) {
  Purchase p;
  p.id = "pu1";
  p.total = total;
  p.userId = "u-ana";
  return p;
}

// The reason is fixed to expired, which the audit details print as "Vencido" ahead of the
// quantity: 2.5 gives "Vencido: 2.5" and 3 gives "Vencido: 3.0".
Merma waste(std::string id, StockEntityType type, std::string entityId, double quantity) {
  Merma m;
  m.id = std::move(id);
  m.entityType = type;
  m.entityId = std::move(entityId);
  m.reason = MermaReason::expired;
  m.quantity = quantity;
  m.userId = "u-ana";
  return m;
}

// The movement takes over the waste's id, which is why waste m1 is expected to bring "create
// stockMovement m1". The quantity stays positive; MovementType::out is what tells that goods left.
StockMovement movementOf(const Merma& record) {
  StockMovement movement;
  movement.id = record.id;
  movement.entityType = record.entityType;
  movement.entityId = record.entityId;
  movement.movementType = MovementType::out;
  movement.quantity = record.quantity;
  movement.reason = "Merma: Vencido";
  movement.userId = record.userId;
  return movement;
}

// The order of the kinds is part of what is expected. Entries are filled by position, so one that
// needs auditReason has to spell out mainKeys and mainHas before it, even when they are empty.
std::vector<Case> cases() {
  return {
      {"a new cart",
       [] { return StoredChanges{stored_rows::newCart("c2", "Mesa 2", "u-ana")}; },
       {"create auditLog", "create cartInstance c2"},
       "Instancia creada: Mesa 2",
       {"id", "userId", "name", "isActive", "discountType", "discountValue", "createPreSale"},
       Json{{"isActive", false}, {"discountType", nullptr}, {"discountValue", 0.0}, {"createPreSale", true}}},
      {"a cart update that clears the discount",
       [] { return StoredChanges{stored_rows::changedCart("c1", CartInstanceChange{.updateDiscount = true})}; },
       {"create auditLog", "update cartInstance c1"},
       "Instancia actualizada",
       {"id", "discountType", "discountValue"},
       Json{{"discountType", nullptr}, {"discountValue", nullptr}}},
      {"a cart update without flags carries only what it was given",
       [] {
         // updateDiscount stays unset here, so neither discount key is sent. The case above sets
         // it without a type or value, and both keys go out holding null: a missing key and a null
         // one are two different expectations.
         return StoredChanges{stored_rows::changedCart("c1", CartInstanceChange{.isActive = true, .selectedCustomerId = "cu1"})};
       },
       {"create auditLog", "update cartInstance c1"},
       "Instancia actualizada",
       {"id", "isActive", "selectedCustomerId"}},
      {"a cart delete",
       [] { return StoredChanges{stored_rows::deletedCart("c1")}; },
       {"create auditLog", "delete cartInstance c1"},
       "Instancia eliminada"},
      {"kitchen order with two lines",
       [] {
         // Lines are told after their order in the sequence they are passed in, ki1 and then ki2,
         // whatever their products are.
         Comanda comanda;
         comanda.id = "k1";
         comanda.areaId = "cocina";
         comanda.preSaleId = "ps1";
         comanda.workingTurnId = "t1";
         comanda.status = ComandaStatus::pendiente;
         ComandaItem first{.id = "ki1", .comandaId = "k1", .productId = "p2", .quantity = 1};
         ComandaItem second{.id = "ki2", .comandaId = "k1", .productId = "p1", .quantity = 2};
         return stored_rows::newComanda(comanda, {first, second});
       },
       {"create auditLog", "create comanda k1", "create comandaItem ki1", "create comandaItem ki2"},
       "Área: cocina - Estado: pendiente",
       {"id", "areaId", "preSaleId", "saleId", "workingTurnId", "status", "priority", "turnNumber",
        "dependsOnProductId", "cancellationReason", "createdAt"}},
      {"a status change with its dependency",
       [] {
         // The last argument asks for the dependency to be sent although it is nullopt, so its key
         // appears with null. The next case leaves both arguments out and sends only the id and
         // the status.
         return StoredChanges{stored_rows::comandaStatus("k1", ComandaStatus::bloqueado, std::nullopt, true)};
       },
       {"create auditLog", "update comanda k1"},
       "Nuevo estado: bloqueado",
       {"id", "status", "dependsOnProductId"},
       Json{{"dependsOnProductId", nullptr}}},
      {"a status change alone",
       [] { return StoredChanges{stored_rows::comandaStatus("k1", ComandaStatus::listo)}; },
       {"create auditLog", "update comanda k1"},
       "Nuevo estado: listo",
       {"id", "status"}},
      {"a cancelled kitchen order",
       [] { return StoredChanges{stored_rows::cancelledComanda("k1", "sin pan")}; },
       {"create auditLog", "update comanda k1"},
       "sin pan",
       {"id", "status", "cancellationReason"},
       Json{{"status", "cancelado"}}},
      {"a new priority",
       [] { return StoredChanges{stored_rows::comandaPriority("k1", 3)}; },
       {"create auditLog", "update comanda k1"},
       "Prioridad: 3",
       {"id", "priority"}},
      {"a kitchen-order line without its id",
       [] { return StoredChanges{stored_rows::comandaLine("k1", std::nullopt, "p2", 1, "sin sal", "ci1")}; },
       {"update comandaItem k1:p2"},
       std::nullopt,
       {"comandaId", "productId", "quantity", "notes", "cartItemId"}},
      {"a purchase of an ingredient line and a product line",
       [] {
         // Each line is followed at once by its own stock update, pl1 by i1 and pl2 by p1, instead
         // of all lines first and the stock after them.
         return stored_rows::newPurchase(
             purchase(10), {purchaseLine("pl1", "i1", std::nullopt, 4), purchaseLine("pl2", std::nullopt, "p1", 6)});
       },
       {"create auditLog", "create purchase pu1", "create purchaseItem pl1", "update ingredient i1",
        "create purchaseItem pl2", "update product p1"},
       "Total: 10.00 - Items: 2",
       {"id", "supplierId", "total", "notes", "userId", "workingTurnId", "createdAt"}},
      {"a purchase edit from two lines to one, with its reason",
       [] {
         // The new lines are passed before the old ones, but the old ones are told first: pl1 and
         // pl2 are deleted, then pl3 is created with its stock. Only the old pl2 named p1, so no
         // update of p1 is expected, and "Items: 1" counts the new lines.
         return stored_rows::editedPurchase(
             purchase(5), {purchaseLine("pl3", "i1", std::nullopt, 5)},
             {purchaseLine("pl1", "i1", std::nullopt, 4), purchaseLine("pl2", std::nullopt, "p1", 6)}, "factura corregida");
       },
       {"create auditLog", "update purchase pu1", "delete purchaseItem pl1", "delete purchaseItem pl2",
        "create purchaseItem pl3", "update ingredient i1"},
       "Motivo: factura corregida\nTotal: 5.00 - Items: 1"},
      {"a purchase delete",
       [] { return StoredChanges{storedDelete("purchase", "pu1")}; },
       {"create auditLog", "delete purchase pu1"}},
      {"a purchase delete with the administrator's reason",
       [] { return StoredChanges{storedDelete("purchase", "pu1", "Factura duplicada")}; },
       {"create auditLog", "delete purchase pu1"},
       "Motivo: Factura duplicada",
       {},
       Json::object(),
       "Factura duplicada"},
      {"waste of an ingredient with its own ledger movement",
       [] {
         // The movement is derived from the same record, so id, entity and quantity agree. When no
         // movement is passed, as in the next case, the list ends with the stock update.
         const Merma record = waste("m1", StockEntityType::ingredient, "i1", 2.5);
         return stored_rows::newMerma(record, movementOf(record));
       },
       {"create auditLog", "create merma m1", "update ingredient i1", "create stockMovement m1"},
       "Vencido: 2.5",
       {"id", "entityType", "entityId", "reason", "quantity", "description", "userId", "workingTurnId", "createdAt"}},
      {"waste without a ledger movement",
       [] { return stored_rows::newMerma(waste("m2", StockEntityType::product, "p1", 3), std::nullopt); },
       {"create auditLog", "create merma m2", "update product p1"},
       "Vencido: 3.0"},
      {"a waste edit from 2 of product p1 to 3 of product p2",
       [] {
         // The waste moves to another product, so two stock updates are expected, the old
         // product's before the new one's. The movement is built from the record as it is after
         // the edit.
         const Merma after = waste("m1", StockEntityType::product, "p2", 3);
         return stored_rows::editedMerma(waste("m1", StockEntityType::product, "p1", 2), "mal contado", after,
                                         movementOf(after));
       },
       {"create auditLog", "update merma m1", "update product p1", "update product p2", "create stockMovement m1"},
       "Motivo: mal contado\nVencido: 3.0",
       {"id", "entityType", "entityId", "reason", "quantity", "description"}},
      {"a waste delete with the administrator's reason",
       [] {
         // No stock update follows a waste delete, unlike a create or an edit. The reason is
         // expected twice in the audit entry: within the details, ahead of the waste's own text,
         // and alone under "reason".
         return StoredChanges{stored_rows::deletedMerma(waste("m1", StockEntityType::product, "p1", 2), "Registrada dos veces")};
       },
       {"create auditLog", "delete merma m1"},
       "Motivo: Registrada dos veces\nVencido: 2.0",
       {},
       Json::object(),
       "Registrada dos veces"},
  };
}

// The base class brings the folder and the clock that the tests hand to their servers and devices.
class SyncWriteInterceptorOrdersTest : public testing::InterceptorTest {};

// One server and one interceptor serve the whole table, so the changes of a case have to be taken
// before the next case runs. Any left over would show up in the next list and break its
// comparison.
TEST_F(SyncWriteInterceptorOrdersTest, OnAServerEachHandOverIsLoggedAndBroadcastInItsOrder) {
  InterceptorServer server(folder.path(), clock);
  auto interceptor = server.interceptor();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The builder is called before the hand-over starts, as it needs nothing from the database.
    // The run has to be complete before the changes are taken.
    runUntilComplete(journalled(*interceptor, *server.device.database, c.stored()));
    const std::vector<testing::LoggedChange> changes = server.takeChanges();
    // This has to be an ASSERT, because the lines below read the front and index 1 without looking
    // at the size. Each case lists at least one kind, and at least two when it starts with an
    // audit entry, so equal lists make those reads valid. A mismatch ends the test, and the cases
    // after it do not run.
    ASSERT_EQ(kindsOf(changes), c.kinds);
    const bool audited = changes.front().kind == "create auditLog";
    // A case without details expects null here, as for the purchase deleted without a reason.
    if (audited) { EXPECT_EQ(changes.front().data["details"], c.details ? Json(*c.details) : Json(nullptr)); }
    if (c.auditReason) { EXPECT_EQ(changes.front().data["reason"], *c.auditReason) << changes.front().data.dump(); }
    // The main record sits at index 1 behind an audit entry and at index 0 without one, as for
    // comandaItem k1:p2.
    const Json& main = changes[audited ? 1 : 0].data;
    // Vectors are compared element by element, so an added, missing or moved key fails the case.
    if (!c.mainKeys.empty()) { EXPECT_EQ(keysOf(main), c.mainKeys); }
    for (auto it = c.mainHas.begin(); it != c.mainHas.end(); ++it) EXPECT_EQ(main[it.key()], it.value()) << it.key();
  }
}

// The kinds in the table show that stock changes but not by how much or in which direction, so the
// amounts are read here.
TEST_F(SyncWriteInterceptorOrdersTest, StockDeltasOfPurchasesAndWasteCarryTheirSignedQuantities) {
  InterceptorServer server(folder.path(), clock);
  auto interceptor = server.interceptor();
  AppDatabase& database = *server.device.database;
  // Old and new line both name i1. The net change would be 5 - 4 = 1, but the update that ends the
  // hand-over has to carry the new line's full 5.
  runUntilComplete(journalled(*interceptor, database,
                              stored_rows::editedPurchase(purchase(5), {purchaseLine("pl3", "i1", std::nullopt, 5)},
                                                          {purchaseLine("pl1", "i1", std::nullopt, 4)}, "x")));
  std::vector<testing::LoggedChange> changes = server.takeChanges();
  // The old line's stock is not taken back here: a receiver deleting the line does that itself.
  EXPECT_EQ(changes.back().data, (Json{{"id", "i1"}, {"stockDelta", 5.0}}));

  // Without a ledger movement there are four changes: the audit entry, the waste, p1 and p2. The
  // stock updates are therefore at index 2 and 3.
  runUntilComplete(journalled(*interceptor, database,
                              stored_rows::editedMerma(waste("m1", StockEntityType::product, "p1", 2), "x",
                                                       waste("m1", StockEntityType::product, "p2", 3), std::nullopt)));
  changes = server.takeChanges();
  ASSERT_EQ(changes.size(), 4u);
  // An edit of waste tells both sides itself: the 2 wasted before go back to p1, and the 3 wasted
  // now leave p2.
  EXPECT_EQ(changes[2].data, (Json{{"id", "p1"}, {"stockDelta", 2.0}}));
  EXPECT_EQ(changes[3].data, (Json{{"id", "p2"}, {"stockDelta", -3.0}}));

  // A purchase line naming neither an ingredient nor a product cannot be told.
  EXPECT_THROW(stored_rows::newPurchase(purchase(1), {purchaseLine("pl9", std::nullopt, std::nullopt, 1)}),
               std::invalid_argument);
}

TEST_F(SyncWriteInterceptorOrdersTest, ACartLineCarriesItsWholeStateAfterItsAuditEntry) {
  InterceptorServer server(folder.path(), clock);
  auto interceptor = server.interceptor();
  // A quantity of 0 marks a line taken out of the cart, yet the change is told as an update of ci1
  // and not as a delete.
  CartLineState removed{.cartInstanceId = "c1", .id = "ci1", .productId = "p1", .quantity = 0,
                        .sendStrategy = SendStrategy::afterProductReady, .dependsOnProductId = "p2"};
  runUntilComplete(journalled(*interceptor, *server.device.database, {stored_rows::cartLine(removed)}));
  std::vector<testing::LoggedChange> changes = server.takeChanges();
  // An EXPECT is enough here, since the loop below picks changes by kind and not by index.
  EXPECT_EQ(kindsOf(changes), (std::vector<std::string>{"create auditLog", "update cartItem ci1"}));
  for (const testing::LoggedChange& change : changes) {
    if (change.kind == "create auditLog") {
      EXPECT_EQ(change.data["details"], "Cantidad: 0");
    } else {
      // The discount and the notes are not set above, but their keys must be there all the same. A
      // cart update, by contrast, sends only what it was given.
      EXPECT_EQ(keysOf(change.data), (std::vector<std::string>{"id", "cartInstanceId", "productId", "quantity",
                                                               "discountType", "discountValue", "sendStrategy",
                                                               "dependsOnProductId", "notes"}));
      EXPECT_EQ(change.data["quantity"], 0);
      EXPECT_EQ(change.data["sendStrategy"], "afterProductReady");
    }
  }
}

TEST_F(SyncWriteInterceptorOrdersTest, InLocalModeNothingIsLogged) {
  InterceptorDevice device(folder.path() / "local");
  device.seedShop();
  device.signIn(testing::kAnaSignedIn);
  auto interceptor = device.interceptor();
  // The cases run one after another on the same device with nothing cleared in between, so the two
  // counts below cover the whole table.
  for (const Case& c : cases()) runUntilComplete(journalled(*interceptor, *device.database, c.stored()));
  EXPECT_EQ(device.changeLogSize(), 0);
  // For the 18 cases this makes 17 entries. An audited case can be added without touching this
  // line, while a second case without an audit entry needs a larger number taken off.
  EXPECT_EQ(device.auditEntries().size(), cases().size() - 1);  // the kitchen-order line writes none
}

}  // namespace
}  // namespace tarvex
