// SPDX-License-Identifier: MIT
#include "data/database/table_updates.h"

#include <exception>
#include <vector>

#include "core/async/spawn.h"

namespace tarvex {

// Delivers announced table changes to registered listeners. listen() and listenToRows() store an
// entry under a fresh id and hand back a Registration that erases it when reset or destroyed.
// Announcements pass through announceTo(), which works out the watched tables for each entry and
// calls it on the spot. Registrations and announcers hold the listener store weakly, so they can
// outlive the hub, while a running announcement holds it strongly.
TableUpdates::Registration& TableUpdates::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    // Drops the old registration first; overwriting hub_ and id_ without this would leave its
    // entry in the store with nothing left to erase it.
    reset();
    hub_ = std::move(other.hub_);
    other.hub_.reset();
    id_ = other.id_;
  }
  return *this;
}

void TableUpdates::Registration::reset() noexcept {
  if (auto hub = hub_.lock()) hub->entries.erase(id_);
  hub_.reset();
}

TableUpdates::Registration TableUpdates::listen(TableSet tables, Listener listener) {
  const std::uint64_t id = listeners_->nextId++;
  listeners_->entries.emplace(id, Entry{std::move(tables), std::move(listener), {}});
  return Registration(listeners_, id);
}

TableUpdates::Registration TableUpdates::listenToRows(TableSet tables, RowListener listener) {
  const std::uint64_t id = listeners_->nextId++;
  listeners_->entries.emplace(id, Entry{std::move(tables), {}, std::move(listener)});
  return Registration(listeners_, id);
}

void TableUpdates::announce(const TableSet& changed, const RowWrites& rows) {
  const std::shared_ptr<Listeners> keep = listeners_;  // a listener may destroy this hub
  announceTo(*keep, changed, rows);
}

TableUpdates::Announcer TableUpdates::announcer() const {
  return [weak = std::weak_ptr<Listeners>(listeners_)](const TableSet& changed, const RowWrites& rows) {
    if (auto listeners = weak.lock()) announceTo(*listeners, changed, rows);
  };
}

void TableUpdates::announceTo(Listeners& listeners, const TableSet& changed, const RowWrites& rows) {
  if (changed.empty() && rows.empty()) return;
  // A listener may register or drop listeners: walk a snapshot of the ids.
  std::vector<std::uint64_t> ids;
  ids.reserve(listeners.entries.size());
  for (const auto& [id, entry] : listeners.entries) ids.push_back(id);
  for (std::uint64_t id : ids) {
    // A listener dropped by an earlier call in this round is skipped here, and one registered
    // meanwhile has no id in the snapshot, so it first hears a later announcement.
    auto it = listeners.entries.find(id);
    if (it == listeners.entries.end()) continue;
    TableSet hit;
    for (const std::string& table : changed) {
      if (it->second.tables.contains(table)) hit.insert(table);
    }
    // A row listener hears rows of its tables that a job wrote without declaring them.
    bool rowsHit = false;
    if (it->second.rowListener && !rows.empty()) {
      for (const std::string& table : it->second.tables) rowsHit = rowsHit || rows.touches(table);
    }
    if (hit.empty() && !rowsHit) continue;
    // The entry may go away inside the call.
    if (it->second.rowListener) {
      // The copy keeps the callable alive if the call drops its own registration, which erases the
      // entry `it` points to.
      RowListener listener = it->second.rowListener;
      try {
        listener(hit, rows);
      } catch (...) {
        reportUncaughtError(std::current_exception());
      }
      continue;
    }
    Listener listener = it->second.listener;
    try {
      listener(hit);
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
  }
}

}  // namespace tarvex
