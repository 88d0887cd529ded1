// SPDX-License-Identifier: MIT
#include "network/server/query_service.h"

#include "core/errors/unsupported_operation.h"

namespace tarvex {

QueryService::QueryService(std::shared_ptr<AppDatabase> database, SendToClient sendToClient)
    : database_(std::move(database)), sendToClient_(std::move(sendToClient)) {}

// The query catalogue comes with the live-query machinery; until then every
// subscription is refused.
Task<void> QueryService::handleWatchRequest(std::string, Json, std::string, std::string queryType) {
  throw UnsupportedOperation("Unknown query type: " + queryType);
  co_return;
}

void QueryService::handleUnwatchRequest(const std::string&) {}
void QueryService::handleClientDisconnect(const std::string&) {}
void QueryService::notifyChange(EntityType) {}
void QueryService::dispose() {}

}  // namespace tarvex
