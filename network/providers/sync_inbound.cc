// SPDX-License-Identifier: MIT
#include "network/providers/sync_inbound.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "core/async/cancellation.h"
#include "core/async/main_context.h"
#include "core/l10n/app_exception.h"
#include "core/utils/app_logger.h"
#include "data/database/app_database.h"
#include "data/enums/entity_type.h"
#include "data/session/database_session.h"
#include "data/sqlite/transaction.h"
#include "network/client/replica_engine.h"
#include "network/client/snapshot_feed.h"
#include "network/client/sync_client_connection.h"
#include "network/server/commands/database_operations.h"

namespace tarvex {
namespace {

// Unknown text, a missing value or a value that is not a string counts as an update, so this never
// fails. Only the exact lowercase words "create" and "delete" select the other two types.
OperationType operationTypeOf(const Json& value) {
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text == "create") return OperationType::create;
    if (text == "delete") return OperationType::delete_;
  }
  return OperationType::update;
}

// Yields an empty string when the object, the key or the text is missing. A number is not
// converted: an entityId sent as 5 instead of "5" reads as empty.
std::string textOr(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// The value must be a JSON integer; 5.0 or "5" gives no result. Callers pass an object, here a
// delta entry already filtered by listOfObjects.
std::optional<std::int64_t> integerOf(const Json& object, const char* key) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_number_integer()) return std::nullopt;
  return found->get<std::int64_t>();
}

// Elements that are not objects are dropped silently, and a missing or malformed list becomes an
// empty one. Later code can therefore look up keys on each element without checking its kind.
Json listOfObjects(const std::optional<Json>& payload, const char* key) {
  Json out = Json::array();
  if (!payload || !payload->is_object()) return out;
  auto found = payload->find(key);
  if (found == payload->end() || !found->is_array()) return out;
  for (const Json& element : *found)
    if (element.is_object()) out.push_back(element);
  return out;
}

std::string seqText(const SyncMessageV2& message) {
  return message.seq ? std::to_string(*message.seq) : std::string("null");
}

}  // namespace

bool isCartTouchingEntityType(std::string_view entityType) {
  return entityType == "cartInstance" || entityType == "cartItem" || entityType == "preSale" ||
         entityType == "comanda" || entityType == "comandaItem";
}

// Text that is not valid JSON makes the parse throw, and valid JSON of another kind, such as
// "[1]", throws invalid_argument. A null, a number or an empty text does not throw but gives {}.
// The exception travels through the operation builders: it puts a change event into the retry path
// and fails a whole delta page.
Json parseChangePayload(const Json& value) {
  if (value.is_object()) return value;
  if (value.is_string() && !value.get_ref<const std::string&>().empty()) {
    Json decoded = Json::parse(value.get_ref<const std::string&>());
    if (!decoded.is_object()) throw std::invalid_argument("change payload is not a JSON object");
    return decoded;
  }
  return Json::object();
}

// The object checks matter because value() throws on any other JSON kind. A payload that is not an
// object thus yields an update with an empty entity id and empty data instead of an exception
// here.
Operation operationFromChangeEvent(const SyncMessageV2& message, DateTime now) {
  const Json payload = message.payload.value_or(Json::object());
  Operation op;
  op.id = "change_" + seqText(message);
  op.type = operationTypeOf(payload.is_object() ? payload.value("commandType", Json()) : Json());
  op.entityType = message.entityType.value_or("");
  op.entityId = textOr(payload, "entityId");
  op.data = parseChangePayload(payload.is_object() ? payload.value("data", Json()) : Json());
  op.timestamp = now;
  return op;
}

Operation operationFromDeltaEntry(const Json& entry, DateTime now) {
  Operation op;
  const std::optional<std::int64_t> id = integerOf(entry, "id");
  op.id = "delta_" + (id ? std::to_string(*id) : std::string("null"));
  auto opType = entry.find("opType");
  // "opType" wins when it is present and not null; otherwise "commandType" decides. With both
  // absent the operation is an update.
  op.type = operationTypeOf(opType != entry.end() && !opType->is_null() ? *opType : entry.value("commandType", Json()));
  op.entityType = textOr(entry, "entityType");
  op.entityId = textOr(entry, "entityId");
  op.data = parseChangePayload(entry.value("payload", Json()));
  op.timestamp = now;
  return op;
}

// With count 4 and received {0, 2} the result is [1, 3]. A count of 0 gives an empty list, so a
// snapshot that announced no total passes this check, and received indexes at or above count are
// ignored.
std::vector<int> missingChunkIndexes(int count, const std::set<int>& received) {
  std::vector<int> missing;
  for (int i = 0; i < count; ++i)
    if (!received.contains(i)) missing.push_back(i);
  return missing;
}

std::string bracketList(const std::vector<int>& values) {
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + std::to_string(values[i]);
  return out + "]";
}

std::optional<std::pair<std::string, std::string>> imagesChangedBy(const Operation& op) {
  const std::optional<EntityType> type = entityTypeFromNameOrNull(op.entityType);
  // An unknown entity type gives an empty optional, which differs from both values and so leaves
  // here too. That makes the dereference of type further down valid.
  if (type != EntityType::product && type != EntityType::ingredient) return std::nullopt;
  std::string id = op.entityId;
  // The id inside the data is only a fallback for an operation that names no entity id. If both
  // are empty there is nothing to invalidate.
  if (id.empty() && op.data) id = textOr(*op.data, "id");
  if (id.empty()) return std::nullopt;
  if (op.type != OperationType::delete_ && !(op.data && op.data->is_object() && op.data->contains("images")))
    return std::nullopt;
  return std::make_pair(std::string(*type == EntityType::product ? "product" : "ingredient"), id);
}

std::vector<Operation> applyDeltaPageOn(DatabaseSession& session, std::vector<Operation> operations,
                                        const ReplicaApply& apply) {
  // Sorting by rank puts parents ahead of the rows that refer to them. Stability keeps the
  // incoming order within one rank, so a create and a later update of the same entity are not
  // swapped.
  std::stable_sort(operations.begin(), operations.end(), [](const Operation& a, const Operation& b) {
    return database_operations::applyRank(a.entityType) < database_operations::applyRank(b.entityType);
  });
  std::vector<Operation> applied;
  std::vector<Operation> setAside;
  for (Operation& op : operations) {
    // Each operation gets its own savepoint, so a failure undoes only its own writes while the
    // page's transaction goes on.
    sqlite::Savepoint step(session.connection(), "delta_op");
    try {
      ClientDatabaseOperations::applyOperationOn(session, op, apply);
      step.release();
      applied.push_back(std::move(op));
    } catch (const std::exception& e) {
      step.rollback();
      AppLogger::debug("Delta operation " + op.id + " set aside for a second pass: " + e.what());
      setAside.push_back(std::move(op));
    }
  }
  // By now the rows that an operation may have depended on are in place. There is no savepoint
  // here: a second failure leaves the function and fails the page. If B of A, B, C fails at first,
  // the returned order is A, C, B, which is the order in which they took effect.
  for (Operation& op : setAside) {
    ClientDatabaseOperations::applyOperationOn(session, op, apply);
    applied.push_back(std::move(op));
  }
  return applied;
}

// ---- The queue ---------------------------------------------------------------------

SyncInbound::SyncInbound(std::shared_ptr<SyncClient> connection, std::shared_ptr<AppDatabase> database,
                         std::shared_ptr<ClientDatabaseOperations> replica, std::shared_ptr<Clock> clock, Hooks hooks)
    : connection_(std::move(connection)),
      database_(std::move(database)),
      replica_(std::move(replica)),
      clock_(std::move(clock)),
      hooks_(std::move(hooks)) {}

SyncInbound::~SyncInbound() {
  if (feed_) feed_->fail("the session ended");  // the worker waits for it no longer
  scope_.requestStop();
}

DateTime SyncInbound::now() const { return DateTime::fromMicroseconds(clock_->nowMicroseconds()); }

// A single runner empties the queue. While it is suspended in a message, new ones are only
// appended, and its loop picks them up.
void SyncInbound::enqueue(SyncMessageV2 message) {
  queue_.push_back(std::move(message));
  if (!processing_) scope_.spawn(processQueue());
}

Task<void> SyncInbound::processQueue() {
  if (processing_) co_return;
  // The reference keeps this object alive across every suspension in the loop, even if its owner
  // lets go meanwhile.
  auto self = shared_from_this();
  processing_ = true;
  // reset() raises generation_, so a runner that resumes afterwards sees a different number and
  // takes no message of the new session.
  const std::uint64_t generation = generation_;
  while (!queue_.empty() && generation == generation_) {
    SyncMessageV2 message = std::move(queue_.front());
    queue_.pop_front();
    const std::string type(nameOf(message.type));
    std::exception_ptr failure;
    try {
      auto handling = handle(std::move(message));
      co_await std::move(handling);
    } catch (const OperationCancelled&) {
      // Cancellation ends the runner itself, so the flag is cleared for a later enqueue(). Any
      // other exception costs only the one message: it is logged and the loop continues.
      processing_ = false;
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) AppLogger::error("Error processing sync message " + type + ": " + errorText(failure));
  }
  // After a reset() the flag may already belong to a new runner. An old runner that cleared it
  // would let a second one start beside the new one.
  if (generation == generation_) processing_ = false;
}

Task<void> SyncInbound::handle(SyncMessageV2 message) {
  switch (message.type) {
    case SyncMessageV2Type::error:
      handleError(message);
      break;
    case SyncMessageV2Type::snapshotChunk:
      handleChunk(message);
      break;
    case SyncMessageV2Type::snapshotEnd: {
      auto applying = handleSnapshotEnd(std::move(message));
      co_await std::move(applying);
      break;
    }
    // Only a successful result with a sequence is acknowledged. lastAppliedSequence_ stays as it
    // is, because nothing was applied to the replica here.
    case SyncMessageV2Type::commandResult:
      if (message.commandResult && message.commandResult->success && message.commandResult->seq)
        connection_->acknowledgeSeq(*message.commandResult->seq);
      break;
    case SyncMessageV2Type::deltaResponse: {
      auto applying = handleDeltaPage(std::move(message));
      co_await std::move(applying);
      break;
    }
    case SyncMessageV2Type::changeEvent: {
      auto applying = handleChangeEvent(std::move(message));
      co_await std::move(applying);
      break;
    }
    default:
      break;
  }
}

// ---- Server errors and snapshots --------------------------------------------------------

void SyncInbound::handleError(const SyncMessageV2& message) {
  const std::string text = message.errorMessage.value_or("");
  // With a stale cursor the delta cannot continue, so its wait ends without error and a full
  // snapshot is asked for. Any other server error fails a snapshot being awaited and is otherwise
  // just logged.
  if (text.starts_with("staleCursor")) {
    AppLogger::warning("Server reported stale delta cursor, requesting snapshot: " + text);
    completeDelta();
    if (hooks_.requestSnapshotResync) hooks_.requestSnapshotResync();
    return;
  }
  AppLogger::debug("Server error during sync: " + text);
  if (snapshot_) {
    abandonPages(text);
    snapshot_->fail(std::make_exception_ptr(std::runtime_error("Error del servidor: " + text)));
  }
}

// A message counts as foreign only if it names a different request. One without a "requestId", or
// one arriving before snapshotRequested() has set the id, is accepted.
bool SyncInbound::ofAnotherRequest(const SyncMessageV2& message) const {
  if (!requestId_ || !message.payload || !message.payload->is_object()) return false;
  auto found = message.payload->find("requestId");
  return found != message.payload->end() && found->is_string() && found->get_ref<const std::string&>() != *requestId_;
}

void SyncInbound::handleChunk(const SyncMessageV2& message) {
  if (ofAnotherRequest(message)) {
    AppLogger::debug("Ignoring a snapshotChunk of an earlier request");
    return;
  }
  Json rows = listOfObjects(message.payload, "rows");
  // The count is taken before the rows are moved into the feed, since the log line below still
  // needs it.
  const std::size_t count = rows.size();
  const std::string key = message.entityType.value_or("");
  // The first page that names an entity type starts the transaction and later ones go into the
  // same feed. The index is recorded below in either case, because completeness is judged by
  // indexes and not by rows.
  if (snapshot_ && message.entityType) {
    if (!feed_) startApplyingPages();
    feed_->push(key, std::move(rows));
  }
  if (message.chunkIndex) chunkIndexes_.insert(*message.chunkIndex);
  if (message.totalChunks) announcedChunks_ = *message.totalChunks;
  AppLogger::debug("Received snapshotChunk: " + key + " (" + std::to_string(count) + " rows)");
}

void SyncInbound::startApplyingPages() {
  feed_ = std::make_shared<SnapshotFeed>();
  Completer<void> done;
  // The copy in applied_ and the one given to the coroutine share one state: completing the latter
  // wakes whoever awaits the former.
  applied_ = done;
  const std::weak_ptr<SyncInbound> weak = weak_from_this();
  const std::uint64_t generation = generation_;
  const std::shared_ptr<SnapshotFeed> feed = feed_;
  const std::string requestId = requestId_.value_or("");
  // Runs on the worker after each page: the acknowledgement goes out from the main loop.
  auto acknowledge = [weak, generation, feed, requestId](int pages) {
    postToMain([weak, generation, feed, requestId, pages] {
      auto self = weak.lock();
      if (self && self->generation_ == generation && self->feed_ == feed)
        self->connection_->acknowledgeSnapshotPages(requestId, pages);
    });
  };
  // Everything the coroutine needs comes in as parameters, which are copied into its frame.
  // Captures would live in the lambda object, which is gone once this function returns while the
  // coroutine may still be running.
  auto applying = [](std::shared_ptr<ClientDatabaseOperations> replica, std::shared_ptr<SnapshotFeed> feed,
                     std::function<void(int)> acknowledge, Completer<void> done) -> Task<void> {
    try {
      auto job = replica->applyFullSyncPages(std::move(feed), std::move(acknowledge));
      co_await std::move(job);
      done.complete();
    } catch (...) {
      done.fail(std::current_exception());
    }
  };
  scope_.spawn(applying(replica_, feed_, std::move(acknowledge), std::move(done)));
}

// Failing the feed is what makes the applying job end without a commit. The members are cleared at
// once, so the next page starts a fresh feed; without a feed the call does nothing.
void SyncInbound::abandonPages(const std::string& reason) {
  if (feed_) feed_->fail(reason);
  feed_.reset();
  applied_.reset();
}

Task<void> SyncInbound::handleSnapshotEnd(SyncMessageV2 message) {
  if (ofAnotherRequest(message)) {
    AppLogger::debug("Ignoring the snapshotEnd of an earlier request");
    co_return;
  }
  AppLogger::debug("Provider: received snapshotEnd, applying snapshot");
  const int count = announcedChunks_.value_or(0);
  // If 5 chunks were announced and {0, 1, 3, 4} arrived, the list is [2]. The feed must be failed
  // rather than finished then, because finishing it would commit an incomplete replica.
  const std::vector<int> missing = missingChunkIndexes(count, chunkIndexes_);
  if (!missing.empty()) {
    AppLogger::error("Snapshot incomplete: missing chunk indexes " + bracketList(missing) + " of " +
                     std::to_string(count));
    abandonPages("missing chunks");
    if (snapshot_)
      snapshot_->fail(std::make_exception_ptr(std::runtime_error("Snapshot incomplete: missing chunks " +
                                                                 bracketList(missing))));
    co_return;
  }
  std::exception_ptr failure;
  try {
    if (snapshot_) {
      if (!feed_) startApplyingPages();  // a snapshot of no table still empties the replica
      // finish() tells the job that no more pages follow, so it can commit. The completer is
      // copied out before the members are cleared, and its task is awaited from the local copy.
      feed_->finish();
      const Completer<void> applied = *applied_;
      feed_.reset();
      applied_.reset();
      auto applying = applied.task();
      co_await std::move(applying);
    }
    // This is an assignment and not a maximum: the replica now stands exactly at the snapshot's
    // sequence, even if that is lower than before. The failed change waiting for its retry is
    // dropped because the snapshot replaces the state it was meant for.
    if (message.seq) lastAppliedSequence_ = *message.seq;
    pending_.reset();
    failures_ = 0;
    if (message.seq) connection_->acknowledgeSeq(*message.seq);
    // Events held back during the transfer are applied before the wait completes, so whoever
    // awaited the snapshot finds them in the replica. With a snapshot at 20, buffered events 19
    // and 21 lead to 19 being skipped and 21 applied.
    auto draining = drainBuffered();
    co_await std::move(draining);
    if (snapshot_) snapshot_->complete();
    AppLogger::debug("Snapshot applied successfully");
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLogger::error("Error applying snapshot: " + errorText(failure));
    if (snapshot_) snapshot_->fail(failure);
  }
}

// This is a plain function and not a coroutine, so the holding back starts with the call, before
// the task is awaited. Chunk indexes left from an earlier transfer must go, since they would hide
// gaps in the new one.
Task<void> SyncInbound::beginSnapshot() {
  snapshotInProgress_ = true;
  abandonPages("a new snapshot");
  requestId_.reset();
  chunkIndexes_.clear();
  announcedChunks_.reset();
  snapshot_.emplace();
  return snapshot_->task();
}

// Fails the wait only; change events are still held back until endSnapshot().
void SyncInbound::failSnapshot(std::exception_ptr error) {
  abandonPages(errorText(error));
  if (snapshot_) snapshot_->fail(std::move(error));
}

// Buffered events are not applied here. They stay until the next change event that is not held
// back, the last page of a delta or the end of another snapshot drains them.
void SyncInbound::endSnapshot() {
  snapshot_.reset();
  snapshotInProgress_ = false;
  abandonPages("the snapshot ended");  // the pages of a snapshot that never ended
}

// ---- Deltas -------------------------------------------------------------------------

Task<void> SyncInbound::beginDelta() {
  delta_.emplace();
  return delta_->task();
}

// Wakes the waiter but leaves delta_ set, so change events keep being buffered until endDelta()
// clears it.
void SyncInbound::completeDelta() {
  if (delta_) delta_->complete();
}

void SyncInbound::endDelta() { delta_.reset(); }

Task<void> SyncInbound::handleDeltaPage(SyncMessageV2 message) {
  std::exception_ptr failure;
  try {
    const Json entries = listOfObjects(message.payload, "entries");
    const std::optional<std::int64_t> pageSeq = message.seq;
    // Starts from the page's own sequence, so entries skipped or without an id cannot hold it
    // back. With 10 applied, page sequence 15 and entries 9, 12 and 14, entry 9 is skipped, the
    // other two are applied and highest is 15. Entries without an id are applied each time.
    std::int64_t highest = pageSeq.value_or(0);
    bool cartsTouched = false;
    std::vector<Operation> operations;
    const DateTime at = now();
    for (const Json& entry : entries) {
      const std::optional<std::int64_t> id = integerOf(entry, "id");
      if (id && *id <= lastAppliedSequence_) continue;
      operations.push_back(operationFromDeltaEntry(entry, at));
      if (id) highest = std::max(highest, *id);
      if (isCartTouchingEntityType(operations.back().entityType)) cartsTouched = true;
    }
    std::vector<Operation> applied;
    if (!operations.empty()) {
      const ReplicaApply apply{.now = at, .storesPasswords = false};
      auto job = database_->runInTransaction({}, [ops = std::move(operations), apply](DatabaseSession& session) {
        return applyDeltaPageOn(session, ops, apply);
      });
      applied = co_await std::move(job);
    }
    // Reached only after the page's transaction has succeeded. A page that fails leaves the
    // sequence unchanged and unacknowledged, so its entries are not taken for applied when they
    // come again.
    lastAppliedSequence_ = std::max(lastAppliedSequence_, highest);
    afterApplied(applied);
    if (cartsTouched && hooks_.refreshCarts) hooks_.refreshCarts();
    if (pageSeq) connection_->acknowledgeSeq(*pageSeq);
    AppLogger::debug("Applied deltaResponse: " + std::to_string(entries.size()) + " entries");
    const bool hasMore = message.payload && message.payload->is_object() &&
                         message.payload->value("hasMore", Json()) == Json(true);
    if (hasMore) {
      if (pageSeq) {
        AppLogger::debug("Delta has more entries, requesting next batch");
        connection_->requestDelta(*pageSeq);
      }
    } else {
      // The buffered events go in while delta_ is still set, before the waiter wakes.
      // drainBuffered() applies them directly and so is not subject to the holding back in
      // handleChangeEvent().
      auto draining = drainBuffered();
      co_await std::move(draining);
      completeDelta();
    }
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    AppLogger::error("Error applying deltaResponse: " + errorText(failure));
    if (delta_) delta_->fail(failure);
  }
}

// ---- Change events ----------------------------------------------------------------------

Task<void> SyncInbound::handleChangeEvent(SyncMessageV2 message) {
  // During a snapshot or delta the replica is still behind, so the event is kept for
  // drainBuffered() instead of being applied to incomplete data.
  if (delta_ || snapshotInProgress_) {
    buffered_.push_back(std::move(message));
    co_return;
  }
  // Events held back earlier go first, since they came before this one.
  auto draining = drainBuffered();
  co_await std::move(draining);

  if (pending_) {
    std::exception_ptr failure;
    try {
      auto retrying = applyChangeEvent(*pending_, /*retry=*/true);
      co_await std::move(retrying);
    } catch (const OperationCancelled&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (!failure) {
      pending_.reset();
      // failures_ counts failed retries, not the first failure. If event 7 fails and its retries
      // fail on the arrival of 8, 9 and 10, the third one reaches kMaxRetries and a snapshot is
      // requested. Event 10 itself is then not applied.
      failures_ = 0;
    } else if (++failures_ >= kMaxRetries) {
      AppLogger::error("changeEvent seq=" + seqText(*pending_) + " failed " + std::to_string(kMaxRetries) +
                       " times, forcing snapshot resync: " + errorText(failure));
      pending_.reset();
      failures_ = 0;
      if (hooks_.requestSnapshotResync) hooks_.requestSnapshotResync();
      co_return;  // the snapshot brings this event too
    }
  }

  auto handled = applyOrHold(std::move(message), "changeEvent");
  co_await std::move(handled);
}

// Only cancellation leaves this coroutine as an exception. Any other failure ends in the retry
// slot, so a caller working through several events goes on with the next one.
Task<void> SyncInbound::applyOrHold(SyncMessageV2 message, std::string what) {
  std::exception_ptr failure;
  try {
    // The message is copied here, not moved, because a failure needs it again for the log and the
    // retry slot.
    auto applying = applyChangeEvent(message);
    co_await std::move(applying);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) co_return;
  AppLogger::error("Error applying " + what + " seq=" + seqText(message) + ", will retry: " + errorText(failure));
  holdFailed(std::move(message), errorText(failure));
}

// The retry slot holds one event. Another failure while it is taken would
// leave the earlier event out of the replica for good; a full snapshot brings
// both instead.
void SyncInbound::holdFailed(SyncMessageV2 message, const std::string& error) {
  // An event with the sequence already waiting may take the slot again; a different one forces the
  // resync and empties the slot, as the snapshot makes the retry needless.
  if (pending_ && pending_->seq != message.seq) {
    AppLogger::error("changeEvent seq=" + seqText(message) + " failed while seq=" + seqText(*pending_) +
                     " still waits for its retry, forcing snapshot resync: " + error);
    pending_.reset();
    failures_ = 0;
    if (hooks_.requestSnapshotResync) hooks_.requestSnapshotResync();
    return;
  }
  pending_ = std::move(message);
  failures_ = 0;
}

// A retry is never "already applied": the events applied after it have
// raised the sequence past it, yet it is still missing from the replica.
Task<void> SyncInbound::applyChangeEvent(SyncMessageV2 message, bool retry) {
  if (!retry && message.seq && *message.seq <= lastAppliedSequence_) {
    AppLogger::debug("Skipping already applied changeEvent seq=" + std::to_string(*message.seq));
    co_return;
  }
  // A malformed payload throws here, before the replica is touched, and is held for retry like a
  // failed write.
  Operation op = operationFromChangeEvent(message, now());
  auto applying = replica_->applyOperation(op);
  co_await std::move(applying);
  if (message.seq) {
    // The maximum matters for retries: when 7 succeeds after 9 has been applied, the sequence
    // stays at 9 while 7 is still acknowledged.
    lastAppliedSequence_ = std::max(lastAppliedSequence_, *message.seq);
    connection_->acknowledgeSeq(*message.seq);
  }
  afterApplied({op});
  if (isCartTouchingEntityType(op.entityType) && hooks_.refreshCarts) hooks_.refreshCarts();
  AppLogger::debug("Applied changeEvent: " + op.entityType + " seq=" + seqText(message));
}

Task<void> SyncInbound::drainBuffered() {
  if (buffered_.empty()) co_return;
  // Emptying the buffer before the first suspension hands each event out just once.
  std::vector<SyncMessageV2> events = std::exchange(buffered_, {});
  // An event without a sequence sorts as 0, ahead of the numbered ones; equal keys keep their
  // order of arrival.
  std::stable_sort(events.begin(), events.end(), [](const SyncMessageV2& a, const SyncMessageV2& b) {
    return a.seq.value_or(0) < b.seq.value_or(0);
  });
  for (SyncMessageV2& event : events) {
    auto handled = applyOrHold(std::move(event), "buffered changeEvent");
    co_await std::move(handled);
  }
}

void SyncInbound::afterApplied(const std::vector<Operation>& applied) {
  if (!hooks_.imagesChanged) return;
  for (const Operation& op : applied)
    if (auto stale = imagesChangedBy(op)) hooks_.imagesChanged(stale->first, stale->second);
}

// Raising the generation makes a suspended runner stop after its current message, while clearing
// processing_ lets the next enqueue() start a new one without waiting for it. The sequence returns
// to 0, so events of the next session are not measured against this one.
void SyncInbound::reset() {
  ++generation_;
  queue_.clear();
  processing_ = false;
  pending_.reset();
  failures_ = 0;
  lastAppliedSequence_ = 0;
  delta_.reset();
  buffered_.clear();
  snapshot_.reset();
  snapshotInProgress_ = false;
  requestId_.reset();
  abandonPages("the session ended");
}

}  // namespace tarvex
