// SPDX-License-Identifier: MIT
#pragma once
// The one shell of a local repository's write: the write as one transaction
// job that says what it stored (SyncInterceptor::commitWithHandOver). With
// the process's interceptor the journal records those changes inside the
// write's transaction, so the rows, their audit entries and (on a server)
// their change-log rows commit together and a failed record fails the write.
// What a write stored is plain data (StoredChanges), built from the rows its
// job read back (network/providers/stored_rows.h).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/async/task.h"
#include "data/daos/dao_rows.h"
#include "data/database/app_database.h"
#include "data/tables/table_info.h"
#include "network/sync/command_result.h"
#include "network/sync/stored_change.h"
#include "network/sync/sync_interceptor.h"

namespace tarvex {

/// The values of every field of `row` but its creation time, which is the
/// column's default on insert and the stored one on update.
template <class Companion, class Row>
Companion fieldsBesideCreation(const Row& row) {
  Companion values = Companion::of(row);
  values.createdAt = {};
  return values;
}

/// fieldsBesideCreation without the update time either.
template <class Companion, class Row>
Companion fieldsBesideTimes(const Row& row) {
  Companion values = fieldsBesideCreation<Companion>(row);
  values.updatedAt = {};
  return values;
}

/// The answer of a local create once it is written: success with the id.
inline Task<CommandResult> localSuccessWithId(Task<std::string> creating) {
  co_return CommandResult::localSuccess(co_await std::move(creating));
}

/// The answer of any other local write once it is written: success, no id.
template <class T>
Task<CommandResult> localSuccessAfter(Task<T> writing) {
  co_await std::move(writing);
  co_return CommandResult::localSuccess();
}

/// `write` as one transaction job that says what it stored: `stored` gives
/// the changes of its result in the same job, which the journal records there
/// (SyncInterceptor::commitWithHandOver); `what` names the write in the log
/// line of a client's command that failed after the commit. The write's result.
/// `writes`: tables the write changes that its steps do not note themselves.
template <class R>
Task<R> commitLocalWrite(std::shared_ptr<SyncInterceptor> interceptor, AppDatabase& database,
                         std::function<R(DatabaseSession&)> write, std::function<StoredChanges(const R&)> stored,
                         std::string what, TableSet writes = {}) {
  auto writing = interceptor->template commitWithHandOver<R>(database, std::move(writes), std::move(write),
                                                             std::move(stored), std::move(what));
  co_return co_await std::move(writing);
}

/// The create, update, upsert and delete shells over one generated table
/// (CurrenciesTable, TaxesTable, ...): each writes the row, reads back what
/// it stored and gives the journal its change in the same job. One per local
/// repository.
template <class Table>
class LocalTableWrites {
 public:
  using Row = typename Table::Row;
  using Companion = typename Table::Companion;
  /// What a write of the stored row stored.
  using RowChanges = std::function<StoredChanges(const Row&)>;

  /// `what` prefixes the log lines of failed hand-overs ("Currency").
  LocalTableWrites(AppDatabase& database, std::shared_ptr<SyncInterceptor> interceptor, std::string what)
      : database_(&database), info_(&database.table<Table>().info()), interceptor_(std::move(interceptor)),
        what_(std::move(what)) {}

  SyncInterceptor& interceptor() const { return *interceptor_; }

  /// Inserts the row under its id, else under a new one; the stored row's
  /// changes go to the journal. Its id.
  Task<std::string> create(Companion values, RowChanges stored) const {
    if (!values.id.present()) values.id = database_->stamps().newId();
    const std::string id = values.id.value();
    auto writing = commitLocalWrite<std::optional<Row>>(
        interceptor_, *database_,
        [info = info_, values = std::move(values)](DatabaseSession& session) {
          insertOn(session, *info, values);
          return selectByIdOn<Row>(session, *info, values.id.value());
        },
        ofStored(std::move(stored)), what_ + " create");
    co_await std::move(writing);
    co_return id;
  }

  /// Writes the given columns over the row with the value set's id (checked
  /// as a whole row) and, when a row changed, journals the stored row. True
  /// when one changed.
  Task<bool> update(Companion values, const char* operation, RowChanges stored) const {
    auto writing = commitLocalWrite<std::optional<Row>>(
        interceptor_, *database_,
        [info = info_, values = std::move(values), operation](DatabaseSession& session) -> std::optional<Row> {
          if (!updateByIdOn(session, *info, values, operation)) return std::nullopt;
          return selectByIdOn<Row>(session, *info, values.id.value());
        },
        ofStored(std::move(stored)), what_ + " update");
    const std::optional<Row> row = co_await std::move(writing);
    co_return row.has_value();
  }

  /// Inserts the row when its id is new, else writes it over the stored one
  /// as update() does; journals the stored row.
  Task<void> upsert(Companion values, const char* operation, RowChanges stored) const {
    auto writing = commitLocalWrite<std::optional<Row>>(
        interceptor_, *database_,
        [info = info_, values = std::move(values), operation](DatabaseSession& session) {
          upsertByIdOn(session, *info, values, operation);
          return selectByIdOn<Row>(session, *info, values.id.value());
        },
        ofStored(std::move(stored)), what_ + " update");
    co_await std::move(writing);
  }

  /// Deletes the row with that id and, when one went, journals `deleted`;
  /// the rows deleted. `remove` replaces the plain delete where the table's
  /// DAO rules on it (a worker-side step of its own, which changes `writes`).
  Task<int> remove(std::string id, StoredChanges deleted,
                   std::function<int(DatabaseSession&, const std::string&)> remove = {}, TableSet writes = {}) const {
    auto writing = commitLocalWrite<int>(
        interceptor_, *database_,
        [info = info_, id, remove = std::move(remove)](DatabaseSession& session) {
          return remove ? remove(session, id) : deleteByIdOn(session, *info, id);
        },
        [deleted = std::move(deleted)](const int& count) { return count > 0 ? deleted : StoredChanges{}; },
        what_ + " delete", std::move(writes));
    co_return co_await std::move(writing);
  }

 private:
  static std::function<StoredChanges(const std::optional<Row>&)> ofStored(RowChanges stored) {
    return [stored = std::move(stored)](const std::optional<Row>& row) { return row ? stored(*row) : StoredChanges{}; };
  }

  AppDatabase* database_;
  const TableInfo* info_;
  std::shared_ptr<SyncInterceptor> interceptor_;
  std::string what_;
};

/// How a table whose rows travel whole says what its writes stored: the
/// stored row after a create (false) or an update (true), and its entity
/// type, whose delete names only the id (stored_rows::of, "currency").
template <class Row>
struct RowSync {
  StoredChange (*row)(const Row&, bool);
  const char* entityType;
};

/// LocalTableWrites whose changes are the table's RowSync; the overloads
/// with changes of their own stay for a write that stores otherwise.
template <class Table>
class SyncedTableWrites : public LocalTableWrites<Table> {
  using Base = LocalTableWrites<Table>;

 public:
  using typename Base::Companion;
  using typename Base::Row;
  using typename Base::RowChanges;
  using Base::create;
  using Base::remove;
  using Base::update;
  using Base::upsert;

  SyncedTableWrites(AppDatabase& database, std::shared_ptr<SyncInterceptor> interceptor, std::string what,
                    RowSync<Row> sync)
      : Base(database, std::move(interceptor), std::move(what)), sync_(sync) {}

  Task<std::string> create(Companion values) const { return Base::create(std::move(values), stored(false)); }
  Task<bool> update(Companion values, const char* operation) const {
    return Base::update(std::move(values), operation, stored(true));
  }
  Task<void> upsert(Companion values, const char* operation) const {
    return Base::upsert(std::move(values), operation, stored(true));
  }
  /// `remove` as in LocalTableWrites::remove.
  Task<int> remove(std::string id, std::function<int(DatabaseSession&, const std::string&)> remove = {}) const {
    StoredChanges deleted{storedDelete(sync_.entityType, id)};
    return Base::remove(std::move(id), std::move(deleted), std::move(remove));
  }

 private:
  RowChanges stored(bool isUpdate) const {
    return [row = sync_.row, isUpdate](const Row& stored) { return StoredChanges{row(stored, isUpdate)}; };
  }

  RowSync<Row> sync_;
};

}  // namespace tarvex
