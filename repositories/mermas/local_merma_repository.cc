// SPDX-License-Identifier: MIT
#include "repositories/mermas/local_merma_repository.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "core/async/cancellation.h"
#include "repositories/frame/hand_over.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
Task<std::string> LocalMermaRepository::createMerma(StockEntityType entityType, std::string entityId,
                                                    MermaReason reason, double quantity, std::string userId,
                                                    std::optional<std::string> description,
                                                    std::optional<std::string> workingTurnId) {
  std::string id = co_await dao_->createMerma(entityType, std::move(entityId), reason, quantity, std::move(userId),
                                              std::move(description), std::move(workingTurnId));
  if (std::optional<MermaWithMovement> stored = co_await dao_->getMermaWithMovement(id)) {
    co_await handOverLogged(interceptor_->syncMerma(std::move(stored->record), std::move(stored->movement)),
                            std::string("LocalMermaRepository: ") + "new waste record");
  }
  co_return id;
}

Task<CommandResult> LocalMermaRepository::update(Merma record, std::string reason) {
  interceptor_->requireAdmin();
  reason = requiredReason(reason);
  // The record as it stood comes from the edit's own transaction.
  Merma before = co_await dao_->updateMerma(record.id, record.entityType, record.entityId, record.reason,
                                            record.quantity, record.description);
  if (std::optional<MermaWithMovement> stored = co_await dao_->getMermaWithMovement(record.id)) {
    co_await handOverLogged(interceptor_->syncMermaUpdate(std::move(before), std::move(reason),
                                                          std::move(stored->record), std::move(stored->movement)),
                            std::string("LocalMermaRepository: ") + "waste record edit");
  }
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalMermaRepository::deleteById(std::string) {
  interceptor_->requireAdmin();
  throw Refusal(RefusalKind::reasonRequired);
  co_return CommandResult{};  // never reached: makes this a coroutine, so the refusal reaches the co_await
}

Task<std::vector<Merma>> LocalMermaRepository::getAll() { return dao_->getAllMermas(); }

Stream<std::vector<Merma>> LocalMermaRepository::watchAllMermas(MermaFilter filter) {
  return dao_->watchAllMermas(std::move(filter));
}

}  // namespace tarvex
