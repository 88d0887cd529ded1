// SPDX-License-Identifier: MIT
#include "network/server/commands/command_authorization.h"

#include <algorithm>
#include <utility>

#include "data/daos/comandas_dao.h"
#include "data/daos/users_dao.h"

namespace tarvex {
namespace {

using M = TarvexModules;
using Rule = std::optional<AccessRule>;

// The administrator is missing on purpose, as admits lets that role through before it looks at a
// rule. Keep this above the rules below: constants at this level are initialized from top to
// bottom, and withModule copies the list.
const std::vector<UserRole> kStaff = {UserRole::manager, UserRole::cashier, UserRole::waiter, UserRole::areaWorker};

/// Any staff role holding one of the modules.
Rule withModule(std::vector<TarvexModules> modules) { return AccessRule{kStaff, std::move(modules)}; }

// An empty rule admits no staff role at all. It is also the answer for whatever the tables don't
// list, so a forgotten entry closes access instead of opening it.
const Rule kAdminOnly = std::nullopt;
// An empty module list asks for no module, so any role in kStaff passes. Don't confuse it with the
// empty rule above, which admits none of them.
const Rule kAnySignedIn = AccessRule{kStaff, {}};
const Rule kPos = withModule({M::pos});
const Rule kPosOrComandas = withModule({M::pos, M::comandas});
// Where a rule names several modules, holding one of them is enough; they are alternatives, not a
// combined demand.
const Rule kPosOrManagement = withModule({M::pos, M::management});
const Rule kPosOrInventory = withModule({M::pos, M::inventory});
const Rule kInventory = withModule({M::inventory});
// A refund is made from the returns screen (stock) or the transactions list (reports).
const Rule kRefunds = withModule({M::inventory, M::reports});
const Rule kManagement = withModule({M::management});
const Rule kSettings = withModule({M::settings});
// Currencies, taxes, payment methods, categories, suppliers and preparation
// areas are kept in tabs of the management hub.
const Rule kSettingsOrManagement = withModule({M::settings, M::management});
const Rule kInventoryOrManagement = withModule({M::inventory, M::management});
const Rule kTotals = withModule({M::dashboard, M::reports, M::pos, M::management});

// One rule for each plain action; an empty rule in a column leaves that action to the
// administrator.
struct PlainRow {
  EntityType type;
  Rule create;
  Rule update;
  Rule remove;
};

// The plain writes, one row per entity type. The edits and deletes of the
// protected records are the administrator's (the mutation policy says why
// first); the audit log is append-only.
const std::vector<PlainRow>& plainRows() {
  using E = EntityType;
  // Built once, on the first call. The lookup takes the first row of a type, so a second row for
  // the same type would have no effect. A new entity type needs its row here, or its plain writes
  // stay with the administrator.
  static const std::vector<PlainRow> rows = {
      // Selling.
      {E::sale, kPos, kAdminOnly, kAdminOnly},
      {E::saleItem, kPos, kAdminOnly, kAdminOnly},
      {E::saleReturn, kRefunds, kAdminOnly, kAdminOnly},
      {E::saleReturnItem, kRefunds, kAdminOnly, kAdminOnly},
      {E::cartInstance, kPos, kPos, kPos},
      {E::cartItem, kPos, kPos, kPos},
      {E::preSale, kPos, kAdminOnly, kAdminOnly},
      {E::comanda, kPosOrComandas, kAdminOnly, kAdminOnly},
      {E::comandaItem, kPosOrComandas, kPosOrComandas, kPosOrComandas},
      // The till picks customers and may add one; their records, with the
      // default discount the till applies, are kept in the back office.
      {E::customer, kPosOrManagement, kManagement, kManagement},
      {E::workingTurn, kPos, kAdminOnly, kAdminOnly},
      // Catalog and stock.
      {E::product, kInventory, kInventory, kInventory},
      {E::ingredient, kInventory, kInventory, kInventory},
      {E::productIngredient, kInventory, kInventory, kInventory},
      {E::productCategory, kInventoryOrManagement, kInventoryOrManagement, kInventoryOrManagement},
      {E::stockMovement, kInventory, kAdminOnly, kAdminOnly},
      {E::merma, kInventory, kAdminOnly, kAdminOnly},
      {E::purchase, kInventory, kAdminOnly, kAdminOnly},
      {E::purchaseItem, kInventory, kAdminOnly, kAdminOnly},
      {E::supplier, kInventoryOrManagement, kInventoryOrManagement, kInventoryOrManagement},
      // Expenses.
      {E::expense, kManagement, kAdminOnly, kAdminOnly},
      {E::expenseCategory, kManagement, kManagement, kManagement},
      {E::fixedExpense, kManagement, kAdminOnly, kAdminOnly},
      // Money and settings.
      {E::currency, kSettingsOrManagement, kSettingsOrManagement, kSettingsOrManagement},
      {E::exchangeRate, kSettingsOrManagement, kSettingsOrManagement, kSettingsOrManagement},
      {E::tax, kSettingsOrManagement, kSettingsOrManagement, kSettingsOrManagement},
      {E::paymentMethod, kSettingsOrManagement, kSettingsOrManagement, kSettingsOrManagement},
      {E::appSetting, kSettings, kSettings, kSettings},
      // People and pay.
      {E::user, kAdminOnly, kAdminOnly, kAdminOnly},
      {E::area, kManagement, kManagement, kManagement},
      {E::userArea, kAdminOnly, kAdminOnly, kAdminOnly},
      {E::payrollConfig, kAdminOnly, kAdminOnly, kAdminOnly},
      {E::payrollRun, kAdminOnly, kAdminOnly, kAdminOnly},
      {E::payrollItem, kAdminOnly, kAdminOnly, kAdminOnly},
      // Append-only: its identity comes from the principal.
      {E::auditLog, kAnySignedIn, kAdminOnly, kAdminOnly},
  };
  return rows;
}

// Both names are compared exactly, including case, so a row must spell them as the command does.
struct CustomRow {
  std::string_view entityType;
  std::string_view action;
  Rule rule;
};

// Every custom action by the names of the custom dispatch. The protected ones
// (the mutation policy's) are the administrator's, except where
// isEverydayChange takes them out of the policy: only there do their rules
// here admit anyone else.
const std::vector<CustomRow>& customRows() {
  // The pair of names is the key, because one action can carry different rules: "applyStockDelta"
  // appears under both product and ingredient. An action added to the dispatch needs a row here
  // before any staff role can run it.
  static const std::vector<CustomRow> rows = {
      {"product", "reserveStock", kPosOrInventory},
      {"product", "deductStock", kPosOrInventory},
      {"product", "restoreStock", kPosOrInventory},
      {"product", "applyStockDelta", kInventory},
      {"product", "createWithRecipe", kInventory},
      {"product", "updateWithRecipe", kInventory},
      {"product", "addIngredientToProduct", kInventory},
      {"product", "updateIngredientQuantity", kInventory},
      {"product", "removeIngredientFromProduct", kInventory},
      {"ingredient", "increaseStock", kInventory},
      {"ingredient", "decreaseStock", kInventory},
      {"ingredient", "applyStockDelta", kInventory},
      {"cart", "createCartInstance", kPos},
      {"cart", "ensureDefaultCartInstance", kPos},
      {"cart", "addItem", kPos},
      {"cart", "incrementItemQuantity", kPos},
      {"cart", "updateItemQuantity", kPos},
      {"cart", "removeItem", kPos},
      {"cart", "clearCart", kPos},
      {"cart", "updateInstanceDiscount", kPos},
      {"cart", "updateInstanceCustomer", kPos},
      {"cart", "updateItemDiscount", kPos},
      {"cart", "updateItemNotes", kPos},
      {"cart", "updateItemSendStrategy", kPos},
      {"sale", "createSale", kPos},
      {"sale", "checkout", kPos},
      {"sale", "getTotalSalesByDateRange", kTotals},
      {"sale", "editSale", kAdminOnly},
      {"sale", "editSaleReturn", kAdminOnly},
      {"purchase", "createPurchase", kInventory},
      {"purchase", "updatePurchase", kAdminOnly},
      {"return", "createReturn", kRefunds},
      {"merma", "createMerma", kInventory},
      {"stockMovement", "registerMovement", kInventory},
      {"workingTurn", "openTurn", kPos},
      {"workingTurn", "closeTurn", kPos},
      {"workingTurn", "updateWorkingTurnSales", kAdminOnly},
      {"comanda", "createComanda", kPosOrComandas},
      {"comanda", "updateComandaStatus", kPosOrComandas},
      {"comanda", "reorderComandasInArea", kPosOrComandas},
      {"comanda", "releaseBlockedComandas", kPosOrComandas},
      {"comanda", "upsertComandaItem", kPosOrComandas},
      {"comanda", "cancelComanda", kPosOrComandas},
      {"comanda", "updateComandaSendStrategy", kPosOrComandas},
      {"comanda", "updateComandaPriority", kAdminOnly},
      {"comanda", "updateComandaItemNotes", kPosOrComandas},
      {"preSale", "createPreSale", kPos},
      {"preSale", "markAsPaid", kPos},
      {"preSale", "resetToActive", kPos},
      {"preSale", "markAsCancelled", kAdminOnly},
      // Their own checks: one's own password, or an administrator.
      {"user", "login", kAnySignedIn},
      {"user", "verifyPassword", kAnySignedIn},
      {"user", "changePassword", kAnySignedIn},
      {"user", "replaceModules", kAdminOnly},
      {"user", "replaceUserAreas", kAdminOnly},
      {"user", "updateAvatarPath", kAnySignedIn},
      {"user", "createUser", kAdminOnly},
      {"fixedExpense", "updateLastGeneratedDate", kAdminOnly},
      {"fixedExpense", "updateActive", kAdminOnly},
      // Books only what the server finds due, from its own rows.
      {"fixedExpense", "bookDue", kAnySignedIn},
      {"expense", "getTotalExpensesByDateRange", kTotals},
      {"auditLog", "createLog", kAnySignedIn},
      {"auditLog", "deleteOldLogs", kAdminOnly},
      {"appSetting", "setSetting", kSettings},
      {"currency", "createIfNotExists", kSettingsOrManagement},
      {"currency", "setBase", kSettingsOrManagement},
  };
  return rows;
}

/// The kitchen order an everyday kitchen action changes: the entity id, or
/// the data's "comandaId" for a line's notes.
std::optional<std::string> kitchenOrderOf(const Command& command) {
  // For a send strategy change the order is the command's own entity. Otherwise the id is looked
  // for in the data, and none is returned when it is missing or not a text.
  if (command.customAction == "updateComandaSendStrategy") return command.entityId;
  if (!command.data || !command.data->is_object()) return std::nullopt;
  const auto id = command.data->find("comandaId");
  if (id == command.data->end() || !id->is_string()) return std::nullopt;
  return id->get<std::string>();
}

template <class T>
bool contains(const std::vector<T>& values, const T& value) {
  return std::find(values.begin(), values.end(), value) != values.end();
}

}  // namespace

// Reads the user again through the given session, so a role or module changed since sign-in counts
// for this command. None means the user's row is gone, and there is then nobody to authorize.
std::optional<ActingUser> reReadActor(DatabaseSession& session, const ActorPrincipal& principal) {
  std::optional<UserWithModules> user = UsersDao::selectUserWithModules(session, principal.userId);
  if (!user) return std::nullopt;
  // Starts from a copy of the given principal, so fields other than the id, name and role keep
  // their values.
  ActorPrincipal current = principal;
  current.userId = user->user.id;
  current.userName = user->user.name;
  current.role = user->user.role;
  return ActingUser{std::move(current), std::move(user->modules)};
}

// Scans the table for the type's row and returns the rule in the action's column. For example,
// creating a sale gives the kPos rule, while updating one gives the empty, administrator-only
// rule.
std::optional<AccessRule> plainAccessRule(EntityType type, PlainAction action) {
  for (const PlainRow& row : plainRows()) {
    if (row.type != type) continue;
    switch (action) {
      case PlainAction::create: return row.create;
      case PlainAction::update: return row.update;
      case PlainAction::delete_: return row.remove;
    }
  }
  return kAdminOnly;
}

// An unknown pair falls to the administrator, so a misspelled entity type or action is refused to
// staff instead of being let through.
std::optional<AccessRule> customAccessRule(std::string_view entityType, std::string_view action) {
  for (const CustomRow& row : customRows()) {
    if (row.entityType == entityType && row.action == action) return row.rule;
  }
  return kAdminOnly;
}

// Three steps in a fixed order: the administrator always passes, then the role must be listed,
// then one of the modules must be held. A cashier holding only reports may therefore create a sale
// return, whose rule names inventory or reports, but not a product, whose rule names inventory
// alone.
bool admits(const std::optional<AccessRule>& rule, const ActingUser& user) {
  if (user.principal.role == UserRole::admin) return true;
  // The rule must be tested before its roles are read, since an administrator-only rule is empty.
  if (!rule || !contains(rule->roles, user.principal.role)) return false;
  if (rule->modules.empty()) return true;
  return std::any_of(rule->modules.begin(), rule->modules.end(),
                     [&](TarvexModules module) { return contains(user.modules, module); });
}

// True for just three custom actions: changing one's own avatar, and changing the send strategy or
// the item notes of a kitchen order that is still open. It grants nothing by itself; the access
// rules still apply. The session is needed because the order's status is read from the database
// and not from the command.
bool isEverydayChange(DatabaseSession& session, const Command& command, const ActorPrincipal& principal) {
  if (command.type != CommandType::custom || !command.customAction) return false;
  const std::string& action = *command.customAction;
  if (command.entityType == "user" && action == "updateAvatarPath") {
    // A command without an entity id compares unequal to the user's id, so it doesn't count as
    // one's own avatar.
    return command.entityId == principal.userId;
  }
  if (command.entityType != "comanda" ||
      (action != "updateComandaSendStrategy" && action != "updateComandaItemNotes")) {
    return false;
  }
  const std::optional<std::string> orderId = kitchenOrderOf(command);
  if (!orderId) return true;  // the action's own reading refuses it
  // An order that is not there is reported by the action itself.
  const std::optional<Comanda> order = ComandasDao::getComandaByIdOn(session, *orderId);
  // An order in any status but entregado or cancelado still counts as open. A missing order gives
  // true, so the caller sees the action's own message instead of a refusal for lack of rights.
  return !order || (order->status != ComandaStatus::entregado && order->status != ComandaStatus::cancelado);
}

// Looks at the top level of the data only. A missing or null field names nobody. A value that
// isn't a text counts as someone else, so a number can't slip past the comparison: with user "u1",
// the value "u1" passes, while "u2" and 7 do not.
bool namesAnotherUser(const std::optional<Json>& data, const std::string& userId) {
  if (!data || !data->is_object()) return false;
  for (std::string_view key : kActorFieldKeys) {
    const auto value = data->find(std::string(key));
    if (value == data->end() || value->is_null()) continue;
    if (!value->is_string() || value->get_ref<const std::string&>() != userId) return true;
  }
  return false;
}

// Tells which data field holds the acting user, or none if the command has no such field. Updates
// and deletes have none, so withActor leaves a record's original user alone when it is edited
// later.
std::optional<std::string_view> actorKeyOf(const Command& command, std::optional<PlainAction> action) {
  if (action) {
    if (*action != PlainAction::create) return std::nullopt;
    using E = EntityType;
    // The field differs by entity: a sale keeps its user under "servedByUserId", a working turn
    // under "openedByUserId".
    static const std::pair<EntityType, std::string_view> kCreates[] = {
        {E::expense, "userId"},       {E::fixedExpense, "userId"}, {E::merma, "userId"},
        {E::stockMovement, "userId"}, {E::purchase, "userId"},     {E::saleReturn, "userId"},
        {E::cartInstance, "userId"},  {E::sale, "servedByUserId"}, {E::workingTurn, "openedByUserId"},
    };
    const std::optional<EntityType> type = entityTypeFromNameOrNull(command.entityType);
    // An unknown entity type is an empty optional here and equals no row, so it ends in none.
    for (const auto& [created, key] : kCreates)
      if (type == created) return key;
    return std::nullopt;
  }
  struct Custom {
    std::string_view entityType;
    std::string_view action;
    std::string_view key;
  };
  // These names follow each action's own data, which may differ from the plain create of the same
  // entity: "openTurn" reads "userId", while a plain working turn create uses "openedByUserId".
  static const Custom kCustom[] = {
      {"merma", "createMerma", "userId"},
      {"stockMovement", "registerMovement", "userId"},
      {"purchase", "createPurchase", "userId"},
      {"return", "createReturn", "userId"},
      {"sale", "createSale", "servedByUserId"},
      {"sale", "checkout", "servedByUserId"},
      {"workingTurn", "openTurn", "userId"},
      {"workingTurn", "closeTurn", "closedByUserId"},
      {"cart", "createCartInstance", "userId"},
      {"cart", "ensureDefaultCartInstance", "userId"},
  };
  const std::string& name = command.customAction.value_or(std::string());
  for (const Custom& row : kCustom)
    if (row.entityType == command.entityType && row.action == name) return row.key;
  return std::nullopt;
}

// Puts the principal's id into the field found by actorKeyOf, replacing whatever was sent, for the
// administrator too. The field is added when absent, so the record gets its user even if the
// sender left it out. Data that is missing or not an object comes back unchanged, as does the data
// of commands without such a field.
std::optional<Json> withActor(std::optional<Json> data, const Command& command, std::optional<PlainAction> action,
                              const ActorPrincipal& principal) {
  const std::optional<std::string_view> key = actorKeyOf(command, action);
  if (key && data && data->is_object()) (*data)[std::string(*key)] = principal.userId;
  return data;
}

// The final yes or no for a command: the access rule must admit the user, and a staff member's
// data must not name somebody else as the actor. It reads the command as sent, so data already
// passed through withActor is not what is tested here. Pass no action for a custom command; that
// is what selects the custom table.
bool mayRun(const Command& command, std::optional<PlainAction> action, const ActingUser& user) {
  std::optional<AccessRule> rule;
  if (action) {
    const std::optional<EntityType> type = entityTypeFromNameOrNull(command.entityType);
    // A type name that can't be resolved has no row to look up, so only the administrator remains.
    rule = type ? plainAccessRule(*type, *action) : kAdminOnly;
  } else {
    rule = customAccessRule(command.entityType, command.customAction.value_or(std::string()));
  }
  if (!admits(rule, user)) return false;
  // The administrator is exempt from the naming check and may send data that names another user.
  return user.principal.role == UserRole::admin || !namesAnotherUser(command.data, user.principal.userId);
}

}  // namespace tarvex
