// SPDX-License-Identifier: MIT
#pragma once
// How a command becomes rows: the plain operation's entity routine or the
// custom action, then every row it changed read back as a canonical operation
// (its whole entity JSON, or a delete), in foreign-key apply order.
//
// Everything here is worker-side: it runs inside the one transaction job of
// the mutation service (or the read job of a snapshot), over its session.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/entity_type.h"
#include "data/types/date_time.h"
#include "network/sync/actor_principal.h"
#include "network/sync/backup_table_keys.h"
#include "network/sync/operation.h"

namespace tarvex {

class DatabaseSession;

/// One row: its entity type and id. A recipe line's id is "productId|ingredientId",
/// a setting's id its key.
struct EntityKey {
  EntityType type = EntityType::product;
  std::string id;
  bool operator==(const EntityKey&) const = default;
};

/// What a custom action answers besides its rows.
struct CustomCommandResult {
  std::optional<std::string> resultEntityId;
  std::optional<Json> resultData;  // an object
};

/// The rows that go with a deleted row (children) and those whose state a
/// write changes (touched), captured before the write.
struct CrudAffected {
  std::vector<EntityKey> children;
  std::vector<EntityKey> touched;
};

/// The input of one custom action.
struct CustomCommandInput {
  const std::string& action;
  const Json& data;  // an object (empty when the command had none)
  const std::optional<std::string>& entityId;
  const ActorPrincipal* principal;  // null in-process without a signed-in user
  DateTime now;                     // the server's time of the command
};

namespace database_operations {

// `now` is the server's time of the command (its Clock, read once per
// command): what the routines stamp and compare with, and the time of the
// canonical operations.

/// The canonical operations of one plain create, update or delete, sorted for
/// apply. @throw UnsupportedOperation "Unknown entity type: x" for a type
/// that does not resolve; the routine's own errors pass through.
std::vector<Operation> executeAndCollect(DatabaseSession& session, const Operation& op,
                                         const ActorPrincipal* principal, DateTime now);
/// executeAndCollect around any write that applies `op` (the entity routine
/// there): the capture before it, the read-back after it. The type must resolve.
std::vector<Operation> collectAroundWrite(DatabaseSession& session, const Operation& op, DateTime now,
                                          const std::function<void()>& write);
/// The row a plain create or update writes, as its data names it (the
/// routines take it from there): a recipe line's "productId|ingredientId", a
/// setting's "key", a user's area list its "userId", any other row its "id".
/// None when the data names none as a text.
std::optional<std::string> rowNamedByData(EntityType type, const Json& data);
/// The routine alone. @throw UnsupportedOperation "Unknown entity type: x", or
/// "No routine for entity type: x" for a type whose routine is not built.
void execute(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime now);

/// A custom action and the canonical operations of the rows it changed: the
/// capture before (capturePreAffected), the routine, the collection after
/// (collectCustomAffected). @throw UnsupportedOperation "Unknown entity type
/// for custom command: x" for a name without an action table.
std::pair<CustomCommandResult, std::vector<Operation>> executeCustomAndCollect(
    DatabaseSession& session, const std::string& action, const std::optional<Json>& data,
    const std::optional<std::string>& entityId, const std::string& entityType, const ActorPrincipal* principal,
    DateTime now);

/// What a custom action's rows were before it ran, for the few actions that
/// remove rows: the ids of one parent's child rows, and rows the action may
/// change that the rows left afterwards no longer lead to.
struct PreAffected {
  std::vector<std::string> beforeChildIds;
  std::vector<EntityKey> extraUpserts;  // in order, without repeats
};

/// The capture before a custom action (custom_affected_rows.cc); empty for
/// the actions that need none.
PreAffected capturePreAffected(DatabaseSession& session, const std::string& entityType, const std::string& action,
                               const std::optional<std::string>& entityId, const Json& data, DateTime now);

/// The rows a custom action changed, as canonical operations sorted for
/// apply: each action's own table of upserts and deletes (a key only for a
/// non-empty id), resolved by resolveOps. @throw std::invalid_argument for
/// data of the wrong kind that the table reads (an "items" that is no list).
std::vector<Operation> collectCustomAffected(DatabaseSession& session, const std::string& entityType,
                                             const std::string& action, const std::optional<std::string>& entityId,
                                             const Json& data, const CustomCommandResult& result,
                                             const PreAffected& before, DateTime now);

/// Update with the row's entity JSON when it exists (and !deleted), else a
/// delete without data, stamped `now`; id "srv_" + the epoch microseconds of
/// `now` (strictly increasing within the process, so two operations never
/// share an id). The JSON comes as the operation's dataText (fetchEntityText);
/// a user's as its data, the tree the broadcast reads the user's role from.
Operation canonicalOperation(DatabaseSession& session, EntityType type, const std::string& id, DateTime now,
                             bool deleted = false, bool includeImages = true);
/// Deletes first, then upserts (without images); a key met again keeps its
/// first place and takes the later operation. Sorted for apply.
std::vector<Operation> resolveOps(DatabaseSession& session, const std::vector<EntityKey>& upserts,
                                  const std::vector<EntityKey>& deletes, DateTime now);
/// Stable sort by applyRank.
std::vector<Operation> sortOpsForApply(std::vector<Operation> ops);
/// 0 master rows, 1 documents and carts, 2 pre-sales, 3 kitchen orders, 4
/// line rows; an unknown name counts as a product (0).
int applyRank(std::string_view entityType);

CrudAffected captureCrudAffected(DatabaseSession& session, EntityType type, const std::string& entityId);
/// Whether the row may leave the server: false for a setting whose key is
/// device-local (isDeviceLocalSettingKey), whose canonical operations the
/// mutation service keeps out of the change log, the events and the receipts.
bool isReplicated(const EntityKey& entity);

/// The row's entity JSON, or none when it does not exist. Users never carry
/// their password.
std::optional<Json> fetchEntityJson(DatabaseSession& session, EntityType type, const std::string& id,
                                    bool includeImages);
/// compactJson(fetchEntityJson(...)), written from the row without the tree.
std::optional<std::string> fetchEntityText(DatabaseSession& session, EntityType type, const std::string& id,
                                           bool includeImages);

/// The most audit entries a network snapshot carries (the newest).
inline constexpr int kAuditLogLimit = 100000;

/// The 32 snapshot keys in order, each an array of entity JSON. Opens no
/// transaction of its own. Working turns are all there, also those whose
/// opening user is gone. The network form (without includeUserCredentials)
/// leaves out the device-local settings; the backup form keeps them and adds
/// each user's stored password hash.
Json getAllData(DatabaseSession& session, bool includeImages = false, bool includeUserCredentials = false);
/// The backup's content: getAllData with images, the device-local settings and
/// the users' stored password hashes, the whole audit log (read a page at a
/// time, never capped), then the working turns' stock snapshots under
/// kInventorySnapshotsTableKey. Opens no transaction of its own.
Json getBackupSnapshot(DatabaseSession& session);

}  // namespace database_operations
}  // namespace tarvex
