// SPDX-License-Identifier: MIT
#include "network/sync/hand_over_journal.h"

#include <coroutine>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <utility>

#include "data/daos/audit_logs_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/sync_logs_dao.h"
#include "data/utils/optional_code.h"
#include "network/sync/audit_diff.h"

namespace tarvex {
namespace {

thread_local HandOverJournal* tCurrentJournal = nullptr;

// A coroutine that starts at once and keeps its frame after its end, so the
// caller can tell whether the task it awaits finished without waiting.
struct InlineRun {
  struct promise_type {
    std::exception_ptr error;
    InlineRun get_return_object() noexcept {
      return InlineRun{std::coroutine_handle<promise_type>::from_promise(*this)};
    }
    std::suspend_never initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }
  };
  std::coroutine_handle<promise_type> handle;
};

InlineRun runInline(Task<void> task) { co_await std::move(task); }

}  // namespace

HandOverJournal* HandOverJournal::current() noexcept { return tCurrentJournal; }

DatabaseSession& HandOverJournal::session() const {
  if (!session_) throw std::logic_error("the hand-over journal has no open transaction");
  return *session_;
}

std::optional<std::string> HandOverJournal::audit(AuditAction action, const std::string& entityType,
                                                  const std::optional<std::string>& entityId,
                                                  const std::optional<std::string>& details,
                                                  const std::optional<std::string>& reason) {
  if (!user_) return std::nullopt;
  return AuditLogsDao::logOn(session(), action, entityType, entityId, details, user_->id, user_->name, user_->role,
                             reason);
}

void HandOverJournal::logChange(const Operation& operation) {
  if (!logsChanges_) return;
  const std::string type(nameOf(operation.type));
  std::string payload = operation.data.value_or(Json::object()).dump();
  const std::int64_t seq =
      SyncLogsDao::appendOn(session(), type, operation.entityId, operation.entityType, type, payload);
  changes_.push_back({operation, seq, std::move(payload)});
}

std::optional<std::string> HandOverJournal::auditChange(const std::string& entityType,
                                                        const std::optional<std::string>& entityId,
                                                        const ChangeAudit& audit) {
  std::optional<std::string> details = audit.details;
  if (audit.oldValues) {
    const AuditDifference difference = AuditDiff::compute(*audit.oldValues, audit.newValues.value_or(Json::object()));
    if (difference.empty()) return std::nullopt;
    details = AuditDiff::encode(difference);
  }
  if (const std::optional<std::string> reason = normalizeOptionalCode(audit.reason)) {
    details = "Motivo: " + *reason + (details ? "\n" + *details : std::string());
  }
  std::optional<std::string> id = this->audit(audit.action, entityType, entityId, details, audit.reason);
  if (!id || !logsChanges_) return id;
  // On a server the entry itself travels first, as the other terminals' audit log has it.
  if (const std::optional<AuditLog> entry = selectByIdOn<AuditLog>(session(), auditLogsTableInfo(), *id))
    logChange(Operation::make(OperationType::create, "auditLog", entry->id, entry->toWire()));
  return id;
}

void HandOverJournal::record(DatabaseSession& session, const StoredChanges& changes) {
  session_ = &session;
  struct Closed {
    DatabaseSession*& session;
    ~Closed() { session = nullptr; }
  } closed{session_};
  for (const StoredChange& change : changes) {
    if (change.audit) auditChange(change.entityType, change.entityId, *change.audit);
    logChange(change.operation());
  }
}

void HandOverJournal::runInside(DatabaseSession& session, Task<void> handOver) {
  session_ = &session;
  HandOverJournal* outer = std::exchange(tCurrentJournal, this);
  InlineRun run = runInline(std::move(handOver));
  tCurrentJournal = outer;
  session_ = nullptr;
  if (!run.handle.done()) {
    // Its frame waits for a resumption that would come after the transaction
    // ended: there is no sound way on from here.
    std::fputs("A hand-over waited inside its write's transaction\n", stderr);
    std::abort();
  }
  std::exception_ptr error = run.handle.promise().error;
  run.handle.destroy();
  if (error) std::rethrow_exception(error);
}

}  // namespace tarvex
