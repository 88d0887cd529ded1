// SPDX-License-Identifier: MIT
#pragma once
// Which commands change protected records, and what such a change needs: a
// signed-in administrator (as the users table has it now) and, for most, a
// written reason.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/l10n/refusal.h"
#include "data/utils/change_reason.h"
#include "network/sync/actor_principal.h"
#include "network/sync/command.h"

namespace tarvex {

/// The kinds of record whose edits and deletes are reserved to administrators.
/// Each member is named as its EntityType member; never stored or sent.
enum class ProtectedEntityType {
  sale,
  saleItem,
  saleReturn,
  saleReturnItem,
  merma,
  expense,
  fixedExpense,
  purchase,
  purchaseItem,
  stockMovement,
  user,
  workingTurn,
  comanda,
  preSale,
};

/// The outcome of MutationPolicy::authorize: granted, or denied by a refusal
/// (noAuthenticatedActor, roleMayNotEditRecords, reasonRequired,
/// reasonTooLong) with its text, the Spanish one in every language.
struct AuthorizationDecision {
  bool granted = true;
  std::string message;                 // empty when granted
  std::optional<RefusalKind> refusal;  // none when granted

  static AuthorizationDecision grant() { return {}; }
  static AuthorizationDecision deny(RefusalKind kind) { return {false, Refusal(kind).what(), kind}; }
  bool operator==(const AuthorizationDecision&) const = default;
};

class MutationPolicy {
 public:
  /// The longest reason, in UTF-16 code units, after trimming (the one rule
  /// of data/utils/change_reason.h).
  static constexpr std::size_t kMaxReasonLength = kChangeReasonMaxLength;

  /// The protected kind of an entity-type name as commands resolve it (letter
  /// case ignored, "return" for saleReturn); none for any other.
  static std::optional<ProtectedEntityType> fromEntityType(std::string_view entityType);
  /// Every protected kind requires a reason.
  static bool requiresReason(std::string_view entityType) { return fromEntityType(entityType).has_value(); }
  /// A fixed expense's edit and its pause switch need the administrator but
  /// no reason (the form and the switch ask for none); its delete needs both.
  static bool editWithoutReason(std::string_view entityType) {
    return fromEntityType(entityType) == ProtectedEntityType::fixedExpense;
  }

  /// First failing test wins: no actor, a role other than admin, then (when a
  /// reason is required) a blank reason or one over kMaxReasonLength.
  static AuthorizationDecision authorize(const ActorPrincipal* actor, const std::optional<std::string>& reason,
                                         bool requiresReason);

  /// Whether a custom action of that entity type changes protected records
  /// (compared in lower case: "status" never; "edit", "delete", "update",
  /// "remove", "markascancelled", "cancelpresale", "cancelpurchase", and
  /// "createuser" on user, always).
  static bool isProtectedCustomAction(std::string_view entityType, std::string_view action);
};

/// Whether the command changes protected records: update and delete (and a
/// custom command without action, which runs as an update) of a protected
/// kind, a create of a user, and the protected custom actions.
bool isProtectedMutation(const Command& command);

}  // namespace tarvex
