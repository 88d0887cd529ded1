// SPDX-License-Identifier: MIT
#pragma once
// The replica's rules: how one server change, or one row of a snapshot or a
// backup, becomes writes on a client's own database.
//
// Contract for adding an entity type's rule:
// - The rules of an area are one list in replica_rules_<area>.cc (declared
//   below, and listed once in allAreas() in replica_rules.cc). Adding an
//   entity type is one row there, {type, applyChange, upsertRow}, and its two
//   functions in the same file. A type appears in one list only.
// - Both functions are worker-side: they run inside the engine's job (one
//   transaction for a change or a delta page, the whole snapshot or backup
//   otherwise), over its session. They never open a transaction of their own
//   and never catch: an error of any step fails the whole apply.
// - They write through the data-access objects' worker-side forms
//   (`…On(DatabaseSession&, …)`) or the generic worker-side writes of
//   data/daos/dao_rows.h, never through repositories, so nothing reaches the
//   write interceptor again. A plain SQL statement is for what no DAO offers.
//   A write notes its tables on the session (the DAO forms do it themselves).
// - Each key of the server's entity JSON is read with one of the readings of
//   replica_reading.h: missing or null takes the column's default, a required
//   key that is missing fails the apply, an enumeration text that no member
//   has takes the fallback member, dates come from a date-time, epoch
//   milliseconds or ISO-8601 text. A row whose "id" is missing is skipped.
//   `updated_at`, where a table has it, is the apply time (ReplicaApply::now).
// - applyChange follows applyCommonChange unless the type needs steps of its
//   own (commonRule and tableRowRule build such a row); upsertRow is null for
//   a type whose rows never come in a tables map.
// - Every tables-map key's type has a row rule (an apply without one fails
//   at once); a change of a type without a rule fails with "No replica rule
//   for entity type: x".
#include <functional>
#include <string>
#include <vector>

#include "core/values/value_type.h"
#include "data/daos/dao_rows.h"
#include "data/enums/entity_type.h"
#include "data/types/date_time.h"
#include "network/sync/operation.h"

namespace tarvex {

class DatabaseSession;

/// What every rule of one apply shares.
struct ReplicaApply {
  DateTime now;  ///< the apply time: `updated_at`, and "now" of a missing date
  /// The backup forms: a user's stored password hash is written as it comes.
  /// Off for the server's changes and snapshots: replica users carry no hash.
  bool storesPasswords = false;
};

/// One change event or delta entry (create, update or delete).
using ReplicaChangeRule = void (*)(DatabaseSession& session, const Operation& op, const ReplicaApply& apply);
/// One row object of a snapshot or a backup, or the data of a change.
using ReplicaRowRule = void (*)(DatabaseSession& session, const Json& row, const ReplicaApply& apply);

struct ReplicaRule {
  EntityType type;
  ReplicaChangeRule applyChange;
  ReplicaRowRule upsertRow;  ///< null: the type has no rows in a tables map
};

/// The common form of a change: a delete runs `remove` with the entity id
/// (a row that is not stored changes nothing); a create or an update without
/// data does nothing, with data runs `row` over it.
void applyCommonChange(DatabaseSession& session, const Operation& op, const ReplicaApply& apply,
                       const std::function<void(DatabaseSession&, const std::string&)>& remove, ReplicaRowRule row);

/// The rule of a type whose change is the common form, deleting with
/// `Remove(session, entity id)` and writing a row with `Row`.
template <auto Remove, ReplicaRowRule Row>
ReplicaRule commonRule(EntityType type) {
  return {type,
          [](DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
            applyCommonChange(
                session, op, apply, [](DatabaseSession& s, const std::string& id) { Remove(s, id); }, Row);
          },
          Row};
}

/// The plain delete of the row of `Table` whose id is the entity id.
template <const TableInfo& (*Table)()>
void deleteTableRow(DatabaseSession& session, const std::string& id) {
  deleteByIdOn(session, Table(), id);
}

/// commonRule for a type whose delete is deleteTableRow.
template <const TableInfo& (*Table)(), ReplicaRowRule Row>
ReplicaRule tableRowRule(EntityType type) {
  return commonRule<deleteTableRow<Table>, Row>(type);
}

namespace replica_rules {

// The lists of the areas, each in its own file.
const std::vector<ReplicaRule>& saleRules();   // sales, sale items, returns and their items
const std::vector<ReplicaRule>& orderRules();  // carts, cart items, pre-sales, kitchen orders and their items
const std::vector<ReplicaRule>& userRules();   // users and user areas
const std::vector<ReplicaRule>& catalogRules();     // products, ingredients, recipes, categories, taxes, areas, money
const std::vector<ReplicaRule>& stockRules();       // stock movements and waste records
const std::vector<ReplicaRule>& purchasingRules();  // purchases and their lines, suppliers and customers
const std::vector<ReplicaRule>& financeRules();     // expenses, fixed expenses and payroll
const std::vector<ReplicaRule>& turnRules();        // working turns, settings and the audit log

/// Every area's list, in one order.
const std::vector<const std::vector<ReplicaRule>*>& allAreas();

/// The rule of the type, or null while it has none.
const ReplicaRule* find(EntityType type);

}  // namespace replica_rules
}  // namespace tarvex
