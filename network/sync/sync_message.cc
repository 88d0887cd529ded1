// SPDX-License-Identifier: MIT
#include "network/sync/sync_message.h"

#include <array>
#include <cstdint>
#include <random>
#include <stdexcept>
#include <utility>

#include "core/values/compact_json.h"
#include "core/values/json_parse.h"
#include "network/sync/wire_reading.h"

namespace tarvex {
namespace {

// Builds, writes and reads the frames of the sync protocol. Each factory starts from made() and
// fills the fields its kind uses; encode() gives the text, and decode() goes back through the
// depth check, the parse and fromJson(). The fields are spelled out separately in encodeAround(),
// encodeChangeEvent(), toJson(), fromJson(), toString() and hash(), so a new field has to be added
// to each. These names are looked up by the enum's numeric value when writing and turned back into
// it when reading, so their order must follow SyncMessageV2Type.
constexpr std::array<std::string_view, 20> kTypeNames = {
    "hello",           "helloAck",    "authRequest",      "authResponse", "snapshotRequest",
    "snapshotChunk",   "snapshotEnd", "deltaRequest",     "deltaResponse", "command",
    "commandResult",   "changeEvent", "ping",             "pong",          "watchQueryRequest",
    "queryUpdate",     "queryDeltaUpdate", "unwatchQueryRequest", "error", "disconnect"};
constexpr std::string_view kSyncMessageTypeName = "SyncMessageV2";

// Rows are a few levels deep; anything far deeper is not a message of ours,
// and refusing it keeps the recursive walks over received values (hash,
// text, writing) within the stack.
constexpr int kMaxNesting = 128;

// Fields not set here keep the defaults of SyncMessageV2; a factory sets what else it needs on the
// returned message.
SyncMessageV2 made(SyncMessageV2Type type, std::optional<Json> payload = std::nullopt) {
  SyncMessageV2 message;
  message.id = generateMessageId();
  message.type = type;
  message.timestamp = DateTime::now();
  message.payload = std::move(payload);
  return message;
}

/// True when the text nests arrays and objects deeper than kMaxNesting
/// (brackets inside strings do not count).
bool nestsTooDeep(std::string_view text) {
  // Depth counts the brackets open at this point, in one pass over the raw text, without recursion
  // and before a tree exists.
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      // Skips the character after a backslash, so the quote in \" does not end the string. Without
      // this, brackets later in the same string would be counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // The outermost object counts as level 1: 128 open brackets pass, the 129th returns true.
      if (++depth > kMaxNesting) return true;
    } else if (c == ']' || c == '}') {
      // A closing bracket without an opening one takes the depth below zero; such text is a syntax
      // fault, which is left to the parser.
      --depth;
    }
  }
  return false;
}

void appendOrNull(std::string& out, const std::optional<std::string>& value) { appendJsonTextOrNull(out, value); }

template <class Integer>
void appendOrNull(std::string& out, const std::optional<Integer>& value) {
  // For the integer fields: an empty optional is written as null, so the key is present in the
  // frame either way.
  if (value) out += std::to_string(*value);
  else out += "null";
}

// The frame's text, key for key as toJson() orders them, with the payload
// written by `writePayload`: the payload's tree is never copied into a
// message tree only to be dumped.
template <class WritePayload>
std::string encodeAround(const SyncMessageV2& message, WritePayload writePayload, std::size_t payloadSize = 0) {
  std::string out;
  // The 320 bytes are for the keys and short fields, to spare regrowth. encode() passes no payload
  // size, so a large payload still makes the string grow.
  out.reserve(320 + payloadSize);
  out += "{\"id\":";
  appendJsonText(out, message.id);
  out += ",\"type\":";
  appendJsonText(out, nameOf(message.type));
  out += ",\"protocolVersion\":";
  out += std::to_string(message.protocolVersion);
  out += ",\"connectionId\":";
  appendOrNull(out, message.connectionId);
  out += ",\"timestamp\":";
  appendJsonText(out, message.timestamp.toIso8601());
  out += ",\"payload\":";
  // The callback must append exactly one JSON value, null included, because the next key follows
  // directly.
  writePayload(out);
  out += ",\"errorMessage\":";
  appendOrNull(out, message.errorMessage);
  out += ",\"command\":";
  // The command and the result, unlike the payload, are first built as trees and then written
  // compactly.
  if (message.command) appendCompactJson(out, message.command->toJson());
  else out += "null";
  out += ",\"commandResult\":";
  if (message.commandResult) appendCompactJson(out, message.commandResult->toJson());
  else out += "null";
  out += ",\"seq\":";
  appendOrNull(out, message.seq);
  out += ",\"entityType\":";
  appendOrNull(out, message.entityType);
  out += ",\"chunkIndex\":";
  appendOrNull(out, message.chunkIndex);
  out += ",\"totalChunks\":";
  appendOrNull(out, message.totalChunks);
  out += ",\"isLastChunk\":";
  out += message.isLastChunk ? "true" : "false";
  out += '}';
  return out;
}

}  // namespace

// There is no bounds check: the type must be one of the enum's values, with an entry in
// kTypeNames.
std::string_view nameOf(SyncMessageV2Type type) { return kTypeNames[static_cast<std::size_t>(type)]; }

std::string generateMessageId() {
  static constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  static constexpr std::uint64_t kSuffixes = 2821109907456ULL;  // 36^8
  // A generator per thread takes no lock. One draw gives all eight
  // characters: 2^64 is over six million times 36^8, so no suffix is
  // likelier than another by more than one part in six million.
  thread_local std::mt19937_64 random{std::random_device{}()};
  // The remainder is below 36^8, so eight base-36 digits hold it completely.
  std::uint64_t draw = random() % kSuffixes;
  std::array<char, 8> suffix{};
  for (char& c : suffix) {
    // Takes the digits lowest first. A draw of 37 gives 37 % 36 = 1, 'b', then 37 / 36 = 1, 'b'
    // again, then six times 0, 'a': "bbaaaaaa".
    c = kAlphabet[draw % kAlphabet.size()];
    draw /= kAlphabet.size();
  }
  std::string id = "msg_";
  // Room for "msg_" (4), the longest signed 64-bit number with its sign (20), the underscore (1)
  // and the suffix (8), 33 characters in all.
  id.reserve(4 + 20 + 1 + suffix.size());
  id += std::to_string(DateTime::now().millisecondsSinceEpoch());
  id += '_';
  id.append(suffix.data(), suffix.size());
  return id;
}

// ---- Factories ------------------------------------------------------------------

SyncMessageV2 SyncMessageV2::hello(std::optional<std::string> clientId, std::optional<std::string> clientName,
                                   std::optional<std::string> deviceId, std::optional<std::string> locale) {
  // All four keys are sent even when a value is missing; a missing one is null.
  Json payload = Json::object();
  payload["clientId"] = orNull(clientId);
  payload["clientName"] = orNull(clientName);
  payload["deviceId"] = orNull(deviceId);
  payload["locale"] = orNull(locale);
  return made(SyncMessageV2Type::hello, std::move(payload));
}

SyncMessageV2 SyncMessageV2::helloAck(std::optional<std::string> assignedName, std::string connectionId) {
  std::optional<Json> payload;
  // Without an assigned name the message has no payload at all, rather than one with a null name.
  if (assignedName) payload = Json{{"assignedName", *assignedName}};
  SyncMessageV2 message = made(SyncMessageV2Type::helloAck, std::move(payload));
  message.connectionId = std::move(connectionId);
  return message;
}

// The password is the first parameter although the username is written first. Both are strings, so
// the compiler does not notice swapped arguments.
SyncMessageV2 SyncMessageV2::authRequest(std::string password, std::string username) {
  Json payload = Json::object();
  payload["username"] = std::move(username);
  payload["password"] = std::move(password);
  return made(SyncMessageV2Type::authRequest, std::move(payload));
}

SyncMessageV2 SyncMessageV2::authResponse(bool success, std::optional<std::string> errorMessage,
                                          std::optional<std::string> token, std::optional<Json> user) {
  // The error text goes into the payload here; the message's own errorMessage field stays unset,
  // unlike in error().
  Json payload = Json::object();
  payload["success"] = success;
  payload["token"] = orNull(token);
  payload["errorMessage"] = orNull(errorMessage);
  payload["user"] = orNull(user);
  return made(SyncMessageV2Type::authResponse, std::move(payload));
}

SyncMessageV2 SyncMessageV2::snapshotRequest() { return made(SyncMessageV2Type::snapshotRequest); }

// This and the next factory share the type snapshotRequest with the plain request. Only the
// payload tells them apart: none, "acknowledgesPages", or "requestId" with "pagesApplied".
SyncMessageV2 SyncMessageV2::acknowledgedSnapshotRequest() {
  return made(SyncMessageV2Type::snapshotRequest, Json{{"acknowledgesPages", true}});
}

SyncMessageV2 SyncMessageV2::snapshotPagesApplied(std::string requestId, int pagesApplied) {
  return made(SyncMessageV2Type::snapshotRequest,
              Json{{"requestId", std::move(requestId)}, {"pagesApplied", pagesApplied}});
}

SyncMessageV2 SyncMessageV2::snapshotChunk(std::string entityKey, Json rows, int chunkIndex, int chunkCount) {
  Json payload = Json::object();
  payload["rows"] = std::move(rows);
  SyncMessageV2 message = made(SyncMessageV2Type::snapshotChunk, std::move(payload));
  message.entityType = std::move(entityKey);
  message.chunkIndex = chunkIndex;
  message.totalChunks = chunkCount;
  // The index counts from 0: of 3 chunks, index 2 is the last, as 2 + 1 == 3. With a count of 0 no
  // index from 0 up is ever marked last.
  message.isLastChunk = chunkIndex + 1 == chunkCount;
  return message;
}

SyncMessageV2 SyncMessageV2::snapshotEnd(std::int64_t lastSeq) {
  SyncMessageV2 message = made(SyncMessageV2Type::snapshotEnd);
  message.seq = lastSeq;
  return message;
}

SyncMessageV2 SyncMessageV2::deltaRequest(std::int64_t sinceSeq) {
  SyncMessageV2 message = made(SyncMessageV2Type::deltaRequest);
  // The same seq field means different things by type: here the number the changes are wanted
  // from, in snapshotEnd the last one the snapshot covers.
  message.seq = sinceSeq;
  return message;
}

SyncMessageV2 SyncMessageV2::deltaResponse(Json entries, std::int64_t fromSeq, bool hasMore, std::int64_t toSeq) {
  Json payload = Json::object();
  payload["fromSeq"] = fromSeq;
  payload["toSeq"] = toSeq;
  payload["entries"] = std::move(entries);
  payload["hasMore"] = hasMore;
  SyncMessageV2 message = made(SyncMessageV2Type::deltaResponse, std::move(payload));
  // toSeq is carried twice, in the payload and as the message's seq; fromSeq is only in the
  // payload.
  message.seq = toSeq;
  return message;
}

SyncMessageV2 SyncMessageV2::commandMessage(Command command) {
  SyncMessageV2 message = made(SyncMessageV2Type::command);
  message.command = std::move(command);
  return message;
}

SyncMessageV2 SyncMessageV2::commandResultMessage(CommandResult result) {
  SyncMessageV2 message = made(SyncMessageV2Type::commandResult);
  message.commandResult = std::move(result);
  return message;
}

SyncMessageV2 SyncMessageV2::changeEvent(std::string commandType, Json data, std::string entityId,
                                         std::string entityType, std::int64_t seq) {
  // encodeChangeEvent() writes these three payload keys by hand in the same order, so a change to
  // one has to be made in the other.
  Json payload = Json::object();
  payload["commandType"] = std::move(commandType);
  payload["entityId"] = std::move(entityId);
  payload["data"] = std::move(data);
  SyncMessageV2 message = made(SyncMessageV2Type::changeEvent, std::move(payload));
  message.seq = seq;
  message.entityType = std::move(entityType);
  return message;
}

SyncMessageV2 SyncMessageV2::ping() { return made(SyncMessageV2Type::ping); }

SyncMessageV2 SyncMessageV2::pong() { return made(SyncMessageV2Type::pong); }

SyncMessageV2 SyncMessageV2::watchQueryRequest(std::optional<Json> params, std::string queryId,
                                               std::string queryType) {
  Json payload = Json::object();
  payload["queryId"] = std::move(queryId);
  payload["queryType"] = std::move(queryType);
  // Missing params leave the key out, where hello() would send null.
  if (params) payload["params"] = std::move(*params);
  return made(SyncMessageV2Type::watchQueryRequest, std::move(payload));
}

SyncMessageV2 SyncMessageV2::queryUpdate(std::string queryId, Json rows) {
  Json payload = Json::object();
  payload["queryId"] = std::move(queryId);
  payload["rows"] = std::move(rows);
  // A fixed 0, here and in queryDeltaUpdate(); the factory takes no sequence number for it.
  payload["updateSeq"] = 0;
  return made(SyncMessageV2Type::queryUpdate, std::move(payload));
}

// The parameters are not in payload order, and four of the five are easy to mix up: added,
// orderedIds, removed and updated are all Json, so a wrong order still compiles.
SyncMessageV2 SyncMessageV2::queryDeltaUpdate(Json added, Json orderedIds, std::string queryId, Json removed,
                                              Json updated) {
  Json payload = Json::object();
  payload["queryId"] = std::move(queryId);
  payload["added"] = std::move(added);
  payload["updated"] = std::move(updated);
  payload["removed"] = std::move(removed);
  payload["updateSeq"] = 0;
  payload["orderedIds"] = std::move(orderedIds);
  return made(SyncMessageV2Type::queryDeltaUpdate, std::move(payload));
}

SyncMessageV2 SyncMessageV2::unwatchQueryRequest(std::string queryId) {
  Json payload = Json::object();
  payload["queryId"] = std::move(queryId);
  return made(SyncMessageV2Type::unwatchQueryRequest, std::move(payload));
}

SyncMessageV2 SyncMessageV2::error(std::string message, std::optional<std::string> queryId) {
  std::optional<Json> payload;
  // The query id is the whole payload, so an error that concerns no query has none; the text
  // itself travels in errorMessage.
  if (queryId) payload = Json{{"queryId", *queryId}};
  SyncMessageV2 result = made(SyncMessageV2Type::error, std::move(payload));
  result.errorMessage = std::move(message);
  return result;
}

SyncMessageV2 SyncMessageV2::disconnect() { return made(SyncMessageV2Type::disconnect); }

// ---- JSON -----------------------------------------------------------------------

Json SyncMessageV2::toJson() const {
  // Holds the same keys in the same order as encodeAround(), with null for what is unset, so no
  // key is ever left out.
  Json json = Json::object();
  json["id"] = id;
  json["type"] = std::string(nameOf(type));
  json["protocolVersion"] = protocolVersion;
  json["connectionId"] = orNull(connectionId);
  json["timestamp"] = timestamp.toIso8601();
  json["payload"] = orNull(payload);
  json["errorMessage"] = orNull(errorMessage);
  json["command"] = command ? command->toJson() : Json(nullptr);
  json["commandResult"] = commandResult ? commandResult->toJson() : Json(nullptr);
  // Qualified because inside the class the member toJson() hides the namespace's function of the
  // same name.
  json["seq"] = tarvex::toJson(seq);
  json["entityType"] = orNull(entityType);
  json["chunkIndex"] = tarvex::toJson(chunkIndex);
  json["totalChunks"] = tarvex::toJson(totalChunks);
  json["isLastChunk"] = isLastChunk;
  return json;
}

std::string SyncMessageV2::encode() const {
  // Text that is not valid UTF-8 (a damaged row) is sent with U+FFFD in its
  // place rather than making the whole frame unsendable.
  return encodeAround(*this, [this](std::string& out) {
    if (payload) appendCompactJson(out, *payload);
    else out += "null";
  });
}

std::string SyncMessageV2::encodeChangeEvent(std::string_view commandType, std::string_view dataText,
                                             std::string_view entityId, std::string_view entityType, std::int64_t seq,
                                             std::string_view timestamp) {
  // encodeAround's text of a change event, its constant runs written whole:
  // a command's burst writes one per changed row.
  std::string out;
  // The 300 covers the constant text, the id and the numbers; text that needs escaping may still
  // make the string grow.
  out.reserve(dataText.size() + entityId.size() + entityType.size() + commandType.size() + timestamp.size() + 300);
  out += "{\"id\":";
  // Each call draws a new id, so the same change encoded twice gives two different messages.
  appendJsonText(out, generateMessageId());
  out += ",\"type\":\"changeEvent\",\"protocolVersion\":";
  out += std::to_string(kProtocolVersion);
  out += ",\"connectionId\":null,\"timestamp\":";
  // The time is the caller's text, quoted but not checked. It has to be in the form
  // requireTimestamp accepts, as toIso8601() gives it elsewhere, and one text can serve a whole
  // burst.
  appendJsonText(out, timestamp);
  out += ",\"payload\":{\"commandType\":";
  appendJsonText(out, commandType);
  out += ",\"entityId\":";
  appendJsonText(out, entityId);
  out += ",\"data\":";
  // Appended as it is, without quoting or a check: dataText must already be one complete JSON
  // value. An empty text would leave "data": with nothing after it and break the frame, so a
  // change without data has to pass null.
  out += dataText;
  out += "},\"errorMessage\":null,\"command\":null,\"commandResult\":null,\"seq\":";
  out += std::to_string(seq);
  out += ",\"entityType\":";
  appendJsonText(out, entityType);
  out += ",\"chunkIndex\":null,\"totalChunks\":null,\"isLastChunk\":false}";
  return out;
}

SyncMessageV2 SyncMessageV2::fromJson(const Json& json) {
  wire::requireObject(json, kSyncMessageTypeName);
  SyncMessageV2 message;
  message.id = wire::requireText(json, kSyncMessageTypeName, "id");
  // The position found in kTypeNames becomes the enum value directly, the reverse of nameOf().
  message.type = static_cast<SyncMessageV2Type>(wire::enumIndex(wire::member(json, "type"), kTypeNames));
  // A message that names no version is taken to be of this side's own version.
  message.protocolVersion = wire::optionalInt(json, kSyncMessageTypeName, "protocolVersion").value_or(kProtocolVersion);
  message.connectionId = wire::optionalText(json, kSyncMessageTypeName, "connectionId");
  message.timestamp = wire::requireTimestamp(json, kSyncMessageTypeName, "timestamp");
  message.payload = wire::optionalObject(json, kSyncMessageTypeName, "payload");
  message.errorMessage = wire::optionalText(json, kSyncMessageTypeName, "errorMessage");
  // A null command leaves the field empty; nothing here checks that a message of type command has
  // one.
  if (const Json& command = wire::member(json, "command"); !command.is_null()) {
    message.command = Command::fromJson(command);
  }
  if (const Json& result = wire::member(json, "commandResult"); !result.is_null()) {
    message.commandResult = CommandResult::fromJson(result);
  }
  message.seq = wire::optionalInteger(json, kSyncMessageTypeName, "seq");
  message.entityType = wire::optionalText(json, kSyncMessageTypeName, "entityType");
  message.chunkIndex = wire::optionalInt(json, kSyncMessageTypeName, "chunkIndex");
  message.totalChunks = wire::optionalInt(json, kSyncMessageTypeName, "totalChunks");
  // Read as false when not given, so a sender has to mark the last chunk itself.
  message.isLastChunk = wire::optionalBool(json, kSyncMessageTypeName, "isLastChunk").value_or(false);
  return message;
}

SyncMessageV2 SyncMessageV2::fromJson(Json&& json) {
  // The command is read from its own tree, taken out; the rest as always.
  Json command;
  // Anything but an object is left untouched for requireObject() in the other overload to deal
  // with.
  if (json.is_object()) {
    const auto found = json.find("command");
    // The swap leaves null in the message's tree, so the other overload skips the command and it
    // is read only once, below, from a tree that can be moved from.
    if (found != json.end() && !found->is_null()) command.swap(*found);
  }
  // Goes to the const overload, not back into this one. The other fields are therefore read before
  // the command, and a fault in one of them is raised first.
  SyncMessageV2 message = fromJson(std::as_const(json));
  if (!command.is_null()) message.command = Command::fromJson(std::move(command));
  return message;
}

SyncMessageV2 SyncMessageV2::decode(std::string_view text) {
  // Checked on the text before parsing, so a message nested too deeply never becomes a tree.
  if (nestsTooDeep(text)) {
    throw std::invalid_argument("The message nests deeper than " + std::to_string(kMaxNesting) + " levels");
  }
  Json json;
  try {
    // A repeated key is refused rather than settled by taking one of its values: {"seq":1,"seq":2}
    // does not pass.
    json = parseJsonWithUniqueKeys(text);
  } catch (const DuplicateJsonKey& failure) {
    // Both parse failures are rethrown as std::invalid_argument, the type the depth and object
    // checks throw, so a caller can handle unusable text in one place.
    throw std::invalid_argument(std::string("The message is refused: ") + failure.what());
  } catch (const Json::exception& failure) {
    // A syntax fault, or a number out of range (1e999).
    throw std::invalid_argument(std::string("The message is not valid JSON: ") + failure.what());
  }
  // Valid JSON may also be a list or a bare value: [] and 5 parse but stop here.
  if (!json.is_object()) throw std::invalid_argument("The message is not a JSON object");
  // The move selects the overload that takes the command out of the tree.
  return fromJson(std::move(json));
}

// ---- Text form and hash ---------------------------------------------------------

std::string SyncMessageV2::toString() const {
  // Lists the fields in toJson()'s order, but as text for people: the time comes from toString(),
  // not toIso8601(), and decode() cannot read the result back.
  return "SyncMessageV2(id: " + id + ", type: " + wire::enumText("SyncMessageV2Type", nameOf(type)) +
         ", protocolVersion: " + valueText(protocolVersion) + ", connectionId: " + valueText(connectionId) +
         ", timestamp: " + timestamp.toString() + ", payload: " + valueText(payload) +
         ", errorMessage: " + valueText(errorMessage) +
         ", command: " + valueText(command) + ", commandResult: " + valueText(commandResult) +
         ", seq: " + valueText(seq) + ", entityType: " + valueText(entityType) +
         ", chunkIndex: " + valueText(chunkIndex) + ", totalChunks: " + valueText(totalChunks) +
         ", isLastChunk: " + valueText(isLastChunk) + ")";
}

// Takes in the same fourteen fields as toJson(). The id and the time count too, so two messages
// made from equal arguments normally hash differently.
std::size_t SyncMessageV2::hash() const {
  std::size_t seed = valueHash(id);
  hashCombine(seed, valueHash(type));
  hashCombine(seed, valueHash(protocolVersion));
  hashCombine(seed, valueHash(connectionId));
  hashCombine(seed, wire::hashOf(timestamp));
  hashCombine(seed, valueHash(payload));
  hashCombine(seed, valueHash(errorMessage));
  hashCombine(seed, valueHash(command));
  hashCombine(seed, valueHash(commandResult));
  hashCombine(seed, valueHash(seq));
  hashCombine(seed, valueHash(entityType));
  hashCombine(seed, valueHash(chunkIndex));
  hashCombine(seed, valueHash(totalChunks));
  hashCombine(seed, valueHash(isLastChunk));
  return seed;
}

}  // namespace tarvex
