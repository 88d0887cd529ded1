// SPDX-License-Identifier: MIT
#include "network/sync/command_result.h"

#include <stdexcept>

#include "core/errors/state_error.h"
#include "core/l10n/refusal.h"
#include "network/sync/wire_reading.h"

namespace tarvex {
namespace {

// Creates the answers to commands, converts them to and from JSON, and interprets the failed ones.
// The factories stamp the current time, while fromJson keeps the time it was sent. commandRefusal
// extracts a structured refusal from a failed result's data; throwIfFailed and isStockShortage
// both consult it first and turn to the plain error text only when it finds none.
constexpr std::string_view kCommandResultTypeName = "CommandResult";
// Matched as a prefix, so whatever follows it does not matter. It is wire text to compare against:
// translating or rewording it would break the match.
constexpr std::string_view kEarlierStockShortageText = "Bad state: Stock insuficiente";

}  // namespace

std::optional<Refusal> commandRefusal(const CommandResult& result) {
  // A success never yields a refusal, even if its data happens to hold a "refusal" key.
  if (result.success || !result.resultData || !result.resultData->is_object()) return std::nullopt;
  const auto frame = result.resultData->find("refusal");
  if (frame == result.resultData->end()) return std::nullopt;
  // Only a format error means "no refusal"; any other exception passes on to the caller.
  try {
    return Refusal::fromJson(*frame);
  } catch (const RefusalFormatError&) {
    return std::nullopt;  // not one this build knows: the server's text stands
  }
}

CommandResult CommandResult::localSuccess(std::optional<std::string> resultEntityId) {
  CommandResult result;
  result.success = true;
  result.resultEntityId = std::move(resultEntityId);
  result.timestamp = DateTime::now();
  return result;
}

// The success flag stays at its default of false. The text comes before the id here, the reverse
// of error().
CommandResult CommandResult::failure(std::string errorMessage, std::string commandId) {
  CommandResult result;
  result.commandId = std::move(commandId);
  result.errorMessage = std::move(errorMessage);
  result.timestamp = DateTime::now();
  return result;
}

CommandResult CommandResult::ok(std::string commandId, std::optional<Json> resultData,
                                std::optional<std::string> resultEntityId, std::optional<std::int64_t> seq) {
  CommandResult result;
  result.commandId = std::move(commandId);
  result.success = true;
  result.seq = seq;
  result.resultEntityId = std::move(resultEntityId);
  result.resultData = std::move(resultData);
  result.timestamp = DateTime::now();
  return result;
}

CommandResult CommandResult::error(std::string commandId, std::string errorMessage) {
  // The two arguments swap places. Both are strings, so the compiler would not notice a mix-up.
  return failure(std::move(errorMessage), std::move(commandId));
}

Json CommandResult::toJson() const {
  Json json = Json::object();
  json["commandId"] = commandId;
  json["success"] = success;
  // The namespace must be spelled out: inside this member function a bare toJson would find only
  // the member, which takes no argument.
  json["seq"] = tarvex::toJson(seq);
  json["resultEntityId"] = tarvex::toJson(resultEntityId);
  json["resultData"] = resultData ? *resultData : Json(nullptr);
  json["errorMessage"] = tarvex::toJson(errorMessage);
  json["timestamp"] = timestamp.toIso8601();
  return json;
}

CommandResult CommandResult::fromJson(const Json& json) {
  // The shape is checked before any key is read. The fields are not checked against each other, so
  // a success that carries an error text is accepted.
  wire::requireObject(json, kCommandResultTypeName);
  CommandResult result;
  result.commandId = wire::requireText(json, kCommandResultTypeName, "commandId");
  result.success = wire::requireBool(json, kCommandResultTypeName, "success");
  result.seq = wire::optionalInteger(json, kCommandResultTypeName, "seq");
  result.resultEntityId = wire::optionalText(json, kCommandResultTypeName, "resultEntityId");
  result.resultData = wire::optionalObject(json, kCommandResultTypeName, "resultData");
  result.errorMessage = wire::optionalText(json, kCommandResultTypeName, "errorMessage");
  result.timestamp = wire::requireTimestamp(json, kCommandResultTypeName, "timestamp");
  return result;
}

std::string CommandResult::toString() const {
  return "CommandResult(commandId: " + commandId + ", success: " + valueText(success) + ", seq: " + valueText(seq) +
         ", resultEntityId: " + valueText(resultEntityId) + ", resultData: " + valueText(resultData) +
         ", errorMessage: " + valueText(errorMessage) + ", timestamp: " + timestamp.toString() + ")";
}

// Covers the same seven fields as the defaulted operator==. A field may be left out of the hash,
// but one that equality ignores must never be added, or equal results could hash differently.
std::size_t CommandResult::hash() const {
  std::size_t seed = valueHash(commandId);
  hashCombine(seed, valueHash(success));
  hashCombine(seed, valueHash(seq));
  hashCombine(seed, valueHash(resultEntityId));
  hashCombine(seed, valueHash(resultData));
  hashCombine(seed, valueHash(errorMessage));
  hashCombine(seed, wire::hashOf(timestamp));
  return seed;
}

// Two exception types can leave this function, Refusal and StateError, so a caller that handles
// only one lets the other through.
void throwIfFailed(const CommandResult& result) {
  if (result.success) return;
  // A server's refusal comes with its frame: raised again as that refusal.
  if (std::optional<Refusal> refusal = commandRefusal(result)) throw *refusal;
  // Any other refusal is the server's own text, shown to the user as it came.
  throw StateError(result.errorMessage.value_or("El servidor rechazó el comando"));
}

bool isStockShortage(const CommandResult& result) {
  if (result.success) return false;
  // A readable refusal settles the answer by its kind alone, whatever the error text says. A new
  // stock-related kind must be added to these cases, or it falls to the default and counts as no
  // shortage.
  if (const std::optional<Refusal> refusal = commandRefusal(result)) {
    switch (refusal->kind()) {
      case RefusalKind::noStock:
      case RefusalKind::insufficientProductStock:
      case RefusalKind::insufficientIngredientStock:
        return true;
      default:
        return false;
    }
  }
  // Reached when there is no refusal or its frame could not be read.
  return result.errorMessage && result.errorMessage->starts_with(kEarlierStockShortageText);
}

}  // namespace tarvex
