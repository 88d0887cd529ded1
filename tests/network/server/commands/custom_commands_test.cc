// SPDX-License-Identifier: MIT
// Custom commands run as the mutation service runs them: the dispatch, the
// action on the worker and the rows it reports, read back as canonical
// operations; a few through the mutation service itself where who may run an
// action, or what the audit log records, is the point.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/state_error.h"
#include "core/errors/unsupported_operation.h"
#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "data/daos/users_dao.h"
#include "data/tables/users.h"
#include "network/server/commands/database_operations.h"
#include "network/server/commands/mutation_service.h"
#include "network/server/server_database_fixture.h"
#include "network/server/support/operation_data.h"

namespace tarvex {
namespace {

using testing::dataOf;
using testing::hasData;

using testing::runUntilComplete;

// The name is deliberately unlike the one in the users table, where addUser stores the bare id. A
// test can thus tell where a recorded name came from: "Nombre de cash" is the principal's, "cash"
// is the table's.
ActorPrincipal principal(const std::string& id, UserRole role) {
  return ActorPrincipal{.userId = id, .userName = "Nombre de " + id, .role = role, .connectionId = "conn-" + id};
}

// An operation as "type entityType id", e.g. "update product p1".
std::vector<std::string> described(const std::vector<Operation>& ops) {
  // Keeps the order of the operations, so comparing the whole list also checks the order in which
  // rows are reported.
  std::vector<std::string> out;
  for (const Operation& op : ops) out.push_back(std::string(nameOf(op.type)) + " " + op.entityType + " " + op.entityId);
  return out;
}

using Strings = std::vector<std::string>;

// Seeds a small shop and runs custom actions directly on the database worker, below the mutation
// service. What the service adds, such as its own authorization or the sync log, is therefore
// absent here; CustomCommandsServiceTest covers that path.
class CustomCommandsTest : public testing::ServerDatabaseTest {
 protected:
  // The quantities are chosen to sit near the limits: one p1 uses 3 of i1, which has 5, so one
  // unit can be reserved and two cannot. i2 starts outside the recipe and is free for tests that
  // add or remove an ingredient.
  void SetUp() override {
    addUser("boss", UserRole::admin);
    addUser("mgr", UserRole::manager);
    addUser("cash", UserRole::cashier);
    exec("INSERT INTO products (id, name, stock) VALUES ('p1', 'Latte', 5)");
    exec("INSERT INTO ingredients (id, name, stock, unitary_price_buy, stock_min, unit) VALUES ('i1', 'Leche', 5, 1, 0, 'g')");
    exec("INSERT INTO ingredients (id, name, stock, unitary_price_buy, stock_min, unit) VALUES ('i2', 'Cafe', 5, 1, 0, 'g')");
    exec("INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('p1', 'i1', 3)");
  }

  // The name equals the id and the password is "clave-" plus the id, so "cash" signs in with
  // "clave-cash". Tests on sign-in and passwords depend on this pattern.
  void addUser(const std::string& id, UserRole role) {
    runUntilComplete(db->usersDao().createUser(UsersCompanion::insert(id, "clave-" + id, {.id = id, .role = role}), {}));
  }

  // What an action answers and the rows it reports as changed. An action that merely reads has a
  // result and no operations.
  struct Outcome {
    CustomCommandResult result;
    std::vector<Operation> ops;
  };
  // A null principal means that no signed-in user is behind the command. Actions treat that
  // differently: setSetting accepts it, changePassword refuses it. An exception from the action
  // reaches the caller, which the refusal tests rely on.
  Outcome run(const std::string& entityType, const std::string& action, Json data,
              std::optional<std::string> entityId = std::nullopt, const ActorPrincipal* who = nullptr) {
    // The arguments are captured by copy, but the principal is captured as a pointer, so it must
    // stay alive until the worker has answered. serverNow is a fixture member and is copied by
    // name, since a default capture would take the fixture's pointer instead.
    auto [result, ops] = onWorker([=, now = serverNow](DatabaseSession& session) {
      return database_operations::executeCustomAndCollect(session, action, data, entityId, entityType, who, now);
    });
    return {std::move(result), std::move(ops)};
  }

  // Reads the first column of the first row. std::get throws if the value has another type, so a
  // REAL column needs this helper and an integer one needs count; a query without rows throws at
  // at(0).
  double number(const std::string& sql) {
    return onWorker([sql](DatabaseSession& s) { return std::get<double>(s.select(sql).at(0).at(0)); });
  }
  // Serves integer columns as well as COUNT(*), for instance a flag stored as 0 or 1.
  std::int64_t count(const std::string& sql) {
    return onWorker([sql](DatabaseSession& s) { return std::get<std::int64_t>(s.select(sql).at(0).at(0)); });
  }
  // A NULL is not a string, so reading one throws instead of giving an empty text.
  std::string text(const std::string& sql) {
    return onWorker([sql](DatabaseSession& s) { return std::get<std::string>(s.select(sql).at(0).at(0)); });
  }

  // Same ids and roles as the users added in SetUp; a principal for another user needs its own
  // addUser if the action looks the user up.
  const ActorPrincipal boss = principal("boss", UserRole::admin);
  const ActorPrincipal mgr = principal("mgr", UserRole::manager);
  const ActorPrincipal cash = principal("cash", UserRole::cashier);
};

// Turns a refusal into its text so that it can be compared. When nothing is thrown the answer is
// "no error", which makes an expected refusal fail visibly instead of passing unnoticed.
template <class F>
std::string errorOf(F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no error";
}

TEST_F(CustomCommandsTest, NamesAreComparedExactly) {
  // The entity type is looked up before the action: with "Product" the error speaks of the type
  // although reserveStock is a valid product action.
  EXPECT_EQ(errorOf([&] { run("Product", "reserveStock", Json::object(), "p1"); }),
            "Unknown entity type for custom command: Product");
  // These types are known, so the error has to come from the action name, including names that
  // differ from a real one just by case.
  const std::pair<const char*, const char*> unknown[] = {
      {"product", "ReserveStock"}, {"ingredient", "x"},      {"purchase", "x"},   {"return", "x"},
      {"merma", "x"},              {"stockMovement", "x"},   {"workingTurn", "x"}, {"user", "LOGIN"},
      {"fixedExpense", "x"},       {"expense", "x"},         {"auditLog", "x"},    {"appSetting", "x"},
      {"currency", "x"},
  };
  for (const auto& [type, action] : unknown) {
    // Run as an administrator, so the role gives no reason for a refusal and the unknown name is
    // what gets reported.
    EXPECT_EQ(errorOf([&] { run(type, action, Json::object(), "p1", &boss); }),
              std::string("Unknown ") + type + " custom action: " + action);
  }
}

TEST_F(CustomCommandsTest, ProductStockAndRecipe) {
  // 2 units need 6 of an ingredient that has 5: refused, nothing moved.
  EXPECT_EQ(errorOf([&] { run("product", "reserveStock", Json{{"quantity", 2}}, "p1"); }), "Stock insuficiente para el producto p1");
  // Both stocks are still 5: the product must not be reduced when its recipe cannot be covered.
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM products WHERE id = 'p1'"), 5);
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM ingredients WHERE id = 'i1'"), 5);

  // One unit takes the product from 5 to 4 and the ingredient from 5 to 2, as the recipe asks for
  // 3.
  Outcome reserved = run("product", "reserveStock", Json{{"quantity", 1.9}}, "p1");  // cut to 1
  EXPECT_EQ(reserved.result.resultEntityId, "p1");
  EXPECT_EQ(described(reserved.ops), (Strings{"update product p1", "update ingredient i1"}));
  // The operation carries the row as it stands after the change, not the amount moved.
  EXPECT_DOUBLE_EQ(dataOf(reserved.ops[0]).at("stock").get<double>(), 4);
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM ingredients WHERE id = 'i1'"), 2);

  // Brings the product from 4 to 3, the starting point for the two deltas that follow.
  EXPECT_EQ(described(run("product", "deductStock", Json{{"quantity", 1}}, "p1").ops), (Strings{"update product p1"}));
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM ingredients WHERE id = 'i1'"), 2);  // the recipe is not touched
  // From 3, a delta of -4 would give -1 and is refused, while -3 lands on 0 and is allowed: the
  // guard stops below zero, not at it.
  EXPECT_EQ(errorOf([&] { run("product", "applyStockDelta", Json{{"delta", -4}}, "p1"); }), "Stock insuficiente para el producto p1");
  run("product", "applyStockDelta", Json{{"delta", -3}}, "p1");
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM products WHERE id = 'p1'"), 0);

  // A link row has no id of its own in the operation; product and ingredient ids joined by "|"
  // identify it. A new row is reported as an update too.
  Outcome added = run("product", "addIngredientToProduct", Json{{"ingredientId", "i2"}, {"quantity", 0.5}}, "p1");
  EXPECT_EQ(described(added.ops), (Strings{"update productIngredient p1|i2"}));
  // The quantity is replaced, not added to: 0.5 becomes 2, not 2.5.
  run("product", "updateIngredientQuantity", Json{{"ingredientId", "i2"}, {"quantity", 2}}, "p1");
  EXPECT_DOUBLE_EQ(number("SELECT quantity FROM product_ingredients WHERE ingredient_id = 'i2'"), 2);
  Outcome removed = run("product", "removeIngredientFromProduct", Json{{"ingredientId", "i2"}}, "p1");
  EXPECT_EQ(described(removed.ops), (Strings{"delete productIngredient p1|i2"}));

  EXPECT_ANY_THROW(run("product", "deductStock", Json{{"quantity", "1"}}, "p1"));  // not a number
  EXPECT_ANY_THROW(run("product", "deductStock", Json{{"quantity", 1}}));          // no entity id
}

TEST_F(CustomCommandsTest, IngredientStock) {
  // 5 minus 7 is stored as -2. decreaseStock has no floor, unlike applyStockDelta below.
  EXPECT_EQ(described(run("ingredient", "decreaseStock", Json{{"amount", 7}}, "i1").ops),
            (Strings{"update ingredient i1"}));
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM ingredients WHERE id = 'i1'"), -2);  // unguarded
  // i2 goes from 5 to 4 here, which the next refusal starts from: 4 minus 6 would be -2.
  EXPECT_EQ(errorOf([&] { run("ingredient", "applyStockDelta", Json{{"delta", -1}}, "i2"); }).find("Stock insuficiente"),
            std::string::npos);
  EXPECT_EQ(errorOf([&] { run("ingredient", "applyStockDelta", Json{{"delta", -6}}, "i2"); }),
            "Stock insuficiente para el ingrediente i2");
  // Starts from the -2 left above, so 2.5 more gives 0.5. The amount comes under "quantity" here
  // and under "amount" in decreaseStock.
  run("ingredient", "increaseStock", Json{{"quantity", 2.5}}, "i1");
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM ingredients WHERE id = 'i1'"), 0.5);
}

TEST_F(CustomCommandsTest, MovementsAndWasteReportTheirRows) {
  const Json movement{{"entityType", "ingredient"}, {"entityId", "i2"}, {"movementType", "out"},
                      {"quantity", 6},              {"userId", "cash"}};
  // Taking 6 out of an ingredient that has 5 fails, and the count that follows checks that no
  // movement row stays behind.
  EXPECT_ANY_THROW(run("stockMovement", "registerMovement", movement));
  EXPECT_EQ(count("SELECT COUNT(*) FROM stock_movements"), 0);
  // Just the direction changes; the same quantity goes through as an entry, so the refusal above
  // was about the stock. The accepted spelling has a trailing underscore.
  Json in = movement;
  in["movementType"] = "in_";
  Outcome moved = run("stockMovement", "registerMovement", in);
  const std::string movementId = moved.result.resultEntityId.value();
  EXPECT_EQ(described(moved.ops), (Strings{"update stockMovement " + movementId, "update ingredient i2"}));

  Outcome waste = run("merma", "createMerma",
                      Json{{"entityType", "product"}, {"entityId", "p1"}, {"reason", "expired"}, {"quantity", 2},
                           {"userId", "cash"}});
  // The waste row and the stock movement that it causes share this one id, so either can be found
  // from the other.
  const std::string mermaId = waste.result.resultEntityId.value();
  EXPECT_EQ(described(waste.ops),
            (Strings{"update merma " + mermaId, "update product p1", "update stockMovement " + mermaId}));
  // 5 minus the 2 wasted.
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM products WHERE id = 'p1'"), 3);
  // The reason is compared exactly: "Expired" is refused where "expired" was accepted.
  EXPECT_ANY_THROW(run("merma", "createMerma",
                       Json{{"entityType", "product"}, {"entityId", "p1"}, {"reason", "Expired"}, {"quantity", 1},
                            {"userId", "cash"}}));
}

TEST_F(CustomCommandsTest, PurchasesReportLinesGoneAndTheirStock) {
  const Json items = Json::array({Json{{"ingredientId", "i1"}, {"quantity", 2}, {"unitaryPriceBuy", 1.5}},
                                  Json{{"productId", "p1"}, {"quantity", 1}, {"unitaryPriceBuy", 4}}});
  Outcome created = run("purchase", "createPurchase", Json{{"items", items}, {"userId", "mgr"}});
  const std::string id = created.result.resultEntityId.value();
  // The line ids must be read now, because updatePurchase replaces the rows and they could not be
  // looked up afterwards.
  const std::vector<std::string> firstLines =
      onWorker([id](DatabaseSession& s) {
        std::vector<std::string> ids;
        const sqlite::SqlValue key[] = {id};
        for (const auto& row : s.select("SELECT id FROM purchase_items WHERE purchase_id = ?", key)) {
          ids.push_back(std::get<std::string>(row.at(0)));
        }
        return ids;
      });
  // The loop over these ids below would prove nothing on an empty list, so the test stops here if
  // the lines are missing.
  ASSERT_EQ(firstLines.size(), 2u);
  EXPECT_EQ(created.ops.size(), 5u);  // purchase, two lines, ingredient, product

  // The product line is dropped: the lines are written anew (the old ones
  // reported gone), the product's stock goes back down.
  Outcome updated = run("purchase", "updatePurchase",
                        Json{{"id", id}, {"items", Json::array({items[0]})}, {"auditReason", "error"}});
  // The purchase to change is named by "id" in the data; no entity id is passed with the command.
  EXPECT_EQ(updated.result.resultEntityId, id);
  const Strings ops = described(updated.ops);
  // Both former lines must be reported as deleted exactly once, even the ingredient line whose
  // content stays in the purchase, since it was written anew under another id.
  for (const std::string& line : firstLines) {
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "delete purchaseItem " + line), 1) << line;
  }
  // Going through a set checks that the product is reported at all, without fixing how many times.
  EXPECT_EQ(std::set<std::string>(ops.begin(), ops.end()).count("update product p1"), 1u);
  // The purchase had added 1 to the initial 5, and dropping the line takes it off again.
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM products WHERE id = 'p1'"), 5);
  EXPECT_EQ(count("SELECT COUNT(*) FROM purchase_items"), 1);
  // "items" must be an array; a text in its place is refused.
  EXPECT_ANY_THROW(run("purchase", "createPurchase", Json{{"items", "none"}, {"userId", "mgr"}}));
}

TEST_F(CustomCommandsTest, SettingsCurrenciesExpensesAndFixedExpenses) {
  Outcome set = run("appSetting", "setSetting", Json{{"key", "shopName"}, {"value", "Bar"}});
  EXPECT_EQ(set.result.resultEntityId, "shopName");
  // A setting is identified by its key, which doubles as the entity id.
  EXPECT_EQ(described(set.ops), (Strings{"update appSetting shopName"}));
  // Writing the same key again replaces the value instead of failing on the existing row.
  run("appSetting", "setSetting", Json{{"key", "shopName"}, {"value", "Bar 2"}});
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'shopName'"), "Bar 2");
  // Another terminal cannot set this device's printer; this device can.
  const ActorPrincipal peer{.userId = "mgr", .userName = "Mgr", .role = UserRole::admin, .connectionId = "conn-7"};
  // The peer has the administrator role, so its rights are not the reason for the refusal: this
  // key belongs to the device. A run without a principal, as below, counts as the device itself.
  EXPECT_THROW(run("appSetting", "setSetting", Json{{"key", "printerUrl"}, {"value", "ipp://x"}}, std::nullopt, &peer),
               Refusal);
  run("appSetting", "setSetting", Json{{"key", "printerUrl"}, {"value", "ipp://y"}});
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'printerUrl'"), "ipp://y");

  Outcome created = run("currency", "createIfNotExists", Json{{"code", "EUR"}, {"name", "Euro"}});
  ASSERT_FALSE(created.result.resultEntityId.value().empty());
  EXPECT_EQ(described(created.ops), (Strings{"update currency " + *created.result.resultEntityId}));
  // No symbol was given, so this is the default.
  EXPECT_EQ(dataOf(created.ops[0]).at("symbol"), "$");
  Outcome again = run("currency", "createIfNotExists", Json{{"code", "EUR"}, {"name", "Otro"}});
  // An existing code gives an empty id, not a missing one, and reports no rows. Callers must test
  // for the empty text to tell "already there" from "created".
  EXPECT_EQ(again.result.resultEntityId, "");
  EXPECT_TRUE(again.ops.empty());

  Outcome total = run("expense", "getTotalExpensesByDateRange",
                      Json{{"start", "2024-01-01T00:00:00.000"}, {"end", "2024-12-31T23:59:59.000"}});
  // With no expenses in the range the total is 0.0, not null, and it travels in the result data
  // because no row is involved.
  EXPECT_EQ(total.result.resultData, (Json{{"total", 0.0}}));
  EXPECT_TRUE(total.ops.empty());
  EXPECT_ANY_THROW(run("expense", "getTotalExpensesByDateRange", Json{{"start", "ayer"}, {"end", 0}}));

  // Inserted directly, so that updateActive has a row to act on.
  exec("INSERT INTO fixed_expenses (id, description, amount, category, frequency, schedule_data, user_id) "
       "VALUES ('f1', 'Alquiler', 500, 'Local', 'monthly', '{}', 'boss')");
  Outcome active = run("fixedExpense", "updateActive", Json{{"id", "f1"}, {"active", false}});
  EXPECT_EQ(described(active.ops), (Strings{"update fixedExpense f1"}));
  EXPECT_EQ(count("SELECT active FROM fixed_expenses WHERE id = 'f1'"), 0);
  // "active" must be a JSON boolean; 0 is not taken for false.
  EXPECT_ANY_THROW(run("fixedExpense", "updateActive", Json{{"id", "f1"}, {"active", 0}}));
}

TEST_F(CustomCommandsTest, UsersSignInAndPasswords) {
  // The user is found by name, and the answer gives the id and the user's data without the
  // password. Signing in reports no changed rows.
  Outcome signedIn = run("user", "login", Json{{"name", "cash"}, {"password", "clave-cash"}});
  EXPECT_EQ(signedIn.result.resultEntityId, "cash");
  EXPECT_FALSE(signedIn.result.resultData->contains("password"));
  EXPECT_TRUE(signedIn.ops.empty());
  EXPECT_EQ(errorOf([&] { run("user", "login", Json{{"name", "cash"}, {"password", "otra"}}); }),
            currentL10n()->sUsuarioOContrasenaIncorrectos());

  // One's own password, or an administrator.
  EXPECT_TRUE(run("user", "verifyPassword", Json{{"password", "clave-cash"}}, "cash", &cash).ops.empty());
  EXPECT_EQ(errorOf([&] { run("user", "verifyPassword", Json{{"password", "x"}}, "cash", &cash); }),
            currentL10n()->sContrasenaIncorrecta());
  // Changing one's own needs the current one, checked where the new one is stored.
  const Json withCurrent{{"password", "nueva"}, {"currentPassword", "clave-cash"}};
  // One attempt by the cashier to change a password, with the refusal it must meet.
  struct Refused {
    const char* what;
    Json data;
    std::string target;
    std::string error;
  };
  // The last row passes the cashier's correct current password for the manager's account: knowing
  // one's own password gives no right over another user's.
  for (const Refused& c : std::vector<Refused>{
           {"without the current one", Json{{"password", "nueva"}}, "cash", "Rol sin permiso de edición de registros"},
           {"a wrong current one", Json{{"password", "nueva"}, {"currentPassword", "otra"}}, "cash",
            "Contraseña actual incorrecta"},
           {"another's", withCurrent, "mgr", "Rol sin permiso de edición de registros"},
       }) {
    EXPECT_EQ(errorOf([&] { run("user", "changePassword", c.data, c.target, &cash); }), c.error) << c.what;
  }
  // The old password still verifies, so none of the refused attempts stored anything.
  EXPECT_TRUE(runUntilComplete(db->usersDao().verifyPassword("cash", "clave-cash")));
  EXPECT_EQ(described(run("user", "changePassword", withCurrent, "cash", &cash).ops), (Strings{"update user cash"}));
  EXPECT_TRUE(runUntilComplete(db->usersDao().verifyPassword("cash", "nueva")));
  // The current password in this data is out of date by now, yet the error concerns the missing
  // principal: that is checked first.
  EXPECT_EQ(errorOf([&] { run("user", "changePassword", withCurrent, "cash"); }), "No hay actor autenticado");
  // The current password is right here, so what is refused is the empty new one.
  EXPECT_ANY_THROW(run("user", "changePassword", Json{{"password", ""}, {"currentPassword", "nueva"}}, "cash", &cash));
  // An administrator sets another's without it.
  run("user", "changePassword", Json{{"password", "de-jefe"}}, "mgr", &boss);
  EXPECT_TRUE(runUntilComplete(db->usersDao().verifyPassword("mgr", "de-jefe")));
}

TEST_F(CustomCommandsTest, CreatingUsersAndTheirModulesAndAreas) {
  // The module list mixes a known name, an unknown name and a number, to show what createUser does
  // with entries it cannot use.
  const Json newUser{{"id", "ana"}, {"name", "Ana"}, {"password", "x1"}, {"modules", Json::array({"pos", "nada", 3})}};
  EXPECT_EQ(errorOf([&] { run("user", "createUser", newUser, std::nullopt, &mgr); }),
            "Sin permiso para esta operación");
  // A copy, because the complete data is used again for the creation that succeeds.
  Json noPassword = newUser;
  noPassword.erase("password");
  EXPECT_ANY_THROW(run("user", "createUser", noPassword, std::nullopt, &boss));
  // Covers both refusals above: neither left a user behind.
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE id = 'ana'"), 0);

  Outcome created = run("user", "createUser", newUser, std::nullopt, &boss);
  EXPECT_EQ(created.result.resultEntityId, "ana");
  EXPECT_EQ(described(created.ops), (Strings{"update user ana"}));
  // createUser drops the entries it does not recognise and keeps "pos".
  EXPECT_EQ(dataOf(created.ops[0]).at("modules"), Json::array({"pos"}));
  EXPECT_FALSE(dataOf(created.ops[0]).contains("password"));

  // Unlike createUser, replaceModules rejects the whole list over one unknown name.
  EXPECT_ANY_THROW(run("user", "replaceModules", Json{{"modules", Json::array({"pos", "nada"})}}, "ana", &boss));
  EXPECT_EQ(errorOf([&] { run("user", "replaceModules", Json{{"modules", Json::array()}}, "ana", &mgr); }),
            "Rol sin permiso de edición de registros");

  exec("INSERT INTO areas (id, name) VALUES ('a1', 'Cocina'), ('a2', 'Bar')");
  // A user created with its areas: their links go with it.
  Json withAreas{{"id", "eva"}, {"name", "Eva"}, {"password", "x1"}, {"areaIds", Json::array({"a2"})}};
  // The link's id is generated, so the test checks the start of the text and then reads the stored
  // area from the table.
  const Strings createdWithAreas = described(run("user", "createUser", withAreas, std::nullopt, &boss).ops);
  ASSERT_EQ(createdWithAreas.size(), 2u);
  EXPECT_EQ(createdWithAreas[0], "update user eva");
  EXPECT_EQ(createdWithAreas[1].rfind("update userArea ", 0), 0u);
  EXPECT_EQ(text("SELECT group_concat(area_id) FROM user_areas WHERE user_id = 'eva'"), "a2");

  // "a1" appears twice on purpose: the result is the user plus two links, three operations rather
  // than four.
  const Json areas{{"areaIds", Json::array({"a1", "a2", "a1"})}};
  // Kept for its link ids, which the second call must report as deleted.
  const Outcome first = run("user", "replaceUserAreas", areas, "ana", &boss);
  ASSERT_EQ(first.ops.size(), 3u);
  // The same two areas again: two new links, the two former ones deleted.
  const Outcome second = run("user", "replaceUserAreas", areas, "ana", &boss);
  const Strings ops = described(second.ops);
  // The user, two deletes and two new links. Links are replaced even when the areas stay the same,
  // so their ids do not survive a call.
  ASSERT_EQ(ops.size(), 5u);
  EXPECT_EQ(ops[0], "update user ana");
  EXPECT_EQ(ops[1], "delete userArea " + first.ops[1].entityId);
  EXPECT_EQ(ops[2], "delete userArea " + first.ops[2].entityId);
  // The new ids cannot be known beforehand, so just the type is checked.
  EXPECT_EQ(second.ops[3].type, OperationType::update);
  EXPECT_EQ(second.ops[4].type, OperationType::update);
}

TEST_F(CustomCommandsTest, WorkingTurns) {
  Outcome opened = run("workingTurn", "openTurn", Json{{"userId", "cash"}, {"initialCash", 100}});
  const std::string turn = opened.result.resultEntityId.value();
  EXPECT_EQ(described(opened.ops), (Strings{"update workingTurn " + turn}));
  // A second turn is refused while the first is still open.
  EXPECT_EQ(errorOf([&] { run("workingTurn", "openTurn", Json{{"userId", "cash"}, {"initialCash", 1}}); }),
            "Ya hay un turno de caja abierto");
  // Set directly to a value no command here sends, so that an overwrite by the sales update or the
  // close would show.
  exec("UPDATE working_turns SET tax_amount = 3");
  run("workingTurn", "updateWorkingTurnSales", Json{{"amount", 12.5}}, turn);
  EXPECT_DOUBLE_EQ(number("SELECT accumulated_sales FROM working_turns"), 12.5);
  EXPECT_DOUBLE_EQ(number("SELECT tax_amount FROM working_turns"), 3);

  // Without a "taxAmount" the turn keeps the tax its sales accumulated, as a close on the server's own till does.
  Outcome closed = run("workingTurn", "closeTurn", Json{{"declaredCash", 110}, {"closedByUserId", "mgr"}}, turn);
  EXPECT_EQ(closed.result.resultEntityId, turn);
  EXPECT_DOUBLE_EQ(number("SELECT tax_amount FROM working_turns"), 3);
  // A closed turn cannot be closed again, so its figures are not overwritten by a repeat.
  EXPECT_EQ(errorOf([&] { run("workingTurn", "closeTurn", Json{{"declaredCash", 1}, {"closedByUserId", "mgr"}}, turn); }),
            "El turno ya está cerrado");
}

TEST_F(CustomCommandsTest, ATerminalOpensAndClosesTurnsAsItsSignedInUserWithTheRightsOfItsRole) {
  addUser("waiter", UserRole::waiter);
  addUser("cash2", UserRole::cashier);
  const ActorPrincipal waiter = principal("waiter", UserRole::waiter);
  const ActorPrincipal otherCashier = principal("cash2", UserRole::cashier);
  // Names the administrator as opener. mayRun would refuse this data to a cashier, but run goes
  // below that check, so the action's own handling of the name is what is tested.
  const Json opening{{"userId", "boss"}, {"initialCash", 20}};
  EXPECT_EQ(errorOf([&] { run("workingTurn", "openTurn", opening, std::nullopt, &waiter); }),
            AppException::unauthorized().message());
  // The cashier's role allows opening, and the turn is recorded under the principal.
  const std::string turn = run("workingTurn", "openTurn", opening, std::nullopt, &cash).result.resultEntityId.value();
  EXPECT_EQ(text("SELECT opened_by_user_id FROM working_turns"), "cash") << "the payload's opener is not taken";

  // Names the cashier who opened the turn. The two refusals below show that the right to close
  // follows the principal, not this field.
  const Json closing{{"declaredCash", 20}, {"closedByUserId", "cash"}};
  for (const ActorPrincipal* refused : {&waiter, &otherCashier}) {
    EXPECT_EQ(errorOf([&] { run("workingTurn", "closeTurn", closing, turn, refused); }),
              std::string(currentL10n()->sSoloElCajeroQueAbrioElTurnoO()))
        << refused->userId;
  }
  // The refused attempts left the turn open, which the manager's close needs.
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turns WHERE end_time IS NULL"), 1);
  // The manager did not open this turn but may close it through the role, and is stored as its
  // closer although the data says "cash".
  run("workingTurn", "closeTurn", closing, turn, &mgr);
  EXPECT_EQ(text("SELECT closed_by_user_id FROM working_turns"), "mgr") << "the closer is the principal";
}

TEST_F(CustomCommandsTest, TheAuditLogNamesThePrincipal) {
  // The data claims to come from the administrator; both user fields must be replaced by the
  // principal's, while the action and entity type are kept.
  Outcome logged = run("auditLog", "createLog",
                       Json{{"action", "return_"}, {"entityType", "sale"}, {"userId", "boss"}, {"userName", "Jefe"}},
                       std::nullopt, &cash);
  const std::string id = logged.result.resultEntityId.value();
  EXPECT_EQ(described(logged.ops), (Strings{"update auditLog " + id}));
  EXPECT_EQ(dataOf(logged.ops[0]).at("userId"), "cash");
  EXPECT_EQ(dataOf(logged.ops[0]).at("userName"), "Nombre de cash");
  EXPECT_EQ(dataOf(logged.ops[0]).at("action"), "return_");
  // The action name is "return_" with the underscore; without it the entry is refused.
  EXPECT_ANY_THROW(run("auditLog", "createLog", Json{{"action", "return"}, {"entityType", "sale"}}, std::nullopt, &cash));
}

TEST_F(CustomCommandsTest, PruningTheAuditLogReportsWhatItRemovedAndIsRecorded) {
  // The same clock that run hands to the action, so the ages of the rows are exact.
  const std::int64_t now = serverNow.secondsSinceEpoch();
  // One row is 91 days old and the other 10. Without "daysToKeep" the default period removes the
  // first and keeps the second.
  exec("INSERT INTO audit_logs (id, action, entity_type, created_at) VALUES ('old', 'sale', 'sale', ?), "
       "('recent', 'sale', 'sale', ?)",
       {now - 91 * 86400, now - 10 * 86400});
  EXPECT_EQ(errorOf([&] { run("auditLog", "deleteOldLogs", Json::object(), std::nullopt, &mgr); }),
            "Rol sin permiso de edición de registros");

  Outcome pruned = run("auditLog", "deleteOldLogs", Json::object(), std::nullopt, &boss);
  // The id is that of the new entry recording the prune, not of a row removed.
  const std::string entry = pruned.result.resultEntityId.value();
  // The removed rows come first, then the entry that records their removal.
  EXPECT_EQ(described(pruned.ops), (Strings{"delete auditLog old", "update auditLog " + entry}));
  EXPECT_EQ(dataOf(pruned.ops[1]).at("action"), "delete");
  EXPECT_EQ(dataOf(pruned.ops[1]).at("userId"), "boss");
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs WHERE id = 'recent'"), 1);

  // Zero days moves the cutoff to the present, so the 10-day-old row is now removed as well.
  Outcome all = run("auditLog", "deleteOldLogs", Json{{"daysToKeep", 0}}, std::nullopt, &boss);
  // "recent" goes; the first prune's entry, of this very second, is not before the cutoff.
  EXPECT_EQ(described(all.ops).front(), "delete auditLog recent");
}

// The rows of actions whose routines live elsewhere, read straight from the tables.
TEST_F(CustomCommandsTest, CartItemsRemovedAreReportedAsDeletes) {
  // Three items in one cart, so that removing the middle one leaves others to report.
  exec("INSERT INTO cart_instances (id, user_id, name) VALUES ('c1', 'cash', 'Mesa 1')");
  for (const char* id : {"ci1", "ci2", "ci3"}) {
    exec("INSERT INTO cart_items (id, cart_instance_id, product_id, quantity) VALUES (?, 'c1', 'p1', 1)",
         {std::string(id)});
  }
  // The order matters: the state is captured, then the row is deleted, then both states are
  // compared. A capture taken after the delete could not know that ci2 had existed.
  const Strings ops = onWorker([now = serverNow](DatabaseSession& session) {
    // Empty, so the data does not say which item was removed; that has to come from comparing the
    // rows.
    const Json data = Json::object();
    const std::optional<std::string> cart = "c1";
    const database_operations::PreAffected before =
        database_operations::capturePreAffected(session, "cart", "removeItem", cart, data, now);
    // Stands in for the action's own routine, whose effect on the table is what the collecting
    // step needs.
    session.execute("DELETE FROM cart_items WHERE id = 'ci2'");
    return described(
        database_operations::collectCustomAffected(session, "cart", "removeItem", cart, data, {}, before, now));
  });
  // The cart comes first, then the item that is gone, then the remaining ones. These are reported
  // as updates although they did not change.
  EXPECT_EQ(ops, (Strings{"update cartInstance c1", "delete cartItem ci2", "update cartItem ci1", "update cartItem ci3"}));
}

// Same seeded shop, but commands pass through MutationService, with its authorization and its sync
// log.
class CustomCommandsServiceTest : public CustomCommandsTest {
 protected:
  // Here a refusal comes back as a result with success false, where run in the base class throws.
  // The service is made anew for a call and works on the fixture's database.
  CommandResult execute(Command command, const ActorPrincipal& who) {
    MutationService service(db);
    return runUntilComplete(service.execute(std::move(command), who));
  }
};

TEST_F(CustomCommandsServiceTest, OnlyAnAdministratorPrunesTheLogAndThePruneIsLogged) {
  const CommandResult refused = execute(Command::custom("deleteOldLogs", "auditLog", Json::object()), mgr);
  EXPECT_FALSE(refused.success);
  // A refused prune leaves no entry, so the row read after the successful one is the prune's own.
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs"), 0);

  const CommandResult done = execute(Command::custom("deleteOldLogs", "auditLog", Json::object()), boss);
  ASSERT_TRUE(done.success) << done.errorMessage.value_or("");
  EXPECT_EQ(text("SELECT user_id FROM audit_logs"), "boss");
  // The new entry is also recorded for synchronisation, once.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sync_logs WHERE entity_type = 'auditLog'"), 1);
}

TEST_F(CustomCommandsServiceTest, AnAuditEntryCannotSpeakForAnotherUser) {
  // The data gives a false user name and no user id; the service must still accept the entry and
  // store the principal's name instead.
  const CommandResult result = execute(
      Command::custom("createLog", "auditLog", Json{{"action", "sale"}, {"entityType", "sale"}, {"userName", "Jefe"}}),
      cash);
  ASSERT_TRUE(result.success) << result.errorMessage.value_or("");
  EXPECT_EQ(text("SELECT user_name FROM audit_logs"), "cash");  // as the users table names the principal
}

}  // namespace
}  // namespace tarvex
