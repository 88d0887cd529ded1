// SPDX-License-Identifier: MIT
#include "repositories/users/user_sync_json.h"

namespace tarvex {

// Moves users between the sync JSON and User: reading lays the row's keys over a default password,
// writing removes the secret keys from the user's own JSON.
User userFromSyncJson(const Json& row) {
  Json filled = Json{{"password", ""}};
  if (row.is_object()) {
    // A row that is not an object adds nothing, so fromJson then judges the default alone.
    for (const auto& [key, value] : row.items()) filled[key] = value;
  }
  return User::fromJson(filled);
}

Json userToSyncJson(const User& user) {
  Json json = user.toJson();
  json.erase("password");
  json.erase("pin");
  return json;
}

}  // namespace tarvex
