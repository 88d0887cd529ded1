// SPDX-License-Identifier: MIT
#include "network/sync/sync_interceptor.h"

#include "core/l10n/refusal.h"
#include "network/sync/hand_over_journal.h"

namespace tarvex {

// Runs a write job and the recording of its changes in one database transaction. commitChanges
// passes the virtual recordInside as the record step, and commitRecorded calls the job first, then
// that step with the changes the job returned. An exception from the record step comes out as
// HandOverFailed, while one from the job keeps its own type, because the job runs outside the try
// block. requireAdmin refuses when there is no role source or no role, since an empty optional
// never equals admin.
void SyncInterceptor::requireAdmin() const {
  std::optional<UserRole> role = signedInRole_ ? signedInRole_() : std::nullopt;
  if (role != UserRole::admin) throw Refusal(RefusalKind::protectedRecordsAdminOnly);
}

Task<void> SyncInterceptor::commitChanges(AppDatabase& database, TableSet writes,
                                          std::function<StoredChanges(DatabaseSession&)> job,
                                          std::optional<std::string>) {
  auto recorded = commitRecorded(database, std::move(writes), std::move(job),
                                 [this](DatabaseSession& session, const StoredChanges& changes) {
                                   // The callback holds this, so the interceptor must outlive the
                                   // transaction.
                                   recordInside(session, changes);
                                 });
  co_await std::move(recorded);
}

void SyncInterceptor::recordInside(DatabaseSession&, const StoredChanges&) {}

Task<void> SyncInterceptor::commitRecorded(AppDatabase& database, TableSet writes,
                                           std::function<StoredChanges(DatabaseSession&)> job,
                                           std::function<void(DatabaseSession&, const StoredChanges&)> record) {
  auto running = database.runInTransaction(
      std::move(writes), [job = std::move(job), record = std::move(record)](DatabaseSession& session) {
        const StoredChanges changes = job(session);
        try {
          record(session, changes);
        } catch (const std::exception& e) {
          throw HandOverFailed(e.what());
        } catch (...) {
          throw HandOverFailed("the hand-over failed");
        }
      });
  co_await std::move(running);
}

}  // namespace tarvex
