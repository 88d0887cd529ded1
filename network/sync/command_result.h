// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/l10n/refusal.h"
#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex {

/// The answer to a write: from the server for a command, or made locally by a
/// repository that wrote on this device's own database.
struct CommandResult {
  std::string commandId;  // empty for a local write
  bool success = false;
  std::optional<std::int64_t> seq;
  std::optional<std::string> resultEntityId;
  std::optional<Json> resultData;
  std::optional<std::string> errorMessage;
  DateTime timestamp;

  /// A local write that succeeded: no command id, now, and the new row's id
  /// when there is one.
  static CommandResult localSuccess(std::optional<std::string> resultEntityId = std::nullopt);
  static CommandResult failure(std::string errorMessage, std::string commandId = {});
  /// The server's answers to a command: stamped now.
  static CommandResult ok(std::string commandId, std::optional<Json> resultData = std::nullopt,
                          std::optional<std::string> resultEntityId = std::nullopt,
                          std::optional<std::int64_t> seq = std::nullopt);
  static CommandResult error(std::string commandId, std::string errorMessage);

  /// Every key in field order, absent values as null.
  Json toJson() const;
  /// @throw std::invalid_argument on a missing or ill-typed key.
  static CommandResult fromJson(const Json& json);
  std::string toString() const;
  std::size_t hash() const;

  bool operator==(const CommandResult&) const = default;
};

/// Returns when the result succeeded; otherwise raises the server's Refusal
/// when the result carries one ({"refusal": …} as its data), else a
/// StateError with its error text (the screens show it as it is), or
/// "El servidor rechazó el comando" when it has none.
/// For steps that must not go on after a refused write.
void throwIfFailed(const CommandResult& result);

/// The refusal a failed result carries as {"refusal": …}, when this build
/// knows its kind; none for a success or a result without one.
std::optional<Refusal> commandRefusal(const CommandResult& result);

/// Whether a failed result is the server's refusal of a stock change: its
/// stock refusal, or the text a server of an earlier version answers with
/// ("Bad state: Stock insuficiente…").
bool isStockShortage(const CommandResult& result);

}  // namespace tarvex
