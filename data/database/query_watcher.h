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
template <class T>
class QueryWatcher {
 public:
  using Query = std::function<T(DatabaseSession&)>;

  QueryWatcher(AppDatabase& database, TableSet reads, Query query, std::function<void(const T&)> onResult,
               std::function<void(std::exception_ptr)> onError = {})
      : state_(std::make_shared<State>()) {
    state_->database = &database;
    state_->query = std::move(query);
    state_->onResult = std::move(onResult);
    state_->onError = std::move(onError);
    std::weak_ptr<State> weak = state_;
    state_->registration = database.tableUpdates().listen(std::move(reads), [weak](const TableSet&) {
      if (auto state = weak.lock()) {
        state->dirty = true;
        schedule(state);
      }
    });
    state_->dirty = true;
    schedule(state_);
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
    Query query;
    std::function<void(const T&)> onResult;
    std::function<void(std::exception_ptr)> onError;
    TableUpdates::Registration registration;
    bool alive = true;
    bool dirty = false;      // a write (or the start) is waiting for a run
    bool scheduled = false;  // a run is posted to the main loop
    bool running = false;    // a run is on the worker
  };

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
      auto task = state->database->run({}, state->query);
      result.emplace(co_await std::move(task));
    } catch (...) {
      error = std::current_exception();
    }
    state->running = false;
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

/// A raw query watched over the tables it declares.
inline Stream<std::vector<sqlite::QueryRow>> watchCustomSelect(AppDatabase& database, std::string sql,
                                                               std::vector<sqlite::SqlValue> args, TableSet reads) {
  return watchQuery<std::vector<sqlite::QueryRow>>(
      database, std::move(reads),
      [sql = std::move(sql), args = std::move(args)](DatabaseSession& session) { return session.select(sql, args); });
}

}  // namespace tarvex
