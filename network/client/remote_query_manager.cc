// SPDX-License-Identifier: MIT
#include "network/client/remote_query_manager.h"

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <utility>

#include "core/async/completion.h"
#include "core/errors/state_error.h"
#include "core/errors/timeout_error.h"
#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"

namespace tarvex {

namespace {

/// An id as text: 7 and "7" are one row.
std::string idText(const Json& id) { return id.is_string() ? id.get<std::string>() : id.dump(); }

/// The row's id as text; none without a non-null "id".
std::optional<std::string> rowId(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  const auto found = row.find("id");
  // A null id counts as missing; idText() would otherwise turn it into the text "null" and make
  // such rows replace one another.
  if (found == row.end() || found->is_null()) return std::nullopt;
  return idText(*found);
}

/// The objects of payload[key] (a list); none when it is absent.
QueryRows rowList(const Json& payload, const char* key) {
  QueryRows rows;
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_array()) return rows;
  for (const Json& row : *found) {
    // Elements that are not objects are dropped, so one malformed row does not cost the others.
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> idList(const Json& payload, const char* key) {
  std::vector<std::string> ids;
  const auto found = payload.find(key);
  if (found == payload.end() || !found->is_array()) return ids;
  // Numbers and strings both become text here, so a listed 7 finds a row whose id is "7".
  for (const Json& id : *found) ids.push_back(idText(id));
  return ids;
}

/// Rows by id text in first-seen order; a removed key leaves an empty slot.
class OrderedRows {
 public:
  void put(const std::string& id, Json row) {
    const auto found = index_.find(id);
    if (found != index_.end()) {
      // A known id is replaced where it stands: an updated row does not move to the end.
      slots_[found->second].second = std::move(row);
      return;
    }
    index_.emplace(id, slots_.size());
    slots_.emplace_back(id, std::move(row));
  }
  std::optional<Json> take(const std::string& id) {
    const auto found = index_.find(id);
    if (found == index_.end()) return std::nullopt;
    std::optional<Json> row = std::move(slots_[found->second].second);
    // Moving from an optional leaves it engaged, so it must be reset for appendTo() to skip the
    // slot. The slot itself stays, because index_ holds the positions of the later ones.
    slots_[found->second].second.reset();
    index_.erase(found);
    return row;
  }
  void appendTo(QueryRows& out) {
    // Moves the rows out, so this has to be the last use of the object.
    for (auto& [id, row] : slots_) {
      if (row) out.push_back(std::move(*row));
    }
  }

 private:
  std::vector<std::pair<std::string, std::optional<Json>>> slots_;
  std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace

// Builds a new list and leaves `current` as it was. With ids 1, 2, 3 in force, added 4, updated 2,
// removed 1 and orderedIds [4, 2], the slots hold 2, 3, 4 after the removal; 4 and 2 are then
// taken in the order given and 3 follows, giving 4, 2, 3. Without orderedIds the result is 2, 3,
// 4.
QueryRows applyQueryDelta(const QueryRows& current, const Json& delta) {
  OrderedRows byId;
  QueryRows keyless;
  for (const Json& row : current) {
    if (const auto id = rowId(row)) {
      byId.put(*id, row);
    } else {
      keyless.push_back(row);
    }
  }
  // Both lists insert or replace alike. "updated" is applied second, so it wins for an id in both;
  // rows without an id are ignored.
  for (const char* key : {"added", "updated"}) {
    for (Json& row : rowList(delta, key)) {
      if (const auto id = rowId(row)) byId.put(*id, std::move(row));
    }
  }
  // Applied after the two lists above, so an id that is both added and removed ends up absent.
  for (const std::string& id : idList(delta, "removed")) byId.take(id);

  QueryRows next;
  const auto ordered = delta.find("orderedIds");
  if (ordered != delta.end() && ordered->is_array()) {
    for (const std::string& id : idList(delta, "orderedIds")) {
      // Taking the row makes an id listed twice yield one row, and an unknown id yield none.
      if (auto row = byId.take(id)) next.push_back(std::move(*row));
    }
  }
  // Rows the order does not mention are kept, in their earlier sequence, followed by those without
  // an id.
  byId.appendTo(next);
  for (Json& row : keyless) next.push_back(std::move(row));
  return next;
}

// One running query, owned by subscriptions_ and also by the stream watchQuery() returns. It
// therefore outlives its removal from the list while that stream is held.
struct RemoteQueryManager::QuerySubscription {
  std::string queryId;
  std::string queryName;
  std::optional<Json> params;
  StreamController<QueryRows> results = StreamController<QueryRows>::broadcast();
  QueryRows rows;
  // Tells an empty result from no result yet, which `rows` alone cannot.
  bool hasResult = false;
  bool unwatched = false;
};

std::shared_ptr<RemoteQueryManager> RemoteQueryManager::create(std::shared_ptr<SyncClient> connection,
                                                               std::shared_ptr<Clock> clock) {
  std::shared_ptr<RemoteQueryManager> manager(new RemoteQueryManager(std::move(connection), std::move(clock)));
  // Not done in the constructor, because weak_from_this() is empty until a shared_ptr owns the
  // manager.
  manager->start();
  return manager;
}

RemoteQueryManager::RemoteQueryManager(std::shared_ptr<SyncClient> connection, std::shared_ptr<Clock> clock)
    : connection_(std::move(connection)), clock_(clock ? std::move(clock) : systemClock()) {}

RemoteQueryManager::~RemoteQueryManager() = default;

void RemoteQueryManager::start() {
  // The listeners hold the manager weakly, so listening does not keep it alive by itself; lock()
  // holds it for the length of one call.
  const std::weak_ptr<RemoteQueryManager> weak = weak_from_this();
  connectionListeners_ += connection_->messageStream().listen([weak](const SyncMessageV2& message) {
    if (const auto self = weak.lock()) self->handleMessage(message);
  });
  connectionListeners_ += connection_->stateStream().listen([weak](SyncClientState state) {
    if (const auto self = weak.lock()) self->handleStateChange(state);
  });
}

std::shared_ptr<RemoteQueryManager::QuerySubscription> RemoteQueryManager::registerSubscription(
    std::string queryName, std::optional<Json> params) {
  auto subscription = std::make_shared<QuerySubscription>();
  // Two queries made in the same microsecond still differ by the counter.
  subscription->queryId = "q_" + std::to_string(clock_->nowMicroseconds()) + "_" + std::to_string(counter_++);
  subscription->queryName = std::move(queryName);
  subscription->params = std::move(params);
  // The controller's last listener leaving ends the query; the action holds
  // the manager weakly and not the controller (that would be a cycle).
  subscription->results.setOnCancel([weak = weak_from_this(), queryId = subscription->queryId] {
    if (const auto self = weak.lock()) self->cleanupSubscription(queryId);
  });
  // Listed before the request is sent, since handleMessage() drops answers whose query id is not
  // in this list.
  subscriptions_.push_back(subscription);
  return subscription;
}

void RemoteQueryManager::sendWatch(const std::shared_ptr<QuerySubscription>& subscription) {
  try {
    connection_->sendCommandMessage(
        SyncMessageV2::watchQueryRequest(subscription->params, subscription->queryId, subscription->queryName));
  } catch (...) {
    // Removes the entry so that a query whose caller got an exception is not sent again by
    // resubscribeAll().
    cleanupSubscription(subscription->queryId);
    throw;
  }
}

Stream<QueryRows> RemoteQueryManager::watchQuery(std::string queryName, std::optional<Json> params) {
  std::shared_ptr<QuerySubscription> subscription = registerSubscription(std::move(queryName), std::move(params));
  // The request goes out on the call itself, not when somebody first listens; a failed send is
  // thrown to the caller.
  sendWatch(subscription);
  return Stream<QueryRows>::fromSubscribe(
      [subscription](StreamListener<QueryRows> out) {
        // The stored rows go out first, so a listener that joins late starts from the latest
        // result instead of waiting for the next change.
        if (subscription->hasResult) out.onData(subscription->rows);
        return subscription->results.stream().listen(out.onData, out.onError, out.onDone);
      },
      /*broadcast=*/true);
}

Task<QueryRows> RemoteQueryManager::queryOnce(std::string queryName, std::optional<Json> params) {
  // Holds the manager across the wait below, whatever the caller does with its own pointer.
  const std::shared_ptr<RemoteQueryManager> keepAlive = shared_from_this();
  std::shared_ptr<QuerySubscription> subscription = registerSubscription(queryName, std::move(params));
  const std::string queryId = subscription->queryId;

  Completer<QueryRows> answer;
  // Listening starts before the request is sent, so an early answer or error is not missed on the
  // broadcast stream.
  Subscription listening = subscription->results.stream().listen(
      [answer](const QueryRows& rows) { answer.complete(rows); },
      [answer](std::exception_ptr error) { answer.fail(std::move(error)); },
      [answer, queryName] { answer.fail(std::make_exception_ptr(StateError("Query ended: " + queryName))); });
  Subscription timeout = clock_->schedule(
      kQueryOnceTimeout,
      [answer, queryName] {
        answer.fail(std::make_exception_ptr(TimeoutError("queryOnce timeout for " + queryName)));
      },
      false);
  sendWatch(subscription);  // on failure: already cleaned up

  std::exception_ptr failure;
  QueryRows rows;
  try {
    auto waiting = answer.task();
    rows = co_await std::move(waiting);
  } catch (...) {
    // The exception is stored rather than thrown on, so that the timer, the listener and the query
    // are ended the same way after success and failure.
    failure = std::current_exception();
  }
  timeout.cancel();
  listening.cancel();
  // Cancelling the only listener may already have ended the query; this call then finds no entry
  // and returns.
  cleanupSubscription(queryId);
  if (failure) std::rethrow_exception(failure);
  co_return rows;
}

void RemoteQueryManager::cleanupSubscription(const std::string& queryId) {
  const auto found = std::find_if(subscriptions_.begin(), subscriptions_.end(),
                                  [&](const auto& subscription) { return subscription->queryId == queryId; });
  if (found == subscriptions_.end()) return;
  // Keeps the subscription alive after the erase. sendWatch() passes a reference to the id inside
  // it, which is still read below.
  const std::shared_ptr<QuerySubscription> subscription = *found;
  // Erased before anything is sent or closed, so a nested call for the same id returns at once.
  subscriptions_.erase(found);
  if (!subscription->unwatched) {
    subscription->unwatched = true;
    try {
      connection_->sendCommandMessage(SyncMessageV2::unwatchQueryRequest(queryId));
    } catch (const std::exception&) {
      // A failed send is only logged, so the stream below is closed even when the connection is
      // down.
      logBestEffortFailure("RemoteQueryManager: unwatch of " + queryId + " not sent");
    }
  }
  // Ends the stream for those still listening; a queryOnce() that is still waiting fails with
  // "Query ended".
  if (!subscription->results.isClosed()) subscription->results.close();
}

void RemoteQueryManager::resubscribeAll() {
  // Walks a copy, so a query added or removed during a send cannot invalidate the loop.
  const auto inForce = subscriptions_;
  for (const auto& subscription : inForce) {
    try {
      // The old query id is reused, so existing listeners keep their stream and later answers
      // still find the subscription.
      connection_->sendCommandMessage(
          SyncMessageV2::watchQueryRequest(subscription->params, subscription->queryId, subscription->queryName));
    } catch (const std::exception& e) {
      AppLogger::debug("RemoteQueryManager: resubscription of " + subscription->queryId + " failed: " + e.what());
      // Asks for another round at the next successful authResponse; the loop goes on with the
      // remaining queries.
      resubscribeNeeded_ = true;
    }
  }
}

std::vector<std::string> RemoteQueryManager::queryIds() const {
  std::vector<std::string> ids;
  for (const auto& subscription : subscriptions_) ids.push_back(subscription->queryId);
  return ids;
}

std::shared_ptr<RemoteQueryManager::QuerySubscription> RemoteQueryManager::find(const std::string& queryId) const {
  for (const auto& subscription : subscriptions_) {
    if (subscription->queryId == queryId) return subscription;
  }
  return nullptr;
}

void RemoteQueryManager::handleStateChange(SyncClientState state) {
  // Only marks the need. The queries are sent again once authentication succeeds, not as soon as
  // the state returns to connected.
  if (state != SyncClientState::connected) resubscribeNeeded_ = true;
}

void RemoteQueryManager::handleMessage(const SyncMessageV2& message) {
  // A named object for the reference below to bind to: with a missing or non-object payload,
  // lookups simply find nothing.
  const Json empty = Json::object();
  const Json& payload = message.payload && message.payload->is_object() ? *message.payload : empty;
  const auto queryIdOf = [&]() -> std::optional<std::string> {
    const auto found = payload.find("queryId");
    if (found == payload.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
  };

  switch (message.type) {
    case SyncMessageV2Type::authResponse: {
      const auto success = payload.find("success");
      if (resubscribeNeeded_ && success != payload.end() && *success == true) {
        // Cleared before the call, because resubscribeAll() sets it again when a send fails;
        // clearing it afterwards would lose that.
        resubscribeNeeded_ = false;
        resubscribeAll();
      }
      return;
    }
    case SyncMessageV2Type::error: {
      const auto queryId = queryIdOf();
      const auto subscription = queryId ? find(*queryId) : nullptr;
      if (!subscription) return;
      if (!subscription->results.isClosed()) {
        // Sent before the cleanup, which closes the stream. A waiting queryOnce() thus gets the
        // server's message rather than "Query ended".
        subscription->results.addError(std::make_exception_ptr(StateError(message.errorMessage.value_or("Query error"))));
      }
      cleanupSubscription(*queryId);
      return;
    }
    case SyncMessageV2Type::queryUpdate:
    case SyncMessageV2Type::queryDeltaUpdate: {
      if (!message.payload) return;
      const auto queryId = queryIdOf();
      const auto subscription = queryId ? find(*queryId) : nullptr;
      // Updates can still arrive for a query that has ended; they are dropped here.
      if (!subscription) return;
      // A full update replaces the rows, and one without a "rows" list empties them. A delta
      // builds on the stored rows, so they must be kept from one message to the next.
      subscription->rows = message.type == SyncMessageV2Type::queryUpdate ? rowList(payload, "rows")
                                                                          : applyQueryDelta(subscription->rows, payload);
      subscription->hasResult = true;
      subscription->results.add(subscription->rows);
      return;
    }
    default:
      return;
  }
}


}  // namespace tarvex
