// SPDX-License-Identifier: MIT
#include "network/server/commands/entity_routines.h"

#include <utility>

#include "data/daos/dao_rows.h"
#include "network/sync/command_data.h"

namespace tarvex {

namespace entity_routines {

// Applies plain writes to rows and finds the routine that handles a command. entityRoutineFor maps
// an entity type to its plain create, update or delete routine, and customRoutineFor maps the
// entity name of a custom command to its action routine; either answers null when it has none, so
// the caller tests the result before calling it. writeByDataId is the shared frame for such plain
// writes: a delete goes to the remove step with the operation's id, and anything else goes to the
// write step with the id found in the data. Nothing here keeps state between calls.
void writeByDataId(const Operation& op, const RemoveStep& remove, const WriteStep& write) {
  // Tested before the data, because a delete needs none: the canonical deletes are sent without
  // any. With the data check first, such a delete would return early and the row would stay.
  if (op.type == OperationType::delete_) {
    // The only use of op.entityId here; the write path below does not look at it.
    remove(op.entityId);
    return;
  }
  // A create or update without data ends here with no write and no error, so the caller cannot
  // tell it from one that was applied.
  if (!op.data) return;
  // The row is the one the data names. With entityId "a1" and data {"id":"b2"}, the write step
  // gets "b2", and "a1" is ignored. rowNamedByData follows the same rule, so a change here has to
  // be made there too, or the capture and read-back would look at a different row from the one
  // written.
  const std::optional<std::string> id = command_data::optionalText(*op.data, "id");
  // Tests only whether an id was found, not what it holds. No id is made up and op.entityId is not
  // used in its place.
  if (!id) return;
  // The step gets the data and the id but not the operation type. Create and update arrive here
  // alike, so a step that must tell them apart has to capture the operation itself.
  write(*op.data, *id);
}

// The form for entities whose delete is a plain removal by id from one table. A type that must do
// more on delete, such as undoing effects on other rows, passes its own remove step to the other
// overload.
void writeByDataId(DatabaseSession& session, const Operation& op, const TableInfo& table, const WriteStep& write) {
  // Passing three arguments selects the overload above, so this does not call itself. The lambda
  // holds session and table by reference, which is enough because it runs, if at all, before this
  // call returns.
  writeByDataId(op, [&](const std::string& entityId) { deleteByIdOn(session, table, entityId); }, write);
}

}  // namespace entity_routines

// The routines, each in the file of its area.
namespace entity_routines {
// The plain routines share one parameter list so that entityRoutineFor can return any of them as
// the same type. A definition elsewhere with different parameters would be a separate overload,
// and the build would fail at link time, not here.
void customer(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);  // _people
void supplier(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);  // _people
void expense(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);   // _expenses
// Sales and stock documents.
void sale(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);            // _sales
void saleItem(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);        // _sales
void saleReturn(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);      // _sales
void saleReturnItem(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);  // _sales
void purchase(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);        // _stock
void purchaseItem(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);    // _stock
void stockMovement(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);   // _stock
void merma(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);           // _stock
// _catalog
void product(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void ingredient(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
// A recipe line is named by two fields, "productId" and "ingredientId", and its entityId joins
// them, as in "p1|i2". Looking for an "id" in its data, as writeByDataId does, would skip the
// write when there is none.
void productIngredient(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void productCategory(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
// _money
void currency(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void exchangeRate(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void tax(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void paymentMethod(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void expenseCategory(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void fixedExpense(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void payrollItem(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void payrollRun(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
void payrollConfig(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);
// Carts, kitchen orders, turns and the audit log; users, areas and settings.
void cartInstance(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);  // _carts
void cartItem(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);      // _carts
void preSale(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);       // _carts
void comanda(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);       // _orders
void comandaItem(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);   // _orders
void workingTurn(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);   // _turns
void auditLog(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);      // _turns
void user(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);          // _users
// Its data names the row by "userId", not "id".
void userArea(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);      // _users
void area(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);          // _users
// Its data names the row by "key", not "id".
void appSetting(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime);    // _users
// Custom actions.
CustomCommandResult productCustom(DatabaseSession& session, const CustomCommandInput& input);        // _custom_stock
// The input holds references to the caller's action, data and entity id, so a custom routine must
// not keep it after returning. The result carries only an optional id and data; the changed rows
// are collected afterwards by collectCustomAffected.
CustomCommandResult ingredientCustom(DatabaseSession& session, const CustomCommandInput& input);     // _custom_stock
CustomCommandResult purchaseCustom(DatabaseSession& session, const CustomCommandInput& input);       // _custom_stock
CustomCommandResult returnCustom(DatabaseSession& session, const CustomCommandInput& input);         // _custom_stock
CustomCommandResult mermaCustom(DatabaseSession& session, const CustomCommandInput& input);          // _custom_stock
CustomCommandResult stockMovementCustom(DatabaseSession& session, const CustomCommandInput& input);  // _custom_stock
CustomCommandResult workingTurnCustom(DatabaseSession& session, const CustomCommandInput& input);    // _custom_people
CustomCommandResult userCustom(DatabaseSession& session, const CustomCommandInput& input);           // _custom_people
CustomCommandResult auditLogCustom(DatabaseSession& session, const CustomCommandInput& input);       // _custom_people
CustomCommandResult fixedExpenseCustom(DatabaseSession& session, const CustomCommandInput& input);   // _custom_settings
CustomCommandResult expenseCustom(DatabaseSession& session, const CustomCommandInput& input);        // _custom_settings
CustomCommandResult appSettingCustom(DatabaseSession& session, const CustomCommandInput& input);     // _custom_settings
CustomCommandResult currencyCustom(DatabaseSession& session, const CustomCommandInput& input);       // _custom_settings
// The custom actions of sales and of the point of sale's carts, pre-sales and kitchen orders.
CustomCommandResult saleCustom(DatabaseSession& session, const CustomCommandInput& input);     // _sale_actions
CustomCommandResult cartCustom(DatabaseSession& session, const CustomCommandInput& input);     // _cart
CustomCommandResult preSaleCustom(DatabaseSession& session, const CustomCommandInput& input);  // _kitchen
CustomCommandResult comandaCustom(DatabaseSession& session, const CustomCommandInput& input);  // _kitchen
}  // namespace entity_routines

// Plain-write routines, one per entity type; null where none is built yet.
EntityRoutine entityRoutineFor(EntityType type) {
  // Because of the default below, a compiler will usually not warn about an enumerator without a
  // case. A new entity type therefore builds without complaint and yields null until its case is
  // added.
  switch (type) {
    case EntityType::customer: return entity_routines::customer;
    case EntityType::supplier: return entity_routines::supplier;
    case EntityType::expense: return entity_routines::expense;
    // Sales and stock documents.
    case EntityType::sale: return entity_routines::sale;
    case EntityType::saleItem: return entity_routines::saleItem;
    case EntityType::saleReturn: return entity_routines::saleReturn;
    case EntityType::saleReturnItem: return entity_routines::saleReturnItem;
    case EntityType::purchase: return entity_routines::purchase;
    case EntityType::purchaseItem: return entity_routines::purchaseItem;
    case EntityType::stockMovement: return entity_routines::stockMovement;
    case EntityType::merma: return entity_routines::merma;
    case EntityType::product: return entity_routines::product;
    case EntityType::ingredient: return entity_routines::ingredient;
    case EntityType::productIngredient: return entity_routines::productIngredient;
    case EntityType::productCategory: return entity_routines::productCategory;
    case EntityType::currency: return entity_routines::currency;
    case EntityType::exchangeRate: return entity_routines::exchangeRate;
    case EntityType::tax: return entity_routines::tax;
    case EntityType::paymentMethod: return entity_routines::paymentMethod;
    case EntityType::expenseCategory: return entity_routines::expenseCategory;
    case EntityType::fixedExpense: return entity_routines::fixedExpense;
    case EntityType::payrollItem: return entity_routines::payrollItem;
    case EntityType::payrollRun: return entity_routines::payrollRun;
    case EntityType::payrollConfig: return entity_routines::payrollConfig;
    case EntityType::cartInstance: return entity_routines::cartInstance;
    case EntityType::cartItem: return entity_routines::cartItem;
    case EntityType::preSale: return entity_routines::preSale;
    case EntityType::comanda: return entity_routines::comanda;
    case EntityType::comandaItem: return entity_routines::comandaItem;
    case EntityType::workingTurn: return entity_routines::workingTurn;
    case EntityType::auditLog: return entity_routines::auditLog;
    case EntityType::user: return entity_routines::user;
    case EntityType::userArea: return entity_routines::userArea;
    case EntityType::area: return entity_routines::area;
    case EntityType::appSetting: return entity_routines::appSetting;
    // execute reports this null as "No routine for entity type: x".
    default: return nullptr;
  }
}

// Custom-action routines by the exact name a custom command gives its entity type.
CustomRoutine customRoutineFor(std::string_view entityType) {
  // These names are not always those of the plain types: returns are "return" here but saleReturn
  // above, and carts are "cart" but cartInstance above. Types without custom actions, such as
  // customer, have no entry.
  static constexpr std::pair<std::string_view, CustomRoutine> kRoutines[] = {
      {"product", entity_routines::productCustom},
      {"ingredient", entity_routines::ingredientCustom},
      {"purchase", entity_routines::purchaseCustom},
      {"return", entity_routines::returnCustom},
      {"merma", entity_routines::mermaCustom},
      {"stockMovement", entity_routines::stockMovementCustom},
      {"workingTurn", entity_routines::workingTurnCustom},
      {"user", entity_routines::userCustom},
      {"fixedExpense", entity_routines::fixedExpenseCustom},
      {"expense", entity_routines::expenseCustom},
      {"auditLog", entity_routines::auditLogCustom},
      {"appSetting", entity_routines::appSettingCustom},
      {"currency", entity_routines::currencyCustom},
      {"sale", entity_routines::saleCustom},
      {"cart", entity_routines::cartCustom},
      {"preSale", entity_routines::preSaleCustom},
      {"comanda", entity_routines::comandaCustom},
  };
  // The comparison is exact and case-sensitive: "preSale" matches, "presale" does not. The first
  // match wins, so a second entry with the same name would never be reached. A scan in order is
  // enough for 17 entries.
  for (const auto& [name, routine] : kRoutines) {
    if (name == entityType) return routine;
  }
  // executeCustomAndCollect answers a name without an action table with UnsupportedOperation.
  return nullptr;
}

}  // namespace tarvex
