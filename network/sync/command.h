// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex {

/// The command-data key of the justification of a protected change. It has a
/// key of its own so that it never overwrites the "reason" that waste records,
/// returns and stock movements carry as data.
inline constexpr std::string_view kAuditReasonKey = "auditReason";

enum class CommandType { create, update, delete_, custom };

/// The wire text: "create", "update", "delete", "custom".
std::string_view nameOf(CommandType type);
/// @throw std::invalid_argument with the wire error texts ("A value must be
/// provided. Supported values: …", "`x` is not one of the supported values: …").
CommandType commandTypeFromWire(const Json& value);

/// A write that a client asks the server to run; results and repeated
/// deliveries are matched by its id.
struct Command {
  std::string id;  // "cmd_" + a new UUID (generateUuid)
  CommandType type = CommandType::create;
  std::string entityType;  // as sent: "product", "sale", "cart", "return", ...
  std::optional<std::string> entityId;
  std::optional<Json> data;  // an object, keys in the order received
  std::optional<std::string> customAction;
  DateTime timestamp;

  static Command create(Json data, std::string entityType);
  static Command update(Json data, std::string entityId, std::string entityType);
  static Command delete_(std::string entityId, std::string entityType, std::optional<Json> data = std::nullopt);
  static Command custom(std::string action, std::string entityType, std::optional<Json> data = std::nullopt,
                        std::optional<std::string> entityId = std::nullopt);

  /// Every key in field order, absent values as null.
  Json toJson() const;
  /// @throw std::invalid_argument on a missing or ill-typed key.
  static Command fromJson(const Json& json);
  /// As above, taking the data's tree instead of copying it.
  static Command fromJson(Json&& json);
  /// "Command(id: …, type: CommandType.create, …)".
  std::string toString() const;
  std::size_t hash() const;

  bool operator==(const Command&) const = default;
};

/// "cmd_" and a new random UUID (generateUuid).
std::string generateCommandId();

}  // namespace tarvex
