// SPDX-License-Identifier: MIT
#include "network/server/queries/query_service.h"

#include <algorithm>

#include "core/async/cancellation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/refusal.h"
#include "core/utils/app_logger.h"
#include "data/database/app_database.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_delta.h"
#include "network/server/transport/payroll_visibility.h"
#include "network/sync/sync_message.h"

namespace tarvex {

// Keeps watched queries up to date for their sessions. A watch joins an entry held by query type,
// parameters and audience, reads its rows from the cache or the database worker, and sends them
// whole. Change notices drop cached results, mark the dependent entries and arm one timer; when it
// fires, a single loop reads those entries again and sends each subscription a whole result or a
// difference. The entry's lastRows is the base of that difference, and initializedQueryIds_ tells
// which subscriptions already hold a base.
QueryService::QueryService(std::shared_ptr<AppDatabase> database, SendToClient sendToClient,
                           std::shared_ptr<Clock> clock)
    : database_(std::move(database)),
      sendToClient_(std::move(sendToClient)),
      clock_(clock ? std::move(clock) : systemClock()),
      cache_(clock_) {}

Task<void> QueryService::handleWatchRequest(std::string connectionId, Json params, std::string queryId,
                                            std::string queryType, bool seesPayroll) {
  const auto keepAlive = weak_from_this().lock();  // the server may drop us while the query runs
  // Null or any other non-object counts as no parameters, so such a request gets the same params
  // as one with an empty object.
  if (!params.is_object()) params = Json::object();
  // No query of the catalogue holds a "#": such a type would only share its
  // key with another's result without pay.
  if (queryType.find('#') != std::string::npos) throw std::invalid_argument("Unknown query type: " + queryType);
  // Judged before subscribing, so a refusal leaves nothing to undo.
  if (!seesPayroll && queryReadsPayroll(queryType)) throw Refusal(RefusalKind::notPermitted);
  // Only the audit log is split by audience. For a session that may not see pay, a query that
  // doesn't read that log still gives false here and shares its entry with everyone else.
  const bool withoutPayroll = !seesPayroll && queryReadsAuditLog(queryType);
  // Subscribed before the read, so that notifyChanges can mark this entry while the query runs,
  // and an unwatch meanwhile can be noticed below.
  std::shared_ptr<QueryEntry> entry = registry_.subscribe(connectionId, params, queryId, queryType, withoutPayroll);
  Json rows;
  // Rows last sent before a change that is still to be re-run are out of
  // date: a newcomer gets them read afresh.
  const bool outdated = entry->lastRows && entry->awaitsRefresh;
  if (entry->lastRows && !outdated) {
    rows = *entry->lastRows;
    cache_.put(entry->key(), queryType, rows);
  } else {
    try {
      auto evaluating = executeQuery(queryType, params, withoutPayroll);
      rows = co_await std::move(evaluating);
    } catch (const OperationCancelled&) {
      // Caught ahead of the catch-all, so a cancellation isn't taken for a failed query and the
      // subscription isn't removed here.
      throw;
    } catch (...) {
      // Takes back the subscription made above; later changes would otherwise run a query the
      // session was told had failed.
      handleUnwatchRequest(connectionId, queryId);
      throw;
    }
  }
  const QuerySubscription subscription{connectionId, queryId};
  // Unwatched (or the session ended) while the query ran: nothing to send.
  if (std::find(entry->subscriptions.begin(), entry->subscriptions.end(), subscription) == entry->subscriptions.end())
    co_return;
  if (outdated) {
    // The other subscribers still hold the rows last sent: the due re-run sends
    // them the difference, and this subscription the whole result once more.
    sendToClient_(connectionId, SyncMessageV2::queryUpdate(queryId, rows).encode());
    // lastRows stays the base of the other subscribers, and this id isn't put in
    // initializedQueryIds_, which is what makes refreshEntry send it the whole result.
    co_return;
  }
  entry->lastRows = rows;
  sendFull(subscription, rows);
}

void QueryService::changeAudience(const std::string& connectionId, bool seesPayroll,
                                  const std::function<void(const std::string& queryId)>& ended) {
  // What a new watch needs, copied out because the old subscription is gone when it starts.
  struct Renewed {
    std::string queryId;
    std::string queryType;
    Json params;
  };
  std::vector<Renewed> renewed;
  for (const std::shared_ptr<QueryEntry>& entry : registry_.entries()) {
    // Walks a copy, since ending a subscription changes the entry's own list.
    for (const QuerySubscription& subscription : std::vector(entry->subscriptions)) {
      if (subscription.connectionId != connectionId) continue;
      if (!seesPayroll && queryReadsPayroll(entry->queryType)) {
        handleUnwatchRequest(connectionId, subscription.queryId);
        ended(subscription.queryId);
      } else if (entry->withoutPayroll != (!seesPayroll && queryReadsAuditLog(entry->queryType))) {
        // The entry serves the other audience. When a session loses sight of pay, its audit log
        // entry has withoutPayroll false while the new value is true, so it moves; for a query
        // without that log both are false and it stays.
        handleUnwatchRequest(connectionId, subscription.queryId);
        renewed.push_back({subscription.queryId, entry->queryType, entry->params});
      }
    }
  }
  // Started after the walk, so that no new subscription is made while the entries are being gone
  // through.
  for (Renewed& again : renewed) {
    scope_.spawn(watchAgain(connectionId, std::move(again.params), std::move(again.queryId),
                            std::move(again.queryType), seesPayroll));
  }
}

// Nobody awaits this task, so a failure ends in the log. It owns its arguments because it can
// outlive the loop in changeAudience that started it.
Task<void> QueryService::watchAgain(std::string connectionId, Json params, std::string queryId, std::string queryType,
                                    bool seesPayroll) {
  try {
    auto watching = handleWatchRequest(connectionId, std::move(params), queryId, queryType, seesPayroll);
    co_await std::move(watching);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    logBestEffortFailure("Error renewing query " + queryType + " of " + connectionId);
  }
}

// The id is forgotten along with the subscription: if the session uses it again, the first message
// must be a whole result, not a difference to rows of the earlier watch.
void QueryService::handleUnwatchRequest(const std::string& connectionId, const std::string& queryId) {
  registry_.unsubscribe(connectionId, queryId);
  initializedQueryIds_.erase({connectionId, queryId});
}

void QueryService::handleClientDisconnect(const std::string& connectionId) {
  registry_.unsubscribeAll(connectionId);
  std::erase_if(initializedQueryIds_, [&](const SubscriptionKey& key) { return key.first == connectionId; });
}

void QueryService::notifyChanges(std::span<const EntityType> types) {
  if (types.empty()) return;
  for (const EntityType type : types) {
    // Dropped at once and not when the timer fires, so a watch arriving in between doesn't get the
    // old result.
    cache_.invalidate(type);
    for (const auto& entry : registry_.entries()) {
      const std::vector<EntityType>& dependencies = queryDependencies(entry->queryType);
      if (std::find(dependencies.begin(), dependencies.end(), type) != dependencies.end()) entry->awaitsRefresh = true;
    }
    ++changeCount_;
    if (std::find(pendingEntityTypes_.begin(), pendingEntityTypes_.end(), type) == pendingEntityTypes_.end())
      pendingEntityTypes_.push_back(type);
  }
  const Clock::TimePoint now = clock_->now();
  // Only the first change of a batch sets this; the timer restarts with each notice, but the wait
  // is measured from here.
  if (!firstPendingAt_) firstPendingAt_ = now;
  debounceTimer_.cancel();
  const auto waited = now - *firstPendingAt_;
  // Reached when the types stay pending, for instance behind a long pass. If a loop is still
  // running, the new start returns at once and that loop takes the types up.
  if (waited >= kMaxWait) {
    startProcessing();
    return;
  }
  // With changes at 0, 100 and 200 ms, the first sets the run for 150, the second moves it to 250,
  // and the third, 200 ms after the oldest, asks for no further delay.
  const Clock::Duration delay = waited < kDebounce ? kDebounce : Clock::Duration::zero();
  debounceTimer_ = clock_->schedule(delay, [this] { startProcessing(); }, false);
}

// Stops only the waiting timer; a loop already running belongs to scope_.
void QueryService::dispose() { debounceTimer_.cancel(); }

void QueryService::startProcessing() { scope_.spawn(processPendingInvalidations()); }

Task<Json> QueryService::executeQuery(std::string queryType, Json params, bool withoutPayroll) {
  const std::string key = QueryEntry::computeKey(queryType, params, withoutPayroll);
  if (std::optional<Json> cached = cache_.get(key)) co_return std::move(*cached);
  const std::uint64_t changesBefore = changeCount_;
  // Taken here, so the whole read works with one instant.
  const DateTime now = DateTime::fromMicroseconds(clock_->nowMicroseconds());
  // The audit log's reads leave pay out themselves, so that their limits count
  // what the session gets; whatever else holds an entry about pay loses it after.
  Json read = params;
  // A value that came with the parameters is dropped, so withoutPayroll alone decides.
  if (read.is_object()) read.erase(std::string(kWithoutPayrollParam));
  if (withoutPayroll) read[std::string(kWithoutPayrollParam)] = true;
  auto reading = database_->run({}, [queryType, read = std::move(read), now, withoutPayroll](DatabaseSession& session) {
    // Runs on the database worker: it works on its own copies and touches no member of the
    // service.
    Json rows = executeQueryDirect(session, queryType, read, now);
    if (withoutPayroll) rows = withoutPayrollAuditEntries(std::move(rows));
    return rows;
  });
  Json rows = co_await std::move(reading);
  // With the count at 7 before the read and 8 after it, the caller still gets the rows, but the
  // next request reads again.
  if (changeCount_ == changesBefore) cache_.put(key, queryType, rows);
  co_return rows;
}

Task<void> QueryService::processPendingInvalidations() {
  if (isProcessing_) co_return;
  isProcessing_ = true;
  try {
    while (!pendingEntityTypes_.empty()) {
      // Emptied before the first wait, so types arriving during the refreshes form the next pass.
      const std::vector<EntityType> batch = std::exchange(pendingEntityTypes_, {});
      firstPendingAt_.reset();
      for (EntityType type : batch) cache_.invalidate(type);
      // Chosen before any refresh suspends, as the registry can change meanwhile; the shared
      // pointers keep the entries alive. An entry depending on two types of the batch is picked
      // once.
      std::vector<std::shared_ptr<QueryEntry>> selected;
      for (auto& entry : registry_.entries()) {
        const std::vector<EntityType>& dependencies = queryDependencies(entry->queryType);
        if (std::any_of(batch.begin(), batch.end(), [&](EntityType type) {
              return std::find(dependencies.begin(), dependencies.end(), type) != dependencies.end();
            }))
          selected.push_back(std::move(entry));
      }
      for (const auto& entry : selected) {
        try {
          auto refreshing = refreshEntry(entry);
          co_await std::move(refreshing);
        } catch (const OperationCancelled&) {
          throw;
        } catch (...) {
          logBestEffortFailure("Error refreshing query " + entry->queryType);
        }
      }
    }
  } catch (const OperationCancelled&) {
    throw;  // the service is going away: touch nothing
  } catch (...) {
    isProcessing_ = false;
    throw;
  }
  isProcessing_ = false;
}

Task<void> QueryService::refreshEntry(std::shared_ptr<QueryEntry> entry) {
  entry->awaitsRefresh = false;  // a change during the read marks it again
  auto evaluating = executeQuery(entry->queryType, entry->params, entry->withoutPayroll);
  Json newRows = co_await std::move(evaluating);
  // Without earlier rows the base is the empty list.
  const Json oldRows = entry->lastRows.value_or(Json::array());
  entry->lastRows = newRows;
  const QueryDelta delta = computeDelta(oldRows, newRows);
  const bool everyoneFull = needsFullUpdate(oldRows, newRows, delta);
  // Worked out for the first subscription that gets a difference, then shared by the rest.
  std::optional<Json> ids;
  for (const QuerySubscription& subscription : std::vector(entry->subscriptions)) {
    // A subscription that hasn't had a whole result has nothing to apply a difference to. One that
    // has gets no message when nothing changed.
    if (everyoneFull || !initializedQueryIds_.contains({subscription.connectionId, subscription.queryId})) {
      sendFull(subscription, newRows);
    } else if (delta.changeCount() > 0) {
      if (!ids) ids = orderedIds(newRows);
      sendToClient_(subscription.connectionId,
                    SyncMessageV2::queryDeltaUpdate(delta.added, *ids, subscription.queryId, delta.removed,
                                                    delta.updated)
                        .encode());
    }
  }
}

// Marks the subscription as holding these rows; from then on refreshEntry may send it differences.
void QueryService::sendFull(const QuerySubscription& subscription, const Json& rows) {
  initializedQueryIds_.insert({subscription.connectionId, subscription.queryId});
  sendToClient_(subscription.connectionId, SyncMessageV2::queryUpdate(subscription.queryId, rows).encode());
}

}  // namespace tarvex
