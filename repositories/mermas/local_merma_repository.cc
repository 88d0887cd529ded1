// SPDX-License-Identifier: MIT
#include "repositories/mermas/local_merma_repository.h"

#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "network/providers/stored_rows.h"
#include "repositories/frame/local_writes.h"
#include "repositories/frame/required_reason.h"

namespace tarvex {
// Writes waste records to the device's database and turns each committed write into changes for
// the interceptor. A write is given as two functions: the first works in the database session and
// returns what it found or stored, the second builds the StoredChanges from that result. Edits and
// deletions check the administrator right and the reason before any of this, so a refusal leaves
// the database untouched. Reads go straight to the DAO.
Task<std::string> LocalMermaRepository::createMerma(StockEntityType entityType, std::string entityId,
                                                    MermaReason reason, double quantity, std::string userId,
                                                    std::optional<std::string> description,
                                                    std::optional<std::string> workingTurnId) {
  // The coroutine's own copy keeps the interceptor alive until the write is done, even if the
  // repository is released meanwhile.
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = commitLocalWrite<std::optional<MermaWithMovement>>(
      interceptor, dao_->attachedDatabase(),
      [=](DatabaseSession& session) {
        const std::string id = MermasDao::createMermaOn(session, entityType, entityId, reason, quantity, userId,
                                                        description, workingTurnId);
        // Read back in the same session, so that the record and its movement are handed over as
        // this write left them.
        return MermasDao::getMermaWithMovementOn(session, id);
      },
      [](const std::optional<MermaWithMovement>& stored) {
        return stored ? stored_rows::newMerma(stored->record, stored->movement) : StoredChanges{};
      },
      "New waste record");
  const std::optional<MermaWithMovement> stored = co_await std::move(writing);
  // If the new record could not be read back, the id is empty and the hand-over above carried no
  // changes.
  co_return stored ? stored->record.id : std::string();
}

Task<CommandResult> LocalMermaRepository::update(Merma record, std::string reason) {
  interceptor_->requireAdmin();
  // From here on the value returned by requiredReason is used, and it is what the hand-over
  // carries.
  reason = requiredReason(reason);
  struct Edited {
    Merma before;
    std::optional<MermaWithMovement> stored;
  };
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  // The record as it stood comes from the edit's own transaction.
  auto writing = commitLocalWrite<Edited>(
      interceptor, dao_->attachedDatabase(),
      [record](DatabaseSession& session) {
        // This call returns the record as it was before the edit, so the stored version has to be
        // read after it.
        Merma before = MermasDao::updateMermaOn(session, record.id, record.entityType, record.entityId, record.reason,
                                                record.quantity, record.description);
        return Edited{.before = std::move(before), .stored = MermasDao::getMermaWithMovementOn(session, record.id)};
      },
      [reason](const Edited& edited) {
        // The hand-over needs both versions of the record along with the new movement; without a
        // stored row it is empty.
        return edited.stored ? stored_rows::editedMerma(edited.before, reason, edited.stored->record,
                                                        edited.stored->movement)
                             : StoredChanges{};
      },
      "Waste record edit");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<CommandResult> LocalMermaRepository::deleteById(std::string id, std::string reason) {
  interceptor_->requireAdmin();
  reason = requiredReason(reason);
  std::shared_ptr<SyncInterceptor> interceptor = interceptor_;
  auto writing = interceptor->commitWithHandOver<std::optional<Merma>>(
      dao_->attachedDatabase(), {},
      [id](DatabaseSession& session) -> std::optional<Merma> {
        // The record is read before it is deleted, because the hand-over describes it from its
        // contents. An id that is not stored deletes nothing and hands over nothing, and the
        // caller still gets success.
        std::optional<Merma> stored = MermasDao::selectMerma(session, id);
        if (stored) MermasDao::deleteMermaOn(session, id);
        return stored;
      },
      [reason](const std::optional<Merma>& deleted) {
        return deleted ? StoredChanges{stored_rows::deletedMerma(*deleted, reason)} : StoredChanges{};
      },
      std::string("LocalMermaRepository: ") + "waste record deletion");
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

Task<std::vector<Merma>> LocalMermaRepository::getAll() { return dao_->getAllMermas(); }

Stream<std::vector<Merma>> LocalMermaRepository::watchAllMermas(MermaFilter filter) {
  return dao_->watchAllMermas(std::move(filter));
}

}  // namespace tarvex
