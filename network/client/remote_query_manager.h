// SPDX-License-Identifier: MIT
#pragma once
// The live queries a client terminal runs on the sync server over its
// connection: a stream of result rows per watched query that follows the
// server's whole results and differences, one-shot queries, and every query
// requested again (with its old id) once a user has signed in after the
// connection came back.
//
// Main loop only. One manager per connection object; held in a shared_ptr
// (create()), the streams it gives hold it weakly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "core/providers/provider.h"
#include "core/streams/stream.h"
#include "core/streams/subscription.h"
#include "core/values/value_type.h"
#include "network/client/sync_client_connection.h"

namespace tarvex {

/// A result of a live query: the server's row objects, in its order.
using QueryRows = std::vector<Json>;

/// The rows after the difference `delta` (a queryDeltaUpdate payload: "added",
/// "updated", "removed", "orderedIds") is applied to `current`. Ids compare
/// as text (7 and "7" are one row); rows without an id in `current` stay at
/// the end, those in "added" or "updated" are dropped.
QueryRows applyQueryDelta(const QueryRows& current, const Json& delta);

class RemoteQueryManager : public std::enable_shared_from_this<RemoteQueryManager> {
 public:
  static constexpr Clock::Duration kQueryOnceTimeout = std::chrono::seconds(10);

  /// Listens to the connection's messages and states from now on.
  /// `clock` null: systemClock().
  static std::shared_ptr<RemoteQueryManager> create(std::shared_ptr<SyncClient> connection,
                                                    std::shared_ptr<Clock> clock = nullptr);
  ~RemoteQueryManager();
  RemoteQueryManager(const RemoteQueryManager&) = delete;
  RemoteQueryManager& operator=(const RemoteQueryManager&) = delete;

  /// Subscribes to the live query. Each listener first gets the latest rows
  /// (when there are any), then every new result; a server error for the
  /// query arrives as a StateError followed by the end. When the last
  /// listener leaves, the query is unwatched.
  /// @throw StateError from SyncClient::sendCommandMessage when the request
  /// cannot be sent (nothing stays registered).
  Stream<QueryRows> watchQuery(std::string queryName, std::optional<Json> params = std::nullopt);

  /// The first result of the query, which is then unwatched.
  /// @throw the connection's StateError when it cannot be sent, StateError
  /// with the server's text for a query error, TimeoutError "queryOnce
  /// timeout for " + the name after kQueryOnceTimeout.
  Task<QueryRows> queryOnce(std::string queryName, std::optional<Json> params = std::nullopt);

  /// Requests every subscription in force again, with its id; one that
  /// cannot be sent leaves the next sign-in answer to try again.
  void resubscribeAll();

  const std::shared_ptr<SyncClient>& connection() const noexcept { return connection_; }
  /// The ids of the subscriptions in force, oldest first.
  std::vector<std::string> queryIds() const;
  bool isResubscribeNeeded() const noexcept { return resubscribeNeeded_; }

 private:
  struct QuerySubscription;

  RemoteQueryManager(std::shared_ptr<SyncClient> connection, std::shared_ptr<Clock> clock);
  void start();

  std::shared_ptr<QuerySubscription> registerSubscription(std::string queryName, std::optional<Json> params);
  /// Sends the watch request; on failure the subscription goes and the error is rethrown.
  void sendWatch(const std::shared_ptr<QuerySubscription>& subscription);
  void cleanupSubscription(const std::string& queryId);
  void handleMessage(const SyncMessageV2& message);
  void handleStateChange(SyncClientState state);
  std::shared_ptr<QuerySubscription> find(const std::string& queryId) const;

  std::shared_ptr<SyncClient> connection_;
  std::shared_ptr<Clock> clock_;
  std::vector<std::shared_ptr<QuerySubscription>> subscriptions_;  // insertion order; few at a time
  bool resubscribeNeeded_ = false;
  std::int64_t counter_ = 0;
  SubscriptionBag connectionListeners_;  // last: no message reaches a half-destroyed manager
};


}  // namespace tarvex
