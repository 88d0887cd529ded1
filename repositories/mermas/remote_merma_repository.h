// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "network/client/remote_query_manager.h"
#include "network/providers/command_gateway.h"
#include "repositories/mermas/merma_repository.h"

namespace tarvex {

/// The server's waste records. Recording one is the server's custom action
/// "createMerma", which lowers the stock and writes the record's movement
/// (under the record's id) in one transaction. Editing is the plain update
/// of the record, whose own "reason" is the waste reason; the editor's
/// justification travels beside it under "auditReason"; so does the
/// justification of the plain delete.
class RemoteMermaRepository final : public MermaRepository {
 public:
  RemoteMermaRepository(std::shared_ptr<RemoteQueryManager> queries, std::shared_ptr<CommandGateway> gateway)
      : queries_(std::move(queries)), gateway_(std::move(gateway)) {}

  /// The id the server gave, "" when its result names none.
  /// @throw std::runtime_error with the server's text (or "createMerma failed")
  Task<std::string> createMerma(StockEntityType entityType, std::string entityId, MermaReason reason, double quantity,
                                std::string userId, std::optional<std::string> description,
                                std::optional<std::string> workingTurnId) override;
  Task<CommandResult> update(Merma record, std::string reason) override;
  Task<CommandResult> deleteById(std::string id, std::string reason) override;

  Task<std::vector<Merma>> getAll() override;
  Stream<std::vector<Merma>> watchAllMermas(MermaFilter filter) override;

 private:
  std::shared_ptr<RemoteQueryManager> queries_;
  std::shared_ptr<CommandGateway> gateway_;
};

}  // namespace tarvex
