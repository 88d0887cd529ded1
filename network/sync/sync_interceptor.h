// SPDX-License-Identifier: MIT
#pragma once

// SyncInterceptor: where every local write that other terminals must see is
// handed over. A write job says what it stored (StoredChanges: each row's
// wire form with its audit entry, network/sync/stored_change.h) and goes
// through commitWithHandOver(): the process's interceptor gives those changes
// to the one journal inside the write's own transaction, so the rows, their
// audit entries and (on a server) their change-log rows commit together, and
// the change events leave only after that commit. A new table needs nothing
// of the interceptor: its writes return their rows.
//
// This class is the tests' behaviour: the changes go to recordInside(), which
// here does nothing, and only requireAdmin() checks. The sync layer derives
// from it to write the audit entries, log and broadcast the changes (server)
// or send them to the server as commands (client), reading the mode at each
// write. Tests use the recording interceptor of tests/support.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/database/app_database.h"
#include "data/enums/user_role.h"
#include "network/sync/stored_change.h"

namespace tarvex {

class SyncInterceptor {
 public:
  /// Gives the signed-in user's role, or none while nobody is signed in.
  using SignedInRole = std::function<std::optional<UserRole>()>;

  explicit SyncInterceptor(SignedInRole signedInRole) : signedInRole_(std::move(signedInRole)) {}
  virtual ~SyncInterceptor() = default;
  SyncInterceptor(const SyncInterceptor&) = delete;
  SyncInterceptor& operator=(const SyncInterceptor&) = delete;

  /// Returns when the signed-in user is an administrator.
  /// @throw Refusal protectedRecordsAdminOnly
  void requireAdmin() const;

  /// A local write that says what it stored: `write` runs, `stored` gives
  /// the changes of its result in the same job, and the journal records them
  /// there (HandOverJournal::record): the rows, their audit entries and their
  /// change-log rows commit together and a failure (HandOverFailed) rolls the
  /// write back. A client device's changes go as commands after the commit;
  /// with `loggedAs` a failed command is logged as "<loggedAs> hand-over
  /// failed: …" and the write's result given, else it is raised.
  template <class R>
  Task<R> commitWithHandOver(AppDatabase& database, TableSet writes, std::function<R(DatabaseSession&)> write,
                             std::function<StoredChanges(const R&)> stored,
                             std::optional<std::string> loggedAs = std::nullopt) {
    auto result = std::make_shared<std::optional<R>>();
    auto job = commitChanges(
        database, std::move(writes),
        [result, write = std::move(write), stored = std::move(stored)](DatabaseSession& s) {
          result->emplace(write(s));
          return stored(**result);
        },
        std::move(loggedAs));
    co_await std::move(job);
    co_return std::move(**result);
  }

 protected:
  /// The job of a write that says what it stored, in one transaction with
  /// recordInside() of its changes. `loggedAs` as in commitWithHandOver.
  virtual Task<void> commitChanges(AppDatabase& database, TableSet writes,
                                   std::function<StoredChanges(DatabaseSession&)> job,
                                   std::optional<std::string> loggedAs);
  /// What the journal does with a write's changes inside its transaction; a
  /// failure rolls the write back. Here nothing.
  virtual void recordInside(DatabaseSession& session, const StoredChanges& changes);

  /// The write job `job` in one transaction, `record` of its changes in it;
  /// a failure of `record` is raised as HandOverFailed.
  static Task<void> commitRecorded(AppDatabase& database, TableSet writes,
                                   std::function<StoredChanges(DatabaseSession&)> job,
                                   std::function<void(DatabaseSession&, const StoredChanges&)> record);

 private:
  SignedInRole signedInRole_;
};

/// The one interceptor of the process, for its whole life; it reads the mode
/// at each write, so it does not change with it. Its role source is the
/// sign-in state (authProvider). Built in network/providers
/// (SyncWriteInterceptor).
extern const Provider<std::shared_ptr<SyncInterceptor>> syncInterceptorProvider;

}  // namespace tarvex
