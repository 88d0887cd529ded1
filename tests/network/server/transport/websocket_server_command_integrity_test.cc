// SPDX-License-Identifier: MIT
// Commands as a hostile terminal sends them, from a session of each of the
// five roles over TLS: a create that names one row and writes another, keys
// given twice, a number that cannot be read, negative and out-of-range
// amounts at checkout, cart lines below 0 units. Each is refused with its own
// text and leaves every table as it was; a create of a stored sale is judged
// as the edit it is.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "network/server/support/database_dump.h"
#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

using testing::TestSyncSocket;

struct IntegrityMember {
  std::string name;
  UserRole role;
};
const std::vector<IntegrityMember> kIntegrityStaff{{"ana", UserRole::admin},
                                 {"gerente", UserRole::manager},
                                 {"caja", UserRole::cashier},
                                 {"mesero", UserRole::waiter},
                                 {"cocina", UserRole::areaWorker}};

Json integrityCommand(const std::string& id, const std::string& type, const std::string& entityType,
                  const std::optional<std::string>& entityId, Json data) {
  return Json{{"id", id},
              {"type", type},
              {"entityType", entityType},
              {"entityId", entityId ? Json(*entityId) : Json(nullptr)},
              {"data", std::move(data)},
              {"customAction", nullptr},
              {"timestamp", DateTime::now().toIso8601()}};
}

/// The frame of a command, with `from` in its text replaced by `to`: what no
/// JSON writer makes (a key twice, a number out of range).
std::string tamperedCommandFrame(const Json& command, const std::string& from, const std::string& to) {
  std::string text = testing::clientMessage("command", Json{{"command", command}}).dump();
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string rowMismatchText(const std::string& entityId, const std::string& dataId) {
  return "The command's entityId \"" + entityId + "\" and the row its data names, \"" + dataId + "\", differ";
}

// The shop, its staff (every one of them sells: the checkout's own rules are
// what refuses), a stored sale "s1" of 100 in the open turn and a customer
// "cu1" without a discount.
class CommandIntegrityTest : public testing::ShopServerFixture {
 protected:
  void SetUp() override {
    startShop();
    for (const IntegrityMember& member : kIntegrityStaff) {
      if (member.role != UserRole::admin) addUser("u-" + member.name, member.name, "secret", member.role);
      exec("INSERT INTO permissions (id, user_id, module) VALUES ('pos-" + member.name + "', 'u-" + member.name +
           "', 'pos')");
    }
    exec("INSERT INTO permissions (id, user_id, module) VALUES ('mgmt', 'u-gerente', 'management')");
    exec("INSERT INTO sales (id, subtotal, total, amount_paid, change, working_turn_id) "
         "VALUES ('s1', 100, 100, 100, 0, 't1')");
    exec("INSERT INTO customers (id, name) VALUES ('cu1', 'Marta')");
  }


  /// Sends the text and takes the answer: the command's result, or the error frame.
  static Json answerTo(TestSyncSocket& socket, const std::string& frame) {
    socket.sendText(frame);
    for (;;) {
      Json message = socket.next();
      if (message["type"] == "commandResult") return message["commandResult"];
      if (message["type"] == "error") return message;
    }
  }

  struct Refused {
    const char* name;
    std::string frame;
    std::string message;  // the command's error text, or the error frame's
  };

  /// Every case from a session of every role: refused as it says, every table as before.
  void expectRefusedByEveryRole(const std::vector<Refused>& cases) {
    const std::string before = testing::databaseDump(*database);
    for (const IntegrityMember& member : kIntegrityStaff) {
      TestSyncSocket& socket = signedIn(member.name);
      for (const Refused& c : cases) {
        SCOPED_TRACE(member.name + ": " + c.name);
        const Json answer = answerTo(socket, c.frame);
        EXPECT_FALSE(answer.contains("success") && answer["success"] == true) << answer.dump();
        EXPECT_EQ(answer["errorMessage"], c.message) << answer.dump();
        EXPECT_EQ(testing::databaseDump(*database), before);
      }
    }
  }

  static std::string frame(const Json& command) {
    return testing::clientMessage("command", Json{{"command", command}}).dump();
  }

  static Json saleRow(const std::string& id, double total) {
    return Json{{"id", id}, {"subtotal", total}, {"total", total}, {"amountPaid", total}, {"change", 0.0},
                {"workingTurnId", "t1"}};
  }
};

TEST_F(CommandIntegrityTest, ACommandThatNamesOneRowAndWritesAnotherIsRefused) {
  expectRefusedByEveryRole({
      {"a sale created over a stored one", frame(integrityCommand("cmd_s", "create", "sale", "s-new", saleRow("s1", 1))),
       rowMismatchText("s-new", "s1")},
      {"a customer created over a stored one",
       frame(integrityCommand("cmd_c", "create", "customer", "cu-new",
                          Json{{"id", "cu1"}, {"name", "Marta"}, {"defaultDiscountType", "percentage"},
                               {"defaultDiscountValue", 100.0}})),
       rowMismatchText("cu-new", "cu1")},
      {"a customer's edit that writes another",
       frame(integrityCommand("cmd_u", "update", "customer", "cu1", Json{{"id", "cu-2"}, {"name", "Otra"}})),
       rowMismatchText("cu1", "cu-2")},
      {"a customer whose id is given twice",
       tamperedCommandFrame(integrityCommand("cmd_d", "create", "customer", std::nullopt, Json{{"id", "cu-new"}, {"name", "Eva"}}),
                     R"("id":"cu-new")", R"("id":"cu-new","id":"cu1")"),
       "The message is refused: The key \"id\" is given twice"},
  });
}

TEST_F(CommandIntegrityTest, ACreateOfAStoredRowIsJudgedAndAuditedAsItsEdit) {
  const Json discount{{"id", "cu1"}, {"name", "Marta"}, {"defaultDiscountType", "percentage"},
                      {"defaultDiscountValue", 100.0}};
  const std::string before = testing::databaseDump(*database);
  for (const IntegrityMember& member : kIntegrityStaff) {
    SCOPED_TRACE(member.name);
    TestSyncSocket& socket = signedIn(member.name);
    // Without a reason even an administrator may not rewrite a sale.
    const Json sale =
        answerTo(socket, frame(integrityCommand("cmd_s_" + member.name, "create", "sale", "s1", saleRow("s1", 1))));
    EXPECT_EQ(sale["errorMessage"], member.role == UserRole::admin ? "Motivo obligatorio"
                                                                   : "Rol sin permiso de edición de registros");
    // A customer's record is the back office's: the till may add one, not rewrite one.
    if (member.role != UserRole::admin && member.role != UserRole::manager) {
      const Json customer =
          answerTo(socket, frame(integrityCommand("cmd_c_" + member.name, "create", "customer", "cu1", discount)));
      EXPECT_EQ(customer["errorMessage"], "Sin permiso para esta operación") << customer.dump();
    }
    EXPECT_EQ(testing::databaseDump(*database), before);
  }

  // The manager keeps the customers: the create is the record's edit.
  const Json customer = answerTo(signedIn("gerente"), frame(integrityCommand("cmd_c", "create", "customer", "cu1", discount)));
  ASSERT_EQ(customer["success"], true) << customer.dump();
  EXPECT_EQ(text("SELECT action FROM audit_logs WHERE entity_type = 'customer' AND entity_id = 'cu1'"), "update");

  // With a reason the administrator's create is the sale's edit: written,
  // audited as an update of that sale with the reason, and kept as a receipt.
  Json data = saleRow("s1", 1);
  data["auditReason"] = "Corrección del importe";
  const Json done = answerTo(signedIn("ana"), frame(integrityCommand("cmd_edit", "create", "sale", "s1", data)));
  ASSERT_EQ(done["success"], true) << done.dump();
  EXPECT_EQ(text("SELECT total FROM sales WHERE id = 's1'"), "1.0");
  EXPECT_EQ(text("SELECT action || ' ' || entity_id || ' ' || reason FROM audit_logs WHERE entity_type = 'sale'"),
            "update s1 Corrección del importe");
  EXPECT_EQ(text("SELECT COUNT(*) FROM protected_mutation_receipts WHERE command_id = 'cmd_edit'"), "1");
}

TEST_F(CommandIntegrityTest, KeysGivenTwiceAreRefusedAndChangeNothing) {
  const Json customer = integrityCommand("cmd_k", "create", "customer", "cu-k", Json{{"id", "cu-k"}, {"name", "Primero"}});
  expectRefusedByEveryRole({
      {"a name given twice", tamperedCommandFrame(customer, R"("name":"Primero")", R"("name":"Primero","name":"Segundo")"),
       "The message is refused: The key \"name\" is given twice"},
      {"a command that also says it is a ping", tamperedCommandFrame(customer, R"("type":"command")",
                                                                 R"("type":"command","type":"ping")"),
       "The message is refused: The key \"type\" is given twice"},
      {"an entity type given twice",
       tamperedCommandFrame(customer, R"("entityType":"customer")", R"("entityType":"customer","entityType":"supplier")"),
       "The message is refused: The key \"entityType\" is given twice"},
  });
}

TEST_F(CommandIntegrityTest, ACheckoutOfNegativeOrUnreadableAmountsIsRefusedWithTheFieldsText) {
  const auto checkout = [](const std::string& id, std::function<void(Json&)> change) {
    Json data = testing::checkoutData();
    data.erase("servedByUserId");  // the server names the session's user
    change(data);
    return frame(customCommand(id, "sale", "checkout", data));
  };
  const auto oneLine = [](double quantity, double price) {
    return [=](Json& data) {
      const double total = quantity * price;
      data["items"] = Json::array({Json{{"productId", "p1"}, {"quantity", quantity}, {"price", price}, {"total", total}}});
      data["subtotal"] = total;
      data["discount"] = 0.0;
      data["total"] = total;
      data["amountPaid"] = total < 0 ? 0.0 : total;
      data["change"] = 0.0;
    };
  };
  expectRefusedByEveryRole({
      {"five coffees taken back", checkout("cmd_q", oneLine(-5, 2.5)),
       "Exception: La cantidad debe ser un número mayor que 0"},
      {"a negative price", checkout("cmd_p", oneLine(2, -10)),
       "Exception: El precio debe ser un número igual o mayor que 0"},
      {"a price of 1e308", checkout("cmd_big", oneLine(1, 1e308)),
       "Exception: El precio debe ser un número igual o mayor que 0"},
      {"a negative amount paid", checkout("cmd_paid", [](Json& d) { d["amountPaid"] = -5.0; }),
       "Exception: El monto pagado debe ser un número igual o mayor que 0"},
      {"a negative change", checkout("cmd_change", [](Json& d) { d["change"] = -1.0; }),
       "Exception: El cambio debe ser un número igual o mayor que 0"},
      {"a negative discount", checkout("cmd_disc", [](Json& d) { d["discount"] = -1.0; }),
       "Exception: El descuento debe ser un número igual o mayor que 0"},
      {"a negative tax", checkout("cmd_tax", [](Json& d) { d["taxAmount"] = -1.0; }),
       "Exception: El impuesto debe ser un número igual o mayor que 0"},
      {"no exchange rate", checkout("cmd_rate", [](Json& d) { d["exchangeRate"] = 0.0; }),
       "Exception: La tasa de cambio debe ser un número mayor que 0"},
      {"a total that cannot be read",
       tamperedCommandFrame(customCommand("cmd_inf", "sale", "checkout", testing::checkoutData()), R"("total":4.0)",
                     R"("total":1e999)"),
       "The message is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
  });
}

// A cart line below 0 units would give units back to the shelf that it never
// took (a refund of goods without the returns' right): its write is refused
// however it comes, and the stock and the cart stay as they were.
TEST_F(CommandIntegrityTest, ACartLineOfFewerThanNoUnitsIsRefusedAndGivesNothingBack) {
  const auto line = [](const std::string& id, int quantity) {
    return Json{{"id", id}, {"cartItemId", id}, {"cartInstanceId", "c1"}, {"productId", "p1"}, {"quantity", quantity}};
  };
  const auto cartAction = [](const std::string& id, const char* action, Json data) {
    return frame(customCommand(id, "cart", action, std::move(data), std::string("c1")));
  };
  const std::string units = "Exception: La cantidad debe ser un número mayor que 0";
  expectRefusedByEveryRole({
      {"a new line of -5", frame(integrityCommand("cmd_new", "create", "cartItem", "ci-new", line("ci-new", -5))), units},
      {"the stored line set to -5", frame(integrityCommand("cmd_set", "update", "cartItem", "ci1", line("ci1", -5))),
       units},
      {"a line added as -5", cartAction("cmd_add", "addItem", Json{{"cartItemId", "ci-a"}, {"productId", "p1"}, {"quantity", -5}}),
       units},
      {"a line raised by -5", cartAction("cmd_inc", "incrementItemQuantity", Json{{"cartItemId", "ci1"}, {"quantity", -5}}),
       units},
      {"a line's quantity set to -5",
       cartAction("cmd_qty", "updateItemQuantity", Json{{"cartItemId", "ci1"}, {"quantity", -5}}), units},
  });
}

TEST_F(CommandIntegrityTest, ACustomersDefaultDiscountStaysWithinItsRange) {
  const auto customer = [](const std::string& id, const char* type, double value) {
    return frame(integrityCommand(id, "create", "customer", "cu-" + id,
                              Json{{"id", "cu-" + id}, {"name", "Eva"}, {"defaultDiscountType", type},
                                   {"defaultDiscountValue", value}}));
  };
  expectRefusedByEveryRole({
      {"a fixed discount of 1e300", customer("d1", "fixed", 1e300),
       "Exception: El descuento debe ser un número igual o mayor que 0"},
      {"a negative discount", customer("d2", "fixed", -5), "Exception: El descuento debe ser un número igual o mayor que 0"},
      {"a discount of 150 %", customer("d3", "percentage", 150), "Exception: El descuento no puede exceder 100%"},
  });
}

TEST_F(CommandIntegrityTest, AnUnreadableCommandBeforeSignInGetsAnErrorFrame) {
  TestSyncSocket& socket = session();
  const Json answer = answerTo(
      socket, tamperedCommandFrame(customCommand("cmd_x", "sale", "checkout", testing::checkoutData()), R"("total":4.0)",
                            R"("total":1e999)"));
  EXPECT_EQ(answer["type"], "error") << answer.dump();
}

}  // namespace
}  // namespace tarvex
