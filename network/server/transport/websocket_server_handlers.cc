// SPDX-License-Identifier: MIT
// The handlers of a session's requests: sign-in, commands with the change
// broadcast, snapshots and deltas.
#include <libsoup/soup.h>

#include <algorithm>

#include "core/async/cancellation.h"
#include "core/errors/state_error.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "core/utils/utf16_length.h"
#include "data/daos/sync_logs_dao.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/tables/areas.h"
#include "data/tables/permissions.h"
#include "data/tables/users.h"
#include "data/types/date_time.h"
#include "network/server/transport/change_broadcast_rules.h"
#include "network/server/commands/command_error.h"
#include "network/server/commands/database_operations.h"
#include "network/server/commands/mutation_policy.h"
#include "network/server/commands/snapshot_pages.h"
#include "network/server/transport/gathering_stream.h"
#include "network/server/transport/payroll_visibility.h"
#include "network/server/transport/socket_cork.h"
#include "network/server/transport/websocket_connection.h"
#include "network/server/transport/websocket_server.h"

namespace tarvex {
namespace {

// An absent key and an explicit null both come back as no value, while a number or an object
// throws. handleAuthRequest calls this outside its try, so the throw reaches drain, which logs it
// and sends no answer.
std::optional<std::string> requestText(const Json& payload, const char* key) {
  auto found = payload.find(key);
  if (found == payload.end() || found->is_null()) return std::nullopt;
  if (!found->is_string()) throw std::invalid_argument(std::string("\"") + key + "\" is not a text");
  return found->get<std::string>();
}

// The payload of a change-log row as it leaves the server: null when empty or
// not an object. @throw nlohmann::json::parse_error for text that is no JSON.
Json deltaPayload(const std::string& entityType, const std::string& payload) {
  // Empty text is caught before the parse, because Json::parse throws on empty input.
  if (payload.empty()) return nullptr;
  Json decoded = Json::parse(payload);
  // Valid JSON of another kind, such as an array or a number, also becomes null, so
  // sanitizeChangeData is only given objects.
  if (!decoded.is_object()) return nullptr;
  return sanitizeChangeData(entityType, decoded);
}

// A change event's data as compact JSON text, without what a user's row must
// never carry out of the server.
std::string changeDataText(const std::string& entityType, const Json& data) {
  // With the replace handler, invalid UTF-8 inside a value becomes the replacement character; the
  // default handler would throw and break off the broadcast. The indent of -1 keeps everything on
  // one line.
  const auto dumped = [](const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); };
  return entityType == "user" ? dumped(sanitizeChangeData(entityType, data)) : dumped(data);
}

}  // namespace

// ---- Sign-in ---------------------------------------------------------------------

void WebSocketServer::answerAuthFailure(Connection& connection, const std::string& text) {
  send(connection, SyncMessageV2::authResponse(false, text));
}

// Checks the credentials after a possible wait, then reads modules and areas, and only then
// changes the session. Nothing is marked as signed in until all three reads have succeeded and the
// session is known to be still there.
Task<void> WebSocketServer::handleAuthRequest(SyncMessageV2 message, std::shared_ptr<Connection> connection) {
  if (!message.payload) {
    answerAuthFailure(*connection, "Missing credentials");
    co_return;
  }
  const std::optional<std::string> username = requestText(*message.payload, "username");
  const std::optional<std::string> password = requestText(*message.payload, "password");
  if (!username || !password) {
    answerAuthFailure(*connection, "Missing username or password");
    co_return;
  }
  // Guessing is slowed down per connection and per name from the address;
  // the wait comes before the check, so a guess is never answered sooner.
  const Clock::Duration wait =
      signInThrottle_.delayFor(connection->signInFailures, connection->remoteAddress, *username, clock_->now());
  // A zero wait skips the timer, so the check starts without a suspension.
  if (wait > Clock::Duration::zero()) {
    auto waiting = clock_->delay(wait);
    co_await std::move(waiting);
  }
  try {
    auto login = database_->usersDao().login(*username, *password);
    std::optional<User> user = co_await std::move(login);
    if (!user) {
      // A wrong guess is counted on the connection and, through the throttle, for the address and
      // name. delayFor is given both, so a new connection from the same address does not start
      // afresh.
      ++connection->signInFailures;
      signInThrottle_.recordFailure(connection->remoteAddress, *username, clock_->now());
      answerAuthFailure(*connection, "Invalid credentials");
      co_return;
    }
    // Modules and areas are read before the session is touched: if either read throws, the catch
    // below answers and the session stays signed out.
    auto readModules = database_->usersDao().getModulesForUser(user->id);
    std::vector<Permission> permissions = co_await std::move(readModules);
    auto readAreas = database_->usersDao().getAreasForUser(user->id);
    std::vector<Area> areas = co_await std::move(readAreas);
    // The session may have been removed during the awaits above. removeClient has then cleared
    // signedIn and the principal, and going on would set them again on a session that is no longer
    // listed.
    if (!isOpen(*connection)) co_return;

    // From here on broadcastChangeEvent includes this session and handleMessage lets its other
    // requests through.
    connection->signedIn = true;
    sessionSignedIn(*connection);
    connection->signInFailures = 0;
    signInThrottle_.recordSuccess(connection->remoteAddress, *username);
    // Later commands run under this principal, and the payroll checks read it. A hello without a
    // device id leaves the device part as empty text.
    connection->principal =
        ActorPrincipal{user->id, user->name, user->role, connection->deviceId.value_or(""), connection->id};
    // A user without a name leaves the session's earlier userName as it was, and then the client
    // list has no change to announce.
    if (!user->name.empty()) {
      connection->userName = user->name;
      emitClients();
    }
    Json modules = Json::array();
    for (const Permission& permission : permissions) modules.push_back(std::string(enumName(permission.module)));
    Json areaIds = Json::array();
    for (const Area& area : areas) areaIds.push_back(area.id);
    Json userJson = Json::object();
    userJson["id"] = user->id;
    userJson["name"] = user->name;
    userJson["role"] = std::string(enumName(user->role));
    userJson["modules"] = std::move(modules);
    userJson["areaIds"] = std::move(areaIds);
    send(*connection, SyncMessageV2::authResponse(true, std::nullopt, "token_" + connection->id, std::move(userJson)));
    AppLogger::debug("Server authenticated " + connection->id + " as " + *username);
  } catch (const OperationCancelled&) {
    // A cancellation passes through unanswered; the catch below would report it to the client as a
    // failed sign-in.
    throw;
  } catch (...) {
    // A failed read, for instance in the database, is answered like a refusal but not counted as a
    // wrong guess.
    answerAuthFailure(*connection, "Auth error: " + errorText(std::current_exception()));
  }
}

// ---- Commands and the change broadcast ---------------------------------------------

Task<void> WebSocketServer::handleCommand(SyncMessageV2 message, std::shared_ptr<Connection> connection) {
  // Runs one command and sends exactly one result for it, unless there is no command or the work
  // is cancelled. Refusals and exceptions become failed results with the command's own id, so the
  // client can match them.
  if (!message.command) co_return;
  Command command = std::move(*message.command);
  // Counted before the version check, so commands refused there are included.
  ++totalOperations_;
  // Protected means an entity type that MutationPolicy knows, combined with anything but a create.
  // A client below protocol 3 can therefore still create such rows, but not change or delete them.
  const bool protectedKind =
      MutationPolicy::fromEntityType(command.entityType).has_value() && command.type != CommandType::create;
  if (protectedKind && connection->protocolVersion < 3) {
    send(*connection, SyncMessageV2::commandResultMessage(
                          CommandResult::error(command.id, "Protocol version too old for protected mutations")));
    co_return;
  }
  // Both texts are taken now because the command is moved into execute below, while the failure
  // result and the log line still need them.
  const std::string commandId = command.id;
  const std::string description = std::string(nameOf(command.type)) + " " + command.entityType;
  // Lets go when the command ends, after its result is written.
  SocketCork untilResult;
  // Publishes the cork so that holdUntilResult can add this session's stream to it while the
  // command is running.
  connection->untilResult = &untilResult;
  // Declared after the cork, so it is destroyed before it: the pointer is cleared while the cork
  // still exists, also when an exception or a cancellation ends the coroutine.
  struct EndOfCommand {
    Connection& c;
    ~EndOfCommand() { c.untilResult = nullptr; }
  } endOfCommand{*connection};
  CommandResult result;
  try {
    // The local copy keeps the service alive across the await, even if the server lets go of
    // mutation_ in the meantime.
    std::shared_ptr<MutationService> mutation = mutation_;
    if (!mutation) throw StateError("Server not running");
    // The committed changes are broadcast from inside execute, so this
    // session's own change events are written before its result.
    auto executing = mutation->execute(std::move(command), connection->principal, connection->id);
    // By the time this resumes, the command's change events have already been written to the
    // sessions, this one included.
    result = co_await std::move(executing);
  } catch (const OperationCancelled&) {
    // No result is sent for a cancelled command; the cancellation must reach whoever stopped the
    // work.
    throw;
  } catch (...) {
    result = CommandResult::error(commandId, commandErrorText(std::current_exception()));
  }
  send(*connection, SyncMessageV2::commandResultMessage(result));
  AppLogger::debug("Server processed command " + description + " from " + connection->id + " (seq=" +
                   (result.seq ? std::to_string(*result.seq) : std::string("null")) + ")");
}

// Sends one committed change to the signed-in sessions, leaving out those that may not see payroll
// when the change is about it. The text is encoded and measured once, however many sessions
// receive it.
void WebSocketServer::broadcastChangeEvent(std::string_view commandType, std::string_view dataText,
                                           const std::string& entityId, const std::string& entityType,
                                           std::int64_t seq, std::string_view sentAt, bool aboutPayroll) {
  // One text for every session.
  const std::string text = SyncMessageV2::encodeChangeEvent(commandType, dataText, entityId, entityType, seq, sentAt);
  // Traffic is counted in UTF-16 units, not in bytes: a euro sign takes three bytes in UTF-8 but
  // adds one here.
  const std::int64_t length = static_cast<std::int64_t>(utf16Length(text));
  // The loop runs over a copy of the list, so a session that is removed while frames are being
  // written cannot invalidate the iteration.
  for (const auto& connection : std::vector<std::shared_ptr<Connection>>(sessions_)) {
    if (!connection->signedIn || (aboutPayroll && !maySeePayroll(connection->principal))) continue;
    // The length is added here because writeFrame does no counting. sendText would measure the
    // same text anew for each session.
    bytesSent_ += length;
    if (!writeFrame(*connection, text))
      AppLogger::debug("Error broadcasting changeEvent to " + connection->id + ": socket not open");
  }
}

// An unknown type gives no value and a log line. Its change has been broadcast all the same; only
// the live queries are not told of it.
std::optional<EntityType> WebSocketServer::invalidatedType(const std::string& entityType) {
  const std::optional<EntityType> type = entityTypeFromNameOrNull(entityType);
  if (!type) AppLogger::debug("Change of unknown entityType \"" + entityType + "\", skipping query invalidation");
  return type;
}

// Applies a committed change of a user to the sessions that user already has open, so a new role
// counts at once and not only after the next sign-in.
void WebSocketServer::refreshSignedInRights(const std::string& entityType, const std::string& entityId, bool deleted,
                                            const Json& data) {
  // A name that is no known entity type gives an empty optional, which never equals user, so it
  // ends here too.
  if (entityTypeFromNameOrNull(entityType) != EntityType::user) return;
  std::optional<UserRole> role;
  // A deletion needs no data. For other changes, data without a readable role, or with a role name
  // that is not known, leaves the rights as they are.
  if (!deleted) {
    if (!data.is_object()) return;
    const auto found = data.find("role");
    if (found == data.end() || !found->is_string()) return;
    role = enumByName<UserRole>(found->get_ref<const std::string&>());
    if (!role) return;
  }
  // No break after a match: the same user may be signed in on several terminals, and each session
  // carries its own principal.
  for (const auto& connection : std::vector<std::shared_ptr<Connection>>(sessions_)) {
    if (!connection->principal || connection->principal->userId != entityId) continue;
    if (deleted) connection->principal.reset();
    else connection->principal->role = *role;
    // Must follow the change of the principal, because rejudgeLiveQueries reads the rights from
    // it.
    rejudgeLiveQueries(*connection);
  }
}

// Passes the session's present payroll right to the query service. For each query id the service
// hands back, the client gets an error frame carrying that id.
void WebSocketServer::rejudgeLiveQueries(Connection& connection) {
  if (!queryService_) return;
  queryService_->changeAudience(connection.id, maySeePayroll(connection.principal), [&](const std::string& queryId) {
    // As a new watch of that query would be answered now.
    const std::string refusal =
        "Query error: " + commandErrorText(std::make_exception_ptr(Refusal(RefusalKind::notPermitted)));
    send(connection, SyncMessageV2::error(refusal, queryId));
  });
}

// Adds the session's stream to the cork of its running command, so what is written to it from now
// on leaves together with the result. A missing or unknown id, or a session with no command under
// way, changes nothing.
void WebSocketServer::holdUntilResult(const std::optional<std::string>& connectionId) {
  if (!connectionId) return;
  const auto found = connections_.find(*connectionId);
  if (found == connections_.end()) return;
  Connection& connection = *found->second;
  if (connection.untilResult && connection.takesBroadcasts()) connection.untilResult->add(connection.writes);
}

// Handles one commit in a fixed order: cork the streams, update the rights, write the events,
// release the cork, and then tell the live queries. Called during execute, it puts a session's own
// events ahead of its result.
void WebSocketServer::broadcastCommittedChanges(const std::vector<CommittedChange>& changes) {
  // Lives as long as the function because the loops below bind references to it for operations
  // that carry no data.
  const Json noData = Json::object();
  std::vector<std::optional<EntityType>> changedTypes;
  {
    // The command's events leave each session's socket together.
    SocketCork cork;
    // Taken once, so all events of the commit carry the same time.
    const std::string sentAt = DateTime::now().toIso8601();
    for (const auto& connection : sessions_) {
      if (connection->takesBroadcasts()) cork.add(connection->writes);
    }
    // Rights first: nothing of the commit reaches a session its changes took them from.
    for (const CommittedChange& change : changes) {
      const Operation& op = change.operation;
      refreshSignedInRights(op.entityType, op.entityId, op.type == OperationType::delete_, op.data ? *op.data : noData);
    }
    for (const CommittedChange& change : changes) {
      const Operation& op = change.operation;
      const Json& data = op.data ? *op.data : noData;
      // The change log's text is the event's data as it is (its secrets already out).
      const std::string dumped = change.payload.empty() ? changeDataText(op.entityType, data) : std::string();
      // The view points either at dumped or at the change's own payload. Both outlive the loop
      // body, so nothing is copied for the common text.
      const std::string_view dataText = change.payload.empty() ? dumped : change.payload;
      broadcastChangeEvent(nameOf(op.type), dataText, op.entityId, op.entityType, change.seq, sentAt,
                           isAboutPayroll(op.entityType, dataText));
      // An unknown type is an empty optional and is kept in the list like the others, at most
      // once; notifyChangesWithSideEffects drops it.
      const std::optional<EntityType> type = invalidatedType(op.entityType);
      // Each type is listed once, in order of first appearance: changes of types A, B and A leave
      // A, B.
      if (std::find(changedTypes.begin(), changedTypes.end(), type) == changedTypes.end())
        changedTypes.push_back(type);
    }
  }
  // The live queries hear once of the kinds of row the changes touched: they
  // re-run after the same debounce however often they are told.
  notifyChangesWithSideEffects(changedTypes);
}

// Turns the changed types into the full list for the live queries by adding the types that
// changeSideEffects names for each. Without a query service there is nobody to tell.
void WebSocketServer::notifyChangesWithSideEffects(const std::vector<std::optional<EntityType>>& types) {
  if (!queryService_) return;
  std::vector<EntityType> changed;
  for (const std::optional<EntityType> type : types) {
    if (!type) continue;
    changed.push_back(*type);
    // Side effects are added without a check for repeats, so a type that two changed types have in
    // common appears twice.
    for (EntityType other : changeSideEffects(*type)) changed.push_back(other);
  }
  queryService_->notifyChanges(changed);
}

// ---- Snapshot and delta ---------------------------------------------------------------

void WebSocketServer::handleSnapshotRequest(const SyncMessageV2& message,
                                            const std::shared_ptr<Connection>& connection) {
  // The same kind of message serves two purposes: with a pagesApplied that is not null it
  // acknowledges pages, otherwise it starts a transfer. The pointer refers into the message's
  // payload, which outlives this call.
  const Json* applied = nullptr;
  bool acknowledgesPages = false;
  if (message.payload && message.payload->is_object()) {
    auto found = message.payload->find("pagesApplied");
    if (found != message.payload->end() && !found->is_null()) applied = &*found;
    auto asked = message.payload->find("acknowledgesPages");
    // Only a boolean true switches acknowledgements on. Any other kind of value counts as false
    // and is not an error.
    acknowledgesPages = asked != message.payload->end() && asked->is_boolean() && asked->get<bool>();
  }
  if (applied) {
    // The client's acknowledgement: the window moves on.
    if (!applied->is_number_integer()) throw std::invalid_argument("\"pagesApplied\" is not an integer");
    SnapshotTransfer* transfer = connection->snapshot.get();
    // An acknowledgement may arrive after its transfer has ended, or for one that does not use
    // acknowledgements. Neither has a window to move.
    if (!transfer || !transfer->acknowledged) return;
    // An acknowledgement of an earlier transfer moves nothing.
    if (auto id = message.payload->find("requestId");
        id != message.payload->end() && id->is_string() && !id->get_ref<const std::string&>().empty() &&
        id->get_ref<const std::string&>() != transfer->requestId)
      return;
    // The count never goes back and never passes what was sent. With 5 pages sent and 3 applied,
    // an acknowledgement of 2 stays at 3, one of 4 gives 4 and one of 9 gives 5.
    transfer->pagesApplied = std::clamp(applied->get<int>(), transfer->pagesApplied, transfer->pagesSent);
    // sendSnapshot may be suspended on a full window; it wakes and checks the window again.
    transfer->wake();
    return;
  }
  AppLogger::debug("Server processing snapshotRequest from " + connection->id);
  // The old transfer is only marked and woken. Its coroutine sees the mark at its next check and
  // returns without a snapshotEnd.
  if (connection->snapshot) {
    // A new request replaces the one under way.
    connection->snapshot->ended = true;
    connection->snapshot->wake();
  }
  auto transfer = std::make_shared<SnapshotTransfer>();
  // The id of the request is repeated in every page and in the end message, so the client can tell
  // the pages of a replaced transfer from those of the new one.
  transfer->requestId = message.id;
  transfer->acknowledged = acknowledgesPages;
  // Set before the coroutine is spawned, so that acknowledgements find the transfer from its first
  // page on.
  connection->snapshot = transfer;
  // One time limit covers the whole transfer, not a single page. The callback holds only a weak
  // pointer, so a pending timer does not keep a finished transfer alive.
  transfer->deadline = clock_->schedule(
      options_.snapshotTimeLimit,
      [weak = std::weak_ptr<SnapshotTransfer>(transfer)] {
        if (auto held = weak.lock()) {
          held->expired = true;
          held->wake();
        }
      },
      /*repeat=*/false);
  // Spawned, not awaited: acknowledgements come through the same session queue, and a handler that
  // waited here would keep them from ever being handled.
  scope_.spawn(sendSnapshot(connection, std::move(transfer)));
}

// Counts the transfers that are suspended because their last page has not yet left for the socket.
// Transfers waiting for an acknowledgement are not included.
std::size_t WebSocketServer::snapshotsWaitingForTheSocket() const noexcept {
  return static_cast<std::size_t>(std::count_if(sessions_.begin(), sessions_.end(), [](const auto& connection) {
    return connection->snapshot && connection->snapshot->waitsForSocket;
  }));
}

// The pages are read from one read of the database held open for the whole
// transfer (so that they match the last sequence number read first), each
// page as the transfer lets it go: a terminal that acknowledges lets the
// window go, any other takes the next page once the last has left for its
// socket. The server never holds more than the window, or one page beside
// what the socket holds.
Task<void> WebSocketServer::sendSnapshot(std::shared_ptr<Connection> connection,
                                         std::shared_ptr<SnapshotTransfer> transfer) {
  ++*snapshotsInProgress_;
  // Runs when the transfer ends, also when the server was destroyed while a
  // page was being read: it touches only what the transfer itself holds.
  struct Finished {
    // A share in the counter of its own, so the decrement is valid even after the server is gone.
    // The two references stay valid because the coroutine's parameters, destroyed after its
    // locals, own the objects.
    std::shared_ptr<std::size_t> inProgress;
    Connection& connection;
    SnapshotTransfer& transfer;
    ~Finished() {
      --*inProgress;
      transfer.deadline.cancel();
      transfer.waitsForSocket = false;
      // A newer request may already have put its own transfer here; that one must stay.
      if (connection.snapshot.get() == &transfer) connection.snapshot.reset();
    }
  } finished{snapshotsInProgress_, *connection, *transfer};
  const auto mayGoOn = [&] { return !transfer->ended && !transfer->expired && isOpen(*connection); };
  try {
    std::shared_ptr<AppDatabase> database = database_;
    auto opening = database->openReadSnapshot();
    std::shared_ptr<ReadSnapshot> snapshot = co_await std::move(opening);
    // The reader is the snapshot's (its statements go with the connection);
    // only the worker touches it.
    auto start = database->readSnapshot(snapshot, [](ReadSnapshot& read) {
      SnapshotPageReader& reader = read.keep(
          std::make_shared<SnapshotPageReader>(SnapshotPageReader::Options{.auditLogLimit = database_operations::kAuditLogLimit}));
      // The sequence number and the pages come from the same read, so changes committed during the
      // transfer are not in the pages but have higher numbers. A delta request from lastSeq picks
      // them up.
      return std::make_pair(SyncLogsDao::lastSeqOn(read.session()), &reader);
    });
    const auto [lastSeq, reader] = co_await std::move(start);
    const int tables = static_cast<int>(SnapshotPageReader::keys().size());
    // Both options are raised to at least 1. A window of 0 would count as full before the first
    // page, and the transfer would wait until its deadline.
    const int pageRows = std::max(1, options_.snapshotPageRows);
    const int window = std::max(1, options_.snapshotWindow);
    while (true) {
      if (transfer->acknowledged) {
        // With a window of 3, three pages sent and none applied means waiting; an acknowledgement
        // of one page leaves two outstanding and lets the next go. It is a loop because wake is
        // also called for expiry, replacement and removal.
        while (mayGoOn() && transfer->pagesSent - transfer->pagesApplied >= window) {
          auto waking = transfer->woken();
          co_await std::move(waking);
        }
      } else {
        while (mayGoOn() && !writesHaveLeft(connection->writes)) {
          transfer->waitsForSocket = true;
          // Asks for a single wake-up once the written bytes are gone. The loop then checks again,
          // since other messages may have been written to the same stream meanwhile.
          whenWritesHaveLeft(connection->writes, [weak = std::weak_ptr<SnapshotTransfer>(transfer)] {
            if (auto held = weak.lock()) held->wake();
          });
          auto waking = transfer->woken();
          co_await std::move(waking);
        }
        transfer->waitsForSocket = false;
      }
      // Tested before the quiet return below: an expired transfer tells the client why it stopped,
      // while a replaced or closed one ends without a word.
      if (transfer->expired) {
        throw TimeoutError(transfer->acknowledged ? "snapshot not acknowledged in time" : "snapshot not taken in time");
      }
      if (transfer->ended || !isOpen(*connection)) co_return;
      auto reading = database->readSnapshot(snapshot, [reader = reader, pageRows](ReadSnapshot& read) {
        return reader->next(read.session(), pageRows);
      });
      std::optional<SnapshotPage> page = co_await std::move(reading);
      // No page means that all tables have been read.
      if (!page) break;
      SyncMessageV2 chunk = SyncMessageV2::snapshotChunk(page->key, std::move(page->rows), page->tableIndex, tables);
      // True for one page only, the last of the last table. With 4 tables that is tableIndex 3
      // with lastOfTable set; the last page of tableIndex 2 gives false.
      chunk.isLastChunk = page->lastOfTable && page->tableIndex + 1 == tables;
      (*chunk.payload)["pageIndex"] = page->pageIndex;
      (*chunk.payload)["isLastPage"] = page->lastOfTable;
      (*chunk.payload)["requestId"] = transfer->requestId;
      // Reading the page suspended the coroutine, so the transfer may have been replaced or the
      // session removed since the check before it.
      if (transfer->ended || !isOpen(*connection)) co_return;
      send(*connection, chunk);
      // Counted only after the send, so pagesApplied, which is capped at this number, cannot run
      // ahead of the pages written.
      ++transfer->pagesSent;
    }
    SyncMessageV2 end = SyncMessageV2::snapshotEnd(lastSeq);
    end.payload = Json{{"requestId", transfer->requestId}};
    send(*connection, end);
    AppLogger::debug("Server sent snapshot to " + connection->id + " (lastSeq=" + std::to_string(lastSeq) + ", " +
                     std::to_string(transfer->pagesSent) + " pages)");
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    const std::string error = errorText(std::current_exception());
    AppLogger::debug("Error processing snapshotRequest: " + error);
    send(*connection, SyncMessageV2::error("Error sending snapshot: " + error));
  }
}

// Answers with the log entries after the client's cursor, or with a staleCursor error when the log
// cannot continue from it without a hole. A request without a sequence number starts from 0.
Task<void> WebSocketServer::handleDeltaRequest(SyncMessageV2 message, std::shared_ptr<Connection> connection) {
  const std::int64_t from = message.seq.value_or(0);
  try {
    std::shared_ptr<MutationService> mutation = mutation_;
    if (!mutation) throw StateError("Server not running");
    auto readLast = mutation->getLastSeq();
    const std::int64_t lastSeq = co_await std::move(readLast);
    // A cursor beyond the end of the log does not belong to its history: 120 against a last number
    // of 100 is refused. An equal number is fine and simply yields no newer rows.
    if (from > lastSeq) {
      send(*connection, SyncMessageV2::error("staleCursor: requested seq " + std::to_string(from) +
                                             " > server lastSeq " + std::to_string(lastSeq)));
      co_return;
    }
    auto readPage = mutation->getEntriesSince(from);
    std::vector<SyncLog> rows = co_await std::move(readPage);
    // The first row must follow the cursor directly. From 10, a first id of 11 is accepted, while
    // 15 means that 11 to 14 are no longer there. An empty page is no gap.
    if (!rows.empty() && rows.front().id > from + 1) {
      send(*connection, SyncMessageV2::error("staleCursor: sync log gap (first available seq " +
                                             std::to_string(rows.front().id) + " > " + std::to_string(from + 1) +
                                             ")"));
      co_return;
    }
    Json entries = Json::array();
    // Read after the awaits, so a role changed in the meantime already counts for this page.
    const bool seesPayroll = maySeePayroll(connection->principal);
    for (const SyncLog& row : rows) {
      // What is about pay is left out; the page still ends at toSeq.
      if (!seesPayroll && isPayrollEntity(row.entityType)) continue;
      // Stored text that is no JSON throws here, and the whole request is then answered with an
      // error instead of a page lacking that entry.
      Json payload = deltaPayload(row.entityType, row.payload);
      // Second check, now on the content: a row whose entity type is not a payroll one may still
      // carry payroll data in its payload.
      if (!seesPayroll && isAboutPayroll(row.entityType, payload)) continue;
      Json entry = Json::object();
      entry["id"] = row.id;
      entry["commandType"] = row.commandType;
      entry["opType"] = row.opType;
      entry["entityType"] = row.entityType;
      entry["entityId"] = row.entityId ? Json(*row.entityId) : Json(nullptr);
      entry["payload"] = std::move(payload);
      entry["createdAt"] = row.createdAt.toIso8601();
      entries.push_back(std::move(entry));
    }
    // Taken from the rows read, not from the entries sent, so the client's cursor moves past
    // withheld rows. If 11 to 13 were read and 13 was left out, toSeq is still 13. Without rows
    // the cursor stays where it was.
    const std::int64_t toSeq = rows.empty() ? from : rows.back().id;
    // Also judged by the rows read: 500 rows report more to come even if some were withheld, 499
    // do not.
    const bool hasMore = rows.size() > 499;
    const std::size_t count = rows.size();
    send(*connection, SyncMessageV2::deltaResponse(std::move(entries), from, hasMore, toSeq));
    AppLogger::debug("Server sent deltaResponse to " + connection->id + " (" + std::to_string(from) + " -> " +
                     std::to_string(toSeq) + ", " + std::to_string(count) + " entries)");
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    send(*connection, SyncMessageV2::error("Error sending delta: " + errorText(std::current_exception())));
  }
}

}  // namespace tarvex
