// SPDX-License-Identifier: MIT
#include "repositories/mermas/remote_merma_repository.h"

#include <stdexcept>

#include "data/enums/enum_support.h"
#include "network/sync/command.h"
#include "repositories/frame/remote_query_rows.h"

namespace tarvex {
namespace {

// Turns calls on waste records into commands and queries for the server. Each write packs its
// values into a JSON object and sends it through the gateway under this entity type. Reads name a
// server query and get its rows back as records, once or as a stream.
constexpr const char* kMermaEntityType = "merma";


}  // namespace

Task<std::string> RemoteMermaRepository::createMerma(StockEntityType entityType, std::string entityId,
                                                     MermaReason reason, double quantity, std::string userId,
                                                     std::optional<std::string> description,
                                                     std::optional<std::string> workingTurnId) {
  // Enums travel by name. The description and the working turn are left out when absent, rather
  // than sent as null.
  Json data = Json::object();
  data["entityType"] = std::string(enumName(entityType));
  data["entityId"] = std::move(entityId);
  data["reason"] = std::string(enumName(reason));
  data["quantity"] = quantity;
  if (description) data["description"] = *description;
  data["userId"] = std::move(userId);
  if (workingTurnId) data["workingTurnId"] = *workingTurnId;
  // This method is no coroutine: the payload is complete before it returns, and the returned task
  // turns the command's result into the id or an exception.
  return createdIdOrThrow(sendHoldingGateway(gateway_, Command::custom("createMerma", kMermaEntityType, std::move(data))));
}

Task<CommandResult> RemoteMermaRepository::update(Merma record, std::string reason) {
  // The whole record is sent, not just the fields that an edit may change.
  Json data = record.toJson();
  data[std::string(kAuditReasonKey)] = std::move(reason);
  std::string id = record.id;
  return sendHoldingGateway(gateway_, Command::update(std::move(data), std::move(id), kMermaEntityType));
}

Task<CommandResult> RemoteMermaRepository::deleteById(std::string id, std::string reason) {
  Json data{{std::string(kAuditReasonKey), std::move(reason)}};
  return sendHoldingGateway(gateway_, Command::delete_(std::move(id), kMermaEntityType, std::move(data)));
}

// Asks for the unfiltered query, which takes no parameters, unlike the one behind watchAllMermas.
Task<std::vector<Merma>> RemoteMermaRepository::getAll() { return queryRemoteRows<Merma>(queries_, "watchAll:merma"); }

Stream<std::vector<Merma>> RemoteMermaRepository::watchAllMermas(MermaFilter filter) {
  Json params = Json::object();
  putDateParam(params, "startDate", filter.startDate);
  putDateParam(params, "endDate", filter.endDate);
  // Only criteria that are set become parameters: a filter with just an entity type adds
  // "entityType" but neither "reason" nor "searchQuery". An empty search text counts as not set.
  if (filter.reason) params["reason"] = std::string(enumName(*filter.reason));
  if (filter.entityType) params["entityType"] = std::string(enumName(*filter.entityType));
  if (!filter.searchQuery.empty()) params["searchQuery"] = std::move(filter.searchQuery);
  return watchRemoteRows<Merma>(*queries_, "watchAllMermas:merma", std::move(params));
}

}  // namespace tarvex
