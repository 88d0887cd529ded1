// SPDX-License-Identifier: MIT
#include "network/sync/command.h"

#include <array>
#include <utility>

#include "core/utils/uuid.h"
#include "network/sync/wire_reading.h"

namespace tarvex {
namespace {

// Builds commands and carries them to and from their JSON wire form. The four factories share one
// helper that stamps a fresh id and the current time, then fill in what their type needs. Reading
// checks the members one by one through the wire helpers, and a second overload for expiring JSON
// spares copying the payload. This table serves both directions of the type name, so its order
// must follow the numeric values of CommandType.
constexpr std::array<std::string_view, 4> kCommandTypeNames = {"create", "update", "delete", "custom"};
constexpr std::string_view kCommandTypeName = "Command";

// Leaves entityId, data and customAction at their defaults, so each factory sets just the ones its
// type uses.
Command made(CommandType type, std::string entityType) {
  Command command;
  command.id = generateCommandId();
  command.type = type;
  command.entityType = std::move(entityType);
  command.timestamp = DateTime::now();
  return command;
}

}  // namespace

std::string_view nameOf(CommandType type) { return kCommandTypeNames[static_cast<std::size_t>(type)]; }

CommandType commandTypeFromWire(const Json& value) {
  // The position found in the name table becomes the enumerator: "update" is at index 1, so it
  // reads as the value 1, the inverse of nameOf.
  return static_cast<CommandType>(wire::enumIndex(value, kCommandTypeNames));
}

std::string generateCommandId() { return "cmd_" + generateUuid(); }

Command Command::create(Json data, std::string entityType) {
  Command command = made(CommandType::create, std::move(entityType));
  command.data = std::move(data);
  return command;
}

Command Command::update(Json data, std::string entityId, std::string entityType) {
  Command command = made(CommandType::update, std::move(entityType));
  command.entityId = std::move(entityId);
  command.data = std::move(data);
  return command;
}

Command Command::delete_(std::string entityId, std::string entityType, std::optional<Json> data) {
  Command command = made(CommandType::delete_, std::move(entityType));
  command.entityId = std::move(entityId);
  command.data = std::move(data);
  return command;
}

Command Command::custom(std::string action, std::string entityType, std::optional<Json> data,
                        std::optional<std::string> entityId) {
  Command command = made(CommandType::custom, std::move(entityType));
  command.entityId = std::move(entityId);
  command.data = std::move(data);
  command.customAction = std::move(action);
  return command;
}

Json Command::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["type"] = std::string(nameOf(type));
  json["entityType"] = entityType;
  // The namespace has to be spelled out, since inside this method a plain toJson finds the member
  // function and hides the free one.
  json["entityId"] = tarvex::toJson(entityId);
  // Members without a value are still written, as null, so every command has the same seven keys.
  json["data"] = data ? *data : Json(nullptr);
  json["customAction"] = tarvex::toJson(customAction);
  json["timestamp"] = timestamp.toIso8601();
  return json;
}

Command Command::fromJson(const Json& json) {
  // Runs before any member is looked up, so the reads below can count on an object.
  wire::requireObject(json, kCommandTypeName);
  Command command;
  command.id = wire::requireText(json, kCommandTypeName, "id");
  command.type = commandTypeFromWire(wire::member(json, "type"));
  command.entityType = wire::requireText(json, kCommandTypeName, "entityType");
  command.entityId = wire::optionalText(json, kCommandTypeName, "entityId");
  command.data = wire::optionalObject(json, kCommandTypeName, "data");
  command.customAction = wire::optionalText(json, kCommandTypeName, "customAction");
  command.timestamp = wire::requireTimestamp(json, kCommandTypeName, "timestamp");
  return command;
}

Command Command::fromJson(Json&& json) {
  // An object under "data" is taken out first; anything else stays for the
  // reading above to judge.
  Json data;
  if (json.is_object()) {
    const auto found = json.find("data");
    // The swap leaves null under "data", so the overload called next finds no payload to copy. A
    // list or text under that key is not taken and reaches that overload unchanged.
    if (found != json.end() && found->is_object()) data.swap(*found);
  }
  // The const view selects the copying overload, which does all the checking for both.
  Command command = fromJson(std::as_const(json));
  // Puts the payload back in place of the null read above. If none was taken, the local is still
  // null and the overload's own result stands.
  if (data.is_object()) command.data = std::move(data);
  return command;
}

std::string Command::toString() const {
  return "Command(id: " + id + ", type: " + wire::enumText("CommandType", nameOf(type)) +
         ", entityType: " + entityType + ", entityId: " + valueText(entityId) + ", data: " + valueText(data) +
         ", customAction: " + valueText(customAction) + ", timestamp: " + timestamp.toString() + ")";
}

std::size_t Command::hash() const {
  // Covers the same seven members that toJson writes, starting from the id and folding the others
  // into the seed.
  std::size_t seed = valueHash(id);
  hashCombine(seed, valueHash(type));
  hashCombine(seed, valueHash(entityType));
  hashCombine(seed, valueHash(entityId));
  hashCombine(seed, valueHash(data));
  hashCombine(seed, valueHash(customAction));
  hashCombine(seed, wire::hashOf(timestamp));
  return seed;
}

}  // namespace tarvex
