// SPDX-License-Identifier: MIT
#include "network/server/commands/command_authorization.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tarvex {
namespace {

// Modules start as the role's defaults, copied into a plain vector so that a test can add to them
// or clear them afterwards. The id matters where a command's data names a user; elsewhere "u1"
// serves.
ActingUser userOf(UserRole role, std::string id = "u1") {
  const auto defaults = defaultModules(role);
  return ActingUser{ActorPrincipal{.userId = std::move(id), .userName = "Ana", .role = role},
                    std::vector<TarvexModules>(defaults.begin(), defaults.end())};
}

// Without data the command carries nullopt rather than an empty object. The role and module cases
// rely on that, while the cases on naming a user pass an object.
Command customCommand(std::string action, std::string entityType, std::optional<Json> data = std::nullopt) {
  return Command::custom(std::move(action), std::move(entityType), std::move(data));
}

// A table of command, plain action and user, run through mayRun. Neighbouring rows tend to differ
// in one respect, so a changed verdict points at the rule behind it: the same price change is
// refused to the cashier and granted once the inventory module is added.
TEST(CommandAuthorizationTest, RolesAndModulesDecide) {
  const ActingUser admin = userOf(UserRole::admin);
  const ActingUser manager = userOf(UserRole::manager);
  const ActingUser cashier = userOf(UserRole::cashier);
  const ActingUser waiter = userOf(UserRole::waiter);
  const ActingUser kitchen = userOf(UserRole::areaWorker);
  // A copy, so the plain cashier keeps the default modules for the other rows.
  ActingUser cashierWithInventory = cashier;
  cashierWithInventory.modules.push_back(TarvexModules::inventory);
  // Same role, no modules: the sale that the ordinary cashier may create is refused here, which
  // shows that the role alone is not enough.
  ActingUser cashierWithoutModules = cashier;
  cashierWithoutModules.modules.clear();

  using A = PlainAction;
  struct Case {
    const char* name;
    // A reference, so the users must be declared before the table and outlive it.
    const ActingUser& user;
    Command command;
    // Set for create, update and delete commands. Custom commands leave it nullopt and are judged
    // by their own action name and entity type.
    std::optional<PlainAction> action;
    bool allowed;
  };
  // The audit log rows show rights that depend on the action: a cashier may create an entry but
  // not update one, a manager may not delete one, and an administrator may update one. An
  // administrator also passes with an unknown action on an unknown type, where a manager is
  // refused for an unknown type or for "ReserveStock" with a capital letter.
  const Case cases[] = {
      {"cashier sells", cashier, Command::create(Json::object(), "sale"), A::create, true},
      {"cashier without modules cannot sell", cashierWithoutModules, Command::create(Json::object(), "sale"),
       A::create, false},
      {"cashier changes a price", cashier, Command::update(Json::object(), "p1", "product"), A::update, false},
      {"cashier changes a tax", cashier, Command::update(Json::object(), "t1", "tax"), A::update, false},
      {"cashier changes a setting", cashier, Command::update(Json::object(), "k", "appSetting"), A::update, false},
      {"cashier sets a setting", cashier, customCommand("setSetting", "appSetting"), std::nullopt, false},
      {"cashier gives a user an area", cashier, Command::create(Json::object(), "userArea"), A::create, false},
      {"cashier replaces user areas", cashier, customCommand("replaceUserAreas", "user"), std::nullopt, false},
      {"cashier with inventory changes a price", cashierWithInventory, Command::update(Json::object(), "p1", "product"),
       A::update, true},
      {"manager changes a price", manager, Command::update(Json::object(), "p1", "product"), A::update, true},
      {"manager edits a user", manager, Command::update(Json::object(), "u2", "user"), A::update, false},
      {"manager runs payroll", manager, Command::create(Json::object(), "payrollRun"), A::create, false},
      {"cashier records a customer", cashier, Command::create(Json::object(), "customer"), A::create, true},
      {"cashier records a supplier", cashier, Command::create(Json::object(), "supplier"), A::create, false},
      {"cashier writes the audit log", cashier, Command::create(Json::object(), "auditLog"), A::create, true},
      {"cashier edits the audit log", cashier, Command::update(Json::object(), "a1", "auditLog"), A::update, false},
      {"manager deletes from the audit log", manager, Command::delete_("a1", "auditLog"), A::delete_, false},
      {"admin edits the audit log", admin, Command::update(Json::object(), "a1", "auditLog"), A::update, true},
      {"cashier logs through the action", cashier, customCommand("createLog", "auditLog"), std::nullopt, true},
      {"cashier deletes old logs", cashier, customCommand("deleteOldLogs", "auditLog"), std::nullopt, false},
      {"waiter refunds a sale", waiter, customCommand("createReturn", "return"), std::nullopt, false},
      {"manager refunds a sale", manager, customCommand("createReturn", "return"), std::nullopt, true},
      {"waiter checks out", waiter, customCommand("checkout", "sale"), std::nullopt, true},
      {"kitchen moves an order on", kitchen, customCommand("updateComandaStatus", "comanda"), std::nullopt, true},
      {"kitchen opens a cart", kitchen, customCommand("addItem", "cart"), std::nullopt, false},
      {"cashier changes own password", cashier, customCommand("changePassword", "user"), std::nullopt, true},
      {"cashier creates a user", cashier, customCommand("createUser", "user"), std::nullopt, false},
      {"names are exact", manager, customCommand("ReserveStock", "product"), std::nullopt, false},
      {"unknown entity type", manager, Command::create(Json::object(), "gadget"), A::create, false},
      {"admin runs an unknown action", admin, customCommand("anything", "gadget"), std::nullopt, true},
  };
  // EXPECT_EQ lets the remaining rows run after a failure, and the row's name tells which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(mayRun(c.command, c.action, c.user), c.allowed) << c.name;
}

// The command stays the same, openTurn on a working turn, and the cashier may run it; what varies
// is whom the data names. A key naming a user must hold the acting user's own id, so "cash" passes
// and "boss" does not. Null counts as naming nobody, but a number is refused rather than ignored.
TEST(CommandAuthorizationTest, DataNamesOnlyTheActingUser) {
  const ActingUser cashier = userOf(UserRole::cashier, "cash");
  const ActingUser admin = userOf(UserRole::admin, "boss");
  struct Case {
    const char* name;
    // Refers to one of the two users above, which must outlive the table.
    const ActingUser& user;
    Json data;
    bool allowed;
  };
  const Case cases[] = {
      {"own id", cashier, Json{{"userId", "cash"}, {"initialCash", 10}}, true},
      {"no actor key", cashier, Json{{"initialCash", 10}}, true},
      {"null names nobody", cashier, Json{{"closedByUserId", nullptr}}, true},
      {"another user", cashier, Json{{"userId", "boss"}}, false},
      {"closed by another", cashier, Json{{"closedByUserId", "boss"}}, false},
      {"opened by another", cashier, Json{{"openedByUserId", "boss"}}, false},
      {"served by another", cashier, Json{{"servedByUserId", "boss"}}, false},
      {"not a text", cashier, Json{{"userId", 7}}, false},
      {"an administrator may name anyone", admin, Json{{"userId", "cash"}}, true},
  };
  for (const Case& c : cases) {
    // openTurn is a custom action, so no plain action goes with it.
    EXPECT_EQ(mayRun(customCommand("openTurn", "workingTurn", c.data), std::nullopt, c.user), c.allowed) << c.name;
  }
}

}  // namespace
}  // namespace tarvex
