// SPDX-License-Identifier: MIT
#include "network/server/commands/database_operations.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <map>
#include <utility>

#include "core/errors/unsupported_operation.h"
#include "core/values/compact_json.h"
#include "data/daos/audit_logs_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/steps/settings.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "data/tables/permissions.h"
#include "network/server/commands/entity_routines.h"
#include "network/server/commands/snapshot_pages.h"
#include "network/server/queries/entity_serializers.h"
#include "network/sync/app_setting_keys.h"
#include "network/sync/user_command_keys.h"

namespace tarvex::database_operations {
namespace {

using Args = std::vector<sqlite::SqlValue>;

template <class Row>
std::vector<Row> rows(DatabaseSession& session, std::string_view sql, const Args& args = {}) {
  return rowsAs<Row>(session.select(sql, args));
}

template <class Row>
std::optional<Row> rowWhere(DatabaseSession& session, std::string_view sql, const Args& args) {
  return singleRowAs<Row>(session.select(sql, args));
}

template <class Row>
std::optional<Row> rowById(DatabaseSession& session, std::string_view table, const std::string& id) {
  const std::string sql = "SELECT * FROM " + std::string(table) + " WHERE id = ?";
  return rowWhere<Row>(session, sql, {id});
}

/// The row with that id as its wire text (Row::appendWire), if there is one.
template <class Row, class... Images>
std::optional<std::string> textById(DatabaseSession& session, std::string_view table, const std::string& id,
                                    Images... includeImages) {
  std::optional<Row> row = rowById<Row>(session, table, id);
  if (!row) return std::nullopt;
  std::string text;
  text.reserve(512);
  row->appendWire(text, includeImages...);
  return text;
}

/// Runs `write` on the row with that id, if there is one.
template <class Row, class Write>
std::optional<Json> jsonById(DatabaseSession& session, std::string_view table, const std::string& id, Write write) {
  std::optional<Row> row = rowById<Row>(session, table, id);
  if (!row) return std::nullopt;
  return write(*row);
}

std::vector<TarvexModules> modulesOf(DatabaseSession& session, const std::string& userId) {
  std::vector<TarvexModules> modules;
  for (const Permission& permission : rows<Permission>(session, "SELECT * FROM permissions WHERE user_id = ?", {userId})) {
    modules.push_back(permission.module);
  }
  return modules;
}

EntityKey key(EntityType type, std::string id) { return EntityKey{type, std::move(id)}; }

std::string recipeLineId(const ProductIngredient& line) { return line.productId + "|" + line.ingredientId; }

// The parts of a recipe line's id: exactly a product id and an ingredient id.
std::optional<std::pair<std::string, std::string>> splitRecipeLineId(const std::string& id) {
  const std::size_t bar = id.find('|');
  if (bar == std::string::npos || id.find('|', bar + 1) != std::string::npos) return std::nullopt;
  return std::pair{id.substr(0, bar), id.substr(bar + 1)};
}

void addRecipeIngredients(DatabaseSession& session, const std::optional<std::string>& productId,
                          std::vector<EntityKey>& touched) {
  if (!productId) return;
  for (const auto& line :
       rows<ProductIngredient>(session, "SELECT * FROM product_ingredients WHERE product_id = ?", {*productId})) {
    touched.push_back(key(EntityType::ingredient, line.ingredientId));
  }
}

// A kitchen order's key followed by those of its lines, for each order.
void addComandasWithLines(DatabaseSession& session, std::string_view column, const std::string& value,
                          std::vector<EntityKey>& children) {
  const std::string sql = "SELECT * FROM comandas WHERE " + std::string(column) + " = ?";
  for (const Comanda& comanda : rows<Comanda>(session, sql, {value})) {
    children.push_back(key(EntityType::comanda, comanda.id));
    for (const auto& item : rows<ComandaItem>(session, "SELECT * FROM comanda_items WHERE comanda_id = ?", {comanda.id})) {
      children.push_back(key(EntityType::comandaItem, item.id));
    }
  }
}

// The product or ingredient that a stock row counts.
EntityKey stockKey(StockEntityType entityType, const std::string& entityId) {
  return key(entityType == StockEntityType::product ? EntityType::product : EntityType::ingredient, entityId);
}

// The product or ingredient of a purchase line: the ingredient when it has one.
void addPurchaseLineStock(const PurchaseItem& line, std::vector<EntityKey>& touched) {
  if (line.ingredientId) {
    touched.push_back(key(EntityType::ingredient, *line.ingredientId));
  } else if (line.productId) {
    touched.push_back(key(EntityType::product, *line.productId));
  }
}

// Microseconds since the epoch, strictly increasing within the process, so
// that two canonical operations never share an id.
std::int64_t nextOperationMicros(DateTime at) {
  static std::atomic<std::int64_t> last{0};
  const std::int64_t now = at.microsecondsSinceEpoch();
  std::int64_t previous = last.load();
  std::int64_t next = std::max(now, previous + 1);
  while (!last.compare_exchange_weak(previous, next)) next = std::max(now, previous + 1);
  return next;
}

int rankOf(EntityType type) {
  switch (type) {
    case EntityType::sale:
    case EntityType::purchase:
    case EntityType::saleReturn:
    case EntityType::cartInstance: return 1;
    case EntityType::preSale: return 2;
    case EntityType::comanda: return 3;
    case EntityType::saleItem:
    case EntityType::purchaseItem:
    case EntityType::saleReturnItem:
    case EntityType::comandaItem:
    case EntityType::cartItem:
    case EntityType::productIngredient:
    case EntityType::userArea: return 4;
    default: return 0;
  }
}

// The text under `name` in an operation's data, or none.
std::optional<std::string> dataText(const Operation& op, const char* name) {
  if (!op.data || !op.data->is_object()) return std::nullopt;
  const auto found = op.data->find(name);
  if (found == op.data->end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

// The row an operation writes, as its routine finds it: a recipe line by its
// pair; a create or update of the types whose routine takes the id from the
// data by that id (the products', ingredients' and currencies' updates take
// the entity id); otherwise the entity id, else the data's id.
std::string rowIdOf(EntityType type, const Operation& op) {
  if (type == EntityType::productIngredient) {
    const auto line = recipeLineKeyOf(op);
    return line ? line->first + "|" + line->second : op.entityId;
  }
  if (op.type != OperationType::delete_) {
    switch (type) {
      case EntityType::product:
      case EntityType::ingredient:
      case EntityType::currency:
        if (op.type == OperationType::update) return op.entityId;
        [[fallthrough]];
      case EntityType::exchangeRate:
      case EntityType::tax:
      case EntityType::paymentMethod:
      case EntityType::expense:
      case EntityType::expenseCategory:
      case EntityType::fixedExpense:
      case EntityType::payrollItem:
      case EntityType::payrollRun:
      case EntityType::payrollConfig:
      case EntityType::supplier:
      case EntityType::customer:
      case EntityType::productCategory:
        if (auto id = dataText(op, "id")) return *id;
        break;
      default: break;
    }
  }
  if (!op.entityId.empty()) return op.entityId;
  return dataText(op, "id").value_or(std::string());
}

// A payroll configuration is keyed by its user: a write removes the user's
// row, or overwrites it under the data's id. Every id it had before and has
// after is read back, so a replaced id is reported as gone.
std::vector<Operation> collectPayrollConfigWrite(DatabaseSession& session, const Operation& op, DateTime now,
                                                 const std::function<void()>& write) {
  std::vector<std::string> ids;
  if (const auto userId = dataText(op, "userId")) {
    const auto stored = rowWhere<EmployeePayrollConfigData>(
        session, "SELECT * FROM employee_payroll_config WHERE user_id = ?", {*userId});
    if (stored) ids.push_back(stored->id);
  }
  write();
  if (op.type != OperationType::delete_) {
    const std::string id = rowIdOf(EntityType::payrollConfig, op);
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  if (ids.empty()) ids.push_back(op.entityId);
  std::vector<Operation> ops;
  for (const std::string& id : ids) ops.push_back(canonicalOperation(session, EntityType::payrollConfig, id, now));
  return ops;
}

// The parent rows that a kitchen-order write refreshes: its pre-sale and that
// pre-sale's cart.
std::vector<Operation> parentUpserts(DatabaseSession& session, EntityType type, const std::string& id, DateTime now) {
  if (type != EntityType::comanda || id.empty()) return {};
  const std::optional<Comanda> comanda = rowById<Comanda>(session, "comandas", id);
  if (!comanda) return {};
  std::vector<EntityKey> parents;
  const std::optional<PreSale> preSale = rowById<PreSale>(session, "pre_sales", comanda->preSaleId);
  if (preSale) {
    parents.push_back(key(EntityType::preSale, preSale->id));
    if (preSale->cartInstanceId && !preSale->cartInstanceId->empty()) {
      if (rowById<CartInstance>(session, "cart_instances", *preSale->cartInstanceId)) {
        parents.push_back(key(EntityType::cartInstance, *preSale->cartInstanceId));
      }
    }
  }
  return resolveOps(session, parents, {}, now);
}

template <class Row, class Write>
Json arrayOf(const std::vector<Row>& list, Write write) {
  Json out = Json::array();
  for (const Row& row : list) out.push_back(write(row));
  return out;
}

}  // namespace

void execute(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime now) {
  const EntityType type = entityTypeFromName(op.entityType);
  const EntityRoutine routine = entityRoutineFor(type);
  if (!routine) throw UnsupportedOperation("No routine for entity type: " + std::string(enumName(type)));
  routine(session, op, principal, now);
}

std::vector<Operation> executeAndCollect(DatabaseSession& session, const Operation& op,
                                         const ActorPrincipal* principal, DateTime now) {
  return collectAroundWrite(session, op, now, [&] { execute(session, op, principal, now); });
}

std::vector<Operation> collectAroundWrite(DatabaseSession& session, const Operation& op, DateTime now,
                                          const std::function<void()>& write) {
  const EntityType type = entityTypeFromName(op.entityType);
  if (type == EntityType::payrollConfig) return collectPayrollConfigWrite(session, op, now, write);
  const bool deleting = op.type == OperationType::delete_;
  // A waste create or update moves stock and rewrites the record's movement
  // (a create for a stored id gives the stored quantity back first), so both
  // are read around the write as an update is.
  const bool mermaWrite = !deleting && type == EntityType::merma;
  // A cart line write reserves or gives back its product's units (and its
  // recipe ingredients'): the stock it held before and holds after is read back.
  const bool cartLineWrite = !deleting && type == EntityType::cartItem;
  // A user written with its areas replaces its area links: those it had go
  // as deletes, those it has afterwards as upserts.
  const bool userAreasWrite = !deleting && type == EntityType::user && op.data && op.data->is_object() &&
                              op.data->contains(std::string(kUserAreaIdsKey)) &&
                              !op.data->at(std::string(kUserAreaIdsKey)).is_null();
  const std::string id = rowIdOf(type, op);

  std::optional<CrudAffected> before;
  if (deleting || mermaWrite || cartLineWrite || userAreasWrite) before = captureCrudAffected(session, type, id);

  write();

  std::vector<Operation> ops = parentUpserts(session, type, deleting ? std::string() : id, now);
  ops.push_back(canonicalOperation(session, type, id, now, deleting, /*includeImages=*/true));
  if (before) {
    for (const EntityKey& child : before->children) {
      ops.push_back(canonicalOperation(session, child.type, child.id, now, /*deleted=*/true));
    }
    for (const EntityKey& touched : before->touched) {
      ops.push_back(canonicalOperation(session, touched.type, touched.id, now, false, /*includeImages=*/false));
    }
  }
  if (mermaWrite) {
    // The record's movement is written again under the same id: read back, it
    // ends as an update after the delete above.
    const CrudAffected after = captureCrudAffected(session, type, id);
    for (const EntityKey& touched : after.touched) {
      ops.push_back(canonicalOperation(session, touched.type, touched.id, now, false, false));
    }
    for (const EntityKey& child : after.children) {
      ops.push_back(canonicalOperation(session, child.type, child.id, now, false, false));
    }
  }
  if (userAreasWrite) {
    for (const EntityKey& child : captureCrudAffected(session, type, id).children) {
      ops.push_back(canonicalOperation(session, child.type, child.id, now, false, false));
    }
  }
  if (cartLineWrite) {
    for (const EntityKey& touched : captureCrudAffected(session, type, id).touched) {
      const bool listed = std::find(before->touched.begin(), before->touched.end(), touched) != before->touched.end();
      if (!listed) ops.push_back(canonicalOperation(session, touched.type, touched.id, now, false, false));
    }
  }
  return sortOpsForApply(std::move(ops));
}

std::pair<CustomCommandResult, std::vector<Operation>> executeCustomAndCollect(
    DatabaseSession& session, const std::string& action, const std::optional<Json>& data,
    const std::optional<std::string>& entityId, const std::string& entityType, const ActorPrincipal* principal,
    DateTime now) {
  const CustomRoutine routine = customRoutineFor(entityType);
  if (!routine) throw UnsupportedOperation("Unknown entity type for custom command: " + entityType);
  const Json noData = Json::object();
  const Json& given = data ? *data : noData;
  const PreAffected before = capturePreAffected(session, entityType, action, entityId, given, now);
  const CustomCommandInput input{action, given, entityId, principal, now};
  CustomCommandResult result = routine(session, input);
  std::vector<Operation> ops = collectCustomAffected(session, entityType, action, entityId, given, result, before, now);
  return {std::move(result), std::move(ops)};
}

Operation canonicalOperation(DatabaseSession& session, EntityType type, const std::string& id, DateTime now,
                             bool deleted, bool includeImages) {
  std::optional<Json> json;
  std::optional<std::string> text;
  if (!deleted && type == EntityType::user) json = fetchEntityJson(session, type, id, includeImages);
  else if (!deleted) text = fetchEntityText(session, type, id, includeImages);
  const bool exists = json || text;
  return Operation{.id = "srv_" + std::to_string(nextOperationMicros(now)),
                   .type = exists ? OperationType::update : OperationType::delete_,
                   .entityType = std::string(enumName(type)),
                   .entityId = id,
                   .data = std::move(json),
                   .dataText = std::move(text),
                   .version = 1,
                   .timestamp = now,
                   .originClientId = std::nullopt,
                   .priority = 0};
}

std::vector<Operation> resolveOps(DatabaseSession& session, const std::vector<EntityKey>& upserts,
                                  const std::vector<EntityKey>& deletes, DateTime now) {
  std::vector<Operation> ops;
  std::map<std::pair<EntityType, std::string>, std::size_t> positions;
  const auto put = [&](const EntityKey& entry, Operation op) {
    auto [found, added] = positions.try_emplace({entry.type, entry.id}, ops.size());
    if (added) {
      ops.push_back(std::move(op));
    } else {
      ops[found->second] = std::move(op);
    }
  };
  for (const EntityKey& entry : deletes) put(entry, canonicalOperation(session, entry.type, entry.id, now, true));
  for (const EntityKey& entry : upserts) put(entry, canonicalOperation(session, entry.type, entry.id, now, false, false));
  return sortOpsForApply(std::move(ops));
}

std::vector<Operation> sortOpsForApply(std::vector<Operation> ops) {
  // Each operation's rank is looked up once, not at every comparison.
  std::vector<std::pair<int, std::size_t>> order;
  order.reserve(ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) order.emplace_back(applyRank(ops[i].entityType), i);
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Operation> sorted;
  sorted.reserve(ops.size());
  for (const auto& [rank, index] : order) sorted.push_back(std::move(ops[index]));
  return sorted;
}

int applyRank(std::string_view entityType) {
  return rankOf(entityTypeFromNameOrNull(entityType).value_or(EntityType::product));
}

bool isReplicated(const EntityKey& entity) {
  return !(entity.type == EntityType::appSetting && isDeviceLocalSettingKey(entity.id));
}

CrudAffected captureCrudAffected(DatabaseSession& session, EntityType type, const std::string& entityId) {
  CrudAffected affected;
  auto& children = affected.children;
  auto& touched = affected.touched;
  switch (type) {
    case EntityType::product:
      for (const auto& line :
           rows<ProductIngredient>(session, "SELECT * FROM product_ingredients WHERE product_id = ?", {entityId})) {
        children.push_back(key(EntityType::productIngredient, recipeLineId(line)));
      }
      break;
    case EntityType::ingredient:
      for (const auto& line :
           rows<ProductIngredient>(session, "SELECT * FROM product_ingredients WHERE ingredient_id = ?", {entityId})) {
        children.push_back(key(EntityType::productIngredient, recipeLineId(line)));
      }
      break;
    case EntityType::user:
      for (const auto& link : rows<UserArea>(session, "SELECT * FROM user_areas WHERE user_id = ?", {entityId})) {
        children.push_back(key(EntityType::userArea, link.id));
      }
      break;
    case EntityType::sale:
      for (const auto& item : rows<SaleItem>(session, "SELECT * FROM sale_items WHERE sale_id = ? ORDER BY rowid", {entityId})) {
        children.push_back(key(EntityType::saleItem, item.id));
        if (item.productId) {
          touched.push_back(key(EntityType::product, *item.productId));
          addRecipeIngredients(session, item.productId, touched);
        }
      }
      break;
    case EntityType::workingTurn: addComandasWithLines(session, "working_turn_id", entityId, children); break;
    case EntityType::purchase:
      for (const auto& line :
           rows<PurchaseItem>(session, "SELECT * FROM purchase_items WHERE purchase_id = ?", {entityId})) {
        children.push_back(key(EntityType::purchaseItem, line.id));
        addPurchaseLineStock(line, touched);
      }
      break;
    case EntityType::purchaseItem:
      if (const auto line = rowById<PurchaseItem>(session, "purchase_items", entityId)) {
        addPurchaseLineStock(*line, touched);
      }
      break;
    case EntityType::saleReturn: {
      const auto saleReturn = rowById<SaleReturn>(session, "sale_returns", entityId);
      if (!saleReturn) break;
      touched.push_back(key(EntityType::sale, saleReturn->saleId));
      for (const auto& line :
           rows<SaleReturnItem>(session, "SELECT * FROM sale_return_items WHERE return_id = ?", {entityId})) {
        children.push_back(key(EntityType::saleReturnItem, line.id));
        const auto item = rowById<SaleItem>(session, "sale_items", line.saleItemId);
        if (!item) continue;
        touched.push_back(key(EntityType::saleItem, item->id));
        if (item->productId) {
          touched.push_back(key(EntityType::product, *item->productId));
          addRecipeIngredients(session, item->productId, touched);
        }
      }
      break;
    }
    case EntityType::stockMovement:
      if (const auto movement = rowById<StockMovement>(session, "stock_movements", entityId)) {
        touched.push_back(stockKey(movement->entityType, movement->entityId));
      }
      break;
    case EntityType::area:
      addComandasWithLines(session, "area_id", entityId, children);
      for (const auto& link : rows<UserArea>(session, "SELECT * FROM user_areas WHERE area_id = ?", {entityId})) {
        children.push_back(key(EntityType::userArea, link.id));
      }
      for (const auto& product : rows<Product>(session, "SELECT * FROM products WHERE area_id = ?", {entityId})) {
        touched.push_back(key(EntityType::product, product.id));
      }
      break;
    case EntityType::comanda:
      for (const auto& item : rows<ComandaItem>(session, "SELECT * FROM comanda_items WHERE comanda_id = ?", {entityId})) {
        children.push_back(key(EntityType::comandaItem, item.id));
      }
      break;
    case EntityType::preSale: addComandasWithLines(session, "pre_sale_id", entityId, children); break;
    case EntityType::merma: {
      // A waste record and its ledger movement share the record's id: that is
      // the only link (another record's movement of the same entity and
      // reason is never taken for this one's).
      const auto merma = rowById<Merma>(session, "mermas", entityId);
      if (!merma) break;
      if (rowById<StockMovement>(session, "stock_movements", merma->id)) {
        children.push_back(key(EntityType::stockMovement, merma->id));
      }
      touched.push_back(stockKey(merma->entityType, merma->entityId));
      break;
    }
    case EntityType::payrollRun:
      for (const auto& item : rows<PayrollItem>(session, "SELECT * FROM payroll_items WHERE run_id = ?", {entityId})) {
        children.push_back(key(EntityType::payrollItem, item.id));
      }
      break;
    // The products that name a deleted tax or category lose it.
    case EntityType::tax:
      for (const auto& product : rows<Product>(session, "SELECT * FROM products WHERE tax_id = ?", {entityId})) {
        touched.push_back(key(EntityType::product, product.id));
      }
      break;
    case EntityType::productCategory:
      for (const auto& product : rows<Product>(session, "SELECT * FROM products WHERE category_id = ?", {entityId})) {
        touched.push_back(key(EntityType::product, product.id));
      }
      break;
    case EntityType::cartItem:
      for (const auto& item : rows<CartItem>(session, "SELECT * FROM cart_items WHERE id = ?", {entityId})) {
        touched.push_back(key(EntityType::product, item.productId));
        addRecipeIngredients(session, item.productId, touched);
      }
      break;
    case EntityType::cartInstance:
      for (const auto& item :
           rows<CartItem>(session, "SELECT * FROM cart_items WHERE cart_instance_id = ?", {entityId})) {
        children.push_back(key(EntityType::cartItem, item.id));
        // Deleting the cart gives its lines' reserved units back.
        touched.push_back(key(EntityType::product, item.productId));
        addRecipeIngredients(session, item.productId, touched);
      }
      for (const auto& preSale :
           rows<PreSale>(session, "SELECT * FROM pre_sales WHERE cart_instance_id = ?", {entityId})) {
        touched.push_back(key(EntityType::preSale, preSale.id));
      }
      break;
    default: break;
  }
  return affected;
}

std::optional<Json> fetchEntityJson(DatabaseSession& session, EntityType type, const std::string& id,
                                    bool includeImages) {
  switch (type) {
    case EntityType::product:
      return jsonById<Product>(session, "products", id,
                               [&](const Product& row) { return row.toWire(includeImages); });
    case EntityType::currency: return jsonById<Currency>(session, "currencies", id, wireOf<Currency>);
    case EntityType::ingredient:
      return jsonById<Ingredient>(session, "ingredients", id,
                                  [&](const Ingredient& row) { return row.toWire(includeImages); });
    case EntityType::user:
      return jsonById<User>(session, "users", id,
                            [&](const User& row) { return userToJson(row, modulesOf(session, row.id)); });
    case EntityType::sale: return jsonById<Sale>(session, "sales", id, wireOf<Sale>);
    case EntityType::saleItem: return jsonById<SaleItem>(session, "sale_items", id, wireOf<SaleItem>);
    case EntityType::workingTurn: return jsonById<WorkingTurn>(session, "working_turns", id, wireOf<WorkingTurn>);
    case EntityType::customer: return jsonById<Customer>(session, "customers", id, wireOf<Customer>);
    case EntityType::supplier: return jsonById<Supplier>(session, "suppliers", id, wireOf<Supplier>);
    case EntityType::expense: return jsonById<Expense>(session, "expenses", id, wireOf<Expense>);
    case EntityType::purchase: return jsonById<Purchase>(session, "purchases", id, wireOf<Purchase>);
    case EntityType::purchaseItem: return jsonById<PurchaseItem>(session, "purchase_items", id, wireOf<PurchaseItem>);
    case EntityType::saleReturn: return jsonById<SaleReturn>(session, "sale_returns", id, wireOf<SaleReturn>);
    case EntityType::saleReturnItem:
      return jsonById<SaleReturnItem>(session, "sale_return_items", id, wireOf<SaleReturnItem>);
    case EntityType::stockMovement:
      return jsonById<StockMovement>(session, "stock_movements", id, wireOf<StockMovement>);
    case EntityType::appSetting: {
      const std::optional<std::string> value = readSetting(session, id);
      if (!value) return std::nullopt;
      return appSettingToJson(id, *value);
    }
    case EntityType::area: return jsonById<Area>(session, "areas", id, wireOf<Area>);
    case EntityType::comanda: return jsonById<Comanda>(session, "comandas", id, wireOf<Comanda>);
    case EntityType::comandaItem: return jsonById<ComandaItem>(session, "comanda_items", id, wireOf<ComandaItem>);
    case EntityType::userArea: return jsonById<UserArea>(session, "user_areas", id, wireOf<UserArea>);
    case EntityType::preSale: return jsonById<PreSale>(session, "pre_sales", id, wireOf<PreSale>);
    case EntityType::merma: return jsonById<Merma>(session, "mermas", id, wireOf<Merma>);
    case EntityType::expenseCategory:
      return jsonById<ExpenseCategory>(session, "expense_categories", id,
                                       [](const ExpenseCategory& row) { return row.toWire(); });
    case EntityType::cartInstance: return jsonById<CartInstance>(session, "cart_instances", id, wireOf<CartInstance>);
    case EntityType::cartItem: return jsonById<CartItem>(session, "cart_items", id, wireOf<CartItem>);
    case EntityType::fixedExpense: return jsonById<FixedExpense>(session, "fixed_expenses", id, wireOf<FixedExpense>);
    case EntityType::payrollConfig:
      return jsonById<EmployeePayrollConfigData>(session, "employee_payroll_config", id,
                                                 wireOf<EmployeePayrollConfigData>);
    case EntityType::payrollRun: return jsonById<PayrollRun>(session, "payroll_runs", id, wireOf<PayrollRun>);
    case EntityType::payrollItem: return jsonById<PayrollItem>(session, "payroll_items", id, wireOf<PayrollItem>);
    case EntityType::paymentMethod:
      return jsonById<PaymentMethod>(session, "payment_methods", id, wireOf<PaymentMethod>);
    case EntityType::tax: return jsonById<Tax>(session, "taxes", id, wireOf<Tax>);
    case EntityType::productCategory:
      return jsonById<ProductCategory>(session, "product_categories", id,
                                       [](const ProductCategory& row) { return row.toWire(); });
    case EntityType::exchangeRate: return jsonById<ExchangeRate>(session, "exchange_rates", id, wireOf<ExchangeRate>);
    case EntityType::auditLog: return jsonById<AuditLog>(session, "audit_logs", id, wireOf<AuditLog>);
    case EntityType::productIngredient: {
      const auto parts = splitRecipeLineId(id);
      if (!parts) return std::nullopt;
      const auto line = rowWhere<ProductIngredient>(
          session, "SELECT * FROM product_ingredients WHERE product_id = ? AND ingredient_id = ?",
          {parts->first, parts->second});
      if (!line) return std::nullopt;
      return line->toWire();
    }
  }
  return std::nullopt;
}

std::optional<std::string> fetchEntityText(DatabaseSession& session, EntityType type, const std::string& id,
                                           bool includeImages) {
  switch (type) {
    case EntityType::product: return textById<Product>(session, "products", id, includeImages);
    case EntityType::ingredient: return textById<Ingredient>(session, "ingredients", id, includeImages);
    case EntityType::currency: return textById<Currency>(session, "currencies", id);
    case EntityType::sale: return textById<Sale>(session, "sales", id);
    case EntityType::saleItem: return textById<SaleItem>(session, "sale_items", id);
    case EntityType::workingTurn: return textById<WorkingTurn>(session, "working_turns", id);
    case EntityType::customer: return textById<Customer>(session, "customers", id);
    case EntityType::supplier: return textById<Supplier>(session, "suppliers", id);
    case EntityType::expense: return textById<Expense>(session, "expenses", id);
    case EntityType::purchase: return textById<Purchase>(session, "purchases", id);
    case EntityType::purchaseItem: return textById<PurchaseItem>(session, "purchase_items", id);
    case EntityType::saleReturn: return textById<SaleReturn>(session, "sale_returns", id);
    case EntityType::saleReturnItem: return textById<SaleReturnItem>(session, "sale_return_items", id);
    case EntityType::stockMovement: return textById<StockMovement>(session, "stock_movements", id);
    case EntityType::area: return textById<Area>(session, "areas", id);
    case EntityType::comanda: return textById<Comanda>(session, "comandas", id);
    case EntityType::comandaItem: return textById<ComandaItem>(session, "comanda_items", id);
    case EntityType::userArea: return textById<UserArea>(session, "user_areas", id);
    case EntityType::preSale: return textById<PreSale>(session, "pre_sales", id);
    case EntityType::merma: return textById<Merma>(session, "mermas", id);
    case EntityType::expenseCategory: return textById<ExpenseCategory>(session, "expense_categories", id);
    case EntityType::cartInstance: return textById<CartInstance>(session, "cart_instances", id);
    case EntityType::cartItem: return textById<CartItem>(session, "cart_items", id);
    case EntityType::fixedExpense: return textById<FixedExpense>(session, "fixed_expenses", id);
    case EntityType::payrollConfig:
      return textById<EmployeePayrollConfigData>(session, "employee_payroll_config", id);
    case EntityType::payrollRun: return textById<PayrollRun>(session, "payroll_runs", id);
    case EntityType::payrollItem: return textById<PayrollItem>(session, "payroll_items", id);
    case EntityType::paymentMethod: return textById<PaymentMethod>(session, "payment_methods", id);
    case EntityType::tax: return textById<Tax>(session, "taxes", id);
    case EntityType::productCategory: return textById<ProductCategory>(session, "product_categories", id);
    case EntityType::exchangeRate: return textById<ExchangeRate>(session, "exchange_rates", id);
    case EntityType::auditLog: return textById<AuditLog>(session, "audit_logs", id);
    default: break;
  }
  // Users, settings and recipe lines are shaped by hand.
  const std::optional<Json> json = fetchEntityJson(session, type, id, includeImages);
  if (!json) return std::nullopt;
  return compactJson(*json);
}

namespace {

// The snapshot's tables; `auditLogLimit` none: the whole log.
Json collectAllData(DatabaseSession& session, bool includeImages, bool includeUserCredentials,
                    std::optional<int> auditLogLimit) {
  constexpr int kPageRows = 2000;
  Json data = Json::object();
  SnapshotPageReader reader({includeImages, includeUserCredentials, auditLogLimit});
  while (std::optional<SnapshotPage> page = reader.next(session, kPageRows)) {
    Json& rows = data[page->key];
    if (rows.is_null()) rows = Json::array();
    for (Json& row : page->rows) rows.push_back(std::move(row));
  }
  return data;
}

}  // namespace

Json getAllData(DatabaseSession& session, bool includeImages, bool includeUserCredentials) {
  return collectAllData(session, includeImages, includeUserCredentials, kAuditLogLimit);
}

Json getBackupSnapshot(DatabaseSession& session) {
  // A backup is the device's whole record: every audit entry, and the stock
  // snapshots of the working turns, which no terminal replicates.
  Json data = collectAllData(session, /*includeImages=*/true, /*includeUserCredentials=*/true, std::nullopt);
  data[std::string(kInventorySnapshotsTableKey)] =
      arrayOf(rows<WorkingTurnInventorySnapshot>(
                  session, "SELECT * FROM working_turn_inventory_snapshots ORDER BY created_at, id"),
              wireOf<WorkingTurnInventorySnapshot>);
  return data;
}

}  // namespace tarvex::database_operations
