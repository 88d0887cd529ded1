// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tarvex {

/// SQL table names.
using TableSet = std::set<std::string, std::less<>>;

/// @brief Tells watchers which tables a committed write changed. Main thread only.
///
/// The database announces a write after it has committed: at once for a write
/// outside a transaction, at the outermost commit for writes inside one, never
/// for a rolled-back one. A listener is called with the announced tables that
/// it watches, during announce().
class TableUpdates {
 public:
  using Listener = std::function<void(const TableSet& changed)>;

  /// @brief Keeps a listener registered for as long as it lives.
  class Registration {
   public:
    Registration() = default;
    Registration(TableUpdates* hub, std::uint64_t id) : hub_(hub), id_(id) {}
    Registration(Registration&& other) noexcept : hub_(std::exchange(other.hub_, nullptr)), id_(other.id_) {}
    Registration& operator=(Registration&& other) noexcept;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() { reset(); }
    void reset() noexcept;

   private:
    TableUpdates* hub_ = nullptr;
    std::uint64_t id_ = 0;
  };

  TableUpdates() = default;
  TableUpdates(const TableUpdates&) = delete;
  TableUpdates& operator=(const TableUpdates&) = delete;

  /// Listens to writes of any of `tables`.
  [[nodiscard]] Registration listen(TableSet tables, Listener listener);
  void announce(const TableSet& changed);

 private:
  struct Entry {
    TableSet tables;
    Listener listener;
  };
  std::map<std::uint64_t, Entry> entries_;
  std::uint64_t nextId_ = 1;
};

}  // namespace tarvex
