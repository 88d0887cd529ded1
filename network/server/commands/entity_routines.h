// SPDX-License-Identifier: MIT
#pragma once
// The tables from an entity type to its plain-write routine and from a
// custom command's entity type name to its action routine. Each routine lives
// in a file of its own area (entity_routines_<area>.cc) and is listed once in
// entity_routines.cc.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "data/enums/entity_type.h"
#include "network/server/commands/database_operations.h"

namespace tarvex {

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

/// Null for a type without a routine yet.
EntityRoutine entityRoutineFor(EntityType type);
/// Exact, case-sensitive names ("cart", "return", ...); null for any other.
CustomRoutine customRoutineFor(std::string_view entityType);

}  // namespace tarvex
