// SPDX-License-Identifier: MIT
#include "network/server/queries/entity_serializers.h"

#include <string>
#include <utility>

#include "data/enums/enum_support.h"
#include "data/tables/row_support.h"

namespace tarvex {

Json userToJson(const User& user, const std::vector<TarvexModules>& modules) {
  Json names = Json::array();
  // The names keep the order of `modules`, and an empty list still gives an empty array rather
  // than null.
  for (const TarvexModules module : modules) names.push_back(std::string(enumName(module)));
  return user.toWire(std::move(names));
}

Json backupUserToJson(const User& user, const std::vector<TarvexModules>& modules) {
  // Built on userToJson so that both forms differ in exactly one member. Adding the password there
  // instead would send it with every user row.
  Json json = userToJson(user, modules);
  json["password"] = user.password;
  return json;
}

Json appSettingToJson(const std::string& key, const std::string& value) {
  // The 2 matches the two members added below.
  WireObject w(2);
  w.add("key", key);
  w.add("value", value);
  return w.done();
}

}  // namespace tarvex
