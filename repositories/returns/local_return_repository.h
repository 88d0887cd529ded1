// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "network/sync/sync_interceptor.h"
#include "repositories/returns/return_repository.h"

namespace tarvex {

/// The returns on this device's own database. Only the delete hands its
/// change to the interceptor, after it has committed.
class LocalReturnRepository final : public ReturnRepository {
 public:
  LocalReturnRepository(std::shared_ptr<ReturnsDao> returns, std::shared_ptr<SyncInterceptor> interceptor)
      : returns_(std::move(returns)), interceptor_(std::move(interceptor)) {}

  /// A local write ends in a known outcome: `attemptId` is not needed.
  Task<std::string> createReturn(std::string saleId, std::vector<ReturnItemInput> items, ReturnReason reason,
                                 std::optional<std::string> notes, std::string userId,
                                 std::optional<std::string> attemptId = std::nullopt) override;
  /// @throw Refusal protectedRecordsAdminOnly
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override;
  Task<std::vector<SaleReturn>> getAll() override;
  Task<std::optional<SaleReturn>> getById(std::string id) override;
  Stream<std::vector<SaleReturn>> watchAllReturns(ReturnFilter filter) override;
  Stream<ReturnsSummary> watchReturnsSummary(std::optional<DateTime> startDate,
                                             std::optional<DateTime> endDate) override;

 private:
  std::shared_ptr<ReturnsDao> returns_;
  std::shared_ptr<SyncInterceptor> interceptor_;
};

}  // namespace tarvex
