// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/returns_dao.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The returns of completed sales: units back to stock and a prorated refund.
class ReturnRepository {
 public:
  virtual ~ReturnRepository() = default;

  /// Records the return and answers its id. Hands nothing over: the returns
  /// dialog does once it succeeded. `attemptId` names one return the user
  /// asked for: asked again under the same id after a failure whose outcome
  /// is unknown (a time-out), it is recorded at most once. In client mode it
  /// is the command's id, so the server answers a repeat with the return it
  /// recorded first; none: a new id of its own.
  virtual Task<std::string> createReturn(std::string saleId, std::vector<ReturnItemInput> items, ReturnReason reason,
                                         std::optional<std::string> notes, std::string userId,
                                         std::optional<std::string> attemptId = std::nullopt) = 0;
  /// Undoes and deletes a return; administrators only. The reason is the
  /// justification the server asks of a protected delete in client mode;
  /// this device's own audit entry of a delete has none.
  virtual Task<CommandResult> deleteById(std::string id, std::optional<std::string> reason = std::nullopt) = 0;
  /// Every return, newest first.
  virtual Task<std::vector<SaleReturn>> getAll() = 0;
  virtual Task<std::optional<SaleReturn>> getById(std::string id) = 0;
  virtual Stream<std::vector<SaleReturn>> watchAllReturns(ReturnFilter filter) = 0;
  virtual Stream<ReturnsSummary> watchReturnsSummary(std::optional<DateTime> startDate,
                                                     std::optional<DateTime> endDate) = 0;
};

}  // namespace tarvex
