// SPDX-License-Identifier: MIT
#include "network/server/commands/mutation_service.h"

#include <algorithm>
#include <exception>
#include <tuple>
#include <utility>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/best_effort.h"
#include "core/l10n/refusal.h"
#include "core/security/sha256.h"
#include "core/utils/app_logger.h"
#include "core/values/compact_json.h"
#include "data/daos/sync_logs_dao.h"
#include "data/database/app_database.h"
#include "data/enums/entity_type.h"
#include "data/session/database_session.h"
#include "network/server/commands/command_audit.h"
#include "network/server/commands/command_authorization.h"
#include "network/server/commands/command_error.h"
#include "network/server/commands/command_receipts.h"
#include "network/server/commands/database_operations.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/commands/mutation_policy.h"

namespace tarvex {

struct MutationService::Remembered {
  std::string fingerprint;
  CommandResult result;
  std::list<std::string>::iterator position;
};

namespace {

/// What one command's transaction job gives back to the main loop.
struct Outcome {
  CommandResult result;
  /// Ran and committed (a refusal or a replay did not): its result is remembered.
  bool executed = false;
  std::vector<CommittedChange> changes;
};

Outcome answered(CommandResult result) { return {std::move(result), false, {}}; }
// A refusal's text and, when it is one of the business refusals, its frame:
// the client raises it again as that refusal.
Outcome refused(const Command& command, std::string_view message, std::optional<RefusalKind> refusal = std::nullopt) {
  CommandResult result = CommandResult::error(command.id, std::string(message));
  if (refusal) result.resultData = Json{{"refusal", Refusal(*refusal).toJson()}};
  return answered(std::move(result));
}

std::string memoKey(const std::optional<ActorPrincipal>& actor, const std::string& commandId) {
  // A user id never holds a line break; the key stays unambiguous.
  return (actor ? actor->userId : std::string()) + "\n" + commandId;
}

bool isUserEntity(std::string_view entityType) { return entityTypeFromNameOrNull(entityType) == EntityType::user; }

/// A user's data without what must never leave the server.
Json withoutSecrets(Json data) {
  if (data.is_object()) {
    for (const char* key : {"password", "currentPassword", "pin", "token"}) data.erase(key);
  }
  return data;
}

std::optional<Json> decodedObject(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  Json json = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  return json;
}

std::optional<std::string> reasonOf(const std::optional<Json>& data) {
  if (!data || !data->is_object()) return std::nullopt;
  const auto reason = data->find(kAuditReasonKey);
  if (reason == data->end() || !reason->is_string()) return std::nullopt;
  return reason->get<std::string>();
}

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

/// The plain action a command performs; none for a custom action.
std::optional<PlainAction> plainActionOf(const Command& command) {
  switch (command.type) {
    case CommandType::create: return PlainAction::create;
    case CommandType::update: return PlainAction::update;
    case CommandType::delete_: return PlainAction::delete_;
    case CommandType::custom: return command.customAction ? std::nullopt : std::optional(PlainAction::update);
  }
  return std::nullopt;
}

/// The row a plain create or update names in its data (the routine writes
/// that one), none for a delete, a custom action or data naming none.
std::optional<std::string> rowNamedByDataOf(const Command& command, std::optional<EntityType> type) {
  if (!type || !command.data || command.type == CommandType::delete_ ||
      (command.type == CommandType::custom && command.customAction)) {
    return std::nullopt;
  }
  return database_operations::rowNamedByData(*type, *command.data);
}

/// The row a plain command writes: the one its data names, else its entity id.
std::string targetIdOf(const Command& command) {
  if (std::optional<std::string> named = rowNamedByDataOf(command, entityTypeFromNameOrNull(command.entityType)))
    return *named;
  return command.entityId.value_or(std::string());
}

/// A command that names one row and writes another would be judged (and
/// audited) by the first: refused, so that one id decides both.
std::optional<std::string> rowMismatchOf(const Command& command) {
  if (!command.entityId || command.entityId->empty()) return std::nullopt;
  const std::optional<std::string> named = rowNamedByDataOf(command, entityTypeFromNameOrNull(command.entityType));
  if (!named || *named == *command.entityId) return std::nullopt;
  return "The command's entityId \"" + *command.entityId + "\" and the row its data names, \"" + *named +
         "\", differ";
}

std::optional<std::string> targetIdOrNone(const Command& command) {
  std::string id = targetIdOf(command);
  if (id.empty()) return std::nullopt;
  return id;
}

Operation plainOperationOf(const Command& command, std::optional<Json> data) {
  Operation op;
  op.id = command.id;
  op.type = command.type == CommandType::create    ? OperationType::create
            : command.type == CommandType::delete_ ? OperationType::delete_
                                                   : OperationType::update;
  op.entityType = command.entityType;
  op.entityId = command.entityId.value_or(std::string());
  op.data = std::move(data);
  op.version = 1;
  op.timestamp = command.timestamp;
  op.priority = 0;
  return op;
}

/// An audit entry names whoever writes it: its identity is the principal's.
void stampAuditIdentity(std::optional<Json>& data, const ActorPrincipal& principal) {
  if (!data || !data->is_object()) return;
  (*data)["userId"] = principal.userId;
  (*data)["userName"] = principal.userName;
  (*data)["userRole"] = std::string(enumName(principal.role));
}

bool leavesTheServer(const Operation& op, std::optional<EntityType> type) {
  return !type || database_operations::isReplicated(EntityKey{*type, op.entityId});
}

// The whole command, inside its transaction. Refusals answer before anything
// is written; an error thrown here rolls everything back.
Outcome runCommand(DatabaseSession& session, const Command& command, const std::optional<ActorPrincipal>& actor,
                   const std::optional<std::string>& connectionId, const std::string& fingerprint, DateTime now) {
  if (std::optional<std::string> mismatch = rowMismatchOf(command)) return refused(command, *mismatch);
  if (std::optional<ProtectedMutationReceipt> receipt = findCommandReceipt(session, command.id)) {
    if (receipt->requestFingerprint != fingerprint) return refused(command, MutationService::kReusedIdMessage);
    return answered(CommandResult::ok(command.id, decodedObject(receipt->resultData), receipt->resultEntityId));
  }

  const bool customAction = command.type == CommandType::custom && command.customAction.has_value();
  // An everyday change of a protected kind (an open kitchen order's, one's own
  // avatar) is judged by the authorization table alone.
  const bool protectedAction =
      customAction && MutationPolicy::isProtectedCustomAction(command.entityType, *command.customAction) &&
      !(actor && isEverydayChange(session, command, *actor));
  // Protected custom actions are refused with the text of an error of the
  // action ("Bad state: …") and no frame: the clients of every version raise
  // that text as it is and show it. Nothing is written before a denial.
  const auto deny = [&](std::string_view message, std::optional<RefusalKind> refusal = std::nullopt) -> Outcome {
    if (protectedAction) return refused(command, "Bad state: " + std::string(message));
    return refused(command, message, refusal);
  };

  std::optional<ActingUser> acting = actor ? reReadActor(session, *actor) : std::nullopt;
  if (!acting) return deny(MutationService::kRevokedActorMessage);
  const ActorPrincipal& principal = acting->principal;

  const std::optional<EntityType> type = entityTypeFromNameOrNull(command.entityType);
  std::optional<PlainAction> action = plainActionOf(command);
  if (action == PlainAction::create && type) {
    // A create of a row that exists rewrites it: judged as an update.
    const std::string id = targetIdOf(command);
    if (!id.empty() && database_operations::fetchEntityJson(session, *type, id, false)) action = PlainAction::update;
  }

  const std::optional<std::string> reason = reasonOf(command.data);
  bool protectedWrite = protectedAction;
  if (action && MutationPolicy::fromEntityType(command.entityType) &&
      (*action != PlainAction::create || type == EntityType::user)) {
    protectedWrite = true;
    const bool needsReason = *action == PlainAction::delete_ ||
                             (*action == PlainAction::update && !MutationPolicy::editWithoutReason(command.entityType));
    const AuthorizationDecision decision = MutationPolicy::authorize(&principal, reason, needsReason);
    if (!decision.granted) return deny(decision.message, decision.refusal);
  }
  if (protectedAction) {
    const bool createsUser = type == EntityType::user && lowerAscii(*command.customAction) == "createuser";
    const AuthorizationDecision decision = MutationPolicy::authorize(
        &principal, reason,
        !createsUser && MutationPolicy::requiresReason(command.entityType) &&
            !MutationPolicy::editWithoutReason(command.entityType));
    if (!decision.granted) return deny(decision.message, decision.refusal);
  }
  if (!mayRun(command, action, *acting)) {
    return deny(Refusal(RefusalKind::notPermitted).message(*currentL10n()), RefusalKind::notPermitted);
  }

  // Whoever the data names, the command is done by its principal.
  std::optional<Json> data = withActor(command.data, command, action, principal);
  CustomCommandResult custom;
  std::vector<Operation> ops;
  if (customAction) {
    std::tie(custom, ops) = database_operations::executeCustomAndCollect(session, *command.customAction, data,
                                                                         command.entityId, command.entityType,
                                                                         &principal, now);
  } else {
    std::optional<Json> written = data;
    if (type == EntityType::auditLog && action == PlainAction::create) stampAuditIdentity(written, principal);
    ops = database_operations::executeAndCollect(session, plainOperationOf(command, std::move(written)), &principal,
                                                 now);
  }
  std::optional<std::string> resultEntityId = custom.resultEntityId ? custom.resultEntityId : command.entityId;
  const std::optional<AuditLog> audited = auditCommand(
      session, CommandAuditInput{command, action, data, resultEntityId ? resultEntityId : targetIdOrNone(command), ops},
      principal);
  if (audited) {
    Operation entry = Operation::make(OperationType::update, "auditLog", audited->id);
    entry.dataText.emplace();
    audited->appendWire(*entry.dataText);
    ops.insert(ops.begin(), std::move(entry));
  }

  Outcome outcome;
  outcome.executed = true;
  const std::string commandType(nameOf(command.type));
  // The changes go into the log together; their sequence numbers follow one another.
  std::vector<SyncLogsDao::JobEntry> logged;
  logged.reserve(ops.size());
  outcome.changes.reserve(ops.size());
  for (Operation& op : ops) {
    const std::optional<EntityType> changed = entityTypeFromNameOrNull(op.entityType);
    if (!leavesTheServer(op, changed)) continue;
    if (op.data && changed == EntityType::user) op.data = withoutSecrets(std::move(*op.data));
    std::string payload = op.dataText ? std::move(*op.dataText) : op.data ? compactJson(*op.data) : "{}";
    op.dataText.reset();  // the change carries it as its payload
    logged.push_back({op.entityId, op.entityType, std::string(nameOf(op.type)), std::move(payload)});
    outcome.changes.push_back({std::move(op), 0, {}});
  }
  const std::int64_t firstSeq = SyncLogsDao::appendAllOn(session, commandType, logged, connectionId);
  for (std::size_t i = 0; i < logged.size(); ++i) {
    outcome.changes[i].seq = firstSeq + static_cast<std::int64_t>(i);
    outcome.changes[i].payload = std::move(logged[i].payload);
  }

  std::optional<Json> resultData = custom.resultData ? custom.resultData : data;
  if (resultData && isUserEntity(command.entityType)) resultData = withoutSecrets(std::move(*resultData));
  std::optional<std::int64_t> seq;
  if (!outcome.changes.empty()) seq = outcome.changes.back().seq;
  outcome.result = CommandResult::ok(command.id, resultData, resultEntityId, seq);

  if (protectedWrite || isProtectedMutation(command) || !ops.empty()) {
    insertCommandReceipt(session, command.id, fingerprint, resultEntityId,
                         resultData ? std::optional<std::string>(compactJson(*resultData)) : std::nullopt);
  }
  return outcome;
}

}  // namespace

MutationService::MutationService(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock)
    : database_(std::move(database)), clock_(clock ? std::move(clock) : systemClock()) {}

std::string MutationService::fingerprint(const Command& command, const std::optional<ActorPrincipal>& actor) {
  // The compact text of {"type", "entityType", "entityId", "customAction",
  // "data", "userId"}, written in place: stored receipts hold its hash, so
  // the bytes never change. A user's secrets stay out: an unsalted hash of a
  // password kept in the receipts would be a password store anyone could search.
  std::string text = "{\"type\":";
  appendJsonText(text, nameOf(command.type));
  text += ",\"entityType\":";
  appendJsonText(text, command.entityType);
  text += ",\"entityId\":";
  appendJsonTextOrNull(text, command.entityId);
  text += ",\"customAction\":";
  appendJsonTextOrNull(text, command.customAction);
  text += ",\"data\":";
  if (!command.data) text += "null";
  else if (isUserEntity(command.entityType)) appendCompactJson(text, withoutSecrets(*command.data));
  else appendCompactJson(text, *command.data);
  text += ",\"userId\":";
  appendJsonTextOrNull(text, actor ? std::optional<std::string>(actor->userId) : std::nullopt);
  text += '}';
  return sha256Hex(text);
}

const MutationService::Remembered* MutationService::recall(const std::string& key) {
  const auto found = memo_.find(key);
  if (found == memo_.end()) return nullptr;
  Remembered& entry = *found->second;
  memoOrder_.splice(memoOrder_.end(), memoOrder_, entry.position);  // now the newest
  return &entry;
}

void MutationService::remember(const std::string& key, std::string fingerprint, const CommandResult& result) {
  if (const auto found = memo_.find(key); found != memo_.end()) {
    found->second->fingerprint = std::move(fingerprint);
    found->second->result = result;
    return;
  }
  if (memo_.size() >= kMemoSize) {
    memo_.erase(memoOrder_.front());
    memoOrder_.pop_front();
  }
  memoOrder_.push_back(key);
  memo_.emplace(key, std::make_shared<Remembered>(Remembered{std::move(fingerprint), result, std::prev(memoOrder_.end())}));
}

Task<CommandResult> MutationService::execute(Command command, std::optional<ActorPrincipal> actor,
                                             std::optional<std::string> connectionId) {
  const std::string print = fingerprint(command, actor);
  const std::string key = memoKey(actor, command.id);
  // A protected command answers a repeat from its receipt, without a sequence number.
  if (!isProtectedMutation(command)) {
    if (const Remembered* remembered = recall(key)) {
      if (remembered->fingerprint != print) co_return CommandResult::error(command.id, std::string(kReusedIdMessage));
      co_return remembered->result;
    }
  }

  Outcome outcome;
  std::optional<std::string> failure;
  std::optional<Json> failureData;
  try {
    // One instant for the whole command, read on the main loop (where a test moves its clock).
    const DateTime now = DateTime::fromMicroseconds(clock_->nowMicroseconds());
    auto job = database_->runInTransaction({}, [command, actor, connectionId, print, now](DatabaseSession& session) {
      return runCommand(session, command, actor, connectionId, print, now);
    });
    outcome = co_await std::move(job);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    failure = commandErrorText(std::current_exception());
    failureData = commandErrorData(std::current_exception());
  }
  if (failure) {
    CommandResult answer = CommandResult::error(command.id, std::move(*failure));
    answer.resultData = std::move(failureData);
    co_return answer;
  }

  if (!outcome.changes.empty() && onCommitted_) {
    try {
      onCommitted_(outcome.changes, connectionId);
    } catch (const std::exception&) {
      logBestEffortFailure("Committed changes were not handed over", LogLevel::warning);
    }
  }
  if (outcome.executed) remember(key, print, outcome.result);
  co_return std::move(outcome.result);
}

Task<std::vector<SyncLog>> MutationService::getEntriesSince(std::int64_t seq) {
  auto read = database_->syncLogsDao().getEntriesSince(seq);
  co_return co_await std::move(read);
}

Task<std::int64_t> MutationService::getLastSeq() {
  auto read = database_->syncLogsDao().getLastSeq();
  co_return co_await std::move(read);
}

Task<MutationService::ConsistentSnapshot> MutationService::getConsistentSnapshot() {
  auto read = database_->runInTransaction({}, [](DatabaseSession& session) {
    Json data = database_operations::getAllData(session, /*includeImages=*/false, /*includeUserCredentials=*/false);
    return ConsistentSnapshot{std::move(data), SyncLogsDao::lastSeqOn(session)};
  });
  co_return co_await std::move(read);
}

}  // namespace tarvex
