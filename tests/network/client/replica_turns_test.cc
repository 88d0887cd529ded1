// SPDX-License-Identifier: MIT
// Working turns, settings and audit-log entries applied to a client's replica.
#include <gtest/gtest.h>

#include <string>

#include "replica_fixture.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

using enum OperationType;

// Each test starts from one turn, t1, opened by u1 with 50 in cash and 120 in accumulated sales,
// and a second user, u2.
class ReplicaTurnsTest : public ReplicaTest {
 protected:
  ReplicaTurnsTest() {
    exec("INSERT INTO users (id, name, password, role) VALUES ('u1', 'Ana', '', 'admin'), ('u2', 'Eva', '', 'cashier')");
    exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash, accumulated_sales) VALUES "
         "('t1', 'u1', 1700000000, 50, 120)");
  }
  std::string text(const std::string& sql) { return std::get<std::string>(cell(sql)); }
};

TEST_F(ReplicaTurnsTest, ATurnChangeWritesOnlyTheColumnsItCarries) {
  // The change has no opener, start time, initial cash or accumulated sales, so those columns must
  // keep their values. An explicit null, as for taxAmount, is accepted.
  const Json closing = {{"id", "t1"},         {"endTime", "2026-01-01T18:00:00.000"}, {"declaredCash", 170.5},
                        {"taxAmount", nullptr}, {"notes", "cuadra"}};
  apply(update, "workingTurn", "t1", closing);
  EXPECT_EQ(pairsOf("SELECT opened_by_user_id, start_time FROM working_turns"), "u1:1700000000");
  EXPECT_EQ(pairsOf("SELECT notes, end_time IS NOT NULL FROM working_turns"), "cuadra:1");
  // One sum checks three columns: 170.5 declared now, plus the untouched 120 and 50, gives 340.5.
  // A lost column would change it.
  EXPECT_EQ(std::get<double>(cell("SELECT declared_cash + accumulated_sales + initial_cash FROM working_turns")),
            340.5);
  // Unlike a customer or a waste record, a turn that is not stored is not created by an update:
  // the change fails and no row is added.
  Json unknownTurn = closing;
  unknownTurn["id"] = "t2";
  EXPECT_NE(failureOf([&] { apply(update, "workingTurn", "t2", unknownTurn); }), "no failure");
  EXPECT_EQ(count("working_turns"), 1);

  // On the wire the opener of a new turn is called userId; it is stored as opened_by_user_id.
  apply(create, "workingTurn", "t3",
        Json{{"id", "t3"}, {"userId", "u2"}, {"startTime", "2026-01-02T08:00:00.000"}, {"initialCash", 20}});
  EXPECT_EQ(text("SELECT opened_by_user_id FROM working_turns WHERE id = 't3'"), "u2");
  apply(delete_, "workingTurn", "t3");
  EXPECT_EQ(count("working_turns"), 1);
}

TEST_F(ReplicaTurnsTest, DeviceLocalSettingsAreNeverTakenFromTheServer) {
  exec("INSERT INTO app_settings (key, value, updated_at) VALUES ('themeMode', 'dark', 1), ('shop_name', 'Bar', 1)");
  // Neither the update nor the delete of a device key fails; both are passed over, so the local
  // "dark" remains.
  apply(update, "appSetting", "themeMode", Json{{"key", "themeMode"}, {"value", "light"}});
  apply(delete_, "appSetting", "themeMode");
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'themeMode'"), "dark");

  // For a shared key a null value is ignored and does not clear the setting. Only a real value or
  // a delete changes it.
  apply(update, "appSetting", "shop_name", Json{{"key", "shop_name"}, {"value", nullptr}});
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'shop_name'"), "Bar");
  apply(update, "appSetting", "shop_name", Json{{"key", "shop_name"}, {"value", "Bar Ana"}});
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'shop_name'"), "Bar Ana");
  apply(delete_, "appSetting", "shop_name");
  EXPECT_EQ(count("app_settings", "key = 'shop_name'"), 0);
  EXPECT_EQ(count("app_settings", "key = 'themeMode'"), 1);
}

TEST_F(ReplicaTurnsTest, AuditEntriesFallBackForUnknownActionsAndRoles) {
  // An unknown action is stored as "create" and an unknown role as "cashier", so the entry is kept
  // instead of refused.
  apply(create, "auditLog", "a1", Json{{"id", "a1"}, {"action", "teleport"}, {"userRole", "owner"}});
  // A null role is not an unknown one: it stays NULL and does not get the fallback.
  apply(create, "auditLog", "a2", Json{{"id", "a2"}, {"action", "delete"}, {"userRole", nullptr}});
  EXPECT_EQ(pairsOf("SELECT action, user_role FROM audit_logs WHERE id = 'a1'"), "create:cashier");
  EXPECT_EQ(text("SELECT action FROM audit_logs WHERE id = 'a2'"), "delete");
  EXPECT_EQ(cell("SELECT user_role FROM audit_logs WHERE id = 'a2'"), sqlite::SqlValue(nullptr));
  apply(delete_, "auditLog", "a1");
  EXPECT_EQ(count("audit_logs"), 1);
}

}  // namespace
}  // namespace tarvex::testing
