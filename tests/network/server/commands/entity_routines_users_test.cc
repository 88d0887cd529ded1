// SPDX-License-Identifier: MIT
// The plain writes of users, user areas, areas and settings, through the
// dispatch and the read-back of the canonical operations, on the worker.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "core/security/password_hasher.h"
#include "data/sqlite/sql_value.h"
#include "network/server/commands/database_operations.h"
#include "network/server/server_database_fixture.h"

namespace tarvex {
namespace {

// Applies single operations on users, user areas, areas and settings and then reads the tables
// with short SQL queries. The apply helper builds the operation, runs it on the database worker
// with an optional acting user and returns what was collected; errors thrown there reach the test.
// The column and text helpers turn query results into strings, with separate marks for a null
// value and a missing row. Tests run their operations in sequence on the same rows, so later
// checks depend on earlier writes.
class UserRoutinesTest : public testing::ServerDatabaseTest {
 protected:
  void SetUp() override {
    // This is the only administrator in the table, which the refusals to demote or delete that
    // user depend on.
    exec("INSERT INTO users (id, name, password, role) VALUES ('jefa', 'Jefa', 'pbkdf2:1:a:b', 'admin')");
    exec("INSERT INTO areas (id, name) VALUES ('cocina', 'Cocina'), ('barra', 'Barra')");
  }

  // The acting user is captured as a bare pointer, so it must outlive the call. That holds because
  // onWorker hands back the finished result before apply returns.
  std::vector<Operation> apply(OperationType type, const std::string& entityType, const std::string& entityId,
                               std::optional<Json> data, const ActorPrincipal* principal = nullptr) {
    return onWorker([op = Operation::make(type, entityType, entityId, std::move(data)),
                     principal, now = serverNow](DatabaseSession& session) {
      return database_operations::executeAndCollect(session, op, principal, now);
    });
  }
  // Reads the first column of each row and expects text or null there: std::get throws for a
  // number, so integer columns need a query of their own.
  std::vector<std::string> column(const std::string& sql) {
    return onWorker([sql](DatabaseSession& s) {
      std::vector<std::string> out;
      for (const auto& row : s.select(sql)) {
        out.push_back(sqlite::isNull(row.at(0)) ? "<none>" : std::get<std::string>(row.at(0)));
      }
      return out;
    });
  }
  std::string text(const std::string& sql) {
    const auto values = column(sql);
    return values.empty() ? "<no row>" : values.front();
  }
  std::string password(const std::string& id) { return text("SELECT password FROM users WHERE id = '" + id + "'"); }
};

TEST_F(UserRoutinesTest, APasswordIsNeverStoredAsSent) {
  std::vector<Operation> ops =
      apply(OperationType::create, "user", "", Json{{"id", "u1"}, {"name", "Luis"}, {"password", "1234"}});
  const std::string first = password("u1");
  // rfind with position 0 can match only at the start, so this checks the prefix of the stored
  // form.
  EXPECT_EQ(first.rfind("pbkdf2:100000:", 0), 0u);
  EXPECT_TRUE(PasswordHasher::verify("1234", first));
  ASSERT_EQ(ops.size(), 1u);
  ASSERT_TRUE(ops[0].data);
  // The operation handed back is what others would see of the write, so it must not carry even the
  // hashed password.
  EXPECT_FALSE(ops[0].data->contains("password"));
  EXPECT_EQ(text("SELECT role FROM users WHERE id = 'u1'"), "cashier");

  apply(OperationType::update, "user", "u1", Json{{"id", "u1"}, {"name", "Luis"}, {"password", "1234"}});
  EXPECT_NE(password("u1"), first);  // a new salt

  // A value that already has a stored form is kept as it is. Hashing it again would make the
  // password it stands for stop verifying.
  const std::string stored[] = {"sha256:s:d", "pbkdf2:100000:s:k"};
  for (const std::string& form : stored) {
    apply(OperationType::update, "user", "u1", Json{{"id", "u1"}, {"name", "Luis"}, {"password", form}});
    EXPECT_EQ(password("u1"), form);
  }
  // The prefix is matched by case, so this text counts as an ordinary password and is hashed. The
  // update after it sends no password and must keep that hash.
  apply(OperationType::update, "user", "u1", Json{{"id", "u1"}, {"name", "Luis"}, {"password", "PBKDF2:x"}});
  EXPECT_TRUE(PasswordHasher::verify("PBKDF2:x", password("u1")));
  apply(OperationType::update, "user", "u1", Json{{"id", "u1"}, {"name", "Luis L."}});
  EXPECT_TRUE(PasswordHasher::verify("PBKDF2:x", password("u1")));
  EXPECT_THROW(apply(OperationType::update, "user", "u1", Json{{"id", "u1"}, {"name", "Luis"}, {"password", ""}}),
               Refusal);

  // Without a password a new user gets the stored form that never verifies.
  apply(OperationType::create, "user", "", Json{{"id", "u2"}, {"name", "Bea"}, {"role", "waiter"}});
  EXPECT_EQ(password("u2"), "");
  EXPECT_FALSE(PasswordHasher::verify("", password("u2")));
}

TEST_F(UserRoutinesTest, RoleAvatarAndModulesAreReplacedOrKept) {
  apply(OperationType::create, "user", "",
        Json{{"id", "u1"}, {"name", "Luis"}, {"role", "manager"}, {"avatarPath", "luis.png"},
             {"modules", {"pos", "Reports", 3, "nada", "pos", "comandas"}}});
  // Of the six entries two remain: "Reports", 3 and "nada" are dropped without an error, and the
  // repeated "pos" is stored once.
  EXPECT_EQ(column("SELECT module FROM permissions WHERE user_id = 'u1' ORDER BY module"),
            (std::vector<std::string>{"comandas", "pos"}));
  apply(OperationType::update, "user", "u1", Json{{"id", "u1"}, {"name", "Luis"}});
  EXPECT_EQ(text("SELECT role FROM users WHERE id = 'u1'"), "manager");
  EXPECT_EQ(text("SELECT avatar_path FROM users WHERE id = 'u1'"), "luis.png");
  EXPECT_EQ(column("SELECT module FROM permissions WHERE user_id = 'u1'").size(), 2u);
  // Sent values replace, even empty ones: null clears the avatar and an empty list removes the
  // permissions, while the update before left both keys out and kept them.
  apply(OperationType::update, "user", "u1", Json{{"id", "u1"}, {"name", "Luis"}, {"avatarPath", nullptr}, {"modules", Json::array()}});
  EXPECT_EQ(text("SELECT avatar_path FROM users WHERE id = 'u1'"), "<none>");
  EXPECT_TRUE(column("SELECT module FROM permissions WHERE user_id = 'u1'").empty());

  // Each entry breaks one rule: no name, a role in the wrong case, modules that are not a list,
  // and an avatar path that climbs out of its folder. Unknown modules inside a list are skipped,
  // but a wrong type for the whole list is an error.
  const Json wrong[] = {Json{{"id", "u1"}},
                        Json{{"id", "u1"}, {"name", "Luis"}, {"role", "Admin"}},
                        Json{{"id", "u1"}, {"name", "Luis"}, {"modules", "pos"}},
                        Json{{"id", "u1"}, {"name", "Luis"}, {"avatarPath", "../x"}}};
  for (const Json& data : wrong) EXPECT_ANY_THROW(apply(OperationType::update, "user", "u1", data)) << data.dump();
  // The only administrator stays one, and stays.
  EXPECT_THROW(apply(OperationType::update, "user", "jefa", Json{{"id", "jefa"}, {"name", "Jefa"}, {"role", "cashier"}}),
               Refusal);
  EXPECT_THROW(apply(OperationType::delete_, "user", "jefa", std::nullopt), Refusal);
  // This user is a manager, so the rule about the last administrator does not stand in the way.
  apply(OperationType::delete_, "user", "u1", std::nullopt);
  EXPECT_EQ(text("SELECT id FROM users WHERE id = 'u1'"), "<no row>");
}

TEST_F(UserRoutinesTest, UserAreasComeAsAWholeListOrOneLink) {
  apply(OperationType::create, "user", "", Json{{"id", "u1"}, {"name", "Luis"}});
  // The list names "cocina" twice, yet one link per area is stored.
  apply(OperationType::update, "userArea", "", Json{{"userId", "u1"}, {"areaIds", {"cocina", "barra", "cocina"}}});
  EXPECT_EQ(column("SELECT area_id FROM user_areas ORDER BY area_id"), (std::vector<std::string>{"barra", "cocina"}));
  // A link can be addressed as user and area joined by a colon, which helps after a whole list,
  // where the sender gave no ids for the links.
  apply(OperationType::delete_, "userArea", "u1:cocina", std::nullopt);
  EXPECT_EQ(column("SELECT area_id FROM user_areas"), (std::vector<std::string>{"barra"}));
  apply(OperationType::create, "userArea", "", Json{{"id", "ua1"}, {"userId", "u1"}, {"areaId", "cocina"}});
  // The link ua1 passes from u1 to jefa, so u1 keeps only "barra" from here on.
  apply(OperationType::update, "userArea", "", Json{{"id", "ua1"}, {"userId", "jefa"}, {"areaId", "cocina"}});
  EXPECT_EQ(text("SELECT user_id FROM user_areas WHERE id = 'ua1'"), "jefa");
  apply(OperationType::delete_, "userArea", "ua1", std::nullopt);
  EXPECT_ANY_THROW(apply(OperationType::update, "userArea", "", Json{{"userId", "u1"}, {"areaIds", {1}}}));
  EXPECT_ANY_THROW(apply(OperationType::update, "userArea", "", Json{{"id", "ua2"}, {"areaId", "cocina"}}));
  // Without areaIds, areaId or an id the data counts as an empty list and removes the user's
  // remaining link to "barra".
  apply(OperationType::update, "userArea", "", Json{{"userId", "u1"}});
  EXPECT_TRUE(column("SELECT area_id FROM user_areas").empty());
}

TEST_F(UserRoutinesTest, AnAreaIsReplacedAndKeptWhileOrdersUseIt) {
  // An old creation time makes it visible that the update sets a new one. An area does not keep
  // its time as a stored sale does.
  exec("UPDATE areas SET created_at = 1000 WHERE id = 'cocina'");
  apply(OperationType::update, "area", "cocina", Json{{"id", "cocina"}, {"name", "Cocina 2"}, {"iconCode", 57}});
  EXPECT_EQ(text("SELECT name FROM areas WHERE id = 'cocina'"), "Cocina 2");
  EXPECT_GT(onWorker([](DatabaseSession& s) { return std::get<std::int64_t>(s.select("SELECT created_at FROM areas WHERE id = 'cocina'").at(0).at(0)); }), 1000);
  // The icon code must be a whole number: 1.5 is refused, not cut as the units of a sale line are.
  EXPECT_ANY_THROW(apply(OperationType::update, "area", "cocina", Json{{"id", "cocina"}, {"name", "C"}, {"iconCode", 1.5}}));
  EXPECT_ANY_THROW(apply(OperationType::create, "area", "", Json{{"id", "a3"}}));

  // The order needs a working turn and a pre-sale to refer to, so those rows go in first.
  exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('t1', 'jefa', 0, 0)");
  exec("INSERT INTO pre_sales (id, status) VALUES ('p1', 'active')");
  exec("INSERT INTO comandas (id, area_id, pre_sale_id, working_turn_id, status) VALUES ('k1', 'cocina', 'p1', 't1', 'pendiente')");
  EXPECT_THROW(apply(OperationType::delete_, "area", "cocina", std::nullopt), Refusal);
  EXPECT_EQ(text("SELECT id FROM areas WHERE id = 'cocina'"), "cocina");
  // This area has no orders and can be deleted in the same state, so the refusal above comes from
  // the order on "cocina".
  apply(OperationType::delete_, "area", "barra", std::nullopt);
  EXPECT_EQ(text("SELECT id FROM areas WHERE id = 'barra'"), "<no row>");
}

TEST_F(UserRoutinesTest, ADeviceLocalSettingIsNeverTakenFromAnotherTerminal) {
  // The two principals differ only in their connection id, so the different outcomes below cannot
  // come from the role: even an administrator is refused from another terminal.
  const ActorPrincipal remote{.userId = "jefa", .userName = "Jefa", .role = UserRole::admin, .connectionId = "conn-7"};
  const ActorPrincipal local{.userId = "jefa", .userName = "Jefa", .role = UserRole::admin, .connectionId = "local"};
  apply(OperationType::update, "appSetting", "businessName", Json{{"key", "businessName"}, {"value", "Bar Sol"}}, &remote);
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'businessName'"), "Bar Sol");
  EXPECT_THROW(apply(OperationType::update, "appSetting", "printerUrl",
                     Json{{"key", "printerUrl"}, {"value", "ipp://x"}}, &remote),
               Refusal);
  // Deleting is refused like writing, and no "themeMode" row was stored by this test beforehand.
  EXPECT_THROW(apply(OperationType::delete_, "appSetting", "themeMode", std::nullopt, &remote), Refusal);
  const std::vector<Operation> ops =
      apply(OperationType::update, "appSetting", "printerUrl", Json{{"key", "printerUrl"}, {"value", "ipp://y"}}, &local);
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'printerUrl'"), "ipp://y");
  // The same key is also left out of replication, so the value does not travel to the other
  // terminals either.
  EXPECT_FALSE(database_operations::isReplicated(EntityKey{EntityType::appSetting, "printerUrl"}));

  EXPECT_ANY_THROW(apply(OperationType::update, "appSetting", "x", Json{{"key", "x"}, {"value", 3}}));
  // A null value leaves no row at all, which the "<no row>" mark below tells apart from a row
  // holding null.
  apply(OperationType::update, "appSetting", "x", Json{{"key", "x"}, {"value", nullptr}});
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'x'"), "<no row>");
  // A setting that is not local to a device may be deleted from another terminal, just as it could
  // be written.
  apply(OperationType::delete_, "appSetting", "businessName", std::nullopt, &remote);
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'businessName'"), "<no row>");
}

}  // namespace
}  // namespace tarvex
