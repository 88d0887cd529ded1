// SPDX-License-Identifier: MIT
#include "data/database/table_updates.h"

#include <vector>

namespace tarvex {

TableUpdates::Registration& TableUpdates::Registration::operator=(Registration&& other) noexcept {
  if (this != &other) {
    reset();
    hub_ = std::exchange(other.hub_, nullptr);
    id_ = other.id_;
  }
  return *this;
}

void TableUpdates::Registration::reset() noexcept {
  if (hub_ != nullptr) {
    hub_->entries_.erase(id_);
    hub_ = nullptr;
  }
}

TableUpdates::Registration TableUpdates::listen(TableSet tables, Listener listener) {
  const std::uint64_t id = nextId_++;
  entries_.emplace(id, Entry{std::move(tables), std::move(listener)});
  return Registration(this, id);
}

void TableUpdates::announce(const TableSet& changed) {
  if (changed.empty()) return;
  // A listener may register or drop listeners: walk a snapshot of the ids.
  std::vector<std::uint64_t> ids;
  ids.reserve(entries_.size());
  for (const auto& [id, entry] : entries_) ids.push_back(id);
  for (std::uint64_t id : ids) {
    auto it = entries_.find(id);
    if (it == entries_.end()) continue;
    TableSet hit;
    for (const std::string& table : changed) {
      if (it->second.tables.contains(table)) hit.insert(table);
    }
    if (!hit.empty()) {
      Listener listener = it->second.listener;  // the entry may go away inside the call
      listener(hit);
    }
  }
}

}  // namespace tarvex
