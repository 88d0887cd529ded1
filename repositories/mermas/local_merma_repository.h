// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/mermas_dao.h"
#include "network/sync/sync_interceptor.h"
#include "repositories/mermas/merma_repository.h"

namespace tarvex {

/// The waste records on this device's database. Each write is one
/// transaction of the DAO; once it has committed, the record as stored, with
/// its own movement (the ledger row under the record's id), is handed to the
/// interceptor (a failed hand-over is logged, the write stays).
class LocalMermaRepository final : public MermaRepository {
 public:
  LocalMermaRepository(std::shared_ptr<MermasDao> dao, std::shared_ptr<SyncInterceptor> interceptor)
      : dao_(std::move(dao)), interceptor_(std::move(interceptor)) {}

  Task<std::string> createMerma(StockEntityType entityType, std::string entityId, MermaReason reason, double quantity,
                                std::string userId, std::optional<std::string> description,
                                std::optional<std::string> workingTurnId) override;
  Task<CommandResult> update(Merma record, std::string reason) override;
  Task<CommandResult> deleteById(std::string id, std::string reason) override;

  Task<std::vector<Merma>> getAll() override;
  Stream<std::vector<Merma>> watchAllMermas(MermaFilter filter) override;

 private:
  std::shared_ptr<MermasDao> dao_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
