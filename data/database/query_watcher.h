// SPDX-License-Identifier: MIT
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "core/async/main_context.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/database/app_database.h"
#include "data/database/table_updates.h"

namespace tarvex {

/// @brief A query that re-runs after every committed write to a table it reads.
///
/// Runs the query on the database worker at once, hands the result to
/// `onResult` on the main loop, and runs it again after each committed write
/// to one of `reads`. Writes that arrive together (in one main-loop turn, or
/// while a run is in flight) cause one run. Destroying the watcher stops it;
/// a run in flight then delivers nothing. Main thread only; must not outlive
/// its database.
///
/// A row-following query (RowQuery) is also given the rows written since its
/// last run: RowWrites::everything() on the first run and after a failed one.
template <class T>
class QueryWatcher {
 public:
  using Query = std::function<T(DatabaseSession&)>;
  using RowQuery = std::function<T(DatabaseSession&, const RowWrites& since)>;

  QueryWatcher(AppDatabase& database, TableSet reads, Query query, std::function<void(const T&)> onResult,
               std::function<void(std::exception_ptr)> onError = {})
      : state_(std::make_shared<State>()) {
    state_->query = [query = std::move(query)](DatabaseSession& session, const RowWrites&) { return query(session); };
    std::weak_ptr<State> weak = state_;
    start(database, database.tableUpdates().listen(std::move(reads), [weak](const TableSet&) {
      if (auto state = weak.lock()) {
        state->dirty = true;
        schedule(state);
      }
    }), std::move(onResult), std::move(onError));
  }

  QueryWatcher(AppDatabase& database, TableSet reads, RowQuery query, std::function<void(const T&)> onResult,
               std::function<void(std::exception_ptr)> onError = {})
      : state_(std::make_shared<State>()) {
    state_->query = std::move(query);
    state_->pending = RowWrites::everything();
    std::weak_ptr<State> weak = state_;
    start(database, database.tableUpdates().listenToRows(std::move(reads), [weak](const TableSet&, const RowWrites& rows) {
      if (auto state = weak.lock()) {
        state->pending.merge(rows);
        state->dirty = true;
        schedule(state);
      }
    }), std::move(onResult), std::move(onError));
  }

  ~QueryWatcher() {
    state_->alive = false;
    state_->registration.reset();
  }

  QueryWatcher(const QueryWatcher&) = delete;
  QueryWatcher& operator=(const QueryWatcher&) = delete;

 private:
  struct State {
    AppDatabase* database = nullptr;
    RowQuery query;
    RowWrites pending;  // for a row-following query: written since the last run
    std::function<void(const T&)> onResult;
    std::function<void(std::exception_ptr)> onError;
    TableUpdates::Registration registration;
    bool alive = true;
    bool dirty = false;      // a write (or the start) is waiting for a run
    bool scheduled = false;  // a run is posted to the main loop
    bool running = false;    // a run is on the worker
  };

  void start(AppDatabase& database, TableUpdates::Registration registration, std::function<void(const T&)> onResult,
             std::function<void(std::exception_ptr)> onError) {
    state_->database = &database;
    state_->onResult = std::move(onResult);
    state_->onError = std::move(onError);
    state_->registration = std::move(registration);
    state_->dirty = true;
    schedule(state_);
  }

  static void schedule(const std::shared_ptr<State>& state) {
    if (!state->alive || state->scheduled || state->running) return;
    state->scheduled = true;
    std::weak_ptr<State> weak = state;
    postToMain([weak] {
      auto s = weak.lock();
      if (!s || !s->alive) return;
      s->scheduled = false;
      if (!s->dirty || s->running) return;
      s->dirty = false;
      s->running = true;
      spawn(runOnce(std::move(s)));
    });
  }

  static Task<void> runOnce(std::shared_ptr<State> state) {
    std::optional<T> result;
    std::exception_ptr error;
    try {
      auto task = state->database->run(
          {}, [query = state->query, since = std::exchange(state->pending, {})](DatabaseSession& session) {
            return query(session, since);
          });
      result.emplace(co_await std::move(task));
    } catch (...) {
      error = std::current_exception();
    }
    state->running = false;
    // The rows that run was given are lost with it: the next run reads all.
    if (!result) state->pending = RowWrites::everything();
    if (!state->alive) co_return;
    if (result) {
      state->onResult(*result);
    } else if (state->onError) {
      state->onError(error);
    }
    if (state->alive && state->dirty) schedule(state);
  }

  std::shared_ptr<State> state_;
};

/// Where a watched query's failed run goes. Either way the watch goes on and
/// the next write runs the query again.
enum class WatchErrors {
  toListener,  ///< the listener's error callback (the uncaught-error handler without one)
  uncaught,    ///< the uncaught-error handler: the listener sees results only
};

/// @brief A watched query as a stream: each listener gets its own watcher,
/// which emits the current result at once and again after every committed
/// write to one of `reads`; cancelling the subscription stops it. This is the
/// form every `watch...` method of the data-access objects returns.
template <class T>
Stream<T> watchQuery(AppDatabase& database, TableSet reads, typename QueryWatcher<T>::Query query,
                     WatchErrors errors = WatchErrors::toListener) {
  return Stream<T>::fromSubscribe(
      [&database, reads = std::move(reads), query = std::move(query), errors](StreamListener<T> listener) {
        std::function<void(std::exception_ptr)> onError = listener.onError;
        if (errors == WatchErrors::uncaught) onError = [](std::exception_ptr error) { reportUncaughtError(error); };
        auto watcher = std::make_shared<QueryWatcher<T>>(database, reads, query, listener.onData, std::move(onError));
        return Subscription([watcher]() mutable { watcher.reset(); });
      },
      /*broadcast=*/true);
}

/// watchQuery of a row-following query: the query is given the rows written
/// since its last run (everything on the first), so that it can re-read only `makeQuery` makes each listener's own query, which may keep what it
/// has read (on the worker) between its runs.
template <class T>
Stream<T> watchRowChanges(AppDatabase& database, TableSet reads,
                          std::function<typename QueryWatcher<T>::RowQuery()> makeQuery) {
  return Stream<T>::fromSubscribe(
      [&database, reads = std::move(reads), makeQuery = std::move(makeQuery)](StreamListener<T> listener) {
        auto watcher =
            std::make_shared<QueryWatcher<T>>(database, reads, makeQuery(), listener.onData, listener.onError);
        return Subscription([watcher]() mutable { watcher.reset(); });
      },
      /*broadcast=*/true);
}

/// A raw query watched over the tables it declares.
inline Stream<std::vector<sqlite::QueryRow>> watchCustomSelect(AppDatabase& database, std::string sql,
                                                               std::vector<sqlite::SqlValue> args, TableSet reads) {
  return watchQuery<std::vector<sqlite::QueryRow>>(
      database, std::move(reads),
      [sql = std::move(sql), args = std::move(args)](DatabaseSession& session) { return session.select(sql, args); });
}

}  // namespace tarvex
