// SPDX-License-Identifier: MIT
#include "network/server/commands/mutation_service.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/async/spawn.h"
#include "core/l10n/refusal.h"
#include "core/security/sha256.h"
#include "data/daos/dao_rows.h"
#include "data/daos/expenses_dao.h"
#include "data/tables/customers.h"
#include "data/tables/expenses.h"
#include "data/tables/permissions.h"
#include "data/tables/protected_mutation_receipts.h"
#include "data/tables/sync_logs.h"
#include "data/tables/users.h"
#include "network/server/server_database_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Runs whole commands through MutationService against a test database and checks what each leaves
// behind: entity rows, change log, receipt and the call to the committed callback. The fixture
// seeds an administrator, a manager and a cashier, and its helpers read the tables back for
// comparison with the returned CommandResult. A repeated command id can be answered from the
// service's memo or from the stored receipt, and a fresh MutationService on the same database
// plays a restart that leaves only the receipt. Other tests cover the fingerprint binding an id to
// its content and user, the refusals, and the snapshot.
Task<void> executeInto(MutationService* service, Command command, ActorPrincipal actor,
                       std::vector<CommandResult>* results) {
  auto running = service->execute(std::move(command), std::move(actor));
  // Results are appended as the commands finish, so index 0 is the one that finished first. The
  // vector belongs to the caller and must outlive the task.
  results->push_back(co_await std::move(running));
}

class MutationServiceTest : public testing::ServerDatabaseTest {
 protected:
  // The users must be stored before any command runs, because the service looks the acting user up
  // in the database and refuses one it does not find.
  void SetUp() override {
    addUser("boss", UserRole::admin);
    addUser("mgr", UserRole::manager);
    addUser("cash", UserRole::cashier);
    service = std::make_unique<MutationService>(db);
    // The callback is set on this one service object. A test that replaces the service to play a
    // restart gets no more entries in committed unless it sets a callback again.
    service->setOnCommitted([this](const std::vector<CommittedChange>& changes, const std::optional<std::string>& id) {
      committed.push_back({changes, id});
    });
  }

  // Stores the user first and then one permission row for each default module of the role. Tests
  // that later change the role by SQL leave these permission rows alone.
  void addUser(const std::string& id, UserRole role) {
    runUntilComplete(db->users().insert(UsersCompanion::insert(id, "secret", {.id = id, .role = role})));
    for (TarvexModules module : defaultModules(role)) {
      runUntilComplete(db->permissions().insert(PermissionsCompanion::insert(id, module)));
    }
  }

  // The role given here is only what the connection claims. The stored role decides, so a
  // principal built as an administrator can still be refused.
  static ActorPrincipal actor(const std::string& id, UserRole role) {
    return ActorPrincipal{.userId = id, .userName = id, .role = role, .connectionId = "conn-" + id};
  }

  // Waits for the answer, so calls made through this helper run strictly one after another;
  // overlapping deliveries need spawn instead. The command is not consumed, so a test can send the
  // same object with the same id again to play a repeat.
  CommandResult execute(const Command& command, std::optional<ActorPrincipal> who,
                        std::optional<std::string> connection = std::string("conn")) {
    return runUntilComplete(service->execute(command, std::move(who), std::move(connection)));
  }

  // Each call yields a command with an id of its own, so two calls with equal arguments are two
  // commands and not a repeat.
  static Command createCustomer(const std::string& id, const std::string& name) {
    return Command::create(Json{{"id", id}, {"name", name}}, "customer");
  }

  // The amount 30.5 differs from the 10 that addExpense stores, so an edit that slipped through
  // shows in the row. The reason travels inside the data under auditReason.
  Command expenseUpdate(const std::string& id, std::string reason) {
    return Command::update(Json{{"id", id},
                                {"category", "Luz"},
                                {"description", "Factura"},
                                {"amount", 30.5},
                                {"userId", "boss"},
                                {"auditReason", std::move(reason)}},
                           id, "expense");
  }

  // Writes through the DAO and not through the service, so the expense leaves no change-log row
  // and no receipt, and the counts in the tests still start at zero.
  void addExpense(const std::string& id) {
    runUntilComplete(
        db->expenses().insert(ExpensesCompanion::insert("Luz", "Factura", 10, "mgr", {.id = id})));
  }

  /// The change-log rows of the written entities; the server's audit entry
  /// of each command is looked at on its own (auditRows).
  std::vector<SyncLog> logRows() {
    // Ordered by id, which is the order of writing: tests rely on the first element being the
    // oldest and back() the newest.
    return onWorker([](DatabaseSession& s) {
      return rowsAs<SyncLog>(s.select("SELECT * FROM sync_logs WHERE entity_type <> 'auditLog' ORDER BY id"));
    });
  }
  std::vector<SyncLog> auditRows() {
    return onWorker([](DatabaseSession& s) {
      return rowsAs<SyncLog>(s.select("SELECT * FROM sync_logs WHERE entity_type = 'auditLog' ORDER BY id"));
    });
  }
  std::vector<ProtectedMutationReceipt> receipts() {
    return onWorker([](DatabaseSession& s) {
      return rowsAs<ProtectedMutationReceipt>(s.select("SELECT * FROM protected_mutation_receipts"));
    });
  }
  std::vector<Customer> customers() {
    return onWorker([](DatabaseSession& s) { return rowsAs<Customer>(s.select("SELECT * FROM customers")); });
  }

  /// Nothing of a refused or failed command: no row, no change-log row, no receipt.
  void expectNothingWritten(std::size_t logCount = 0, std::size_t receiptCount = 0) {
    // The defaults fit a test in which no command has succeeded yet. After one success the caller
    // passes 1 and 1. Audit entries are not counted here, because logRows leaves them out.
    EXPECT_EQ(logRows().size(), logCount);
    EXPECT_EQ(receipts().size(), receiptCount);
  }

  // One entry for each call of the callback, which means one for each committed command and not
  // for each row: creating a customer gives a single entry with two changes.
  struct Commit {
    std::vector<CommittedChange> changes;
    std::optional<std::string> connectionId;
  };
  // Held by pointer so that a test can swap in a new service with an empty memo while the database
  // stays as it is.
  std::unique_ptr<MutationService> service;
  std::vector<Commit> committed;
};

TEST_F(MutationServiceTest, CommitsRowsLogAndReceiptAndHandsThemOverBeforeAnswering) {
  std::vector<std::string> order;
  // This takes the place of the callback set in SetUp. If both were called, committed would hold
  // two entries below and not one.
  service->setOnCommitted([&](const std::vector<CommittedChange>& changes, const std::optional<std::string>& id) {
    order.push_back("committed");
    committed.push_back({changes, id});
  });
  const Command command = createCustomer("c1", "Marta");
  auto running = service->execute(command, actor("cash", UserRole::cashier), std::string("conn-7"));
  const CommandResult result = runUntilComplete(std::move(running));
  order.push_back("answered");

  ASSERT_TRUE(result.success) << result.errorMessage.value_or("");
  EXPECT_EQ(result.commandId, command.id);
  EXPECT_EQ(result.resultEntityId, std::nullopt);  // the command named none
  EXPECT_EQ(result.resultData, command.data);
  const std::vector<SyncLog> log = logRows();
  ASSERT_EQ(log.size(), 1u);
  // Two rows are logged for this command, and the result carries the number of the customer's row,
  // not that of the audit entry before it.
  EXPECT_EQ(result.seq, log[0].id);
  EXPECT_EQ(log[0].commandType, "create");
  EXPECT_EQ(log[0].opType, "update");
  EXPECT_EQ(log[0].entityType, "customer");
  EXPECT_EQ(log[0].entityId, "c1");
  EXPECT_EQ(log[0].connectionId, "conn-7");
  // The change-log row of the customer does not name the acting user, although one was given. The
  // user is found in the payload of the audit entry, checked below.
  EXPECT_EQ(log[0].userId, std::nullopt);
  EXPECT_EQ(Json::parse(log[0].payload).at("name"), "Marta");
  // Its audit entry, under the principal, went first: a row that exists
  // after the commit, logged as an update like every other.
  const std::vector<SyncLog> audit = auditRows();
  ASSERT_EQ(audit.size(), 1u);
  EXPECT_EQ(audit[0].id + 1, log[0].id);
  EXPECT_EQ(audit[0].commandType, "create");
  EXPECT_EQ(audit[0].opType, "update");
  EXPECT_EQ(Json::parse(audit[0].payload).at("userId"), "cash");
  EXPECT_EQ(Json::parse(audit[0].payload).at("entityId"), "c1");

  EXPECT_EQ(order, (std::vector<std::string>{"committed", "answered"}));
  ASSERT_EQ(committed.size(), 1u);
  // The audit entry comes first and the customer second, in the order of their sequence numbers.
  ASSERT_EQ(committed[0].changes.size(), 2u);
  EXPECT_EQ(committed[0].changes[0].operation.type, OperationType::update);
  EXPECT_EQ(committed[0].changes[1].seq, log[0].id);
  EXPECT_EQ(committed[0].changes[1].operation.entityId, "c1");
  EXPECT_EQ(committed[0].connectionId, "conn-7");

  ASSERT_EQ(receipts().size(), 1u);
  EXPECT_EQ(receipts()[0].commandId, command.id);
  EXPECT_EQ(receipts()[0].requestFingerprint, MutationService::fingerprint(command, actor("cash", UserRole::cashier)));
  // A SHA-256 digest has 32 bytes, written as two hex digits each.
  EXPECT_EQ(receipts()[0].requestFingerprint.size(), 64u);
  ASSERT_EQ(customers().size(), 1u);

  EXPECT_EQ(runUntilComplete(service->getLastSeq()), log[0].id);
  // The number passed in is itself excluded: from 0 both rows come back, the audit entry included,
  // and from the last number none do. A client can therefore pass the last number it has seen.
  EXPECT_EQ(runUntilComplete(service->getEntriesSince(0)).size(), 2u);
  EXPECT_TRUE(runUntilComplete(service->getEntriesSince(log[0].id)).empty());
}

TEST_F(MutationServiceTest, AnUpdateOfAMissingRowLeavesADeleteRow) {
  const CommandResult result =
      execute(Command::update(Json{{"name", "Nadie"}}, "ghost", "customer"), actor("mgr", UserRole::manager));
  ASSERT_TRUE(result.success) << result.errorMessage.value_or("");
  const std::vector<SyncLog> log = logRows();
  ASSERT_EQ(log.size(), 1u);
  // The operation type is taken from the state after the commit and not from the command: no row
  // named ghost exists then, so the update is logged as a delete with an empty payload, and the
  // command still succeeds.
  EXPECT_EQ(log[0].opType, "delete");
  EXPECT_EQ(log[0].entityId, "ghost");
  EXPECT_EQ(log[0].payload, "{}");
}

TEST_F(MutationServiceTest, ARepeatFromTheMemoIsTheSameResultAndWritesNothing) {
  const Command command = createCustomer("c1", "Marta");
  const CommandResult first = execute(command, actor("cash", UserRole::cashier));
  ASSERT_TRUE(first.success);
  const CommandResult again = execute(command, actor("cash", UserRole::cashier));
  EXPECT_EQ(again, first);  // seq and time stamp included
  EXPECT_EQ(logRows().size(), 1u);
  // The repeat does not reach the callback either, so listeners are told of the change once.
  EXPECT_EQ(committed.size(), 1u);

  // The copy keeps the id while its data differs, so its fingerprint no longer matches the one
  // held for that id. It is refused, and not answered with the first command's result.
  Command changed = command;
  changed.data = Json{{"id", "c1"}, {"name", "Otra"}};
  const CommandResult reused = execute(changed, actor("cash", UserRole::cashier));
  EXPECT_FALSE(reused.success);
  EXPECT_EQ(reused.errorMessage, "Command id reused with different payload");
  EXPECT_EQ(customers().at(0).name, "Marta");
}

TEST_F(MutationServiceTest, AfterTwoHundredNewerCommandsTheReceiptAnswers) {
  const Command command = createCustomer("c0", "Primera");
  const CommandResult first = execute(command, actor("cash", UserRole::cashier));
  ASSERT_TRUE(first.success);
  // Exactly kMemoSize newer commands are needed to push the first one out of the memo. The count
  // starts at 1 because c0 is taken, which gives kMemoSize + 1 customers at the end.
  for (int i = 1; i <= static_cast<int>(MutationService::kMemoSize); ++i) {
    ASSERT_TRUE(execute(createCustomer("c" + std::to_string(i), "Cliente"), actor("cash", UserRole::cashier)).success);
  }
  const std::size_t logCount = logRows().size();
  // The receipt gives back the result data but no sequence number, while the memo gives back the
  // whole result. A null seq is therefore how the tests tell which of the two answered.
  const CommandResult again = execute(command, actor("cash", UserRole::cashier));
  ASSERT_TRUE(again.success);
  EXPECT_EQ(again.seq, std::nullopt);  // from the receipt, not the memo
  EXPECT_EQ(again.resultData, first.resultData);
  EXPECT_EQ(logRows().size(), logCount);
  EXPECT_EQ(customers().size(), MutationService::kMemoSize + 1);
}

TEST_F(MutationServiceTest, AfterARestartTheReceiptAnswersAndNothingRunsTwice) {
  addExpense("e1");
  const Command plain = createCustomer("c1", "Marta");
  const Command guarded = expenseUpdate("e1", "Importe corregido");
  const CommandResult plainFirst = execute(plain, actor("cash", UserRole::cashier));
  const CommandResult guardedFirst = execute(guarded, actor("boss", UserRole::admin));
  ASSERT_TRUE(plainFirst.success) << plainFirst.errorMessage.value_or("");
  ASSERT_TRUE(guardedFirst.success) << guardedFirst.errorMessage.value_or("");
  ASSERT_EQ(logRows().size(), 2u);
  // Someone else changes the expense meanwhile: a replay must not undo it.
  exec("UPDATE expenses SET amount = 99 WHERE id = 'e1'");

  service = std::make_unique<MutationService>(db);  // a restart: an empty memo
  // One unprotected and one protected command go through the same checks. Each must be sent again
  // by its own user, since the user is part of the fingerprint.
  for (const auto& [command, first, who] :
       {std::tuple{plain, plainFirst, actor("cash", UserRole::cashier)},
        std::tuple{guarded, guardedFirst, actor("boss", UserRole::admin)}}) {
    const CommandResult again = execute(command, who);
    ASSERT_TRUE(again.success) << command.entityType;
    EXPECT_EQ(again.seq, std::nullopt);
    EXPECT_EQ(again.resultData, first.resultData);
    EXPECT_EQ(again.resultEntityId, first.resultEntityId);
  }
  EXPECT_EQ(logRows().size(), 2u);
  EXPECT_EQ(receipts().size(), 2u);
  EXPECT_EQ(customers().size(), 1u);
  // The replayed command carries 30.5, so a value still at 99 proves that it was answered without
  // running again.
  EXPECT_DOUBLE_EQ(onWorker([](DatabaseSession& s) {
                     return ExpensesDao::selectExpense(s, "e1")->amount;
                   }),
                   99);

  // A protected repeat in the same service answers from its receipt too.
  const CommandResult third = execute(guarded, actor("boss", UserRole::admin));
  EXPECT_TRUE(third.success);
  EXPECT_EQ(third.seq, std::nullopt);

  // The reason is part of the data that is hashed. The same edit under the same id but with
  // another reason is a different request and is refused.
  Command otherReason = expenseUpdate("e1", "Otro motivo");
  otherReason.id = guarded.id;
  const CommandResult reused = execute(otherReason, actor("boss", UserRole::admin));
  EXPECT_FALSE(reused.success);
  EXPECT_EQ(reused.errorMessage, "Command id reused with different payload");
}

TEST_F(MutationServiceTest, TwoDeliveriesAtOnceApplyOnce) {
  // Both pass the memo before either has committed; the receipt, read in the
  // same transaction that writes it, stops the second.
  const Command command = createCustomer("c1", "Marta");
  std::vector<CommandResult> results;
  spawn(executeInto(service.get(), command, actor("cash", UserRole::cashier), &results));
  spawn(executeInto(service.get(), command, actor("cash", UserRole::cashier), &results));
  // Both tasks are started before either is waited for. Waiting for the first one alone would let
  // it fill the memo, and the receipt would never be put to the test.
  testing::runUntil([&] { return results.size() == 2; }, testing::kDefaultTimeout, "both answered");
  ASSERT_TRUE(results[0].success && results[1].success);
  // The delivery that applied the command has its sequence number, and the other one, answered
  // from the receipt, has none. Both count as successful, so a client need not care which answer
  // it gets.
  EXPECT_TRUE(results[0].seq.has_value());
  EXPECT_EQ(results[1].seq, std::nullopt);
  EXPECT_EQ(logRows().size(), 1u);
  EXPECT_EQ(committed.size(), 1u);
}

TEST_F(MutationServiceTest, AnotherUsersReplayOfAnIdGetsNoResult) {
  const Command command = createCustomer("c1", "Marta");
  ASSERT_TRUE(execute(command, actor("cash", UserRole::cashier)).success);
  // The first pass meets the memo. The service is replaced at the end of the pass, so the second
  // meets only the receipt, and both must refuse another user's repeat without handing out the
  // result.
  for (int restart = 0; restart < 2; ++restart) {
    const CommandResult stolen = execute(command, actor("mgr", UserRole::manager));
    EXPECT_FALSE(stolen.success);
    EXPECT_EQ(stolen.errorMessage, "Command id reused with different payload");
    EXPECT_EQ(stolen.resultData, std::nullopt);
    service = std::make_unique<MutationService>(db);
  }
  EXPECT_EQ(logRows().size(), 1u);
}

TEST(MutationServiceFingerprintTest, AUsersSecretsNeverReachTheReceiptsFingerprint) {
  const auto userCommand = [](const std::string& password) {
    Command command = Command::custom("createUser", "user", Json{{"name", "bea"}, {"password", password}});
    command.id = "cmd-1";
    return command;
  };
  const std::optional<ActorPrincipal> admin = ActorPrincipal{.userId = "u-ana", .userName = "ana", .role = UserRole::admin};
  // Only the password differs between the two commands, so equal hashes show that it is left out
  // of the hashed text.
  EXPECT_EQ(MutationService::fingerprint(userCommand("clave-1"), admin),
            MutationService::fingerprint(userCommand("otra-clave"), admin));
  // The counterpart to the check above: a changed name must change the hash, which rules out that
  // the data is ignored as a whole.
  Command renamed = userCommand("clave-1");
  (*renamed.data)["name"] = "bea2";
  EXPECT_NE(MutationService::fingerprint(renamed, admin), MutationService::fingerprint(userCommand("clave-1"), admin));
}

// The receipts of earlier versions hold these hashes: a replayed command
// must match them, so the text hashed never changes, byte for byte.
TEST(MutationServiceFingerprintTest, HashesTheSameTextAsStoredReceipts) {
  const std::optional<ActorPrincipal> ana = ActorPrincipal{.userId = "u-ana", .userName = "ana", .role = UserRole::admin};
  Command checkout = Command::custom("checkout", "sale", Json{{"items", Json::array({Json{{"productId", "p1"}, {"quantity", 2}, {"price", 2.5}}})},
                                                              {"note", "Café \"ñ\"\n"}});
  Command update = Command::update(Json{{"id", "c1"}, {"name", "Luz"}, {"active", true}}, "c1", "customer");
  Command user = Command::custom("createUser", "user", Json{{"name", "bea"}, {"pin", "1234"}});
  Command bare = Command::custom("ensureDefaultCartInstance", "cartInstance", std::nullopt);
  // The texts fix the order of the outer keys, write absent values as null instead of dropping
  // them, and keep the keys inside data in the order they were inserted, such as id, name, active.
  // The pin of the new user is missing from its text, accented letters stay as they are, and the
  // command's own id is not hashed. In the raw strings, \" and \n are the two-character escapes of
  // the JSON text.
  const std::vector<std::tuple<Command, std::optional<ActorPrincipal>, std::string>> cases = {
      {checkout, ana,
       R"({"type":"custom","entityType":"sale","entityId":null,"customAction":"checkout","data":{"items":[{"productId":"p1","quantity":2,"price":2.5}],"note":"Café \"ñ\"\n"},"userId":"u-ana"})"},
      {update, std::nullopt,
       R"({"type":"update","entityType":"customer","entityId":"c1","customAction":null,"data":{"id":"c1","name":"Luz","active":true},"userId":null})"},
      {user, ana,
       R"({"type":"custom","entityType":"user","entityId":null,"customAction":"createUser","data":{"name":"bea"},"userId":"u-ana"})"},
      {bare, ana,
       R"({"type":"custom","entityType":"cartInstance","entityId":null,"customAction":"ensureDefaultCartInstance","data":null,"userId":"u-ana"})"},
  };
  for (const auto& [command, who, text] : cases) {
    EXPECT_EQ(MutationService::fingerprint(command, who), sha256Hex(text)) << text;
  }
}

TEST_F(MutationServiceTest, TheActingUserIsReadAgainForEveryCommand) {
  addExpense("e1");
  addUser("boss2", UserRole::admin);
  // This principal keeps its administrator role for the whole test while the stored user is
  // demoted and then deleted. The changed answers can only come from reading the user again.
  const ActorPrincipal signedIn = actor("boss2", UserRole::admin);
  ASSERT_TRUE(execute(expenseUpdate("e1", "Corrección"), signedIn).success);

  exec("UPDATE users SET role = 'cashier' WHERE id = 'boss2'");
  const CommandResult demoted = execute(expenseUpdate("e1", "Corrección"), signedIn);
  EXPECT_EQ(demoted.errorMessage, "Rol sin permiso de edición de registros");
  // The refusal is the same but its text depends on the path: an update gives the bare message, a
  // custom action puts "Bad state: " before it.
  const CommandResult demotedCustom = execute(Command::custom("editSale", "sale", Json{{"auditReason", "r"}}), signedIn);
  EXPECT_EQ(demotedCustom.errorMessage, "Bad state: Rol sin permiso de edición de registros");

  // The user's audit entries would keep the user: they go first.
  exec("DELETE FROM audit_logs WHERE user_id = 'boss2'");
  exec("DELETE FROM users WHERE id = 'boss2'");
  const CommandResult deleted = execute(expenseUpdate("e1", "Corrección"), signedIn);
  EXPECT_EQ(deleted.errorMessage, "Actor no válido o revocado");
  // Creating a customer is not protected, yet it still needs a user that exists. A command without
  // any actor gets the same answer below.
  const CommandResult deletedPlain = execute(createCustomer("c1", "Marta"), signedIn);
  EXPECT_EQ(deletedPlain.errorMessage, "Actor no válido o revocado");
  const CommandResult deletedCustom = execute(Command::custom("editSale", "sale", Json{{"auditReason", "r"}}), signedIn);
  EXPECT_EQ(deletedCustom.errorMessage, "Bad state: Actor no válido o revocado");
  const CommandResult anonymous = execute(createCustomer("c1", "Marta"), std::nullopt);
  EXPECT_EQ(anonymous.errorMessage, "Actor no válido o revocado");
  // The one log row and the one receipt belong to the edit that succeeded before the demotion.
  expectNothingWritten(1, 1);
}

TEST_F(MutationServiceTest, RefusalsWriteNothing) {
  addExpense("e1");
  const ActorPrincipal cashier = actor("cash", UserRole::cashier);
  const ActorPrincipal manager = actor("mgr", UserRole::manager);
  const ActorPrincipal admin = actor("boss", UserRole::admin);
  // The key is removed altogether, so this case covers an absent reason. A reason made of blanks
  // is a case of its own in the table.
  Command reasonless = expenseUpdate("e1", "");
  reasonless.data->erase("auditReason");
  struct Case {
    const char* name;
    Command command;
    ActorPrincipal who;
    std::string expected;
  };
  // A create whose id already exists counts as an edit of that row, so a manager is refused as for
  // an update. A create with a free id is not protected, but a manager may not book it on another
  // user.
  const Case cases[] = {
      {"a cashier's supplier", Command::create(Json{{"id", "s1"}, {"name", "Proveedor"}}, "supplier"), cashier,
       "Sin permiso para esta operación"},
      {"a cashier's sale edit", Command::update(Json{{"total", 1}}, "s1", "sale"), cashier,
       "Rol sin permiso de edición de registros"},
      {"a cashier's custom command on a sale without action",
       [] {
         // Without an action name the command is handled as an update, which shows in the bare
         // refusal text without "Bad state: ". The upper-case type must still be recognised as
         // protected.
         Command c = Command::custom("x", "SALE", Json{{"auditReason", "r"}});
         c.customAction.reset();
         return c;
       }(),
       cashier, "Rol sin permiso de edición de registros"},
      {"a manager's expense edit with a reason", expenseUpdate("e1", "Motivo"), manager,
       "Rol sin permiso de edición de registros"},
      {"a manager's create of an existing expense",
       Command::create(Json{{"id", "e1"}, {"description", "Otra"}, {"userId", "mgr"}}, "expense"), manager,
       "Rol sin permiso de edición de registros"},
      {"an expense booked on another user",
       Command::create(Json{{"id", "e2"}, {"description", "Taxi"}, {"userId", "boss"}}, "expense"), manager,
       "Sin permiso para esta operación"},
      {"an edit without reason", reasonless, admin, "Motivo obligatorio"},
      {"an edit with a blank reason", expenseUpdate("e1", "   "), admin, "Motivo obligatorio"},
      {"an edit with 501 characters", expenseUpdate("e1", std::string(501, 'm')), admin, "Motivo demasiado largo"},
      {"a manager's audit edit", Command::update(Json::object(), "a1", "auditLog"), manager,
       "Sin permiso para esta operación"},
      {"an unknown type", Command::create(Json{{"id", "x"}}, "gadget"), admin,
       "Unsupported operation: Unknown entity type: gadget"},
      {"a protected custom action of an admin runs in the transaction", Command::custom("editSale", "sale",
                                                                                        Json{{"auditReason", "r"}}),
       admin, "Exception: \"saleId\" is required"},
  };
  for (const Case& c : cases) {
    const CommandResult result = execute(c.command, c.who);
    EXPECT_FALSE(result.success) << c.name;
    EXPECT_EQ(result.errorMessage, c.expected) << c.name;
  }
  // Checked once for the whole table, so a write by even one of the refused commands makes the
  // counts wrong.
  expectNothingWritten();
  EXPECT_TRUE(committed.empty());
  EXPECT_DOUBLE_EQ(onWorker([](DatabaseSession& s) { return ExpensesDao::selectExpense(s, "e1")->amount; }), 10);

  // A manager may book an expense of their own; the create is not protected.
  const CommandResult own =
      execute(Command::create(Json{{"id", "e2"}, {"description", "Taxi"}, {"amount", 5}, {"userId", "mgr"}}, "expense"), manager);
  // The id e2 was already used by the refused expense on another user. Had that refusal left a
  // row, this create would count as an edit and be refused too.
  EXPECT_TRUE(own.success) << own.errorMessage.value_or("");
}

TEST_F(MutationServiceTest, AFailedCommandRollsEverythingBackAndIsNotRemembered) {
  // The name is a number where text is needed, so the command passes the permission checks and
  // fails only while it is being carried out.
  Command broken = Command::create(Json{{"id", "c1"}, {"name", 42}}, "customer");
  const CommandResult failed = execute(broken, actor("cash", UserRole::cashier));
  EXPECT_FALSE(failed.success);
  EXPECT_TRUE(failed.errorMessage->starts_with("Exception: ")) << *failed.errorMessage;
  expectNothingWritten();
  EXPECT_TRUE(customers().empty());
  EXPECT_TRUE(committed.empty());

  // The same id runs again once corrected: nothing of the failure was kept.
  broken.data = Json{{"id", "c1"}, {"name", "Marta"}};
  // Same id with different data: had the failure left a memo entry or a receipt, this would be
  // refused as a reused id.
  EXPECT_TRUE(execute(broken, actor("cash", UserRole::cashier)).success);
  EXPECT_EQ(customers().size(), 1u);
}

TEST_F(MutationServiceTest, ATakenCodeIsAnsweredAsItsRefusalWhichTheClientRaisesAgain) {
  const ActorPrincipal admin = actor("boss", UserRole::admin);
  ASSERT_TRUE(execute(Command::create(Json{{"id", "p1"}, {"name", "Agua"}, {"code", "A-1"}, {"unitaryPriceSell", 1}},
                                      "product"),
                      admin)
                  .success);
  ASSERT_TRUE(execute(Command::create(Json{{"id", "i1"}, {"name", "Leche"}, {"code", "L-1"}}, "ingredient"), admin).success);
  const std::size_t logged = logRows().size();
  struct Case {
    const char* name;
    Command command;
    // Null means the command is expected to succeed.
    const char* code;
  };
  // The code " A-1 " collides with "A-1", so blanks around a code do not make it a new one. The
  // last case gives an ingredient the code of a product, which is allowed.
  const Case cases[] = {
      {"a product with its recipe",
       Command::custom("createWithRecipe", "product",
                       Json{{"product", Json{{"name", "Agua grande"}, {"code", " A-1 "}, {"unitaryPriceSell", 2}}},
                            {"recipe", Json::array()}},
                       "p2"),
       "A-1"},
      {"an ingredient", Command::create(Json{{"id", "i2"}, {"name", "Leche entera"}, {"code", "L-1"}}, "ingredient"),
       "L-1"},
      {"an ingredient given another's code",
       Command::update(Json{{"id", "i1"}, {"name", "Leche"}, {"code", "A-1"}}, "i1", "ingredient"), nullptr},
  };
  for (const Case& c : cases) {
    // Over the wire and back, as a client reads it.
    const CommandResult result = CommandResult::fromJson(execute(c.command, admin).toJson());
    if (c.code == nullptr) {
      EXPECT_TRUE(result.success) << c.name << ": codes are unique within their own table";
      continue;
    }
    EXPECT_FALSE(result.success) << c.name;
    EXPECT_EQ(result.errorMessage, std::string("Exception: El código ") + c.code + " ya está en uso") << c.name;
    // throwIfFailed must turn the failed result back into a Refusal with its kind and its code.
    // Returning normally is reported as a failure, and an exception of another type is not caught
    // here and fails the test.
    try {
      throwIfFailed(result);
      ADD_FAILURE() << c.name << ": no refusal";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal, Refusal(RefusalKind::codeTaken, {std::string(c.code)})) << c.name;
    }
  }
  EXPECT_EQ(logRows().size(), logged + 1) << "only the allowed update was written";
  // Only p1 is there: the product p2 was not stored on the way to the refusal.
  EXPECT_EQ(onWorker([](DatabaseSession& s) { return s.select("SELECT id FROM products").size(); }), 1u);
}

TEST_F(MutationServiceTest, TheSnapshotAndItsSequenceNumberAgree) {
  ASSERT_TRUE(execute(createCustomer("c1", "Marta"), actor("cash", UserRole::cashier)).success);
  ASSERT_TRUE(execute(createCustomer("c2", "Luis"), actor("cash", UserRole::cashier)).success);
  const MutationService::ConsistentSnapshot snapshot = runUntilComplete(service->getConsistentSnapshot());
  // Each command logs its audit entry before its entity, so the newest row of the whole log is
  // also the last of logRows, though that skips audit entries. A client can load the snapshot and
  // go on with getEntriesSince(lastSeq) without a gap or a repeat.
  EXPECT_EQ(snapshot.lastSeq, logRows().back().id);
  EXPECT_EQ(snapshot.data.at("customers").size(), 2u);
}

}  // namespace
}  // namespace tarvex
