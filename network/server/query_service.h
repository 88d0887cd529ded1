// SPDX-License-Identifier: MIT
#pragma once
// The server's live queries: a session subscribes to a query by type and
// parameters, gets its result at once and again after every change of an
// entity type the query depends on.
#include <functional>
#include <memory>
#include <string>

#include "core/async/task.h"
#include "core/values/value_type.h"
#include "data/enums/entity_type.h"

namespace tarvex {

class AppDatabase;

class QueryService {
 public:
  /// Hands one ready frame text to a session (dropped when it is gone).
  using SendToClient = std::function<void(const std::string& connectionId, const std::string& text)>;

  QueryService(std::shared_ptr<AppDatabase> database, SendToClient sendToClient);
  virtual ~QueryService() = default;

  /// Subscribes and sends the first result. @throw on an unknown query type
  /// or bad parameters (the caller answers "Query error: …").
  virtual Task<void> handleWatchRequest(std::string connectionId, Json params, std::string queryId,
                                        std::string queryType);
  virtual void handleUnwatchRequest(const std::string& queryId);
  virtual void handleClientDisconnect(const std::string& connectionId);
  /// Drops cached results of the type and re-runs the queries that depend on it.
  virtual void notifyChange(EntityType type);
  virtual void dispose();

 protected:
  std::shared_ptr<AppDatabase> database_;
  SendToClient sendToClient_;
};

}  // namespace tarvex
