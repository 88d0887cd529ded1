// SPDX-License-Identifier: MIT
#pragma once
// Who may run which command on the server, deny by default: one table from an
// entity type and its plain action (create, update, delete), or from a custom
// command's entity-type name and action, to the roles and the modules that
// may run it. An administrator may run everything; a command the table does
// not name is refused for everybody else.
//
// The mutation service asks this for every command, after the mutation
// policy, with the acting user as the database has it now.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/entity_type.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"
#include "network/sync/actor_principal.h"
#include "network/sync/command.h"

namespace tarvex {

class DatabaseSession;

/// Who besides an administrator may run one kind of command: a user of one of
/// the roles who holds one of the modules (no modules listed: none needed).
struct AccessRule {
  std::vector<UserRole> roles;
  std::vector<TarvexModules> modules;
};

/// The plain action a command performs on its row. A custom command without
/// an action runs as an update; a create of an id that already exists is an
/// update too.
enum class PlainAction { create, update, delete_ };

/// The acting user as the database has it now: the principal with its current
/// name and role, and the user's modules.
struct ActingUser {
  ActorPrincipal principal;
  std::vector<TarvexModules> modules;
};

/// The session's principal re-read from the users table (worker-side); none
/// when the user no longer exists. The device and connection stay the principal's.
std::optional<ActingUser> reReadActor(DatabaseSession& session, const ActorPrincipal& principal);

/// The rule of a plain action on an entity type; none: administrators only.
std::optional<AccessRule> plainAccessRule(EntityType type, PlainAction action);
/// The rule of a custom action, names compared exactly as the custom dispatch
/// compares them ("cart", "return"); none: administrators only.
std::optional<AccessRule> customAccessRule(std::string_view entityType, std::string_view action);

/// Whether the rule admits the user; an administrator always.
bool admits(const std::optional<AccessRule>& rule, const ActingUser& user);

/// The keys of command data that name the acting user.
inline constexpr std::string_view kActorFieldKeys[] = {"userId", "servedByUserId", "closedByUserId",
                                                       "openedByUserId"};
/// Whether the data names, in one of the actor keys, a user other than `userId`
/// (a null value names nobody).
bool namesAnotherUser(const std::optional<Json>& data, const std::string& userId);

/// The key of the data that records who does the command, for the commands
/// that store their actor: a new expense, fixed expense, waste record, stock
/// movement, purchase, return or sale, a checkout, the opening and closing of
/// a turn and a new cart. None for the rest (a payroll run names its
/// employee, a user's areas their user).
std::optional<std::string_view> actorKeyOf(const Command& command, std::optional<PlainAction> action);

/// The data as the principal does the command: its actor key, when it has
/// one, names the principal whatever the terminal sent, for every role.
std::optional<Json> withActor(std::optional<Json> data, const Command& command, std::optional<PlainAction> action,
                              const ActorPrincipal& principal);

/// Whether a custom action the mutation policy protects is, here, an everyday
/// change that needs neither an administrator nor a reason (worker-side): a
/// change of a kitchen order's send strategy or of its lines' notes while the
/// order is neither delivered nor cancelled (the cook has to see it), and a
/// user's change of their own avatar. The table's rule still decides who.
bool isEverydayChange(DatabaseSession& session, const Command& command, const ActorPrincipal& principal);

/// Whether the user may run the command: the table's rule for it (`action` is
/// the plain action it performs, none for a custom action), and for anyone but
/// an administrator, no other user named in the actor keys of its data.
bool mayRun(const Command& command, std::optional<PlainAction> action, const ActingUser& user);

}  // namespace tarvex
