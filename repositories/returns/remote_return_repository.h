// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/base_remote_repository.h"
#include "repositories/returns/return_repository.h"

namespace tarvex {

/// The returns of a client terminal, held by the server: the custom action
/// "createReturn" on "return" (the restock and the refund are the server's
/// work), a protected delete, and the server's queries of returns.
class RemoteReturnRepository final : public ReturnRepository, private BaseRemoteRepository<SaleReturn> {
 public:
  explicit RemoteReturnRepository(RemoteRepositoryParts parts) : BaseRemoteRepository(std::move(parts), "return") {}

  /// The command's id is `attemptId` when given: a second call under the
  /// same id after a time-out sends the same command again (the gateway may
  /// have resent it already), and the server's receipt answers it with the
  /// return it recorded the first time.
  /// @throw std::runtime_error with the server's message ("createReturn
  ///   failed" without one) unless the result succeeded with the return's id.
  Task<std::string> createReturn(std::string saleId, std::vector<ReturnItemInput> items, ReturnReason reason,
                                 std::optional<std::string> notes, std::string userId,
                                 std::optional<std::string> attemptId = std::nullopt) override;
  /// A protected delete: the server asks for an administrator and a reason.
  /// The result is answered as it comes.
  Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason) override {
    return remove(std::move(id), std::move(reason));
  }
  Task<std::vector<SaleReturn>> getAll() override { return BaseRemoteRepository::getAll(); }
  Task<std::optional<SaleReturn>> getById(std::string id) override {
    return BaseRemoteRepository::getById(std::move(id));
  }
  Stream<std::vector<SaleReturn>> watchAllReturns(ReturnFilter filter) override;
  /// From the result's first row (none: an empty summary); a reason no
  /// member has counts as "other".
  Stream<ReturnsSummary> watchReturnsSummary(std::optional<DateTime> startDate,
                                             std::optional<DateTime> endDate) override;
};

/// The data of the "createReturn" action; "notes" only when given.
Json returnCommandData(const std::string& saleId, const std::vector<ReturnItemInput>& items, ReturnReason reason,
                       const std::optional<std::string>& notes, const std::string& userId);
/// The summary in the result's first row, or the empty summary without one.
/// @throw std::invalid_argument for a value of the wrong JSON kind.
ReturnsSummary returnsSummaryFromRows(const QueryRows& rows);

}  // namespace tarvex
