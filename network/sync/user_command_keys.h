// SPDX-License-Identifier: MIT
#pragma once
// What both ends of a user command agree on beyond the entity's own fields.

#include <string_view>

namespace tarvex {

/// The areas of a user written with it, by "createUser" and by a plain
/// update of a user: a list of area ids that replaces the user's areas in the
/// same transaction. Absent (or null), a create gives none and an update
/// keeps the stored ones, as a frame without it always did.
inline constexpr std::string_view kUserAreaIdsKey = "areaIds";

/// The current password of a "changePassword": the server checks it in the
/// operation that stores the new one. Without it the change is an
/// administrator's act.
inline constexpr std::string_view kCurrentPasswordKey = "currentPassword";

/// The text of the server's refusal of a "changePassword" whose current
/// password does not verify (the error answer ends with it).
inline constexpr std::string_view kWrongCurrentPasswordText = "Contraseña actual incorrecta";

}  // namespace tarvex
