// SPDX-License-Identifier: MIT
// The hand-overs of master data, users and payroll: on a server the change-log
// rows broadcast to a signed-in socket (the audit entry first), with the keys
// each entity carries and its audit text; in local mode nothing logged; on a
// client the payroll writes (and the protected edits with their reason) as
// commands the real server runs, the lines taken off a run as deletes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "network/providers/interceptor_device.h"
#include "network/providers/stored_rows.h"
#include "network/providers/sync_client_terminal.h"
#include "network/server/support/shop_server_fixture.h"
#include "support/journalled.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::InterceptorDevice;
using testing::InterceptorServer;
using testing::journalled;
using testing::keysOf;
using testing::kindsOf;
using testing::runUntilComplete;

// One hand-over and what it must produce. The first kind is the audit entry and the second the
// main change, so each case needs at least two. An empty mainKeys or mainHas means that the check
// is skipped, not that the payload is empty.
struct Case {
  std::string name;
  // A function and not a value, so that each test that walks the table builds a hand-over of its
  // own.
  std::function<StoredChanges()> stored;
  std::vector<std::string> kinds;
  // Left out, it expects the audit entry to carry an explicit null in its details.
  std::optional<std::string> details{};
  std::vector<std::string> mainKeys{};
  // A partial match: the pairs named here must be present with these values, and the other keys of
  // the payload are not compared.
  Json mainHas = Json::object();
};

// The two forms of images are told apart: a list goes out as Base64 strings, nullopt as null.
Product product(std::optional<ImageList> images) {
  Product p;
  p.id = "p9";
  p.name = "Jugo";
  p.stockMin = 2;
  p.images = std::move(images);
  return p;
}

Ingredient ingredient() {
  Ingredient i;
  i.id = "i9";
  i.name = "Naranja";
  // The same 2 as in the product, but here it is expected in the payload as the real 2.0.
  i.stockMin = 2;
  return i;
}

User user() {
  User u;
  u.id = "u-leo";
  u.name = "leo";
  // A recognisable marker in place of a real hash. The server test searches each payload and audit
  // text for "a-stored-hash", so changing this string without the searches would make them pass
  // for nothing.
  u.password = "pbkdf2$a-stored-hash";
  u.role = UserRole::cashier;
  return u;
}

Expense expense() {
  Expense e;
  e.id = "e1";
  e.category = "Luz";
  e.description = "Recibo";
  // One decimal on purpose: the audit text has to pad it to "12.50".
  e.amount = 12.5;
  e.userId = "u-ana";
  return e;
}

FixedExpense fixedExpense() {
  FixedExpense f;
  f.id = "f1";
  f.category = "Renta";
  f.description = "Local";
  f.amount = 300;
  f.userId = "u-ana";
  // JSON kept as text. The payload must carry this same string, not an object parsed from it.
  f.scheduleData = R"({"day":1})";
  return f;
}

// The id is fixed, so two hand-overs with different statuses concern the same run, as when a draft
// is later confirmed.
PayrollRun payrollRun(PayrollStatus status) {
  PayrollRun run;
  run.id = "r1";
  run.userId = "u-ana";
  run.periodStart = DateTime::fromSeconds(1700000000);
  run.periodEnd = DateTime::fromSeconds(1701000000);
  run.status = status;
  return run;
}

// Builds one line per id, each tied to run r1. Leaving an id out of a second call stands for a
// line taken off the run.
std::vector<PayrollItem> payrollItems(std::vector<std::string> ids) {
  std::vector<PayrollItem> items;
  for (const std::string& id : ids) {
    PayrollItem item;
    item.id = id;
    item.runId = "r1";
    // The trailing underscore is needed because concept is a keyword since C++20.
    item.concept_ = PayrollConcept::fixedSalary;
    item.amount = 100;
    items.push_back(item);
  }
  return items;
}

EmployeePayrollConfigData payrollConfig() {
  EmployeePayrollConfigData config;
  config.id = "pc1";
  config.userId = "u-ana";
  config.payPeriod = PayPeriod::monthly;
  config.fixedAmount = 900.0;
  return config;
}

// The table is shared by the server test and the local one. Each case must write exactly one audit
// entry, since the local test compares the number of entries with the number of cases.
std::vector<Case> cases() {
  const std::vector<std::string> productKeys{"id",          "name",   "code",   "unitaryPriceBuy", "unitaryPriceSell",
                                             "stock",       "stockMin", "description", "active", "images",
                                             "areaId",      "taxId",  "categoryId"};
  return {
      {"a new product carries every image",
       [] { return StoredChanges{stored_rows::of(product(ImageList(std::vector<Bytes>{{'a'}, {'a', 'b'}})), false)}; },
       {"create auditLog", "create product p9"},
       "Jugo",
       productKeys,
       Json{{"images", Json::array({"YQ==", "YWI="})}, {"stockMin", 2}}},
      {"a product without an image list carries null",
       [] { return StoredChanges{stored_rows::of(product(std::nullopt), true)}; },
       {"create auditLog", "update product p9"},
       "Jugo",
       productKeys,
       Json{{"images", nullptr}}},
      {"an ingredient's minimum is a real",
       [] { return StoredChanges{stored_rows::of(ingredient(), false)}; },
       {"create auditLog", "create ingredient i9"},
       "Naranja",
       {"id", "name", "code", "unitaryPriceBuy", "stock", "stockMin", "description", "unit", "images"},
       Json{{"stockMin", 2.0}}},
      {"an ingredient update",
       [] { return StoredChanges{stored_rows::of(ingredient(), true)}; },
       {"create auditLog", "update ingredient i9"},
       "Naranja"},
      {"a product category",
       [] {
         ProductCategory category;
         category.id = "pc";
         // The name is the whole audit text of a category, so it appears again as the expected
         // details.
         category.name = "Bebidas";
         return StoredChanges{stored_rows::of(category, true)};
       },
       {"create auditLog", "update productCategory pc"},
       "Bebidas",
       {"id", "name", "iconCode", "colorValue", "createdAt"}},
      {"a product category delete",
       [] { return StoredChanges{storedDelete("productCategory", "pc")}; },
       {"create auditLog", "delete productCategory pc"}},
      {"a new user: no modules, no password, its name only in the audit",
       [] { return StoredChanges{stored_rows::of(user(), {}, false)}; },
       {"create auditLog", "create user u-leo"},
       "leo",
       {"id", "name", "role", "avatarPath", "modules"},
       Json{{"modules", Json::array()}, {"role", "cashier"}}},
      {"a user granted modules: the whole user again",
       [] { return StoredChanges{stored_rows::of(user(), {TarvexModules::pos, TarvexModules::inventory}, true)}; },
       {"create auditLog", "update user u-leo"},
       "leo",
       {},
       Json{{"modules", Json::array({"pos", "inventory"})}}},
      {"a user delete",
       [] { return StoredChanges{storedDelete("user", "u-leo")}; },
       {"create auditLog", "delete user u-leo"}},
      {"no areas for a user",
       [] { return StoredChanges{stored_rows::userAreas("u-leo", {})}; },
       {"create auditLog", "update userArea u-leo"},
       "Áreas: ",
       {"userId", "areaIds"},
       Json{{"areaIds", Json::array()}}},
      {"two areas for a user",
       [] { return StoredChanges{stored_rows::userAreas("u-leo", {"cocina", "barra"})}; },
       {"create auditLog", "update userArea u-leo"},
       "Áreas: cocina, barra"},
      {"a currency delete: no details, no data",
       [] { return StoredChanges{storedDelete("currency", "usd")}; },
       {"create auditLog", "delete currency usd"}},
      {"a tax rate written as a real",
       [] {
         Tax tax;
         tax.id = "iva";
         tax.name = "IVA";
         // A whole number on purpose: the audit text must still show a decimal, "16.0%".
         tax.rate = 16;
         return StoredChanges{stored_rows::of(tax, false)};
       },
       {"create auditLog", "create tax iva"},
       "IVA - 16.0%"},
      {"an expense amount with two decimals",
       [] { return StoredChanges{stored_rows::of(expense(), false)}; },
       {"create auditLog", "create expense e1"},
       "Luz: 12.50",
       {"id", "category", "description", "amount", "userId", "createdAt"}},
      {"an expense edit with its reason first",
       [] { return StoredChanges{stored_rows::of(expense(), true, " ajuste ")}; },
       {"create auditLog", "update expense e1"},
       "Motivo: ajuste\nLuz: 12.50"},
      {"an expense category delete",
       [] { return StoredChanges{storedDelete("expenseCategory", "ec")}; },
       {"create auditLog", "delete expenseCategory ec"}},
      {"a fixed expense carries its schedule as stored",
       [] { return StoredChanges{stored_rows::of(fixedExpense(), false)}; },
       {"create auditLog", "create fixedExpense f1"},
       "Renta: 300.00",
       {"id", "category", "description", "amount", "userId", "frequency", "frequencyInterval", "scheduleData",
        "lastGeneratedDate", "endDate", "active", "createdAt"},
       Json{{"scheduleData", R"({"day":1})"}, {"lastGeneratedDate", nullptr}}},
      {"a fixed expense delete with its reason",
       [] { return StoredChanges{storedDelete("fixedExpense", "f1", "  duplicado ")}; },
       {"create auditLog", "delete fixedExpense f1"},
       "Motivo: duplicado"},
      {"a payroll run with three lines",
       [] {
         // The builder returns the complete set of changes, unlike the single-row builders, which
         // are wrapped in StoredChanges. Three lines give five rows: one audit entry for the run
         // as a whole, the run, and the lines.
         return stored_rows::payrollRun(payrollRun(PayrollStatus::draft), payrollItems({"l1", "l2", "l3"}), false,
                                        std::nullopt, {});
       },
       {"create auditLog", "create payrollRun r1", "create payrollItem l1", "create payrollItem l2",
        "create payrollItem l3"},
       "Payroll run r1",
       {"id", "userId", "periodStart", "periodEnd", "status", "notes", "generatedExpenseId", "paidAt", "createdAt"}},
      {"a paid run: a line taken off goes as a delete, the others again as creates",
       [] {
         // The last argument names the lines taken off. Here l2 is deleted after the run's update
         // and before l1 and l3 are sent again, giving five rows with the audit entry. The
         // remaining lines go as creates although they exist already, so the receiver has to
         // accept a create for a known id.
         return stored_rows::payrollRun(payrollRun(PayrollStatus::paid), payrollItems({"l1", "l3"}), true, std::nullopt,
                                        {"l2"});
       },
       {"create auditLog", "update payrollRun r1", "delete payrollItem l2", "create payrollItem l1",
        "create payrollItem l3"},
       "Payroll run r1",
       {},
       Json{{"status", "paid"}}},
      {"a user's first payroll settings go as an update",
       [] { return StoredChanges{stored_rows::of(payrollConfig())}; },
       {"create auditLog", "update payrollConfig pc1"},
       "Payroll config u-ana",
       {"id", "userId", "payPeriod", "customDays", "fixedAmount", "commissionPercent", "hourlyRate", "active",
        "createdAt", "updatedAt"}},
      {"an area, a kind with no builder of its own, still has its audit entry",
       [] {
         // The row is put together by hand with its ChangeAudit, which supplies the action and the
         // details that a builder would otherwise fill in.
         return StoredChanges{storedRow(false, "area", "a1", Json{{"id", "a1"}, {"name", "Cocina"}},
                                        ChangeAudit{.action = AuditAction::create, .details = "Cocina"})};
       },
       {"create auditLog", "create area a1"},
       "Cocina"},
      {"a payment method delete",
       [] { return StoredChanges{storedDelete("paymentMethod", "pm1")}; },
       {"create auditLog", "delete paymentMethod pm1"}},
  };
}

class SyncWriteInterceptorMasterDataTest : public testing::InterceptorTest {};

// Walks the table on one server, so the cases follow each other over the same database and change
// log.
TEST_F(SyncWriteInterceptorMasterDataTest, OnAServerEachHandOverIsLoggedAndBroadcastWithItsKeysAndAuditText) {
  InterceptorServer server(folder.path(), clock);
  auto interceptor = server.interceptor();
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Runs the hand-over to its end against the device's database before the changes are
    // collected.
    runUntilComplete(journalled(*interceptor, *server.device.database, c.stored()));
    // Must yield only what was logged since the previous call: with rows of earlier cases among
    // them, the kinds would not match.
    const std::vector<testing::LoggedChange> changes = server.takeChanges();
    // An ASSERT, because the lines below take the first and second change by position and would
    // read past the end of a shorter list.
    ASSERT_EQ(kindsOf(changes), c.kinds);
    // An absent text is compared with a JSON null, so an empty string in its place would fail.
    EXPECT_EQ(changes.front().data["details"], c.details ? Json(*c.details) : Json(nullptr));
    const Json& main = changes[1].data;
    // A delete carries an empty object, since the id travels with the change and not in its data.
    if (c.kinds[1].starts_with("delete")) { EXPECT_EQ(main, Json::object()); }
    if (!c.mainKeys.empty()) { EXPECT_EQ(keysOf(main), c.mainKeys); }
    for (auto it = c.mainHas.begin(); it != c.mainHas.end(); ++it) EXPECT_EQ(main[it.key()], it.value()) << it.key();
    // No hand-over carries a password, a PIN or a hash, nor writes one into the audit entry.
    for (const testing::LoggedChange& change : changes) {
      // The whole payload is searched as text, so the marker is also found inside nested values or
      // in the audit details.
      EXPECT_EQ(change.data.dump().find("a-stored-hash"), std::string::npos);
      EXPECT_FALSE(change.data.contains("password") || change.data.contains("pin"));
    }
  }
  // The broadcast rows were checked above; this looks at the audit entries stored in the device's
  // own database.
  for (const AuditLog& entry : server.device.auditEntries()) {
    EXPECT_EQ(entry.details.value_or("").find("a-stored-hash"), std::string::npos);
  }
}

// Local mode switches off the change log and not the audit: each hand-over still leaves one entry,
// even a payroll run that brings several lines with it.
TEST_F(SyncWriteInterceptorMasterDataTest, InLocalModeNothingIsLogged) {
  InterceptorDevice device(folder.path() / "local");
  // Ana is added and signed in before the hand-overs, so that the audit entries have a user to be
  // written under.
  device.addAna();
  device.signIn(testing::kAnaSignedIn);
  auto interceptor = device.interceptor();
  for (const Case& c : cases()) runUntilComplete(journalled(*interceptor, *device.database, c.stored()));
  // Checked once after the whole table: a single logged row from one of the cases would be enough
  // to fail.
  EXPECT_EQ(device.changeLogSize(), 0);
  EXPECT_EQ(device.auditEntries().size(), cases().size());
}

/// A client terminal in client mode, signed in as "ana" on the shop's server.
class SyncWriteInterceptorClientTest : public testing::ShopServerFixture {
 protected:
  void SetUp() override {
    // The shop starts first, because the address and the fingerprint used below are those of the
    // running server.
    startShop();
    terminal = std::make_unique<testing::SyncClientTerminal>(folder.path() / "client");
    // Without client mode the interceptor would not turn the hand-overs into commands for the
    // server.
    terminal->container->read(syncModeProvider.notifier())->setClientMode();
    terminal->signInAndLoad({"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja",
                             server->certificateFingerprint()},
                            "ana", "secret");
    // The sign-in above is the one on the server's connection. This sets the user in the
    // terminal's own auth state, which is separate from it.
    terminal->container->read(authProvider.notifier())->setSignedInUser(testing::kAnaSignedIn);
  }
  void TearDown() override {
    // The terminal goes while the server is still running, so its connection is closed from the
    // client's side before the fixture takes the shop down.
    terminal.reset();
    ShopServerFixture::TearDown();
  }

  // The provider hands out a more general type, so the interceptor is cast down to the one under
  // test. The result is null if another implementation is installed.
  std::shared_ptr<SyncWriteInterceptor> interceptor() {
    return std::dynamic_pointer_cast<SyncWriteInterceptor>(terminal->container->read(syncInterceptorProvider));
  }
  // Turns the outcome of a task into text, so that a refusal can be compared with its exact
  // message. A task that succeeds gives "no failure", which makes a missing refusal readable in
  // the test output.
  template <class T>
  static std::string failureOf(Task<T> task) {
    try {
      runUntilComplete(std::move(task));
    } catch (const std::exception& e) {
      return e.what();
    }
    return "no failure";
  }

  std::unique_ptr<testing::SyncClientTerminal> terminal;
};

TEST_F(SyncWriteInterceptorClientTest, PayrollGoesToTheServerAndALineTakenOffARunIsDeletedThere) {
  auto held = interceptor();
  // The task ends only when the server has answered, so the queries below can look at the shop's
  // database without a further wait.
  runUntilComplete(journalled(*held, *terminal->database,
                              stored_rows::payrollRun(payrollRun(PayrollStatus::draft), payrollItems({"l1", "l2", "l3"}),
                                                      false, std::nullopt, {})));
  EXPECT_EQ(text("SELECT status FROM payroll_runs WHERE id = 'r1'"), "draft");
  // The inner query sorts the ids first, because group_concat promises no order by itself.
  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM payroll_items WHERE run_id = 'r1' ORDER BY id)"),
            "l1,l2,l3");

  // The same run again, now confirmed and without l2, which is named as taken off. After it l1 and
  // l3 must appear once each, although they are sent as creates a second time.
  runUntilComplete(journalled(*held, *terminal->database,
                              stored_rows::payrollRun(payrollRun(PayrollStatus::confirmed), payrollItems({"l1", "l3"}),
                                                      true, std::nullopt, {"l2"})));
  EXPECT_EQ(text("SELECT status FROM payroll_runs WHERE id = 'r1'"), "confirmed");
  EXPECT_EQ(text("SELECT group_concat(id) FROM (SELECT id FROM payroll_items WHERE run_id = 'r1' ORDER BY id)"),
            "l1,l3");

  runUntilComplete(journalled(*held, *terminal->database, {stored_rows::of(payrollConfig())}));
  // The column holds a real, so its text form is "900.0" and not "900".
  EXPECT_EQ(text("SELECT fixed_amount FROM employee_payroll_config WHERE user_id = 'u-ana'"), "900.0");
  // The client sent no audit entry: the server audited each command it ran,
  // the runs' and the settings' among them, under the signed-in user.
  EXPECT_EQ(text("SELECT COUNT(*) FROM audit_logs WHERE details LIKE 'Payroll %'"), "0");
  // Three entries in the order of the hand-overs: the draft creates the run, the confirmation
  // updates it, and the payroll settings go as an update even the first time. The rowid decides
  // between entries with the same timestamp. The lines of the run are outside this filter.
  EXPECT_EQ(text("SELECT group_concat(action, ' ') FROM (SELECT action FROM audit_logs WHERE entity_type IN "
                 "('payrollRun', 'payrollConfig') AND user_id = 'u-ana' ORDER BY created_at, rowid)"),
            "create update update");
}

TEST_F(SyncWriteInterceptorClientTest, AProtectedEditCarriesTheUsersReasonAndWithoutAConnectionNothingIsDropped) {
  // The row is put into the shop's database with an amount of 10, so that reading 12.5 afterwards
  // proves the edit arrived there.
  exec("INSERT INTO expenses (id, category, description, amount, user_id) VALUES ('e1', 'Luz', 'Recibo', 10, 'u-ana')");
  // The second protected kind, tested through a delete: the row must exist first, or the empty
  // table checked later would say nothing.
  exec("INSERT INTO fixed_expenses (id, category, description, amount, user_id, frequency, frequency_interval, "
       "schedule_data) VALUES ('f1', 'Renta', 'Local', 300, 'u-ana', 'monthly', 1, '{}')");
  auto held = interceptor();

  // The reason travels with the command. The same edit is sent again below without one and
  // refused, which shows that the reason is what lets this one through.
  runUntilComplete(journalled(*held, *terminal->database, {stored_rows::of(expense(), true, "ajuste de tarifa")}));
  EXPECT_EQ(text("SELECT amount FROM expenses WHERE id = 'e1'"), "12.5");
  runUntilComplete(journalled(*held, *terminal->database, {storedDelete("fixedExpense", "f1", "duplicado")}));
  EXPECT_EQ(count("fixed_expenses"), 0);
  // The server requires the reason of a protected change: without one it refuses.
  EXPECT_EQ(failureOf(journalled(*held, *terminal->database, {stored_rows::of(expense(), true, std::nullopt)})),
            "Motivo obligatorio");

  // The write that follows is one that needs no reason, so its failure can only come from the
  // missing connection. The caller gets the error at once and is not left believing that the
  // change was saved on the server.
  runUntilComplete(terminal->holder()->disconnect());
  EXPECT_EQ(failureOf(journalled(*held, *terminal->database, {stored_rows::of(payrollConfig())})),
            "CommandGateway no disponible: no conectado al servidor");
}

}  // namespace
}  // namespace tarvex
