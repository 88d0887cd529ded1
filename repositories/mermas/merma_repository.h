// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/mermas_dao.h"
#include "data/enums/merma_reason.h"
#include "data/enums/stock_entity_type.h"
#include "data/tables/mermas.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The waste records: stock of a product or an ingredient lost for a reason.
/// Recording one lowers the stock and leaves its "out" movement in the ledger;
/// editing one (administrators only, with a reason) moves the stock back and
/// again; deleting one (administrators only, with a reason) gives it back.
class MermaRepository {
 public:
  virtual ~MermaRepository() = default;

  /// Records the waste; its id.
  virtual Task<std::string> createMerma(StockEntityType entityType, std::string entityId, MermaReason reason,
                                        double quantity, std::string userId, std::optional<std::string> description,
                                        std::optional<std::string> workingTurnId) = 0;
  /// Rewrites the record with the id of `record` from its entity, reason,
  /// quantity and description; `reason` says why it is edited.
  /// @throw Refusal protectedRecordsAdminOnly,
  ///        then the refusal "Motivo obligatorio" for a blank reason
  virtual Task<CommandResult> update(Merma record, std::string reason) = 0;
  /// Gives the record's quantity back to its item and deletes the record and
  /// its movement; `reason` says why.
  /// @throw Refusal protectedRecordsAdminOnly,
  ///        then the refusal "Motivo obligatorio" for a blank reason
  virtual Task<CommandResult> deleteById(std::string id, std::string reason) = 0;

  /// Every record, newest first, then by id descending.
  virtual Task<std::vector<Merma>> getAll() = 0;
  /// The records that pass the filter, newest first.
  virtual Stream<std::vector<Merma>> watchAllMermas(MermaFilter filter) = 0;
};

}  // namespace tarvex
