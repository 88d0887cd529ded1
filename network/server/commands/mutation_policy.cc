// SPDX-License-Identifier: MIT
#include "network/server/commands/mutation_policy.h"

#include <algorithm>
#include <array>

#include "data/enums/entity_type.h"

namespace tarvex {
namespace {

// Decides which commands count as protected changes and whether an actor may make them, from the
// arguments alone and without reading the database. Entity names go through fromEntityType first,
// and a name with no protected kind ends both isProtectedCustomAction and isProtectedMutation with
// false. The authorize method stands apart: it is not told which record is meant, so its caller
// must settle beforehand whether a reason is needed. Action names are compared after lowering only
// the letters A to Z, so the locale has no effect.
std::string lowerAscii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lower;
}

}  // namespace

std::optional<ProtectedEntityType> MutationPolicy::fromEntityType(std::string_view entityType) {
  const std::optional<EntityType> type = entityTypeFromNameOrNull(entityType);
  if (!type) return std::nullopt;
  switch (*type) {
    case EntityType::sale: return ProtectedEntityType::sale;
    case EntityType::saleItem: return ProtectedEntityType::saleItem;
    case EntityType::saleReturn: return ProtectedEntityType::saleReturn;
    case EntityType::saleReturnItem: return ProtectedEntityType::saleReturnItem;
    case EntityType::merma: return ProtectedEntityType::merma;
    case EntityType::expense: return ProtectedEntityType::expense;
    case EntityType::fixedExpense: return ProtectedEntityType::fixedExpense;
    case EntityType::purchase: return ProtectedEntityType::purchase;
    case EntityType::purchaseItem: return ProtectedEntityType::purchaseItem;
    case EntityType::stockMovement: return ProtectedEntityType::stockMovement;
    case EntityType::user: return ProtectedEntityType::user;
    case EntityType::workingTurn: return ProtectedEntityType::workingTurn;
    case EntityType::comanda: return ProtectedEntityType::comanda;
    case EntityType::preSale: return ProtectedEntityType::preSale;
    // An entity type not listed above counts as unprotected, so a new one stays open to ordinary
    // edits until it gets a case here and a member in ProtectedEntityType.
    default: return std::nullopt;
  }
}

AuthorizationDecision MutationPolicy::authorize(const ActorPrincipal* actor, const std::optional<std::string>& reason,
                                                bool requiresReason) {
  if (actor == nullptr) return AuthorizationDecision::deny(RefusalKind::noAuthenticatedActor);
  if (!actor->canEditLockedRecords()) return AuthorizationDecision::deny(RefusalKind::roleMayNotEditRecords);
  // Without this flag the reason is not looked at, so even one that is too long passes.
  if (requiresReason) {
    // Trimmed of ASCII and Unicode spaces; a blank reason reads as none.
    switch (changeReasonFault(reason.value_or(""))) {
      case ChangeReasonFault::missing: return AuthorizationDecision::deny(RefusalKind::reasonRequired);
      case ChangeReasonFault::tooLong: return AuthorizationDecision::deny(RefusalKind::reasonTooLong);
      case ChangeReasonFault::none: break;
    }
  }
  return AuthorizationDecision::grant();
}

bool MutationPolicy::isProtectedCustomAction(std::string_view entityType, std::string_view action) {
  const std::optional<ProtectedEntityType> kind = fromEntityType(entityType);
  if (!kind) return false;
  const std::string lower = lowerAscii(action);
  // Must come before the word search: "updateStatus" contains "update" and would otherwise count
  // as protected.
  if (lower.find("status") != std::string::npos) return false;
  static constexpr std::array<std::string_view, 7> kProtectedWords = {
      "edit", "delete", "update", "remove", "markascancelled", "cancelpresale", "cancelpurchase"};
  for (std::string_view word : kProtectedWords) {
    // A word matches anywhere in the name, so "bulkRemoveItems" is caught by "remove".
    if (lower.find(word) != std::string::npos) return true;
  }
  // Compares the whole name, unlike the search above: "createUser" matches, "createUserDraft" does
  // not.
  return *kind == ProtectedEntityType::user && lower == "createuser";
}

// MutationService::execute skips its in-memory results for these commands, so a repeat is answered
// from the stored receipt.
bool isProtectedMutation(const Command& command) {
  const std::optional<ProtectedEntityType> kind = MutationPolicy::fromEntityType(command.entityType);
  if (!kind) return false;
  switch (command.type) {
    case CommandType::update:
    case CommandType::delete_: return true;
    case CommandType::create: return *kind == ProtectedEntityType::user;
    case CommandType::custom:
      if (!command.customAction) return true;
      return MutationPolicy::isProtectedCustomAction(command.entityType, *command.customAction);
  }
  return false;
}

}  // namespace tarvex
