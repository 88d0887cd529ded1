// SPDX-License-Identifier: MIT
#pragma once
// The server's live queries: a session subscribes to a query by type and
// parameters under a query id of its own, gets the whole result at once and,
// after each change of an entity type the query depends on, a new result or
// the difference to the one last sent.
//
// Changes are debounced: a re-evaluation runs 150 ms after a change while
// less than 150 ms have passed since the oldest pending one, on the next
// loop turn once they have, and at once after 500 ms. One re-evaluation loop
// runs at a time; changes arriving meanwhile are taken up by its next pass.
// Main thread only; the queries themselves run on the database worker.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/streams/subscription.h"
#include "core/values/value_type.h"
#include "data/enums/entity_type.h"
#include "network/server/queries/query_cache.h"
#include "network/server/queries/query_registry.h"

namespace tarvex {

class AppDatabase;

class QueryService : public std::enable_shared_from_this<QueryService> {
 public:
  /// Hands one ready frame text to a session (dropped when it is gone).
  using SendToClient = std::function<void(const std::string& connectionId, const std::string& text)>;

  static constexpr Clock::Duration kDebounce{150};
  static constexpr Clock::Duration kMaxWait{500};

  QueryService(std::shared_ptr<AppDatabase> database, SendToClient sendToClient,
               std::shared_ptr<Clock> clock = systemClock());
  virtual ~QueryService() = default;

  /// Subscribes and sends the first result (the rows last sent when the
  /// query is already live). A session that may not see pay (`seesPayroll`
  /// false) may not watch a payroll query, and gets the audit log without
  /// the entries about pay. @throw Refusal notPermitted for such a payroll
  /// query (nothing subscribed); on an unknown query type or bad parameters,
  /// with the subscription removed again (the caller answers "Query error: …").
  virtual Task<void> handleWatchRequest(std::string connectionId, Json params, std::string queryId,
                                        std::string queryType, bool seesPayroll = true);
  /// The session's user may now see pay, or no longer: its live queries are
  /// judged again at once. Each payroll query it may no longer watch ends
  /// here, so that not one more row of it is sent, and `ended` is told its
  /// query id (the caller tells the session). Then each query of the audit
  /// log is subscribed again for the new audience, which sends its whole result.
  void changeAudience(const std::string& connectionId, bool seesPayroll,
                      const std::function<void(const std::string& queryId)>& ended);
  /// Ends that session's first subscription under the query id.
  virtual void handleUnwatchRequest(const std::string& connectionId, const std::string& queryId);
  virtual void handleClientDisconnect(const std::string& connectionId);
  /// Drops cached results of the types and schedules the re-run of the
  /// queries that depend on any of them: one debounce for all of them.
  virtual void notifyChanges(std::span<const EntityType> types);
  void notifyChange(EntityType type) { notifyChanges(std::span<const EntityType>(&type, 1)); }
  /// Cancels the pending re-evaluation.
  virtual void dispose();

 protected:
  std::shared_ptr<AppDatabase> database_;
  SendToClient sendToClient_;

 private:
  using SubscriptionKey = std::pair<std::string, std::string>;  // connection id, query id

  /// The cached result, else one evaluation on the worker (then cached).
  Task<Json> executeQuery(std::string queryType, Json params, bool withoutPayroll);
  /// handleWatchRequest whose failure is only logged, for a subscription the server renews.
  Task<void> watchAgain(std::string connectionId, Json params, std::string queryId, std::string queryType,
                        bool seesPayroll);
  Task<void> processPendingInvalidations();
  Task<void> refreshEntry(std::shared_ptr<QueryEntry> entry);
  void startProcessing();
  void sendFull(const QuerySubscription& subscription, const Json& rows);

  std::shared_ptr<Clock> clock_;
  QueryRegistry registry_;
  QueryCache cache_;
  Subscription debounceTimer_;
  std::vector<EntityType> pendingEntityTypes_;  // a set, in order of arrival
  std::optional<Clock::TimePoint> firstPendingAt_;
  bool isProcessing_ = false;
  std::set<SubscriptionKey> initializedQueryIds_;
  // Counts change notices: a result read while one arrived is not cached,
  // since it may predate the change.
  std::uint64_t changeCount_ = 0;
  AsyncScope scope_;  // last: its loop is stopped before the rest goes
};

}  // namespace tarvex
