// SPDX-License-Identifier: MIT
#pragma once
// The one writer of server data into a client's replica, and of a backup's
// tables into any terminal's database: single changes, the full snapshot,
// the backup replace and the backup merge. The rules of each entity type are
// in replica_rules_<area>.cc (see replica_rules.h).
#include <map>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "core/values/value_type.h"
#include "data/enums/entity_type.h"
#include "network/client/replica_rules.h"
#include "network/sync/operation.h"

namespace tarvex {

class AppDatabase;
class DatabaseSession;
class SnapshotFeed;

/// From a backup row's id to the id of the local row with the same business key.
using MergeIdMap = std::map<std::string, std::string>;

class ClientDatabaseOperations {
 public:
  /// The clock gives the apply time (`updated_at` of the rows written).
  explicit ClientDatabaseOperations(std::shared_ptr<AppDatabase> database,
                                    std::shared_ptr<Clock> clock = systemClock());

  /// One change, as one transaction: all of its writes or none. A type that
  /// names no entity is skipped with a warning.
  Task<void> applyOperation(Operation op);
  /// Several changes (a page of a delta) in sequence, in one transaction.
  Task<void> applyOperations(std::vector<Operation> ops);
  /// Everything held of the server deleted and loaded again from the tables
  /// map, in one transaction; on failure nothing has changed.
  Task<void> applyFullSync(Json tables);
  /// The same with the tables as a feed of pages, each applied as it comes,
  /// all in one transaction: committed once the feed finishes, rolled back
  /// (nothing changed) when it fails. `applied(n)` runs on the worker after
  /// each page with the number applied so far. The worker waits for the
  /// pages meanwhile.
  Task<void> applyFullSyncPages(std::shared_ptr<SnapshotFeed> feed, std::function<void(int)> applied);
  /// A backup in replace mode: the wipe (the working turns' stock snapshots
  /// with it), the change log restarted (SyncLogsDao::restartOn), the
  /// backup's rows (stored password hashes included) and its stock snapshots;
  /// one transaction.
  Task<void> applyBackup(Json tables);
  /// A backup merged into the data: in one transaction, master rows matched
  /// by business key take the local ids, every row and stock snapshot is
  /// applied without a wipe, and the change log is restarted (the terminals
  /// then take the merged data by a full snapshot).
  Task<void> mergeBackup(Json tables);

  // ---- Worker-side steps -----------------------------------------------------

  /// The entity type a change names: "cart" is a cart item when the data has
  /// a non-null "productId", else a cart instance; "return" a sale return;
  /// any other text by EntityType name in any case. None for no member.
  static std::optional<EntityType> normalizeEntityType(const Operation& op);
  /// One change through its rule, in the caller's job.
  /// @throw UnsupportedOperation "No replica rule for entity type: x" for a type without one.
  static void applyOperationOn(DatabaseSession& session, const Operation& op, const ReplicaApply& apply);
  /// The tables map's 32 keys in apply order, each row through its row rule.
  /// @throw std::invalid_argument for a value that is not a list or an element that is not an object.
  static void applyEntitiesOn(DatabaseSession& session, const Json& tables, const ReplicaApply& apply);
  /// Deletes every row held of the server, children first, keeping the
  /// device-local settings, the change log, the payroll tables and the
  /// receipts. Foreign keys are deferred to the commit of the caller's
  /// transaction, so that the kept payroll settings may name users until the
  /// snapshot has brought them back (dropOrphanPayrollOn).
  static void wipeForFullSyncOn(DatabaseSession& session);
  /// Deletes the payroll settings, and the payroll runs with their lines, of
  /// users that no longer exist: the kept payroll rows must not fail the
  /// deferred foreign-key check at the commit. The server holds every run
  /// (each reached it as a command), so nothing is lost for good.
  static void dropOrphanPayrollOn(DatabaseSession& session);
  static MergeIdMap buildMergeIdRemapOn(DatabaseSession& session, const Json& tables);
  /// The tables with every top-level text equal to a mapped id replaced; a
  /// mapped user loses its "password" (the local user keeps its own).
  static Json remapMergeIds(const Json& tables, const MergeIdMap& map);

  /// A backup's working-turn stock snapshots (kInventorySnapshotsTableKey),
  /// each inserted or, by id, replaced. After the turns they name.
  static void applyInventorySnapshotsOn(DatabaseSession& session, const Json& tables, const ReplicaApply& apply);

  /// The keys of a tables map in apply order.
  static const std::vector<std::string_view>& applyOrderKeys();

 private:
  Task<void> replaceAll(Json tables, bool backup);
  ReplicaApply applyContext(bool storesPasswords) const;

  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
};

}  // namespace tarvex
