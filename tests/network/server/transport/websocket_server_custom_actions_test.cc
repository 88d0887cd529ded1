// SPDX-License-Identifier: MIT
// Every custom action over the wire, one row each, run in order on one shop:
// the main path answers success with the change events of the rows it
// wrote, in apply order; one refusal per area answers its text and sends no
// event. What each action writes in detail is tested against the routines.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

using Strings = std::vector<std::string>;

// Sends a long table of commands, one after another, from one session to one running shop and
// checks what comes back. rows() builds the table, and the test loop seeds, sends and compares
// each entry. A second session sends nothing and only listens, which shows that a command's events
// reach other clients too. The rows share one database and build on what earlier rows left there,
// so their order is part of the test. The loop also adds up the events, and the total must equal
// the number of sync_logs rows at the end.
class WebSocketServerCustomActionsTest : public testing::ShopServerFixture {};

// One command and what it must answer. The table fills this struct by position, so a field added,
// removed or moved here must be changed in every row of rows().
struct Row {
  // A null pointer means there is nothing to run. One string may hold several statements split by
  // semicolons, and what they insert stays for the later rows: sale s1 comes in with the
  // markAsPaid row and is still used by editSale, editSaleReturn and createReturn.
  const char* seed;  // SQL run first, or nothing
  // Together with the action this picks the routine. A known type with an unknown action is
  // refused with both names in the text, as "Unknown cart custom action: emptyCart" shows.
  std::string entityType;
  std::string action;
  // Empty where the command creates its target or names it in the data, as updateComandaItemNotes
  // does with comandaId and productId.
  std::optional<std::string> entityId;
  // Pairs in braces become a Json object. An action without arguments passes Json::object(),
  // because empty braces would give null instead.
  Json data;
  // The general audit entry is not listed here, since the test loop adds it. A row names "update
  // auditLog" only when the action writes to that log itself, and then at the place where the
  // event is due.
  Strings events;     // "commandType entityType" of each change event, in order
  // Compared as a whole, including the leading kind of error such as "Bad state: " or "Exception:
  // ". Each row with a text here expects no events.
  std::string error;  // the refusal's text; empty for a success
};

// Spans a century in spite of its name, so the range does not depend on the date the shop's clock
// shows. The two rows that use it check only that a total is answered without any event, not the
// amount.
const Json kWholeYear{{"start", "2000-01-01T00:00:00.000"}, {"end", "2100-01-01T00:00:00.000"}};

// Builds the table when the test calls it, not at program start. This matters for the failed
// login, whose text is taken from currentL10n() at that moment, while the other refusals are fixed
// strings.
std::vector<Row> rows() {
  // Stands for two outcomes: a refusal, and a success that changes no row. Examples of the second
  // are login, verifyPassword, the two totals by date range and the second createIfNotExists for
  // EUR, which finds the currency already there.
  const Strings none;
  // Events are compared by kind and carry no id here, so this pair says that two comanda events
  // are due but not which comandas they belong to.
  const Strings comandaPair{"update comanda", "update comanda"};
  // A change to one cart line reports the cart first and the line second. addItem and removeItem
  // touch a further line and spell out their three events themselves.
  const Strings cartLine{"update cartInstance", "update cartItem"};
  // Some corrections must say why they are made. The updatePurchase row without this key is
  // refused with "Motivo obligatorio", while the one that carries it succeeds.
  const Json reason{{"auditReason", "corrección"}};
  // Adds the reason to a row's data. For example with({{"priority", 5}}) gives an object with
  // priority 5 and auditReason "corrección".
  auto with = [&](Json data) {
    // The parameter is a copy, so merging into it leaves the caller's object and the shared reason
    // as they were. A key already called auditReason would be overwritten.
    data.update(reason);
    return data;
  };
  // Json::array keeps this a list even with a single element. The figures agree with the
  // createSale row that uses it: 1 × 2.5 = 2.5 in total, 3 paid, 0.5 change.
  const Json oneCoffee = Json::array({Json{{"productId", "p1"}, {"quantity", 1}, {"price", 2.5}, {"total", 2.5}}});
  // Insert new rows with care, as many depend on the ones above. Cart line ci2 exists only between
  // addItem and removeItem, and k1 must reach listo before its return to pendiente can be refused.
  // Sale line si1 is seeded with 2 units, editSale lowers it to 1, the first createReturn takes
  // that 1, and so the second is told "Disponible: 0". Turn t1 is closed only after the sales and
  // purchases that name it, and u-bea logs in with x1 before changePassword replaces it.
  return {
      // Catalog: a product's stock and recipe.
      {nullptr, "product", "reserveStock", "p2", {{"quantity", 1}}, {"update product", "update ingredient"}, ""},
      {nullptr, "product", "deductStock", "p1", {{"quantity", 1}}, {"update product"}, ""},
      {nullptr, "product", "restoreStock", "p2", {{"quantity", 1}}, {"update product", "update ingredient"}, ""},
      {nullptr, "product", "applyStockDelta", "p1", {{"delta", 1}}, {"update product"}, ""},
      {nullptr, "product", "addIngredientToProduct", "p1", {{"ingredientId", "i1"}, {"quantity", 0.5}},
       {"update productIngredient"}, ""},
      {nullptr, "product", "updateIngredientQuantity", "p1", {{"ingredientId", "i1"}, {"quantity", 2}},
       {"update productIngredient"}, ""},
      {nullptr, "product", "removeIngredientFromProduct", "p1", {{"ingredientId", "i1"}}, {"delete productIngredient"},
       ""},
      {nullptr, "product", "reserveStock", "p1", {{"quantity", 99}}, none, "Bad state: Stock insuficiente para p1"},
      // Stock of an ingredient.
      {nullptr, "ingredient", "increaseStock", "i1", {{"quantity", 2}}, {"update ingredient"}, ""},
      {nullptr, "ingredient", "decreaseStock", "i1", {{"amount", 2}}, {"update ingredient"}, ""},
      {nullptr, "ingredient", "applyStockDelta", "i1", {{"delta", -1}}, {"update ingredient"}, ""},
      {nullptr, "ingredient", "applyStockDelta", "i1", {{"delta", -99}}, none, "Bad state: Stock insuficiente para i1"},
      // Carts.
      {nullptr, "cart", "createCartInstance", std::nullopt, {{"userId", "u-ana"}, {"name", "Barra"}},
       {"update cartInstance"}, ""},
      {nullptr, "cart", "ensureDefaultCartInstance", std::nullopt, {{"userId", "u-ana"}}, {"update cartInstance"}, ""},
      {nullptr, "cart", "addItem", "c1", {{"productId", "p2"}, {"quantity", 1}, {"cartItemId", "ci2"}},
       {"update cartInstance", "update cartItem", "update cartItem"}, ""},
      {nullptr, "cart", "incrementItemQuantity", "c1", {{"cartItemId", "ci2"}}, cartLine, ""},
      {nullptr, "cart", "updateItemQuantity", "c1", {{"cartItemId", "ci2"}, {"quantity", 3}}, cartLine, ""},
      {nullptr, "cart", "updateItemDiscount", "c1", {{"cartItemId", "ci2"}, {"discountType", "fixed"}, {"discountValue", 1}},
       cartLine, ""},
      {nullptr, "cart", "updateItemNotes", "c1", {{"cartItemId", "ci2"}, {"notes", "sin sal"}}, cartLine, ""},
      {nullptr, "cart", "updateItemSendStrategy", "c1", {{"cartItemId", "ci2"}, {"sendStrategy", "immediate"}},
       cartLine, ""},
      {nullptr, "cart", "updateInstanceDiscount", "c1", {{"discountType", "percentage"}, {"discountValue", 10}},
       {"update cartInstance"}, ""},
      {nullptr, "cart", "updateInstanceCustomer", "c1", {{"customerName", "Marta"}}, {"update cartInstance"}, ""},
      {nullptr, "cart", "removeItem", "c1", {{"cartItemId", "ci2"}},
       {"update cartInstance", "delete cartItem", "update cartItem"}, ""},
      {"INSERT INTO cart_instances (id, user_id, name) VALUES ('c2', 'u-ana', 'Mesa 2'); "
       "INSERT INTO cart_items (id, cart_instance_id, product_id, quantity) VALUES ('ci3', 'c2', 'p2', 1)",
       "cart", "clearCart", "c2", Json::object(), {"update cartInstance", "delete cartItem"}, ""},
      {nullptr, "cart", "emptyCart", "c1", Json::object(), none, "Unsupported operation: Unknown cart custom action: emptyCart"},
      // Pre-sales.
      {nullptr, "preSale", "createPreSale", std::nullopt, {{"cartInstanceId", "c1"}},
       {"update cartInstance", "update preSale"}, ""},
      {"INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('ps2', 'c2', 'active'); "
       "INSERT INTO sales (id, total, amount_paid, change, subtotal, payment_method, working_turn_id) "
       "VALUES ('s1', 5, 5, 0, 5, 'cash', 't1'); "
       "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES ('si1', 's1', 'p1', 2, 2.5, 5)",
       "preSale", "markAsPaid", "ps2", {{"saleId", "s1"}}, {"update preSale"}, ""},
      {nullptr, "preSale", "resetToActive", "ps2", Json::object(), {"update preSale"}, ""},
      {nullptr, "preSale", "markAsCancelled", "ps2", reason, {"update preSale"}, ""},
      {nullptr, "preSale", "markAsPaid", "ps2", {{"saleId", "s1"}}, none,
       "Exception: No se puede marcar como pagada una pre-venta en estado cancelled"},
      // Kitchen orders.
      {nullptr, "comanda", "createComanda", std::nullopt,
       {{"id", "k1"}, {"items", Json::array({Json{{"productId", "p1"}, {"quantity", 1}}})}, {"areaId", "cocina"},
        {"preSaleId", "ps1"}, {"workingTurnId", "t1"}},
       {"update preSale", "update comanda", "update comandaItem"}, ""},
      {nullptr, "comanda", "createComanda", std::nullopt,
       {{"id", "k2"}, {"items", Json::array({Json{{"productId", "p2"}, {"quantity", 1}}})}, {"areaId", "cocina"},
        {"preSaleId", "ps1"}, {"workingTurnId", "t1"}, {"status", "bloqueado"}, {"dependsOnProductId", "p1"}},
       {"update preSale", "update comanda", "update comandaItem"}, ""},
      {nullptr, "comanda", "updateComandaStatus", "k1", {{"status", "enPreparacion"}}, comandaPair, ""},
      {nullptr, "comanda", "updateComandaStatus", "k1", {{"status", "listo"}}, comandaPair, ""},  // frees k2
      {nullptr, "comanda", "updateComandaPriority", "k1", with({{"priority", 5}}), {"update comanda"}, ""},
      {nullptr, "comanda", "updateComandaSendStrategy", "k2", with({{"status", "bloqueado"}, {"dependsOnProductId", "p1"}}),
       comandaPair, ""},
      {nullptr, "comanda", "reorderComandasInArea", std::nullopt, {{"areaId", "cocina"}, {"orderedComandaIds", {"k2", "k1"}}},
       comandaPair, ""},
      {nullptr, "comanda", "releaseBlockedComandas", std::nullopt, {{"preSaleId", "ps1"}, {"dependsOnProductId", "p1"}},
       {"update comanda"}, ""},
      {nullptr, "comanda", "upsertComandaItem", std::nullopt, {{"comandaId", "k1"}, {"productId", "p1"}, {"quantity", 3}},
       {"update comanda", "update comandaItem"}, ""},
      {nullptr, "comanda", "updateComandaItemNotes", std::nullopt,
       with({{"comandaId", "k1"}, {"productId", "p1"}, {"notes", "sin azúcar"}}), {"update comanda", "update comandaItem"},
       ""},
      {nullptr, "comanda", "cancelComanda", "k2", {{"reason", "sin pan"}}, comandaPair, ""},
      {nullptr, "comanda", "updateComandaStatus", "k1", {{"status", "pendiente"}}, none,
       "Exception: Transición de estado no válida: listo → pendiente"},
      // Sales.
      {nullptr, "sale", "createSale", std::nullopt,
       {{"items", oneCoffee}, {"total", 2.5}, {"paymentMethod", "cash"}, {"amountPaid", 3}, {"change", 0.5},
        {"workingTurnId", "t1"}, {"servedByUserId", "u-ana"}},
       {"update product", "update workingTurn", "update sale", "update saleItem"}, ""},
      {nullptr, "sale", "checkout", std::nullopt, testing::checkoutData(),
       {"update product", "update workingTurn", "update sale", "update cartInstance", "update preSale", "update preSale",
        "delete cartItem", "update saleItem"},
       ""},
      {nullptr, "sale", "editSale", std::nullopt,
       with({{"saleId", "s1"},
             {"items", Json::array({Json{{"saleItemId", "si1"}, {"productId", "p1"}, {"quantity", 1}, {"price", 2.5}}})},
             {"amountPaid", 5}, {"paymentMethod", "cash"}}),
       {"update product", "update auditLog", "update sale", "update saleItem"}, ""},
      {nullptr, "sale", "editSale", std::nullopt,
       with({{"saleId", "nada"}, {"items", Json::array()}, {"amountPaid", 5}, {"paymentMethod", "cash"}}), none,
       "Exception: Venta no encontrada"},
      {"INSERT INTO sale_returns (id, sale_id, total, reason, user_id) VALUES ('r1', 's1', 0, 'error', 'u-ana')",
       "sale", "editSaleReturn", std::nullopt, with({{"returnId", "r1"}, {"reason", "damaged"}}), {"update saleReturn"},
       ""},
      {nullptr, "sale", "getTotalSalesByDateRange", std::nullopt, kWholeYear, none, ""},
      // Purchases, returns, waste and stock movements.
      {nullptr, "purchase", "createPurchase", std::nullopt,
       {{"items", Json::array({Json{{"ingredientId", "i1"}, {"quantity", 2}, {"unitaryPriceBuy", 1.5}}})},
        {"userId", "u-ana"}, {"workingTurnId", "t1"}},
       {"update ingredient", "update workingTurn", "update purchase", "update purchaseItem"}, ""},
      {"INSERT INTO purchases (id, total, user_id) VALUES ('pu1', 3, 'u-ana'); "
       "INSERT INTO purchase_items (id, purchase_id, ingredient_id, quantity, unitary_price_buy, total) "
       "VALUES ('pi1', 'pu1', 'i1', 2, 1.5, 3)",
       "purchase", "updatePurchase", std::nullopt,
       with({{"id", "pu1"}, {"items", Json::array({Json{{"ingredientId", "i1"}, {"quantity", 1}, {"unitaryPriceBuy", 1.5}}})}}),
       {"update ingredient", "update purchase", "delete purchaseItem", "update purchaseItem"}, ""},
      {nullptr, "purchase", "updatePurchase", std::nullopt, {{"id", "pu1"}, {"items", Json::array()}}, none,
       "Bad state: Motivo obligatorio"},
      {nullptr, "return", "createReturn", std::nullopt,
       {{"items", Json::array({Json{{"saleItemId", "si1"}, {"quantity", 1}}})}, {"saleId", "s1"}, {"reason", "damaged"},
        {"userId", "u-ana"}},
       {"update product", "update saleReturn", "update sale", "update saleReturnItem", "update saleItem"}, ""},
      {nullptr, "return", "createReturn", std::nullopt,
       {{"items", Json::array({Json{{"saleItemId", "si1"}, {"quantity", 1}}})}, {"saleId", "s1"}, {"reason", "damaged"},
        {"userId", "u-ana"}},
       none, "Exception: No se puede devolver más de lo vendido. Disponible: 0"},
      {nullptr, "merma", "createMerma", std::nullopt,
       {{"entityType", "product"}, {"entityId", "p1"}, {"reason", "expired"}, {"quantity", 1}, {"userId", "u-ana"}},
       {"update merma", "update product", "update stockMovement"}, ""},
      {nullptr, "merma", "createMerma", std::nullopt,
       {{"entityType", "product"}, {"entityId", "p1"}, {"reason", "expired"}, {"quantity", 999}, {"userId", "u-ana"}},
       none, "Exception: Stock insuficiente para el producto p1"},
      {nullptr, "stockMovement", "registerMovement", std::nullopt,
       {{"entityType", "ingredient"}, {"entityId", "i1"}, {"movementType", "in_"}, {"quantity", 1}, {"userId", "u-ana"}},
       {"update stockMovement", "update ingredient"}, ""},
      {nullptr, "stockMovement", "registerMovement", std::nullopt,
       {{"entityType", "ingredient"}, {"entityId", "i1"}, {"movementType", "out"}, {"quantity", 999}, {"userId", "u-ana"}},
       none, "Exception: Stock insuficiente para el ingrediente i1"},
      // Working turns.
      {nullptr, "workingTurn", "updateWorkingTurnSales", "t1", with({{"amount", 12.5}}), {"update workingTurn"}, ""},
      {nullptr, "workingTurn", "closeTurn", "t1", {{"declaredCash", 100}, {"closedByUserId", "u-ana"}},
       {"update workingTurn"}, ""},
      {nullptr, "workingTurn", "closeTurn", "t1", {{"declaredCash", 100}, {"closedByUserId", "u-ana"}}, none,
       "Exception: El turno ya está cerrado"},
      {nullptr, "workingTurn", "openTurn", std::nullopt, {{"userId", "u-ana"}, {"initialCash", 50}},
       {"update workingTurn"}, ""},
      // Users.
      {nullptr, "user", "createUser", std::nullopt,
       {{"id", "u-bea"}, {"name", "bea"}, {"password", "x1"}, {"role", "cashier"}, {"modules", {"pos"}}},
       {"update user"}, ""},
      {nullptr, "user", "login", std::nullopt, {{"name", "bea"}, {"password", "x1"}}, none, ""},
      {nullptr, "user", "login", std::nullopt, {{"name", "bea"}, {"password", "x2"}}, none,
       "Bad state: " + std::string(currentL10n()->sUsuarioOContrasenaIncorrectos())},
      {nullptr, "user", "verifyPassword", "u-bea", {{"password", "x1"}}, none, ""},
      {nullptr, "user", "changePassword", "u-bea", {{"password", "x2"}}, {"update user"}, ""},
      {nullptr, "user", "replaceModules", "u-bea", {{"modules", {"pos", "inventory"}}}, {"update user"}, ""},
      {nullptr, "user", "replaceUserAreas", "u-bea", {{"areaIds", {"cocina"}}}, {"update user", "update userArea"}, ""},
      {nullptr, "user", "updateAvatarPath", "u-bea", with({{"avatarPath", "bea.png"}}), {"update user"}, ""},
      // The audit log.
      {nullptr, "auditLog", "createLog", std::nullopt, {{"action", "return_"}, {"entityType", "sale"}},
       {"update auditLog"}, ""},
      {nullptr, "auditLog", "deleteOldLogs", std::nullopt, Json::object(), {"update auditLog"}, ""},
      {nullptr, "auditLog", "purge", std::nullopt, Json::object(), none,
       "Unsupported operation: Unknown auditLog custom action: purge"},
      // Finance and settings.
      {"INSERT INTO fixed_expenses (id, description, amount, category, frequency, schedule_data, user_id) "
       "VALUES ('f1', 'Alquiler', 500, 'Local', 'monthly', '{}', 'u-ana')",
       "fixedExpense", "updateLastGeneratedDate", std::nullopt, with({{"id", "f1"}, {"date", "2026-01-01T00:00:00.000"}}),
       {"update fixedExpense"}, ""},
      {nullptr, "fixedExpense", "updateActive", std::nullopt, with({{"id", "f1"}, {"active", false}}),
       {"update fixedExpense"}, ""},
      // The pause switch needs the administrator but no reason.
      {nullptr, "fixedExpense", "updateActive", std::nullopt, {{"id", "f1"}, {"active", true}}, {"update fixedExpense"},
       ""},
      {nullptr, "expense", "getTotalExpensesByDateRange", std::nullopt, kWholeYear, none, ""},
      {nullptr, "appSetting", "setSetting", std::nullopt, {{"key", "shopName"}, {"value", "Bar Luz"}},
       {"update appSetting"}, ""},
      {nullptr, "currency", "createIfNotExists", std::nullopt, {{"code", "EUR"}, {"name", "Euro"}}, {"update currency"},
       ""},
      {nullptr, "currency", "createIfNotExists", std::nullopt, {{"code", "EUR"}, {"name", "Otro"}}, none, ""},
      {nullptr, "currency", "convert", std::nullopt, Json::object(), none,
       "Unsupported operation: Unknown currency custom action: convert"},
  };
}

// A failed EXPECT does not stop the loop, so the remaining rows still run. Because they share
// state, one broken row can make later ones fail as well: look at the first failure first.
TEST_F(WebSocketServerCustomActionsTest, EachActionAnswersOverTheWireWithItsChangesOrItsRefusal) {
  // The rows use p1, p2, i1, c1, ps1, t1 and u-ana without any seed inserting them, so the shop
  // must hold them before the first command.
  startShop();
  testing::TestSyncSocket& admin = anaSession();
  // Opened before the first command. A session that joined later would miss events, and its count
  // would no longer match the sender's.
  testing::TestSyncSocket& other = anaSession();
  // Runs over all rows and is compared with the log once, after the loop.
  std::int64_t events = 0;
  int index = 0;
  for (const Row& row : rows()) {
    // Counts from 1, so the first row is cmd_1. Some commands are sent twice with the same data,
    // such as closeTurn and createReturn, and the number tells which of the two failed.
    const std::string commandId = "cmd_" + std::to_string(++index);
    // Lasts until the end of this pass, so each failure below is printed with its row, for example
    // "cmd_1 product reserveStock".
    SCOPED_TRACE(commandId + " " + row.entityType + " " + row.action);
    // Runs straight on the database, not as a command, and must come before the send because the
    // command works on these rows.
    if (row.seed) exec(row.seed);
    const testing::WireOutcome outcome =
        send(admin, customCommand(commandId, row.entityType, row.action, row.data, row.entityId));
    // Shows that the answer belongs to this command and not to an earlier one.
    EXPECT_EQ(outcome.result["commandId"], commandId);
    if (row.error.empty()) {
      // A refusal that was not expected prints the whole answer, with the server's reason in it.
      EXPECT_EQ(outcome.result["success"], true) << outcome.result.dump();
    } else {
      EXPECT_EQ(outcome.result["success"], false);
      EXPECT_EQ(outcome.result["errorMessage"], row.error);
    }
    // The server audits every write it accepts, the entry first; a command
    // of the audit log, or one that wrote its own entry, is not audited again.
    std::vector<std::string> expected = row.events;
    // The space in front ties the match to the entity type, the second word of "update auditLog".
    // editSale is such a case: its own entry comes second, after the product, so nothing may be
    // put in front.
    const bool auditsItself = std::any_of(expected.begin(), expected.end(), [](const std::string& kind) {
      return kind.find(" auditLog") != std::string::npos;
    });
    // The first row lists a product and an ingredient, so three events are expected: auditLog,
    // product, ingredient. An empty list stays empty, because refusals and plain reads leave no
    // audit entry.
    if (!expected.empty() && !auditsItself) expected.insert(expected.begin(), "update auditLog");
    // Compares the full list in order, so a missing, extra or swapped event fails.
    EXPECT_EQ(testing::eventKinds(outcome.events), expected);
    // Only the number is compared, as the kinds were checked on the sender's side. Taking the
    // messages also empties this session's queue, without which the next row would count them
    // again.
    EXPECT_EQ(other.takeUntilPong().size(), outcome.events.size());
    events += static_cast<std::int64_t>(outcome.events.size());
  }
  // Each event must have exactly one logged row. The equality also requires that the shop's start,
  // the seeds and the refused commands add nothing to sync_logs.
  EXPECT_EQ(count("sync_logs"), events);
}

}  // namespace
}  // namespace tarvex
