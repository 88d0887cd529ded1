// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>

#include "data/session/row_writes.h"
#include "data/session/table_set.h"

namespace tarvex {

/// @brief Tells watchers which tables a committed write changed, and which of
/// their rows. Main thread only.
///
/// The database announces a job's writes once the job has committed, whether
/// or not its caller still waits for the result; a rolled-back job announces
/// nothing. A listener is called with the announced tables that it watches,
/// during announce(); a row listener also with the rows written, and also when
/// only the rows name one of its tables. A listener that throws does not stop
/// the others: its error goes to the uncaught-error handler.
class TableUpdates {
 public:
  using Listener = std::function<void(const TableSet& changed)>;
  using RowListener = std::function<void(const TableSet& changed, const RowWrites& rows)>;

 private:
  struct Entry {
    TableSet tables;
    Listener listener;
    RowListener rowListener;  // set instead of `listener` for a row listener
  };
  struct Listeners {
    std::map<std::uint64_t, Entry> entries;
    std::uint64_t nextId = 1;
  };

 public:
  /// @brief Keeps a listener registered for as long as it lives; may outlive the hub.
  class Registration {
   public:
    Registration() = default;
    Registration(std::weak_ptr<Listeners> hub, std::uint64_t id) : hub_(std::move(hub)), id_(id) {}
    Registration(Registration&& other) noexcept : hub_(std::move(other.hub_)), id_(other.id_) { other.hub_.reset(); }
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { reset(); }
    void reset() noexcept;

   private:
    std::weak_ptr<Listeners> hub_;
    std::uint64_t id_ = 0;
  };

  /// Announces to the hub while it lives, and does nothing afterwards: for
  /// announcements that arrive after their database has gone.
  using Announcer = std::function<void(const TableSet& changed, const RowWrites& rows)>;

  TableUpdates() = default;
  TableUpdates(const TableUpdates&) = delete;
  TableUpdates& operator=(const TableUpdates&) = delete;

  /// Listens to writes of any of `tables`.
  [[nodiscard]] Registration listen(TableSet tables, Listener listener);
  /// Listens to writes of any of `tables`, with the rows written.
  [[nodiscard]] Registration listenToRows(TableSet tables, RowListener listener);
  void announce(const TableSet& changed, const RowWrites& rows = {});
  Announcer announcer() const;

 private:
  static void announceTo(Listeners& listeners, const TableSet& changed, const RowWrites& rows);

  std::shared_ptr<Listeners> listeners_ = std::make_shared<Listeners>();
};

}  // namespace tarvex
