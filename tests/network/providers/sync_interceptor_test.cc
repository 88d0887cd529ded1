// SPDX-License-Identifier: MIT
// The write interceptor in each mode over real parts: on a server the audit
// entry and the change-log rows with the change events a signed-in socket
// receives (the audit entry first); on a client the hand-overs as commands to
// the real server through a signed-in session, which audits them itself; in
// local mode only the audit entry; and what the audit entry shows (redaction,
// changed fields, reasons).
#include "network/providers/sync_write_interceptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/security/password_hasher.h"
#include "data/daos/audit_logs_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/interceptor_device.h"
#include "network/providers/quiet_discovery.h"
#include "network/providers/stored_rows.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_server.h"
#include "network/server/support/sync_server_fixture.h"
#include "network/sync/sync_operation_mode.h"
#include "support/journalled.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::journalled;
using testing::runUntil;
using testing::runUntilComplete;

// Stands for the signed-in user of each device here. Its id has to equal the one the client
// fixture gives addUser(), because the tests expect "u-ana" as the author of audit entries on
// either side, and its role comes back as "admin" in the audit data.
const UserViewModel kAna{.id = "u-ana", .name = "ana", .role = UserRole::admin};

// Leaves the email, address, notes and discount type unset, so they must turn up as explicit nulls
// in the payload the server test expects.
Customer customer(const std::string& id, const std::string& name) {
  Customer c;
  c.id = id;
  c.name = name;
  c.phone = "555";
  // Reaches the payload as 5.0. The change log is compared as dumped text, where "5" and "5.0"
  // differ.
  c.defaultDiscountValue = 5;
  return c;
}

// Runs the task to its end and turns a thrown std::exception into its text, so that a test can
// compare the message. A task that succeeds gives "no failure", which is why a test can also use
// that string to prove that something was thrown.
template <class T>
std::string failureOf(Task<T> task) {
  try {
    runUntilComplete(std::move(task));
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

// One sync_logs row without its id. The payload is compared as raw text, so key order and number
// format count as well as the values.
struct LogRow {
  std::string opType, entityType, entityId, payload;
  bool operator==(const LogRow&) const = default;
};

// Ordered by id, so back() is the row logged last and a comparison of the whole vector checks the
// order too. All four columns must hold text, since std::get throws on any other type.
std::vector<LogRow> changeLog(AppDatabase& db) {
  std::vector<LogRow> rows;
  for (const auto& row : runUntilComplete(
           db.customSelect("SELECT op_type, entity_type, entity_id, payload FROM sync_logs ORDER BY id"))) {
    rows.push_back({std::get<std::string>(row.at(0)), std::get<std::string>(row.at(1)),
                    std::get<std::string>(row.at(2)), std::get<std::string>(row.at(3))});
  }
  return rows;
}

// The tests read front() as the entry of the latest write, the reverse of changeLog(), where the
// latest is at the back.
std::vector<AuditLog> auditEntries(AppDatabase& db) { return runUntilComplete(db.auditLogsDao().getAllLogs()); }

using Device = testing::InterceptorDevice;

class SyncInterceptorTest : public testing::InterceptorTest {};

TEST_F(SyncInterceptorTest, ServerModeLogsAndBroadcastsTheAuditEntryFirstThenTheChange) {
  SyncServerOptions options;
  // Port 0 lets the system pick a free port, so runs side by side do not collide. The real number
  // is read from the holder after the start.
  options.webSocket.port = 0;
  options.webSocket.dataFolder = folder.path() / "data";
  options.webSocket.clock = clock;
  options.announcement.listenPort = 0;
  options.announcement.clock = clock;
  // With no interfaces to announce on and a send that does nothing, the announcement puts no
  // packets on the network.
  options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
  options.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
  Device server(folder.path() / "server", {syncServerOptionsProvider.overrideWithValue(options)});
  server.addAna();
  std::shared_ptr<SyncServer> holder = server.container->read(syncServerProvider.notifier());
  // Must finish before the port and the certificate fingerprint are dereferenced for the socket.
  runUntilComplete(holder->start());
  auto socket = testing::TestSyncSocket::connect(*holder->port(), *holder->certificateFingerprint());
  socket->hello(Json{{"deviceId", "d-1"}});
  socket->signIn("ana", "secret");
  // Separate from the socket's sign-in above: that one lets the socket receive events, this one
  // names the author of the audit entries for writes made on the server device itself.
  server.signIn(kAna);
  auto interceptor = server.interceptor();

  // The false is isUpdate, so the customer goes in as a create, and the audit action, the logged
  // op_type and the event's commandType must all say so.
  runUntilComplete(journalled(*interceptor, *server.database, {stored_rows::of(customer("c1", "Luz"), false)}));
  const std::vector<AuditLog> audit = auditEntries(*server.database);
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].action, AuditAction::create);
  EXPECT_EQ(audit[0].entityType, "customer");
  EXPECT_EQ(audit[0].entityId, "c1");
  EXPECT_EQ(audit[0].details, "Luz");
  EXPECT_EQ(audit[0].userId, "u-ana");
  const Json customerData{{"id", "c1"},     {"name", "Luz"},   {"phone", "555"},
                          {"email", nullptr}, {"address", nullptr}, {"notes", nullptr},
                          {"defaultDiscountType", nullptr}, {"defaultDiscountValue", 5.0}};
  // The log payload and the broadcast data are both compared with this one conversion of the
  // stored entry, which proves that they agree with each other. The action and the role are
  // checked by value as well.
  const Json auditData = SyncWriteInterceptor::auditLogData(audit[0]);
  EXPECT_EQ(auditData["action"], "create");
  EXPECT_EQ(auditData["userRole"], "admin");
  // Comparing the whole log proves that there are exactly two rows, not just that the expected
  // ones are among them.
  EXPECT_EQ(changeLog(*server.database),
            (std::vector<LogRow>{{"create", "auditLog", audit[0].id, auditData.dump()},
                                 {"create", "customer", "c1", customerData.dump()}}));

  const Json auditEvent = socket->nextOfType("changeEvent");
  EXPECT_EQ(auditEvent["entityType"], "auditLog");
  EXPECT_EQ(auditEvent["payload"]["entityId"], audit[0].id);
  EXPECT_EQ(auditEvent["payload"]["data"], auditData);
  const Json customerEvent = socket->nextOfType("changeEvent");
  EXPECT_EQ(customerEvent["entityType"], "customer");
  EXPECT_EQ(customerEvent["payload"]["commandType"], "create");
  EXPECT_EQ(customerEvent["payload"]["data"], customerData);
  // Consecutive numbers show that nothing was logged between the two: if the audit entry has n,
  // the customer has n + 1.
  EXPECT_EQ(customerEvent["seq"].get<std::int64_t>(), auditEvent["seq"].get<std::int64_t>() + 1);

  // A delete: "{}" in the log, an empty data map on the wire, an audit entry without details.
  runUntilComplete(journalled(*interceptor, *server.database, {storedDelete("customer", "c1")}));
  EXPECT_EQ(changeLog(*server.database).back(), (LogRow{"delete", "customer", "c1", "{}"}));
  // This event has to be taken off first, or the next read would return the audit entry instead of
  // the delete.
  EXPECT_EQ(socket->nextOfType("changeEvent")["entityType"], "auditLog");
  const Json deleteEvent = socket->nextOfType("changeEvent");
  EXPECT_EQ(deleteEvent["payload"]["data"], Json::object());
  EXPECT_EQ(auditEntries(*server.database).front().details, std::nullopt);

  // A setting: the audit entry hides the password, the change carries the value whole.
  const std::string hotspot = R"({"ssid":"Tienda","password":"clave-secreta"})";
  runUntilComplete(journalled(*interceptor, *server.database, {stored_rows::appSetting("hotspotConfig", hotspot)}));
  EXPECT_EQ(auditEntries(*server.database).front().details, R"({"ssid":"Tienda","password":"********"})");
  // The setting's value is itself JSON text stored as a string, so dump() escapes its inner
  // quotes. It must not be unfolded into a nested object.
  EXPECT_EQ(changeLog(*server.database).back(),
            (LogRow{"update", "appSetting", "hotspotConfig", Json{{"key", "hotspotConfig"}, {"value", hotspot}}.dump()}));

  // A stock delta: logged and broadcast, without an audit entry.
  const std::size_t auditBefore = auditEntries(*server.database).size();
  runUntilComplete(
      journalled(*interceptor, *server.database, {stored_rows::stockDelta(StockEntityType::product, "p1", -2)}));
  // The payload carries the signed difference, not the resulting stock: -2 is logged as -2.0.
  EXPECT_EQ(changeLog(*server.database).back(),
            (LogRow{"update", "product", "p1", R"({"id":"p1","stockDelta":-2.0})"}));
  EXPECT_EQ(auditEntries(*server.database).size(), auditBefore);

  // No server running: the change is still logged; nobody is signed in: no audit entry.
  socket.reset();
  runUntilComplete(holder->stop());
  server.container->read(authProvider.notifier())->setSignedInUser(std::nullopt);
  runUntilComplete(journalled(*interceptor, *server.database, {storedDelete("tax", "t1")}));
  EXPECT_EQ(changeLog(*server.database).back(), (LogRow{"delete", "tax", "t1", "{}"}));
  // The count taken before the stock delta still serves, because neither the delta nor this delete
  // adds an entry.
  EXPECT_EQ(auditEntries(*server.database).size(), auditBefore);
}

// Two databases are in play: `database` is the server's, from the fixture, and `device->database`
// is the client's replica. Mixing them up would make the checks below test the wrong side.
class SyncInterceptorClientTest : public testing::SyncServerFixture {
 protected:
  void SetUp() override {
    startServer();
    addUser("u-ana", "ana", "secret");
    device = std::make_unique<Device>(
        folder.path() / "client",
        std::vector<Override>{
            testing::quietDiscovery(clock),
            syncClientOptionsProvider.overrideWithValue(SyncClientOptions{.clock = clock, .locale = [] { return "es"; }})});
  }
  void TearDown() override {
    // The client goes first, while the server it may still be connected to and the rest of the
    // fixture exist.
    device.reset();
    SyncServerFixture::TearDown();
  }

  std::unique_ptr<Device> device;
};

TEST_F(SyncInterceptorClientTest, ClientModeSendsEachOperationAsACommandAndRaisesItsFailure) {
  // Makes the interceptor hand writes over as commands. The session steps that follow depend on
  // each other: connect, then sign in, then load the replica.
  device->container->read(syncModeProvider.notifier())->setClientMode();
  auto session = device->container->read(syncClientProvider.notifier());
  runUntilComplete(session->connect(
      {"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja", server->certificateFingerprint()}));
  runUntilComplete(session->remoteLogin("ana", "secret"));
  runUntilComplete(session->syncInitialData());  // the replica holds ana, whom the audit entries name
  device->signIn(kAna);
  auto interceptor = device->interceptor();

  runUntilComplete(journalled(*interceptor, *device->database, {stored_rows::of(customer("c1", "Luz"), false)}));
  // One command: the server audits the customer's under the signed-in user,
  // the entry first; the client records no entry of its own (its replica
  // holds at most the server's).
  const std::vector<AuditLog> remote = auditEntries(*database);
  // Exactly one: had the client sent an audit entry of its own besides the command, the server
  // would hold two.
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_EQ(remote.front().userId, "u-ana");
  EXPECT_EQ(remote.front().entityId, "c1");
  EXPECT_EQ(remote.front().details, "Luz");
  // Holds whether or not the server's entry has reached the replica yet, since an empty list
  // passes. An entry with another id would be one the client made itself.
  for (const AuditLog& entry : auditEntries(*device->database)) EXPECT_EQ(entry.id, remote.front().id);
  const std::vector<LogRow> log = changeLog(*database);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].entityType, "auditLog");
  EXPECT_EQ(log[1].entityType, "customer");
  EXPECT_EQ(log[1].entityId, "c1");
  // The client's own change log stays empty; the rows belong to the server's log.
  EXPECT_TRUE(changeLog(*device->database).empty());

  // A stock delta never leaves a client: the server derives it itself.
  runUntilComplete(
      journalled(*interceptor, *device->database, {stored_rows::stockDelta(StockEntityType::product, "p1", -1)}));
  // Still the audit entry and the customer from the first write.
  EXPECT_EQ(changeLog(*database).size(), 2u);

  // A refusal of the server reaches the caller with its text.
  Supplier nameless;
  // Only the id is set; without a name the server refuses the supplier.
  nameless.id = "s1";
  const std::string refused = failureOf(journalled(*interceptor, *device->database, {stored_rows::of(nameless, false)}));
  EXPECT_NE(refused, "no failure");
  // A generic text would hide the server's reason from the user, so it is ruled out as well as
  // success.
  EXPECT_NE(refused, "Sync failed");

  // Not connected: the write is not dropped unseen, the caller gets the reason.
  runUntilComplete(session->disconnect());
  EXPECT_EQ(failureOf(journalled(*interceptor, *device->database, {stored_rows::of(customer("c2", "Sol"), false)})),
            "CommandGateway no disponible: no conectado al servidor");
}

TEST_F(SyncInterceptorTest, LocalModeWritesOnlyTheAuditEntry) {
  Device device(folder.path() / "local");
  device.addAna();
  device.signIn(kAna);
  auto interceptor = device.interceptor();
  runUntilComplete(journalled(*interceptor, *device.database,
                              {stored_rows::of(customer("c1", "Luz"), /*isUpdate=*/true),
                               stored_rows::stockDelta(StockEntityType::product, "p1", 1)}));
  const std::vector<AuditLog> audit = auditEntries(*device.database);
  // Two changes go in and one entry comes out: the customer's. The stock delta is not audited in
  // this mode either.
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].action, AuditAction::update);
  EXPECT_TRUE(changeLog(*device.database).empty());
}

TEST_F(SyncInterceptorTest, AWriteStillOnTheWorkerWhenTheApplicationClosesEndsQuietly) {
  Device device(folder.path() / "closing");
  device.addAna();
  device.signIn(kAna);
  auto interceptor = device.interceptor();
  // The write and its audit entry are on the database worker when the
  // container goes: the job ends, committed, and nothing after it needs the
  // container in local mode.
  Task<bool> writing =
      journalled(*interceptor, *device.database, {stored_rows::of(customer("c1", "Luz"), /*isUpdate=*/true)});
  // Stays empty until the job ends, whether it succeeds or throws, so the wait below does not run
  // to its limit on a failure. It has to outlive the coroutine, which writes through a pointer to
  // it.
  std::optional<std::string> outcome;
  // The task and the pointer are passed as parameters, not captured. Parameters are moved or
  // copied into the coroutine's frame, while captures would live in the temporary lambda, which is
  // gone at the end of this statement although the coroutine may still be suspended.
  spawn([](Task<bool> task, std::optional<std::string>* outcome) -> Task<void> {
    try {
      co_await std::move(task);
      *outcome = "done";
    } catch (const std::exception& e) {
      *outcome = e.what();
    }
  }(std::move(writing), &outcome));
  // Nothing has waited for the write yet, so the container goes while the job is pending. The
  // interceptor and the database are held outside it and stay usable for the checks.
  device.container.reset();
  runUntil([&] { return outcome.has_value(); }, std::chrono::seconds(5), "the write never ended");
  EXPECT_EQ(outcome, "done");
  EXPECT_EQ(auditEntries(*device.database).size(), 1u) << "what was written stays";
  // A write begun after the container went is refused before anything is written.
  EXPECT_EQ(failureOf(journalled(*interceptor, *device.database, {stored_rows::of(customer("c2", "Sol"), false)})),
            "the application has closed");
  // Still one entry, so the refused write for "c2" left no audit trace.
  EXPECT_EQ(auditEntries(*device.database).size(), 1u);
}

TEST_F(SyncInterceptorTest, AuditDetailsShowTheChangedFieldsAndTheReasonFirst) {
  Device device(folder.path() / "local");
  device.addAna();
  device.signIn(kAna);
  auto interceptor = device.interceptor();
  const Json before{{"amount", 10}, {"category", "Luz"}};
  // Builds a single expense update whose row holds only the id. What the audit entry shows must
  // therefore come from the ChangeAudit, not from the row.
  const auto edited = [](std::string id, ChangeAudit audit) {
    return StoredChanges{{.kind = OperationType::update, .entityType = "expense", .entityId = id,
                          .row = Json{{"id", id}}, .audit = std::move(audit)}};
  };

  // The amount goes from 10 to 10.0, which are equal as JSON numbers, so a change of number type
  // alone does not count as an edit.
  runUntilComplete(journalled(*interceptor, *device.database,
                              edited("e0", {.action = AuditAction::update, .oldValues = before,
                                      .newValues = Json{{"amount", 10.0}, {"category", "Luz"}}})));
  EXPECT_TRUE(auditEntries(*device.database).empty()) << "no field changed, no entry";

  struct Case {
    ChangeAudit audit;
    std::optional<std::string> details;
  };
  // In the first case only the amount differs, so the unchanged category is left out. A reason is
  // trimmed and put on a line before the details; without details it stands alone, with no line
  // break after it. A reason of blanks only counts as none and adds no "Motivo:" line.
  const std::vector<Case> cases{
      {{.action = AuditAction::update, .oldValues = before, .newValues = Json{{"amount", 12.5}, {"category", "Luz"}}},
       R"({"changes":{"amount":{"old":10,"new":12.5}}})"},
      {{.action = AuditAction::update, .details = "Luz", .reason = "  sin factura "}, "Motivo: sin factura\nLuz"},
      {{.action = AuditAction::update, .reason = "error"}, "Motivo: error"},
      {{.action = AuditAction::update, .details = "Luz", .reason = "   "}, "Luz"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Ids run from e1 to e4, one for each case. Entries pile up in the same database, so each case
    // finds its own by this id and does not rely on the order.
    const std::string id = "e" + std::to_string(i + 1);
    runUntilComplete(journalled(*interceptor, *device.database, edited(id, cases[i].audit)));
    const std::vector<AuditLog> entries = auditEntries(*device.database);
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const AuditLog& e) { return e.entityId == id; });
    // Has to stop the test here, because the next lines dereference the iterator.
    ASSERT_NE(entry, entries.end());
    EXPECT_EQ(entry->details, cases[i].details);
    // The trimming affects only the details: "  sin factura " and the blank reason are stored with
    // their spaces.
    EXPECT_EQ(entry->reason, cases[i].audit.reason);  // as the user wrote it
  }
}

TEST(SyncInterceptorCommandTest, AProtectedEditOrDeleteCarriesTheReason) {
  Operation remove = Operation::make(OperationType::delete_, "fixedExpense", "f1");
  const Command command = SyncWriteInterceptor::operationToCommand(remove, "duplicado");
  // The command keeps the operation's id and timestamp instead of taking new ones, so both can be
  // matched as the same change.
  EXPECT_EQ(command.id, remove.id);
  EXPECT_EQ(command.type, CommandType::delete_);
  EXPECT_EQ(command.entityId, "f1");
  EXPECT_EQ(command.timestamp, remove.timestamp);
  EXPECT_EQ(command.customAction, std::nullopt);
  // A delete has no data of its own, so an object is made just to carry the reason.
  EXPECT_EQ(command.data, (Json{{"auditReason", "duplicado"}}));

  Operation edit = Operation::make(OperationType::update, "expense", "e1", Json{{"id", "e1"}});
  // Here the reason joins the row's existing fields and replaces none of them.
  EXPECT_EQ(SyncWriteInterceptor::operationToCommand(edit, "ajuste").data,
            (Json{{"id", "e1"}, {"auditReason", "ajuste"}}));
  // Not protected, or a create: the data unchanged.
  Operation customerDelete = Operation::make(OperationType::delete_, "customer", "c1");
  // The data stays absent, not an empty object, and the reason passed in is dropped.
  EXPECT_EQ(SyncWriteInterceptor::operationToCommand(customerDelete, "x").data, std::nullopt);
  Operation create = Operation::make(OperationType::create, "expense", "e2", Json{{"id", "e2"}});
  // An expense is protected when edited, as above, but not when created, so "x" does not appear.
  EXPECT_EQ(SyncWriteInterceptor::operationToCommand(create, "x").data, (Json{{"id", "e2"}}));
}

}  // namespace
}  // namespace tarvex
