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
#include "data/daos/sales_dao.h"
#include "data/daos/steps/product_stock.h"
#include "data/daos/steps/settings.h"
#include "data/daos/users_dao.h"
#include "data/daos/whole_table_reads.h"
#include "data/daos/working_turns_dao.h"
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

/// The rows of the table whose column holds the value.
template <class Row>
std::vector<Row> rowsWith(DatabaseSession& session, const TableInfo& table, std::string_view column,
                          const std::string& value) {
  // The filter is a single equality between the named column and the value, so the column must be
  // spelled as in the table declaration, such as "comanda_id".
  return rowsWhereOn<Row>(session, table, {.where = {{column, value}}});
}

/// Calls `visit.template operator()<Row>(table)` with the row type and table declaration
/// of a kind whose entity JSON is its row's wire form; false for the kinds
/// shaped by hand (users, settings, recipe lines).
template <class Visit>
bool visitWireRowKind(EntityType type, Visit&& visit) {
  // The result tells whether the kind is listed here, not whether a row was found: callers get the
  // row out through a captured variable. A kind listed neither here nor in the switch of
  // fetchEntityJson reads as having no row, and canonicalOperation then reports it as deleted.
  switch (type) {
    case EntityType::product: visit.template operator()<Product>(productsTableInfo()); return true;
    case EntityType::currency: visit.template operator()<Currency>(currenciesTableInfo()); return true;
    case EntityType::ingredient: visit.template operator()<Ingredient>(ingredientsTableInfo()); return true;
    case EntityType::sale: visit.template operator()<Sale>(salesTableInfo()); return true;
    case EntityType::saleItem: visit.template operator()<SaleItem>(saleItemsTableInfo()); return true;
    case EntityType::workingTurn: visit.template operator()<WorkingTurn>(workingTurnsTableInfo()); return true;
    case EntityType::customer: visit.template operator()<Customer>(customersTableInfo()); return true;
    case EntityType::supplier: visit.template operator()<Supplier>(suppliersTableInfo()); return true;
    case EntityType::expense: visit.template operator()<Expense>(expensesTableInfo()); return true;
    case EntityType::purchase: visit.template operator()<Purchase>(purchasesTableInfo()); return true;
    case EntityType::purchaseItem: visit.template operator()<PurchaseItem>(purchaseItemsTableInfo()); return true;
    case EntityType::saleReturn: visit.template operator()<SaleReturn>(saleReturnsTableInfo()); return true;
    case EntityType::saleReturnItem: visit.template operator()<SaleReturnItem>(saleReturnItemsTableInfo()); return true;
    case EntityType::stockMovement: visit.template operator()<StockMovement>(stockMovementsTableInfo()); return true;
    case EntityType::area: visit.template operator()<Area>(areasTableInfo()); return true;
    case EntityType::comanda: visit.template operator()<Comanda>(comandasTableInfo()); return true;
    case EntityType::comandaItem: visit.template operator()<ComandaItem>(comandaItemsTableInfo()); return true;
    case EntityType::userArea: visit.template operator()<UserArea>(userAreasTableInfo()); return true;
    case EntityType::preSale: visit.template operator()<PreSale>(preSalesTableInfo()); return true;
    case EntityType::merma: visit.template operator()<Merma>(mermasTableInfo()); return true;
    case EntityType::expenseCategory:
      visit.template operator()<ExpenseCategory>(expenseCategoriesTableInfo());
      return true;
    case EntityType::cartInstance: visit.template operator()<CartInstance>(cartInstancesTableInfo()); return true;
    case EntityType::cartItem: visit.template operator()<CartItem>(cartItemsTableInfo()); return true;
    case EntityType::fixedExpense: visit.template operator()<FixedExpense>(fixedExpensesTableInfo()); return true;
    case EntityType::payrollConfig:
      visit.template operator()<EmployeePayrollConfigData>(employeePayrollConfigTableInfo());
      return true;
    case EntityType::payrollRun: visit.template operator()<PayrollRun>(payrollRunsTableInfo()); return true;
    case EntityType::payrollItem: visit.template operator()<PayrollItem>(payrollItemsTableInfo()); return true;
    case EntityType::paymentMethod: visit.template operator()<PaymentMethod>(paymentMethodsTableInfo()); return true;
    case EntityType::tax: visit.template operator()<Tax>(taxesTableInfo()); return true;
    case EntityType::productCategory:
      visit.template operator()<ProductCategory>(productCategoriesTableInfo());
      return true;
    case EntityType::exchangeRate: visit.template operator()<ExchangeRate>(exchangeRatesTableInfo()); return true;
    case EntityType::auditLog: visit.template operator()<AuditLog>(auditLogsTableInfo()); return true;
    default: return false;
  }
}

/// A row's wire form, its pictures only when asked for (for the kinds that have them).
template <class Row>
Json wireJsonOf(const Row& row, bool includeImages) {
  // Chosen at compile time per row type: where toWire takes no picture flag, the second branch is
  // built and includeImages has no effect.
  if constexpr (requires { row.toWire(includeImages); }) return row.toWire(includeImages);
  else return row.toWire();
}

std::vector<TarvexModules> modulesOf(DatabaseSession& session, const std::string& userId) {
  std::vector<TarvexModules> modules;
  for (const Permission& permission : UsersDao::getModulesForUserOn(session, userId)) {
    modules.push_back(permission.module);
  }
  return modules;
}

EntityKey key(EntityType type, std::string id) { return EntityKey{type, std::move(id)}; }

// A recipe line is addressed by its pair joined with a bar: product "p1" and ingredient "i1" give
// "p1|i1". rowIdOf and rowNamedByData build the same form themselves and splitRecipeLineId takes
// it apart, so the four must change together.
std::string recipeLineId(const ProductIngredient& line) { return line.productId + "|" + line.ingredientId; }

// The parts of a recipe line's id: exactly a product id and an ingredient id.
std::optional<std::pair<std::string, std::string>> splitRecipeLineId(const std::string& id) {
  // Exactly one bar is accepted: "p1|i1" gives "p1" and "i1", while "p1" and "a|b|c" give none. An
  // empty side passes, so "|i1" yields an empty product id.
  const std::size_t bar = id.find('|');
  if (bar == std::string::npos || id.find('|', bar + 1) != std::string::npos) return std::nullopt;
  return std::pair{id.substr(0, bar), id.substr(bar + 1)};
}

// Appends the ingredients of a product's recipe, whose stock moves along with the product's.
// Nothing is deduplicated: two sold products that share an ingredient list it twice, and a caller
// that wants one entry per row has to see to it.
void addRecipeIngredients(DatabaseSession& session, const std::optional<std::string>& productId,
                          std::vector<EntityKey>& touched) {
  if (!productId) return;
  for (const auto& line :
       recipeOf(session, *productId)) {
    touched.push_back(key(EntityType::ingredient, line.ingredientId));
  }
}

// A kitchen order's key followed by those of its lines, for each order.
void addComandasWithLines(DatabaseSession& session, std::string_view column, const std::string& value,
                          std::vector<EntityKey>& children) {
  for (const Comanda& comanda : rowsWith<Comanda>(session, comandasTableInfo(), column, value)) {
    children.push_back(key(EntityType::comanda, comanda.id));
    for (const auto& item : rowsWith<ComandaItem>(session, comandaItemsTableInfo(), "comanda_id", comanda.id)) {
      children.push_back(key(EntityType::comandaItem, item.id));
    }
  }
}

// The product or ingredient that a stock row counts.
EntityKey stockKey(StockEntityType entityType, const std::string& entityId) {
  // Whatever is not a product counts as an ingredient, so a third stock kind would need its own
  // branch here.
  return key(entityType == StockEntityType::product ? EntityType::product : EntityType::ingredient, entityId);
}

// The product or ingredient of a purchase line: the ingredient when it has one.
void addPurchaseLineStock(const PurchaseItem& line, std::vector<EntityKey>& touched) {
  // A line that names both is counted for its ingredient alone; a line that names neither adds
  // nothing.
  if (line.ingredientId) {
    touched.push_back(key(EntityType::ingredient, *line.ingredientId));
  } else if (line.productId) {
    touched.push_back(key(EntityType::product, *line.productId));
  }
}

// Microseconds since the epoch, strictly increasing within the process, so
// that two canonical operations never share an id.
std::int64_t nextOperationMicros(DateTime at) {
  // Shared by all threads of the process and never reset, so the value handed out may run ahead of
  // the clock when many operations are built at one instant or the clock steps back.
  static std::atomic<std::int64_t> last{0};
  const std::int64_t now = at.microsecondsSinceEpoch();
  std::int64_t previous = last.load();
  // With last at 1000, a clock of 1000 gives 1001 and a clock of 5000 gives 5000. When another
  // thread got in between, the failed exchange loads its value into `previous` and the maximum is
  // taken again, so two threads that read the same last value still end with different ones.
  std::int64_t next = std::max(now, previous + 1);
  while (!last.compare_exchange_weak(previous, next)) next = std::max(now, previous + 1);
  return next;
}

// A row ranks after the rows it refers to: a cart (1) comes before the pre-sale that names it (2),
// that before its kitchen orders (3), and those before their lines (4). Kinds not listed rank 0
// and go first. A new kind that refers to a ranked one needs a higher rank than its parent.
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
  // Absent data, data that is not an object, a missing name and a value that is not text, such as
  // the number 7, all give none. An empty text is returned as it is, so callers that need a usable
  // id must test for that themselves.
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
  // The pair comes from recipeLineKeyOf; when it finds none, the operation's entity id is used
  // unchanged.
  if (type == EntityType::productIngredient) {
    const auto line = recipeLineKeyOf(op);
    return line ? line->first + "|" + line->second : op.entityId;
  }
  // A delete skips the data's id here and goes straight to the entity id, with the data's id as
  // the fallback below.
  if (op.type != OperationType::delete_) {
    switch (type) {
      case EntityType::product:
      case EntityType::ingredient:
      case EntityType::currency:
        // An update of these three leaves here with the entity id; a create falls through and is
        // treated like the kinds below, by the id in its data.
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
        // Without a text id in the data the choice falls to the entity id below. The id must match
        // the one the routine writes under: read back under another id, the row would be reported
        // as deleted.
        if (auto id = dataText(op, "id")) return *id;
        break;
      default: break;
    }
  }
  if (!op.entityId.empty()) return op.entityId;
  // With neither id the result is empty, which parentUpserts and collectPayrollConfigWrite both
  // test for.
  return dataText(op, "id").value_or(std::string());
}

// A payroll configuration is keyed by its user: a write removes the user's
// row, or overwrites it under the data's id. Every id it had before and has
// after is read back, so a replaced id is reported as gone.
std::vector<Operation> collectPayrollConfigWrite(DatabaseSession& session, const Operation& op, DateTime now,
                                                 const std::function<void()>& write) {
  // Suppose the user's stored row is "c1" and an update brings the id "c2": both are gathered, and
  // once the write has replaced the row, "c1" reads back as a delete and "c2" as an update.
  std::vector<std::string> ids;
  if (const auto userId = dataText(op, "userId")) {
    // This must be read before write() runs, since a replaced or removed row can no longer tell
    // its former id.
    const auto stored = rowWhereOn<EmployeePayrollConfigData>(session, employeePayrollConfigTableInfo(),
                                                              {.where = {{"user_id", *userId}}});
    if (stored) ids.push_back(stored->id);
  }
  write();
  if (op.type != OperationType::delete_) {
    const std::string id = rowIdOf(EntityType::payrollConfig, op);
    // An update that keeps its id is already listed from the stored row; it is not added twice, so
    // one operation results.
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
  // With no stored row and no id in the data, the operation's own entity id is answered for, so
  // that the result holds at least one operation.
  if (ids.empty()) ids.push_back(op.entityId);
  std::vector<Operation> ops;
  for (const std::string& id : ids) ops.push_back(canonicalOperation(session, EntityType::payrollConfig, id, now));
  return ops;
}

// The parent rows that a kitchen-order write refreshes: its pre-sale and that
// pre-sale's cart.
std::vector<Operation> parentUpserts(DatabaseSession& session, EntityType type, const std::string& id, DateTime now) {
  // collectAroundWrite passes an empty id for a delete, which therefore refreshes no parents.
  if (type != EntityType::comanda || id.empty()) return {};
  const std::optional<Comanda> comanda = rowByIdOn<Comanda>(session, comandasTableInfo(), id);
  if (!comanda) return {};
  std::vector<EntityKey> parents;
  // Called after the write, so the pre-sale is the one the stored order names now, not necessarily
  // the one it named before.
  const std::optional<PreSale> preSale = rowByIdOn<PreSale>(session, preSalesTableInfo(), comanda->preSaleId);
  if (preSale) {
    parents.push_back(key(EntityType::preSale, preSale->id));
    if (preSale->cartInstanceId && !preSale->cartInstanceId->empty()) {
      // The cart is listed only when its row is found: resolveOps would turn a key without a row
      // into a delete, and a dangling reference would be sent out as the removal of a cart.
      if (rowByIdOn<CartInstance>(session, cartInstancesTableInfo(), *preSale->cartInstanceId)) {
        parents.push_back(key(EntityType::cartInstance, *preSale->cartInstanceId));
      }
    }
  }
  return resolveOps(session, parents, {}, now);
}

template <class Row, class Write>
Json arrayOf(const std::vector<Row>& list, Write write) {
  // Starting from an array keeps an empty list as [] rather than null.
  Json out = Json::array();
  for (const Row& row : list) out.push_back(write(row));
  return out;
}

}  // namespace

// Names the row from the data alone, in the id form the reads of this namespace take: the
// setting's key, the recipe line's "p1|i1", otherwise the "id" text. None when the data is no
// object or the text it needs is absent or not a string.
std::optional<std::string> rowNamedByData(EntityType type, const Json& data) {
  if (!data.is_object()) return std::nullopt;
  const auto text = [&](const char* key) -> std::optional<std::string> {
    const auto found = data.find(key);
    if (found == data.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };
  switch (type) {
    case EntityType::productIngredient: {
      const std::optional<std::string> product = text("productId");
      const std::optional<std::string> ingredient = text("ingredientId");
      if (!product || !ingredient) return std::nullopt;
      return *product + "|" + *ingredient;
    }
    case EntityType::appSetting: return text("key");
    case EntityType::userArea: {
      const auto area = data.find("areaId");
      // Data with no area, absent or null, names the user, so the user's id is returned; with an
      // area it names one link, by that link's own id.
      return area == data.end() || area->is_null() ? text("userId") : text("id");
    }
    default: return text("id");
  }
}

// Runs the routine registered for the entity type and collects nothing. The refusal for a type
// without a routine comes before any write. Callers that must tell others what changed go through
// executeAndCollect.
void execute(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime now) {
  const EntityType type = entityTypeFromName(op.entityType);
  const EntityRoutine routine = entityRoutineFor(type);
  if (!routine) throw UnsupportedOperation("No routine for entity type: " + std::string(enumName(type)));
  routine(session, op, principal, now);
}

std::vector<Operation> executeAndCollect(DatabaseSession& session, const Operation& op,
                                         const ActorPrincipal* principal, DateTime now) {
  // The routine is handed over as a callback because the affected rows have to be read on both
  // sides of it.
  return collectAroundWrite(session, op, now, [&] { execute(session, op, principal, now); });
}

// Reads what the write is about to affect, runs it once, then reads the results back from the
// tables, so the operations carry what was stored and not what was asked for. An exception from
// write() passes through and no operations are returned. The result is in apply order.
std::vector<Operation> collectAroundWrite(DatabaseSession& session, const Operation& op, DateTime now,
                                          const std::function<void()>& write) {
  const EntityType type = entityTypeFromName(op.entityType);
  // These configurations can change id during a write, which the single id used below could not
  // express.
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
  // Fixed before the write and used on both sides of it, so that the captures before and after
  // speak of the same row.
  const std::string id = rowIdOf(type, op);

  std::optional<CrudAffected> before;
  // After a delete the child rows may be gone and could no longer be found through their parent,
  // hence the capture comes first. Other creates and updates skip these reads.
  if (deleting || mermaWrite || cartLineWrite || userAreasWrite) before = captureCrudAffected(session, type, id);

  write();

  std::vector<Operation> ops = parentUpserts(session, type, deleting ? std::string() : id, now);
  // For a delete the flag spares the read and the operation carries no data. Otherwise the row is
  // read back, pictures included; if it is not there after the write, the operation becomes a
  // delete even though a create or update was asked for.
  ops.push_back(canonicalOperation(session, type, id, now, deleting, /*includeImages=*/true));
  if (before) {
    // Children found before the write are reported as deleted without looking them up. Where the
    // write may have recreated them, the blocks below add an upsert after this delete.
    for (const EntityKey& child : before->children) {
      ops.push_back(canonicalOperation(session, child.type, child.id, now, /*deleted=*/true));
    }
    // Touched rows are read after the write, so a product carries its new stock; one that no
    // longer exists is reported as a delete. Pictures are left out, as for the other side effects.
    for (const EntityKey& touched : before->touched) {
      ops.push_back(canonicalOperation(session, touched.type, touched.id, now, false, /*includeImages=*/false));
    }
  }
  if (mermaWrite) {
    // The record's movement is written again under the same id: read back, it
    // ends as an update after the delete above.
    const CrudAffected after = captureCrudAffected(session, type, id);
    // A waste record moved from product A to product B needs both captures: A is known from the
    // one before the write, B from this one.
    for (const EntityKey& touched : after.touched) {
      ops.push_back(canonicalOperation(session, touched.type, touched.id, now, false, false));
    }
    for (const EntityKey& child : after.children) {
      ops.push_back(canonicalOperation(session, child.type, child.id, now, false, false));
    }
  }
  if (userAreasWrite) {
    // The links are captured afresh because the earlier list holds those from before the write. A
    // link that kept its id gets a delete and then an update, and the later one has to win.
    for (const EntityKey& child : captureCrudAffected(session, type, id).children) {
      ops.push_back(canonicalOperation(session, child.type, child.id, now, false, false));
    }
  }
  if (cartLineWrite) {
    // When a line changes from product A to product B, A was already reported from the capture
    // before the write and only B is new here. With the product unchanged, nothing is added.
    // `before` is set, since a cart line write is one of the cases that capture.
    for (const EntityKey& touched : captureCrudAffected(session, type, id).touched) {
      const bool listed = std::find(before->touched.begin(), before->touched.end(), touched) != before->touched.end();
      if (!listed) ops.push_back(canonicalOperation(session, touched.type, touched.id, now, false, false));
    }
  }
  // The sort must stay stable: a row's delete and its later upsert have the same rank, and
  // swapping them would leave the row removed.
  return sortOpsForApply(std::move(ops));
}

std::pair<CustomCommandResult, std::vector<Operation>> executeCustomAndCollect(
    DatabaseSession& session, const std::string& action, const std::optional<Json>& data,
    const std::optional<std::string>& entityId, const std::string& entityType, const ActorPrincipal* principal,
    DateTime now) {
  // Follows the same pattern for a custom action: note the state, run the routine, then work out
  // what changed from that note and the routine's result. An entity type without a custom routine
  // is refused before anything is read or written.
  const CustomRoutine routine = customRoutineFor(entityType);
  if (!routine) throw UnsupportedOperation("Unknown entity type for custom command: " + entityType);
  const Json noData = Json::object();
  // `given` refers to the caller's data or to the empty object above, which has to be a named
  // local so that it outlives the calls below. The routine and both collectors thus see the same
  // data, never an absent one.
  const Json& given = data ? *data : noData;
  // Taken before the routine runs, because the former state cannot be read once it has written.
  const PreAffected before = capturePreAffected(session, entityType, action, entityId, given, now);
  const CustomCommandInput input{action, given, entityId, principal, now};
  CustomCommandResult result = routine(session, input);
  std::vector<Operation> ops = collectCustomAffected(session, entityType, action, entityId, given, result, before, now);
  return {std::move(result), std::move(ops)};
}

// The operation's type follows from the table, not from the request: a row that is found gives an
// update, also for one just created, and a row that is not found gives a delete. Passing `deleted`
// forces a delete without a read. Call it after the write, or it carries the old values.
Operation canonicalOperation(DatabaseSession& session, EntityType type, const std::string& id, DateTime now,
                             bool deleted, bool includeImages) {
  std::optional<Json> json;
  std::optional<std::string> text;
  // A user is carried as a Json value in `data`, the other kinds as finished text in `dataText`;
  // at most one of the two is set, and a delete has neither.
  if (!deleted && type == EntityType::user) json = fetchEntityJson(session, type, id, includeImages);
  else if (!deleted) text = fetchEntityText(session, type, id, includeImages);
  const bool exists = json || text;
  // Operations built with the same `now` share its timestamp but not the id: at 5000 microseconds,
  // with the last number below that, two in a row become "srv_5000" and "srv_5001".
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

// Gives one operation per row, however often its key occurs in the two lists, and returns them in
// apply order. An upsert key whose row is gone still comes out as a delete.
std::vector<Operation> resolveOps(DatabaseSession& session, const std::vector<EntityKey>& upserts,
                                  const std::vector<EntityKey>& deletes, DateTime now) {
  std::vector<Operation> ops;
  // Maps each row to the index of its operation in `ops`. Entries are replaced in place and not
  // removed, so the stored indices stay valid.
  std::map<std::pair<EntityType, std::string>, std::size_t> positions;
  const auto put = [&](const EntityKey& entry, Operation op) {
    auto [found, added] = positions.try_emplace({entry.type, entry.id}, ops.size());
    if (added) {
      ops.push_back(std::move(op));
    } else {
      ops[found->second] = std::move(op);
    }
  };
  // Deletes go in first so that an upsert of the same row replaces its delete: a link both removed
  // and written again ends as the row now stored.
  for (const EntityKey& entry : deletes) put(entry, canonicalOperation(session, entry.type, entry.id, now, true));
  for (const EntityKey& entry : upserts) put(entry, canonicalOperation(session, entry.type, entry.id, now, false, false));
  return sortOpsForApply(std::move(ops));
}

// Puts parents before their lines and keeps the given order within a rank: line A (4), sale (1),
// line B (4) become sale, line A, line B. Deletes are ranked like upserts.
std::vector<Operation> sortOpsForApply(std::vector<Operation> ops) {
  // Each operation's rank is looked up once, not at every comparison.
  std::vector<std::pair<int, std::size_t>> order;
  order.reserve(ops.size());
  for (std::size_t i = 0; i < ops.size(); ++i) order.emplace_back(applyRank(ops[i].entityType), i);
  // Compares ranks alone; stability is what keeps a delete ahead of the later upsert of the same
  // row.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Operation> sorted;
  sorted.reserve(ops.size());
  // Each index occurs once in `order`, so no operation is moved from twice.
  for (const auto& [rank, index] : order) sorted.push_back(std::move(ops[index]));
  return sorted;
}

// A name that is no known entity type is ranked like a product, 0, instead of raising an error, so
// sorting does not fail on it.
int applyRank(std::string_view entityType) {
  return rankOf(entityTypeFromNameOrNull(entityType).value_or(EntityType::product));
}

// Settings that belong to one device stay on it; other entities, and the remaining settings, are
// replicated. For a setting the key's id is the setting's key.
bool isReplicated(const EntityKey& entity) {
  return !(entity.type == EntityType::appSetting && isDeviceLocalSettingKey(entity.id));
}

// Only reads, and so can be called on both sides of a write. `children` are rows that go with the
// entity, which collectAroundWrite reports as deletes; `touched` are rows the write may alter,
// which it reads back. A row put in the wrong list would be announced as removed while it still
// exists, or the reverse. Keys may repeat in `touched`.
CrudAffected captureCrudAffected(DatabaseSession& session, EntityType type, const std::string& entityId) {
  CrudAffected affected;
  auto& children = affected.children;
  auto& touched = affected.touched;
  switch (type) {
    case EntityType::product:
      for (const auto& line :
           recipeOf(session, entityId)) {
        children.push_back(key(EntityType::productIngredient, recipeLineId(line)));
      }
      break;
    case EntityType::ingredient:
      for (const auto& line :
           rowsWith<ProductIngredient>(session, productIngredientsTableInfo(), "ingredient_id", entityId)) {
        children.push_back(key(EntityType::productIngredient, recipeLineId(line)));
      }
      break;
    case EntityType::user:
      for (const auto& link : rowsWith<UserArea>(session, userAreasTableInfo(), "user_id", entityId)) {
        children.push_back(key(EntityType::userArea, link.id));
      }
      break;
    case EntityType::sale:
      for (const auto& item : SalesDao::getSaleItemsOn(session, entityId)) {
        children.push_back(key(EntityType::saleItem, item.id));
        // A line without a product is still a child of the sale but has no stock to refresh.
        if (item.productId) {
          touched.push_back(key(EntityType::product, *item.productId));
          addRecipeIngredients(session, item.productId, touched);
        }
      }
      break;
    case EntityType::workingTurn: addComandasWithLines(session, "working_turn_id", entityId, children); break;
    case EntityType::purchase:
      for (const auto& line :
           rowsWith<PurchaseItem>(session, purchaseItemsTableInfo(), "purchase_id", entityId)) {
        children.push_back(key(EntityType::purchaseItem, line.id));
        addPurchaseLineStock(line, touched);
      }
      break;
    case EntityType::purchaseItem:
      // The line itself is reported by the caller; here only the stock it counts is added, and
      // nothing when the line is not found.
      if (const auto line = rowByIdOn<PurchaseItem>(session, purchaseItemsTableInfo(), entityId)) {
        addPurchaseLineStock(*line, touched);
      }
      break;
    case EntityType::saleReturn: {
      const auto saleReturn = rowByIdOn<SaleReturn>(session, saleReturnsTableInfo(), entityId);
      if (!saleReturn) break;
      // The sale and its lines outlive the return, so they are touched and not children; the
      // return's own lines are the children.
      touched.push_back(key(EntityType::sale, saleReturn->saleId));
      for (const auto& line :
           rowsWith<SaleReturnItem>(session, saleReturnItemsTableInfo(), "return_id", entityId)) {
        children.push_back(key(EntityType::saleReturnItem, line.id));
        const auto item = rowByIdOn<SaleItem>(session, saleItemsTableInfo(), line.saleItemId);
        // A return line whose sale line is gone is still listed as a child, but there is no
        // product to follow from it.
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
      if (const auto movement = rowByIdOn<StockMovement>(session, stockMovementsTableInfo(), entityId)) {
        touched.push_back(stockKey(movement->entityType, movement->entityId));
      }
      break;
    case EntityType::area:
      addComandasWithLines(session, "area_id", entityId, children);
      for (const auto& link : rowsWith<UserArea>(session, userAreasTableInfo(), "area_id", entityId)) {
        children.push_back(key(EntityType::userArea, link.id));
      }
      // Products of the area are read back rather than reported as deleted, unlike its kitchen
      // orders and user links.
      for (const auto& product : rowsWith<Product>(session, productsTableInfo(), "area_id", entityId)) {
        touched.push_back(key(EntityType::product, product.id));
      }
      break;
    case EntityType::comanda:
      for (const auto& item : rowsWith<ComandaItem>(session, comandaItemsTableInfo(), "comanda_id", entityId)) {
        children.push_back(key(EntityType::comandaItem, item.id));
      }
      break;
    case EntityType::preSale: addComandasWithLines(session, "pre_sale_id", entityId, children); break;
    case EntityType::merma: {
      // A waste record and its ledger movement share the record's id: that is
      // the only link (another record's movement of the same entity and
      // reason is never taken for this one's).
      const auto merma = rowByIdOn<Merma>(session, mermasTableInfo(), entityId);
      if (!merma) break;
      // The movement is listed only when it exists: the capture after a write is read back, and a
      // key without a row would come out as a delete.
      if (rowByIdOn<StockMovement>(session, stockMovementsTableInfo(), merma->id)) {
        children.push_back(key(EntityType::stockMovement, merma->id));
      }
      touched.push_back(stockKey(merma->entityType, merma->entityId));
      break;
    }
    case EntityType::payrollRun:
      for (const auto& item : rowsWith<PayrollItem>(session, payrollItemsTableInfo(), "run_id", entityId)) {
        children.push_back(key(EntityType::payrollItem, item.id));
      }
      break;
    // The products that name a deleted tax or category lose it.
    case EntityType::tax:
      for (const auto& product : rowsWith<Product>(session, productsTableInfo(), "tax_id", entityId)) {
        touched.push_back(key(EntityType::product, product.id));
      }
      break;
    case EntityType::productCategory:
      for (const auto& product : rowsWith<Product>(session, productsTableInfo(), "category_id", entityId)) {
        touched.push_back(key(EntityType::product, product.id));
      }
      break;
    case EntityType::cartItem:
      // The id yields the line's product; for a line not stored yet nothing is found, which is why
      // collectAroundWrite captures again after a create.
      for (const auto& item : rowsWith<CartItem>(session, cartItemsTableInfo(), "id", entityId)) {
        touched.push_back(key(EntityType::product, item.productId));
        addRecipeIngredients(session, item.productId, touched);
      }
      break;
    case EntityType::cartInstance:
      for (const auto& item :
           rowsWith<CartItem>(session, cartItemsTableInfo(), "cart_instance_id", entityId)) {
        children.push_back(key(EntityType::cartItem, item.id));
        // Deleting the cart gives its lines' reserved units back.
        touched.push_back(key(EntityType::product, item.productId));
        addRecipeIngredients(session, item.productId, touched);
      }
      for (const auto& preSale :
           rowsWith<PreSale>(session, preSalesTableInfo(), "cart_instance_id", entityId)) {
        // The pre-sale is touched, so its state after the write decides: an update while its row
        // remains, a delete once it is gone.
        touched.push_back(key(EntityType::preSale, preSale.id));
      }
      break;
    // For the remaining kinds the lists stay empty, and the caller reports the row itself.
    default: break;
  }
  return affected;
}

std::optional<Json> fetchEntityJson(DatabaseSession& session, EntityType type, const std::string& id,
                                    bool includeImages) {
  std::optional<Json> json;
  // A kind handled here returns at once, even when no row was found: `json` is then still empty
  // and the caller gets none.
  if (visitWireRowKind(type, [&]<class Row>(const TableInfo& table) {
        if (const std::optional<Row> row = rowByIdOn<Row>(session, table, id)) json = wireJsonOf(*row, includeImages);
      })) {
    return json;
  }
  switch (type) {
    case EntityType::user: {
      const std::optional<User> user = rowByIdOn<User>(session, usersTableInfo(), id);
      if (!user) return std::nullopt;
      // A user's JSON joins two reads, its row and its modules, which is why it has no plain wire
      // form.
      return userToJson(*user, modulesOf(session, user->id));
    }
    case EntityType::appSetting: {
      const std::optional<std::string> value = readSetting(session, id);
      if (!value) return std::nullopt;
      return appSettingToJson(id, *value);
    }
    case EntityType::productIngredient: {
      // An id that is not a well-formed pair is answered with none, without a query.
      const auto parts = splitRecipeLineId(id);
      if (!parts) return std::nullopt;
      const auto line = rowWhereOn<ProductIngredient>(
          session, productIngredientsTableInfo(),
          {.where = {{"product_id", parts->first}, {"ingredient_id", parts->second}}});
      if (!line) return std::nullopt;
      return line->toWire();
    }
    default: return std::nullopt;
  }
}

// Gives the same entity as fetchEntityJson but as text, read straight from the table for the wire
// kinds. None means that there is no such row, which canonicalOperation turns into a delete.
std::optional<std::string> fetchEntityText(DatabaseSession& session, EntityType type, const std::string& id,
                                           bool includeImages) {
  std::optional<std::string> text;
  if (visitWireRowKind(type, [&]<class Row>(const TableInfo&) {
        text = wireTextByIdOn<Row>(session, id, includeImages);
      })) {
    return text;
  }
  // Users, settings and recipe lines are shaped by hand.
  const std::optional<Json> json = fetchEntityJson(session, type, id, includeImages);
  if (!json) return std::nullopt;
  // The hand-shaped kinds are built as JSON first and then written out, so their shape is defined
  // in one place.
  return compactJson(*json);
}

namespace {

// The snapshot's tables; `auditLogLimit` none: the whole log. The backup
// (with the users' credentials) keeps the audit entries about pay too.
Json collectAllData(DatabaseSession& session, bool includeImages, bool includeUserCredentials,
                    std::optional<int> auditLogLimit) {
  constexpr int kPageRows = 2000;
  Json data = Json::object();
  // The reader keeps its position between calls, so one instance has to serve the whole loop. The
  // payroll audit entries follow the credentials flag: a snapshot without credentials leaves them
  // out.
  SnapshotPageReader reader({.includeImages = includeImages,
                             .includeUserCredentials = includeUserCredentials,
                             .auditLogLimit = auditLogLimit,
                             .payrollAuditEntries = includeUserCredentials});
  while (std::optional<SnapshotPage> page = reader.next(session, kPageRows)) {
    Json& rows = data[page->key];
    // Indexing with a new key creates a null, which becomes an array here; a page without rows
    // thus still leaves its table as []. Later pages with the same key are appended to it.
    if (rows.is_null()) rows = Json::array();
    for (Json& row : page->rows) rows.push_back(std::move(row));
  }
  return data;
}

}  // namespace

// The audit log is cut at kAuditLogLimit in this snapshot, with or without credentials;
// getBackupSnapshot is the way to the whole log.
Json getAllData(DatabaseSession& session, bool includeImages, bool includeUserCredentials) {
  return collectAllData(session, includeImages, includeUserCredentials, kAuditLogLimit);
}

Json getBackupSnapshot(DatabaseSession& session) {
  // A backup is the device's whole record: every audit entry, and the stock
  // snapshots of the working turns, which no terminal replicates.
  Json data = collectAllData(session, /*includeImages=*/true, /*includeUserCredentials=*/true, std::nullopt);
  // Added after the paged tables under a key of its own, and as [] when there are no snapshots.
  data[std::string(kInventorySnapshotsTableKey)] =
      arrayOf(WorkingTurnsDao::allInventorySnapshotsOn(session), wireOf<WorkingTurnInventorySnapshot>);
  return data;
}

}  // namespace tarvex::database_operations
