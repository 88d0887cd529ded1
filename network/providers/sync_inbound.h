// SPDX-License-Identifier: MIT
#pragma once
// What a client session does with the server's data messages: one queue,
// one message at a time in arrival order. A snapshot's pages are applied as
// they come, all in one transaction that commits at its end (a broken
// transfer leaves the replica as it was), each acknowledged to the server
// once applied; a delta's pages are applied as they come,
// each in one transaction; single change events are applied in sequence
// order, held back while a snapshot or a delta is awaited, retried once
// before the next one, and replaced by a full snapshot when their retries
// keep failing or when a second one fails while the first still waits.
//
// Main loop only; owned by the session holder (sync_client_session.h), which
// starts and ends the two waits (snapshot and delta) that this completes.
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/clock.h"
#include "core/async/completion.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/values/value_type.h"
#include "network/client/replica_rules.h"
#include "network/sync/operation.h"
#include "network/sync/sync_message.h"

namespace tarvex {

class AppDatabase;
class ClientDatabaseOperations;
class DatabaseSession;
class SnapshotFeed;
class SyncClient;

/// The entity types whose changes rebuild the sales screen's carts.
bool isCartTouchingEntityType(std::string_view entityType);
/// An object as it is; a non-empty text holding a JSON object, decoded; anything else an empty object.
Json parseChangePayload(const Json& value);
/// The operation a change event carries ("change_" + seq).
Operation operationFromChangeEvent(const SyncMessageV2& message, DateTime now);
/// The operation of one delta entry ("delta_" + its id).
Operation operationFromDeltaEntry(const Json& entry, DateTime now);
/// The indexes of 0 … count − 1 that were not received, ascending.
std::vector<int> missingChunkIndexes(int count, const std::set<int>& received);
/// The product or ingredient whose cached images an applied operation makes
/// stale (a delete, or a create or update whose data carries "images").
std::optional<std::pair<std::string, std::string>> imagesChangedBy(const Operation& op);
/// "[1, 3]".
std::string bracketList(const std::vector<int>& values);

/// One delta page in the caller's transaction, parents before children (by
/// the server's apply rank, stable): an operation that fails is set aside
/// (its partial writes undone) and tried once more after the others; the
/// first that fails again raises. Returns the operations applied, in order.
std::vector<Operation> applyDeltaPageOn(DatabaseSession& session, std::vector<Operation> operations,
                                        const ReplicaApply& apply);

class SyncInbound : public std::enable_shared_from_this<SyncInbound> {
 public:
  struct Hooks {
    /// A full snapshot instead (the session holder decides whether one can start).
    std::function<void()> requestSnapshotResync;
    /// After an applied change of carts, pre-sales or kitchen orders.
    std::function<void()> refreshCarts;
    /// After an applied change that replaces or drops a product's or an
    /// ingredient's images: its entity type ("product", "ingredient") and id.
    std::function<void(const std::string& entityType, const std::string& id)> imagesChanged;
  };

  static constexpr int kMaxRetries = 3;

  SyncInbound(std::shared_ptr<SyncClient> connection, std::shared_ptr<AppDatabase> database,
              std::shared_ptr<ClientDatabaseOperations> replica, std::shared_ptr<Clock> clock, Hooks hooks);
  ~SyncInbound();
  SyncInbound(const SyncInbound&) = delete;
  SyncInbound& operator=(const SyncInbound&) = delete;

  /// Queues the message and starts handling the queue unless it runs.
  void enqueue(SyncMessageV2 message);

  /// Starts collecting a snapshot and holding change events back; the task
  /// completes once the snapshot has been applied, or fails.
  Task<void> beginSnapshot();
  /// The message id of the request sent for the snapshot under way: pages
  /// and ends of another request (one given up earlier) are left out.
  void snapshotRequested(std::string requestId) { requestId_ = std::move(requestId); }
  void failSnapshot(std::exception_ptr error);
  /// Stops holding back for the snapshot (whatever its outcome).
  void endSnapshot();
  bool snapshotInProgress() const noexcept { return snapshotInProgress_; }

  /// Starts holding change events back for a delta; the task completes at
  /// its last page (or a stale cursor) and fails when a page cannot be applied.
  Task<void> beginDelta();
  /// Ends the delta wait without error (its time limit).
  void completeDelta();
  void endDelta();
  bool deltaAwaited() const noexcept { return delta_.has_value(); }

  std::int64_t lastAppliedSequence() const noexcept { return lastAppliedSequence_; }
  /// Whether a failed change event waits for its retry.
  bool hasPendingFailedChange() const noexcept { return pending_.has_value(); }
  /// No message queued or being handled.
  bool idle() const noexcept { return queue_.empty() && !processing_; }

  /// The session's end: queued and held messages, the failed change and the
  /// sequence are forgotten; handling under way delivers nothing more.
  void reset();

 private:
  Task<void> processQueue();
  Task<void> handle(SyncMessageV2 message);
  void handleError(const SyncMessageV2& message);
  void handleChunk(const SyncMessageV2& message);
  Task<void> handleSnapshotEnd(SyncMessageV2 message);
  /// Starts the transaction that applies the snapshot's pages.
  void startApplyingPages();
  /// Ends the snapshot's transaction without committing, if one runs.
  void abandonPages(const std::string& reason);
  /// A page or end that names another request than the one awaited.
  bool ofAnotherRequest(const SyncMessageV2& message) const;
  Task<void> handleDeltaPage(SyncMessageV2 message);
  Task<void> handleChangeEvent(SyncMessageV2 message);
  Task<void> applyChangeEvent(SyncMessageV2 message, bool retry = false);
  Task<void> drainBuffered();
  /// Applies the change event; a failure is logged (as `what`) and the event held for its retry.
  Task<void> applyOrHold(SyncMessageV2 message, std::string what);
  void holdFailed(SyncMessageV2 message, const std::string& error);
  void afterApplied(const std::vector<Operation>& applied);
  DateTime now() const;

  std::shared_ptr<SyncClient> connection_;
  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<ClientDatabaseOperations> replica_;
  std::shared_ptr<Clock> clock_;
  Hooks hooks_;

  bool snapshotInProgress_ = false;
  std::optional<Completer<void>> snapshot_;
  /// The pages of the snapshot under way, fed to the transaction applying
  /// them (started by its first page); `applied_` completes with that transaction.
  std::optional<std::string> requestId_;
  std::shared_ptr<SnapshotFeed> feed_;
  std::optional<Completer<void>> applied_;
  std::set<int> chunkIndexes_;
  std::optional<int> announcedChunks_;

  std::deque<SyncMessageV2> queue_;
  bool processing_ = false;
  std::optional<SyncMessageV2> pending_;
  int failures_ = 0;
  std::optional<Completer<void>> delta_;
  std::int64_t lastAppliedSequence_ = 0;
  std::vector<SyncMessageV2> buffered_;
  std::uint64_t generation_ = 0;  // raised by reset(): handling of an earlier session stops
  AsyncScope scope_;              // last: the handling stops before the rest goes
};

}  // namespace tarvex
