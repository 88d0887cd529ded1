// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include <nlohmann/json.hpp>

#include "data/tables/users.h"
#include "data/tables/working_turns.h"

namespace tarvex {

/// @brief A working turn with the user who opened it, as the turn history lists it.
struct WorkingTurnWithUser {
  WorkingTurn workingTurn;
  User user;  ///< the opener

  /// "En curso" while open, else the whole hours and minutes the turn lasted.
  std::string duration() const;

  bool operator==(const WorkingTurnWithUser&) const = default;
  std::size_t hash() const;
  /// "WorkingTurnWithUser(workingTurn: <turn>, user: <user>)".
  std::string toString() const;

  /// From a sync-query object with the keys "workingTurn" and "user".
  /// @throw std::invalid_argument when either is missing or not a valid row.
  static WorkingTurnWithUser fromJson(const nlohmann::ordered_json& json);
};

}  // namespace tarvex
