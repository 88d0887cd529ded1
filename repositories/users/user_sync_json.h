// SPDX-License-Identifier: MIT
#pragma once
// A user as the sync server's JSON carries it: never with a password or a PIN.

#include "core/values/value_type.h"
#include "data/tables/users.h"

namespace tarvex {

/// A user of the server's JSON. The server sends no password, so the user
/// reads with an empty one; a "password" the JSON does hold is kept.
/// @throw std::invalid_argument for a row it cannot read.
User userFromSyncJson(const Json& row);

/// The user's row JSON without "password" and "pin", as a command carries it.
Json userToSyncJson(const User& user);

}  // namespace tarvex
