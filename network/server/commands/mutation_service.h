// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "core/values/value_type.h"
#include "data/tables/sync_logs.h"
#include "network/sync/actor_principal.h"
#include "network/sync/command.h"
#include "network/sync/command_result.h"
#include "network/sync/committed_change.h"
#include "network/sync/operation.h"

namespace tarvex {

class AppDatabase;

/// The one place where a command becomes committed rows: replay from the
/// memo or the receipts, authorization, one transaction with the audit entry,
/// the change-log rows and the receipt, then the hand-over of the committed
/// changes. The command is done by its principal: the data's actor key names
/// the principal (command_authorization.h), and the audit entry too.
///
/// Everything a command reads and writes on the database (its receipt, the
/// acting user as the users table has it now, the policy's and the
/// authorization table's checks, the entity routine, its audit entry, the
/// change-log rows and the new receipt) is one transaction job. Every command that changed a row,
/// and every protected one, leaves a receipt keyed by its id with its
/// fingerprint: resent after a dropped connection or a restart it answers its
/// first result (without a sequence number) and is never applied twice.
class MutationService {
 public:
  /// Called on the main loop right after a transaction that changed rows
  /// committed, before the command's answer is built. Must not throw.
  using OnCommitted =
      std::function<void(const std::vector<CommittedChange>& changes, const std::optional<std::string>& connectionId)>;

  static constexpr std::size_t kMemoSize = 200;

  /// The routines take their time from `clock` (null: systemClock()), read once per command.
  explicit MutationService(std::shared_ptr<AppDatabase> database, std::shared_ptr<Clock> clock = systemClock());

  void setOnCommitted(OnCommitted onCommitted) { onCommitted_ = std::move(onCommitted); }

  /// An ok result (entity id, data, seq) or an error result with the failure's
  /// text form. Errors of the database before the write itself reach the caller.
  Task<CommandResult> execute(Command command, std::optional<ActorPrincipal> actor,
                              std::optional<std::string> connectionId = std::nullopt);

  /// At most 500 change-log rows after seq, ascending.
  Task<std::vector<SyncLog>> getEntriesSince(std::int64_t seq);
  /// The highest sequence number, 0 on an empty log.
  Task<std::int64_t> getLastSeq();

  struct ConsistentSnapshot {
    Json data;  // the 32 snapshot keys in order
    std::int64_t lastSeq = 0;
  };
  /// The network snapshot and the last sequence number, read in one transaction.
  Task<ConsistentSnapshot> getConsistentSnapshot();

  const std::shared_ptr<AppDatabase>& database() const { return database_; }

  /// "Command id reused with different payload".
  static constexpr std::string_view kReusedIdMessage = "Command id reused with different payload";
  /// "Actor no válido o revocado": no actor, or its user no longer exists.
  static constexpr std::string_view kRevokedActorMessage = "Actor no válido o revocado";

  /// The SHA-256 (64 lower-case hex digits) of the compact JSON
  /// {"type", "entityType", "entityId", "customAction", "data", "userId"}:
  /// the command as sent (a user's data without its secrets) and the acting
  /// user's id (null without an actor), so that another user's command under
  /// the same id never matches.
  static std::string fingerprint(const Command& command, const std::optional<ActorPrincipal>& actor);

 private:
  struct Remembered;
  const Remembered* recall(const std::string& key);
  void remember(const std::string& key, std::string fingerprint, const CommandResult& result);

  std::shared_ptr<AppDatabase> database_;
  std::shared_ptr<Clock> clock_;
  OnCommitted onCommitted_;
  // The memo: newest at the back; keyed by user and command id.
  std::list<std::string> memoOrder_;
  std::unordered_map<std::string, std::shared_ptr<Remembered>> memo_;
};

}  // namespace tarvex
