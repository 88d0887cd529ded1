// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/values/value_type.h"
#include "data/types/date_time.h"
#include "network/sync/command.h"
#include "network/sync/command_result.h"

namespace tarvex {

/// The twenty kinds of sync message, in wire order; the wire text is the name.
enum class SyncMessageV2Type {
  hello,
  helloAck,
  authRequest,
  authResponse,
  snapshotRequest,
  snapshotChunk,
  snapshotEnd,
  deltaRequest,
  deltaResponse,
  command,
  commandResult,
  changeEvent,
  ping,
  pong,
  watchQueryRequest,
  queryUpdate,
  queryDeltaUpdate,
  unwatchQueryRequest,
  error,
  disconnect,
};

std::string_view nameOf(SyncMessageV2Type type);

/// The one message of the sync protocol: one JSON object per WebSocket text
/// frame, both ways. Every factory gives a fresh id, now, protocol version 3.
struct SyncMessageV2 {
  static constexpr int kProtocolVersion = 3;

  std::string id;
  SyncMessageV2Type type = SyncMessageV2Type::ping;
  int protocolVersion = kProtocolVersion;
  std::optional<std::string> connectionId;
  DateTime timestamp;
  std::optional<Json> payload;  // an object
  std::optional<std::string> errorMessage;
  std::optional<Command> command;
  std::optional<CommandResult> commandResult;
  std::optional<std::int64_t> seq;
  std::optional<std::string> entityType;
  std::optional<int> chunkIndex;
  std::optional<int> totalChunks;
  bool isLastChunk = false;

  static SyncMessageV2 hello(std::optional<std::string> clientId, std::optional<std::string> clientName,
                             std::optional<std::string> deviceId, std::optional<std::string> locale);
  static SyncMessageV2 helloAck(std::optional<std::string> assignedName, std::string connectionId);
  static SyncMessageV2 authRequest(std::string password, std::string username);
  static SyncMessageV2 authResponse(bool success, std::optional<std::string> errorMessage = std::nullopt,
                                    std::optional<std::string> token = std::nullopt,
                                    std::optional<Json> user = std::nullopt);
  /// A plain request: the server sends every page and the end, as the
  /// socket takes them.
  static SyncMessageV2 snapshotRequest();
  /// The request this build's terminals send: its payload
  /// {"acknowledgesPages": true} asks the server to wait for the
  /// acknowledgement of the pages (snapshotPagesApplied) as they are applied.
  static SyncMessageV2 acknowledgedSnapshotRequest();
  /// The client's acknowledgement of a snapshot's pages: a `snapshotRequest`
  /// whose payload is {"requestId", "pagesApplied"}, the pages applied so far
  /// of the transfer that the request of that message id started; the server
  /// sends the next pages as the count grows. The transfer's pages and its
  /// end carry the same "requestId" in their payload.
  static SyncMessageV2 snapshotPagesApplied(std::string requestId, int pagesApplied);
  /// rows: a JSON list. isLastChunk when chunkIndex + 1 == chunkCount. A
  /// table larger than a page comes in several chunks of the same
  /// chunkIndex, told apart by the payload's "pageIndex" and "isLastPage".
  static SyncMessageV2 snapshotChunk(std::string entityKey, Json rows, int chunkIndex, int chunkCount);
  static SyncMessageV2 snapshotEnd(std::int64_t lastSeq);
  static SyncMessageV2 deltaRequest(std::int64_t sinceSeq);
  static SyncMessageV2 deltaResponse(Json entries, std::int64_t fromSeq, bool hasMore, std::int64_t toSeq);
  static SyncMessageV2 commandMessage(Command command);
  static SyncMessageV2 commandResultMessage(CommandResult result);
  static SyncMessageV2 changeEvent(std::string commandType, Json data, std::string entityId, std::string entityType,
                                   std::int64_t seq);
  static SyncMessageV2 ping();
  static SyncMessageV2 pong();
  static SyncMessageV2 watchQueryRequest(std::optional<Json> params, std::string queryId, std::string queryType);
  static SyncMessageV2 queryUpdate(std::string queryId, Json rows);
  static SyncMessageV2 queryDeltaUpdate(Json added, Json orderedIds, std::string queryId, Json removed, Json updated);
  static SyncMessageV2 unwatchQueryRequest(std::string queryId);
  static SyncMessageV2 error(std::string message, std::optional<std::string> queryId = std::nullopt);
  static SyncMessageV2 disconnect();

  /// All fourteen keys in field order, absent values as null.
  Json toJson() const;
  /// toJson() as compact text: the frame.
  std::string encode() const;
  /// changeEvent(commandType, data, entityId, entityType, seq).encode() from
  /// the data already as compact JSON text (`dataText`, one JSON value, as the
  /// change log holds it): the same frame, without the data's tree, stamped
  /// `timestamp` (a date-time's toIso8601() text; the events of one commit
  /// share the instant they leave at).
  static std::string encodeChangeEvent(std::string_view commandType, std::string_view dataText,
                                       std::string_view entityId, std::string_view entityType, std::int64_t seq,
                                       std::string_view timestamp);
  /// @throw std::invalid_argument with the reading failure's text.
  static SyncMessageV2 fromJson(const Json& json);
  /// As above, taking the command's data instead of copying it.
  static SyncMessageV2 fromJson(Json&& json);
  /// Parses a frame's text; @throw std::invalid_argument when it is not a JSON
  /// object (a key given twice in one object included) or does not read as a
  /// message.
  static SyncMessageV2 decode(std::string_view text);

  std::string toString() const;
  std::size_t hash() const;
  bool operator==(const SyncMessageV2&) const = default;
};

/// "msg_", epoch milliseconds, "_" and eight characters of a-z0-9.
std::string generateMessageId();

}  // namespace tarvex
