// SPDX-License-Identifier: MIT
#pragma once
// The tables from an entity type to its plain-write routine and from a
// custom command's entity type name to its action routine. Each routine lives
// in a file of its own area (entity_routines_<area>.cc) and is listed once in
// entity_routines.cc.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "data/enums/entity_type.h"
#include "network/server/commands/database_operations.h"

namespace tarvex {

struct TableInfo;

/// Applies one plain create, update or delete to its table(s), worker-side.
/// `now`: the server's time of the command.
using EntityRoutine = void (*)(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal,
                               DateTime now);
/// Runs one custom action, worker-side.
using CustomRoutine = CustomCommandResult (*)(DatabaseSession& session, const CustomCommandInput& input);

/// The (product id, ingredient id) a recipe-line operation writes: each from
/// the data's "productId" / "ingredientId", else from an entity id of exactly
/// two ids joined by "|"; none when either stays unknown.
/// @throw std::invalid_argument when a data id is not a text.
std::optional<std::pair<std::string, std::string>> recipeLineKeyOf(const Operation& op);

namespace entity_routines {

/// The delete of a plain write, given the operation's entity id.
using RemoveStep = std::function<void(const std::string& entityId)>;
/// The create or update of a plain write, given the data and its "id".
using WriteStep = std::function<void(const Json& data, const std::string& id)>;

/// The form most plain writes share: a delete runs `remove` with the entity
/// id; a create or an update runs `write` with the data and the data's "id",
/// and does nothing without data or without an id (one path for both: the row
/// is stored when the id is new, written over otherwise).
/// @throw std::invalid_argument when the data's "id" is not a text.
void writeByDataId(const Operation& op, const RemoveStep& remove, const WriteStep& write);
/// writeByDataId whose delete is the plain delete of the row of `table` by id.
void writeByDataId(DatabaseSession& session, const Operation& op, const TableInfo& table, const WriteStep& write);

}  // namespace entity_routines

/// Null for a type without a routine yet.
EntityRoutine entityRoutineFor(EntityType type);
/// Exact, case-sensitive names ("cart", "return", ...); null for any other.
CustomRoutine customRoutineFor(std::string_view entityType);

}  // namespace tarvex
