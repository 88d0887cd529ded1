// SPDX-License-Identifier: MIT
#pragma once
// What a committed change looks like once it leaves the server, and which
// further live queries it invalidates.
#include <string_view>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/entity_type.h"

namespace tarvex {

/// The data as other terminals may see it: for the entity type "user" (exact
/// text) a copy without "password", "currentPassword", "pin" and "token"; anything else as given.
Json sanitizeChangeData(std::string_view entityType, const Json& data);

/// The entity types whose live queries a change of `type` also invalidates,
/// in order (not transitive).
const std::vector<EntityType>& changeSideEffects(EntityType type);

}  // namespace tarvex
