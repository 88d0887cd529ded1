// SPDX-License-Identifier: MIT
// The client session holder against the real sync server on a free port,
// with a client database file of its own: connect, sign-in and snapshot,
// changes while connected, the catch-up after a break (delta, or a snapshot
// when the cursor is stale), refused sign-ins, and the full resync when
// change events cannot be applied.
#include "network/providers/sync_client_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/async/spawn.h"

#include "core/errors/state_error.h"
#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/client/server_discovery_service.h"
#include "network/providers/client_command_gateway.h"
#include "network/providers/command_gateway_provider.h"
#include "network/providers/remote_query_provider.h"
#include "network/providers/quiet_discovery.h"
#include "network/providers/server_discovery.h"
#include "network/providers/sync_inbound.h"
#include "network/server/support/sync_server_fixture.h"
#include "network/sync/hand_over_journal.h"
#include "network/sync/stored_change.h"
#include "network/sync/sync_operation_mode.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;
using State = SyncClientState;

// Runs a server and a client in one process: the base fixture owns the server and its `database`,
// this class the client's container and `clientDatabase`. Client and discovery take the fixture's
// clock, so back-off and time limits move with `clock->advance`, while messages travel over a real
// socket and need `runUntil` to let the main loop run. A test that advances the clock without
// running the loop makes time pass before an answer can be read.
class SyncClientSessionTest : public testing::SyncServerFixture {
 protected:
  void SetUp() override {
    startServer(std::nullopt, serverOptions);
    addUser("u-ana", "ana", "secret");
    // A local captured by value in the override below, because that callback can run after SetUp
    // has returned.
    const std::filesystem::path prefs = folder.path() / "client" / "prefs";
    // The client gets its own database file here, not the server's `database`; otherwise rows
    // would seem to have been replicated without any transfer.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(clientDatabase),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        testing::quietDiscovery(clock, [this] { ++discoveryStarts; }),
        syncClientOptionsProvider.overrideWithValue(SyncClientOptions{.clock = clock, .locale = [] { return "es"; }}),
    });
    // Keeps the published sessions in order, so a test can check states that have already passed
    // and not just the current one.
    published = container->listen(syncClientProvider, [this](const SyncClientSession& s) { sessions.push_back(s); });
  }

  // The order matters. The subscriptions go first because their callbacks write to this fixture,
  // then the container with the client in it. The client's database is closed once the container
  // is gone and the loop has run, and the server goes last so that it is still there for the
  // closing handshakes.
  void TearDown() override {
    watching.cancel();
    published.cancel();
    container.reset();
    testing::runFor(50ms);  // the closing handshakes
    runUntilComplete(clientDatabase->close());
    SyncServerFixture::TearDown();
  }

  std::shared_ptr<SyncClientNotifier> holder() { return container->read(syncClientProvider.notifier()); }
  // The published state, which can differ from `holder()->connection()->state()`: after a refused
  // sign-in on a reconnection the session says error while the connection says disconnected.
  SyncClientSession session() { return container->read(syncClientProvider); }
  // Needs the server to be running, since port and fingerprint are read from it. Tests also
  // compare the result with the session's `connectedServer`.
  ChosenSyncServer chosen() const {
    return {"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja", server->certificateFingerprint()};
  }

  /// Connected, signed in as ana and loaded; counts the snapshots that end from now on.
  void signedInAndLoaded() {
    runUntilComplete(holder()->connect(chosen()));
    runUntilComplete(holder()->remoteLogin("ana", "secret"));
    runUntilComplete(holder()->syncInitialData());
    // Listening begins after the first load has ended, so that snapshot is not counted and a test
    // can read `snapshots == 0` as "no resync". The same subscription goes on counting after a
    // break and reconnection.
    watching = holder()->connection()->messageStream().listen([this](const SyncMessageV2& m) {
      if (m.type == SyncMessageV2Type::snapshotEnd) ++snapshots;
      if (m.type == SyncMessageV2Type::deltaResponse) ++deltaPages;
    });
  }

  /// A change of the server's own till through its journal: the change-log
  /// entry in a transaction of its own, then, when `broadcast`, its change
  /// event. The entry's sequence.
  std::int64_t serverJournals(const std::string& id, Json data, bool broadcast = true) {
    // Shared with the transaction's callback, so that the changes recorded in there can be read
    // here afterwards.
    auto journal = std::make_shared<HandOverJournal>(true, std::nullopt);
    runUntilComplete(database->run({"sync_logs"}, [journal, id, data](DatabaseSession& session) {
      // Writes the log entry alone, not the user's row. An id journaled without `addUser` is
      // therefore in the log but not in the server's table, which is why a snapshot can get a
      // client past a broken entry.
      journal->record(session, {storedRow(false, "user", id, data)});
      return 0;
    }));
    // Comes after the transaction has completed, so clients hear of committed entries. Without the
    // broadcast a client learns of the change by a later delta or snapshot.
    if (broadcast) server->broadcastCommittedChanges(journal->changes());
    return journal->changes().back().seq;
  }

  /// A user written on the server as its own write: the row, its change-log
  /// entry and, when `broadcast`, its change event. The entry's sequence.
  std::int64_t serverWritesUser(const std::string& id, const std::string& name, bool broadcast = true) {
    // The row is written as well as the log entry, so the user reaches a client by whichever way
    // it catches up: event, delta or snapshot.
    addUser(id, name, "pw", UserRole::cashier);
    return serverJournals(id, Json{{"id", id}, {"name", name}, {"role", "cashier"}}, broadcast);
  }

  /// The client's own folder: its database and preferences.
  std::filesystem::path clientFolder() {
    // The folder must exist before the database file is opened, and `clientDatabase` calls this
    // from its initializer, earlier than SetUp.
    std::filesystem::create_directories(folder.path() / "client");
    return folder.path() / "client";
  }

  /// A change of the server's log that a replica cannot apply (a user without a name); its sequence.
  std::int64_t serverBroadcastsBrokenUser(const std::string& id) { return serverJournals(id, Json{{"id", id}}); }

  std::string serverText(const std::string& sql) { return textOf(*database, sql); }
  std::string clientText(const std::string& sql) { return textOf(*clientDatabase, sql); }
  // Wraps the query as a scalar subquery, so it must select a single column, and just its first
  // row counts. The cast gives numbers as text: a MAX(id) of 7 comes back as "7", ready for
  // `std::stoll`. A null and a missing row both give an empty text, so polling for a user who has
  // not arrived yet does not fail.
  static std::string textOf(AppDatabase& db, const std::string& sql) {
    const auto rows = runUntilComplete(db.customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  std::string clientUserName(const std::string& id) { return clientText("SELECT name FROM users WHERE id = '" + id + "'"); }

  /// The connection breaks (its pong is not read in time) and, 2 s later, comes back by itself.
  void breakConnection() {
    // Two steps, because the deadline for the pong starts with the ping that the first advance
    // brings. The main loop must not run between them, or the pong could be read and the
    // connection would live on.
    clock->advance(SyncClient::kPingInterval);
    clock->advance(SyncClient::kPongDeadline);
    ASSERT_EQ(holder()->connection()->state(), State::reconnecting);
  }
  void reconnect() {
    // Until this advance the client's clock stands still, so a test can write on the server for as
    // long as it needs while the client stays away.
    clock->advance(2s);
    // Waits for the connection alone. Signing in again and catching up come after it, so tests
    // that check rows go on to `waitUntilSettled`.
    runUntil([&] { return holder()->connection()->state() == State::connected; }, 5s, "the reconnection");
  }
  void waitUntilSettled() {
    // Asks the session rather than the connection, which is already connected while the new
    // sign-in can still be refused. An idle inbound with no snapshot in progress means that what
    // has arrived is applied.
    runUntil([&] { return session().state == State::connected && holder()->inbound()->idle() &&
                          !holder()->inbound()->snapshotInProgress(); },
             5s, "the session to settle");
  }

  // Opened while the fixture is being built; `clientFolder()` uses nothing but the base's
  // `folder`, which exists by then.
  std::shared_ptr<AppDatabase> clientDatabase = std::make_shared<AppDatabase>(
      AppDatabase::Options{(clientFolder() / "client_database.sqlite").string(), nullptr, false});
  // Read once, by SetUp's `startServer`, so a derived fixture has to change it in its constructor;
  // a test body is too late.
  WebSocketServerOptions serverOptions;
  std::unique_ptr<ProviderContainer> container;
  Subscription published;
  Subscription watching;
  std::vector<SyncClientSession> sessions;
  // Raised when the overridden discovery creates its service, so it counts starts and not stops.
  int discoveryStarts = 0;
  // This counter and the next stay at 0 unless the test calls `signedInAndLoaded`.
  int snapshots = 0;
  int deltaPages = 0;
};

TEST_F(SyncClientSessionTest, ConnectSignInAndSnapshotGiveTheServersRows) {
  // Written before the client connects, so its change event reaches nobody and the row can come by
  // the snapshot alone.
  serverWritesUser("u-luis", "Luis");
  EXPECT_EQ(session(), SyncClientSession{});
  runUntilComplete(holder()->connect(chosen()));
  EXPECT_EQ(session(), (SyncClientSession{.connectedServer = chosen(), .state = State::connected}));
  // The connection's own connected report during the connect is not published a second time.
  EXPECT_EQ(std::count_if(sessions.begin(), sessions.end(), [](const auto& s) { return s.state == State::connected; }), 1);
  runUntilComplete(holder()->connect(chosen()));  // while connected: nothing
  EXPECT_EQ(server->clientCount(), 1u);

  const Json answer = runUntilComplete(holder()->remoteLogin("ana", "secret"));
  EXPECT_EQ(answer["user"]["name"], "ana");
  EXPECT_TRUE(holder()->hasKeptCredentials());
  runUntilComplete(holder()->syncInitialData());

  EXPECT_EQ(clientUserName("u-ana"), "ana");
  EXPECT_EQ(clientUserName("u-luis"), "Luis");
  EXPECT_EQ(clientText("SELECT password FROM users WHERE id = 'u-ana'"), "");  // no hash on a replica
  // The snapshot also moves the cursor to the end of the server's log, so a later catch-up starts
  // after the rows it already brought.
  EXPECT_EQ(holder()->lastAppliedSequence(), std::stoll(serverText("SELECT MAX(id) FROM sync_logs")));

  runUntilComplete(holder()->disconnect());
  EXPECT_EQ(session(), SyncClientSession{});
  EXPECT_FALSE(holder()->hasKeptCredentials());
  EXPECT_EQ(holder()->lastAppliedSequence(), 0);
  EXPECT_EQ(holder()->connection(), nullptr);
  // The connect, the repeated connect and the disconnect together start discovery once.
  EXPECT_EQ(discoveryStarts, 1);
}

// Small pages make a short table span many chunks, so the transfer's paging is exercised with few
// rows.
class SyncClientPagedSnapshotTest : public SyncClientSessionTest {
 protected:
  SyncClientPagedSnapshotTest() { serverOptions.snapshotPageRows = 3; }
};

TEST_F(SyncClientPagedSnapshotTest, AMultiPageSnapshotGivesTheReplicaTheServersRows) {
  // Counts i from 1 to 40: the step from 39 still passes `i < 40` and gives 40, and from 40 none
  // follows. The ids run from c1 to c40.
  runUntilComplete(database->customStatement(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40) "
      "INSERT INTO customers (id, name, phone) SELECT 'c' || i, 'Cliente ' || i, '55' || i FROM n"));
  // These users also put entries in the change log, so the MAX(id) read at the end is a number.
  for (int i = 0; i < 5; ++i) serverWritesUser("u-" + std::to_string(i), "Usuario " + std::to_string(i), false);
  runUntilComplete(holder()->connect(chosen()));
  runUntilComplete(holder()->remoteLogin("ana", "secret"));
  int pages = 0;
  // Attached before the load is asked for, so the first chunk is counted too.
  Subscription counting = holder()->connection()->messageStream().listen([&](const SyncMessageV2& m) {
    if (m.type == SyncMessageV2Type::snapshotChunk) ++pages;
  });
  runUntilComplete(holder()->syncInitialData());
  counting.cancel();

  // 40 customers at 3 rows a page fill 13 pages and leave 1 row for a fourteenth.
  EXPECT_GT(pages, 32 + 13);  // the customers alone take 14 pages
  // Folds the whole table into one text, so a missing, extra or altered row on either side makes
  // the comparison fail.
  const std::string customers = "SELECT group_concat(id || '|' || name || '|' || phone, ',') FROM "
                                "(SELECT * FROM customers ORDER BY id)";
  EXPECT_EQ(clientText(customers), serverText(customers));
  const std::string users = "SELECT group_concat(id || '|' || name, ',') FROM (SELECT * FROM users ORDER BY id)";
  EXPECT_EQ(clientText(users), serverText(users));
  EXPECT_EQ(holder()->lastAppliedSequence(), std::stoll(serverText("SELECT MAX(id) FROM sync_logs")));
  // The client can be done before the server has closed its side of the transfer, so this is
  // waited for and not checked at once.
  runUntil([&] { return server->snapshotsInProgress() == 0; }, 5s, "the server's transfer to end");
}

TEST_F(SyncClientSessionTest, AFailedConnectLeavesNothingAndRestartsDiscovery) {
  ChosenSyncServer wrongPin = chosen();
  // Address and port stay those of the running server, so the pin is the one thing that can make
  // this connect fail.
  wrongPin.certificateFingerprint = std::string(95, '0');
  EXPECT_THROW(runUntilComplete(holder()->connect(wrongPin)), std::runtime_error);
  // A failed first connect keeps no server, unlike a refused sign-in after a reconnection, which
  // keeps `connectedServer`.
  EXPECT_EQ(session(), (SyncClientSession{.connectedServer = std::nullopt, .state = State::error}));
  EXPECT_EQ(holder()->connection(), nullptr);
  EXPECT_EQ(discoveryStarts, 1);
  EXPECT_EQ(server->clientCount(), 0u);
  runUntilComplete(holder()->connect(chosen()));  // a new attempt starts afresh
  EXPECT_EQ(session().state, State::connected);
}

TEST_F(SyncClientSessionTest, SyncInitialDataNeedsAConnectionAndEndsByItsTimeLimit) {
  try {
    runUntilComplete(holder()->syncInitialData());
    ADD_FAILURE() << "no failure";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "No hay conexión con el servidor");
  }
  runUntilComplete(holder()->connect(chosen()));
  runUntilComplete(holder()->remoteLogin("ana", "secret"));
  bool failed = false;
  std::string text;
  // The lambda captures nothing and takes what it needs as parameters: the lambda object is gone
  // at the end of this statement, while parameters are kept in the coroutine's frame. `failed` and
  // `text` are references to the test's locals, so the test must wait for the coroutine to end.
  spawn([](std::shared_ptr<SyncClientNotifier> h, bool& failed, std::string& text) -> Task<void> {
    try {
      auto syncing = h->syncInitialData();
      co_await std::move(syncing);
    } catch (const std::exception& e) {
      text = e.what();
    }
    // Set on success as well, so that the wait below ends either way; it is `text` that tells a
    // time-out from a load that worked.
    failed = true;
  }(holder(), failed, text));
  // The limit passes before the main loop lets the server answer.
  clock->advance(SyncClientNotifier::kSnapshotTimeout);
  runUntil([&] { return failed; }, 5s, "the time limit");
  EXPECT_EQ(text, "Timeout esperando snapshot del servidor");
  EXPECT_FALSE(holder()->inbound()->snapshotInProgress());
}

TEST_F(SyncClientSessionTest, InClientModeWritesGoThroughTheSessionsGatewayAndReadsThroughItsLiveQueries) {
  container->read(syncModeProvider.notifier())->setClientMode();
  // Without a session a command comes back as an unsuccessful result, while asking for the query
  // manager throws.
  EXPECT_FALSE(runUntilComplete(container->read(commandGatewayProvider)->sendCommand(
                                    Command::create(Json{{"id", "c0"}, {"name", "Antes"}}, "customer")))
                   .success);
  EXPECT_THROW(container->read(remoteQueryManagerProvider), StateError);

  signedInAndLoaded();
  const std::shared_ptr<CommandGateway> gateway = container->read(commandGatewayProvider);
  // Both sides are compared as the base type that the provider hands out, so this checks for the
  // very same object.
  EXPECT_EQ(gateway, std::static_pointer_cast<CommandGateway>(holder()->commandGateway()));
  const CommandResult result =
      runUntilComplete(gateway->sendCommand(Command::create(Json{{"id", "c1"}, {"name", "Luz"}}, "customer")));
  ASSERT_TRUE(result.success) << result.errorMessage.value_or("");
  EXPECT_EQ(serverText("SELECT name FROM customers WHERE id = 'c1'"), "Luz");
  // The command's answer says that the server has stored the row; the replica gets it separately,
  // by the change event, and may lag behind.
  runUntil([&] { return clientText("SELECT name FROM customers WHERE id = 'c1'") == "Luz"; }, 5s, "the change event");

  const std::shared_ptr<RemoteQueryManager> queries = container->read(remoteQueryManagerProvider);
  EXPECT_EQ(queries, holder()->queryManager());
  const QueryRows rows = runUntilComplete(queries->queryOnce("customers.all"));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "Luz");

  runUntilComplete(holder()->disconnect());
  EXPECT_THROW(container->read(remoteQueryManagerProvider), StateError);
}

TEST_F(SyncClientSessionTest, AChangeOnTheServerReachesTheReplica) {
  signedInAndLoaded();
  const std::int64_t seq = serverWritesUser("u-luis", "Luis");
  // The row is checked straight after the cursor moves, so an event must be applied before its
  // sequence counts as applied.
  runUntil([&] { return holder()->lastAppliedSequence() == seq; }, 5s, "the change event");
  EXPECT_EQ(clientUserName("u-luis"), "Luis");
  EXPECT_EQ(snapshots, 0);

  // The same event again (an older sequence) is skipped.
  const Json stale{{"id", "u-luis"}, {"name", "Otro"}};
  // Sent past the journal with the sequence just applied. The cursor equals `seq`, so an event has
  // to be beyond the cursor to be applied; if an equal one were let through, the name would turn
  // to "Otro".
  server->broadcastCommittedChanges(
      {CommittedChange{.operation = Operation::make(OperationType::update, "user", "u-luis", stale), .seq = seq,
                       .payload = stale.dump()}});
  // A newer change sent after it: once it is applied, the stale one has been seen.
  const std::int64_t next = serverWritesUser("u-lola", "Lola");
  // A skipped event leaves no trace to wait for, so the test waits for the one behind it.
  runUntil([&] { return holder()->lastAppliedSequence() == next; }, 5s, "the change after the stale one");
  EXPECT_EQ(clientUserName("u-lola"), "Lola");
  EXPECT_EQ(clientUserName("u-luis"), "Luis");
}

TEST_F(SyncClientSessionTest, AfterABreakItSignsInAgainAndCatchesUpByDelta) {
  signedInAndLoaded();
  breakConnection();
  const std::int64_t first = serverWritesUser("u-luis", "Luis", false);
  const std::int64_t last = serverWritesUser("u-marta", "Marta", false);
  // Drops the states published up to the break, so the checks below see just those of the way
  // back.
  sessions.clear();
  reconnect();
  waitUntilSettled();

  EXPECT_EQ(clientUserName("u-luis"), "Luis");
  EXPECT_EQ(clientUserName("u-marta"), "Marta");
  EXPECT_EQ(holder()->lastAppliedSequence(), last);
  EXPECT_GT(last, first);
  // Both missed entries fit in a single page.
  EXPECT_EQ(deltaPages, 1);
  EXPECT_EQ(snapshots, 0);
  ASSERT_FALSE(sessions.empty());
  EXPECT_EQ(sessions.back(), (SyncClientSession{.connectedServer = chosen(), .state = State::connected}));
  EXPECT_TRUE(std::any_of(sessions.begin(), sessions.end(), [](const auto& s) { return s.state == State::reconnecting; }));
  ASSERT_EQ(server->currentClients().size(), 1u);
  EXPECT_EQ(server->currentClients()[0].userName, "ana");  // signed in again on the new session
}

TEST_F(SyncClientSessionTest, AStaleCursorFallsBackToASnapshot) {
  signedInAndLoaded();
  breakConnection();
  // Say the cursor is 5 and the two users get entries 6 and 7. With 6 deleted, a delta from 5
  // could bring 7 alone and Luis would be lost without notice, so the whole data must be sent
  // instead.
  const std::int64_t gone = serverWritesUser("u-luis", "Luis", false);
  serverWritesUser("u-marta", "Marta", false);
  // The server no longer holds the entry after the client's cursor.
  runUntilComplete(database->customStatement("DELETE FROM sync_logs WHERE id = " + std::to_string(gone)));
  reconnect();
  runUntil([&] { return snapshots == 1; }, 5s, "the snapshot instead of the delta");
  waitUntilSettled();

  EXPECT_EQ(deltaPages, 0);
  EXPECT_EQ(clientUserName("u-luis"), "Luis");
  EXPECT_EQ(clientUserName("u-marta"), "Marta");
  EXPECT_EQ(holder()->lastAppliedSequence(), std::stoll(serverText("SELECT MAX(id) FROM sync_logs")));
}

TEST_F(SyncClientSessionTest, AWrongPasswordIsRefusedAndNothingIsKept) {
  runUntilComplete(holder()->connect(chosen()));
  try {
    runUntilComplete(holder()->remoteLogin("ana", "wrong"));
    ADD_FAILURE() << "no failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Invalid credentials");
  }
  EXPECT_FALSE(holder()->hasKeptCredentials());

  // A reconnection then has nobody to sign in again: the session comes back unsigned.
  breakConnection();
  reconnect();
  // `reconnect` saw the connection come back; the session publishes its own connected state, so
  // that is waited for separately.
  runUntil([&] { return session().state == State::connected; }, 5s, "the session to come back");
  ASSERT_EQ(server->currentClients().size(), 1u);
  EXPECT_EQ(server->currentClients()[0].userName, std::nullopt);
}

TEST_F(SyncClientSessionTest, AFailedSignInAfterAReconnectionSaysSoAndANewConnectWorks) {
  signedInAndLoaded();
  breakConnection();
  // Changes the password in the server's table, so the credentials the client has kept no longer
  // fit when it signs in again.
  runUntilComplete(database->customStatement("UPDATE users SET password = '" + PasswordHasher::hash("changed") +
                                             "' WHERE id = 'u-ana'"));
  reconnect();
  runUntil([&] { return session().signInAgainRequired; }, 5s, "the refused sign-in");
  EXPECT_EQ(session(), (SyncClientSession{.connectedServer = chosen(), .state = State::error,
                                          .signInAgainRequired = true}));
  EXPECT_EQ(holder()->connection()->state(), State::disconnected);
  runUntilComplete(holder()->forceReconnect());  // the closed connection stays closed
  EXPECT_EQ(holder()->connection()->state(), State::disconnected);

  // The earlier failure must not block this: a connect does nothing while connected, but here it
  // has to build a new connection and clear `signInAgainRequired`.
  runUntilComplete(holder()->connect(chosen()));
  EXPECT_EQ(session(), (SyncClientSession{.connectedServer = chosen(), .state = State::connected}));
  // The refused credentials are gone, so the new password has to be given by an explicit sign-in.
  EXPECT_FALSE(holder()->hasKeptCredentials());
  runUntilComplete(holder()->remoteLogin("ana", "changed"));
  runUntilComplete(holder()->syncInitialData());
  EXPECT_EQ(clientUserName("u-ana"), "ana");
}

TEST_F(SyncClientSessionTest, ASecondFailedChangeEventBringsAFullSnapshotInsteadOfSkippingTheFirst) {
  signedInAndLoaded();
  serverBroadcastsBrokenUser("u-bad1");
  runUntil([&] { return holder()->inbound()->hasPendingFailedChange(); }, 5s, "the first failure");
  EXPECT_EQ(snapshots, 0);  // one failure waits for its retry

  serverBroadcastsBrokenUser("u-bad2");
  // The session stays connected throughout and the inbound may be idle before the event arrives,
  // so `waitUntilSettled` alone could return too early; the snapshot is waited for first.
  runUntil([&] { return snapshots == 1; }, 5s, "the resync");
  waitUntilSettled();
  EXPECT_FALSE(holder()->inbound()->hasPendingFailedChange());
  EXPECT_EQ(clientUserName("u-ana"), "ana");
}

TEST_F(SyncClientSessionTest, AChangeEventThatKeepsFailingIsReplacedByASnapshot) {
  signedInAndLoaded();
  serverBroadcastsBrokenUser("u-bad");
  runUntil([&] { return holder()->inbound()->hasPendingFailedChange(); }, 5s, "the failure");
  // Each later event retries it first; the third failed retry gives a snapshot, which brings the later rows too.
  for (int i = 0; i < 3; ++i) {
    const std::string id = "u-ok" + std::to_string(i);
    // u-ok0 brings the first retry of u-bad, u-ok1 the second and u-ok2 the third, after which the
    // retries are given up.
    serverWritesUser(id, "Ok " + std::to_string(i));
  }
  runUntil([&] { return snapshots == 1; }, 5s, "the resync");
  waitUntilSettled();
  EXPECT_FALSE(holder()->inbound()->hasPendingFailedChange());
  EXPECT_EQ(clientUserName("u-ok0"), "Ok 0");
  EXPECT_EQ(clientUserName("u-ok2"), "Ok 2");
}

TEST(SyncInboundTest, ChangeEventsAndDeltaEntriesBecomeOperations) {
  const DateTime at = DateTime::fromMicroseconds(1'700'000'000'000'000);
  SyncMessageV2 event = SyncMessageV2::changeEvent("delete", Json::object(), "p1", "product", 12);
  // The operation's id is built from the sequence, here 12, and so tells which log entry it came
  // from.
  Operation op = operationFromChangeEvent(event, at);
  EXPECT_EQ(op.id, "change_12");
  EXPECT_EQ(op.type, OperationType::delete_);
  EXPECT_EQ(op.entityId, "p1");
  // A delete touches the product's images even though its data is empty; an update does so if its
  // data has "images".
  EXPECT_EQ(imagesChangedBy(op), std::make_pair(std::string("product"), std::string("p1")));

  event = SyncMessageV2::changeEvent("custom", Json::object(), "p1", "product", 13);
  // An operation name with no type of its own is treated as an update.
  EXPECT_EQ(operationFromChangeEvent(event, at).type, OperationType::update);
  EXPECT_EQ(imagesChangedBy(operationFromChangeEvent(event, at)), std::nullopt);  // no "images" in its data

  // The two type fields disagree on purpose: `opType` decides, so the result is a create. The
  // payload is JSON held as text and has to be parsed a second time.
  const Json entry{{"id", 7}, {"commandType", "update"}, {"opType", "create"}, {"entityType", "user"},
                   {"entityId", "u1"}, {"payload", "{\"id\":\"u1\",\"name\":\"A\"}"}};
  op = operationFromDeltaEntry(entry, at);
  EXPECT_EQ(op.id, "delta_7");
  EXPECT_EQ(op.type, OperationType::create);
  EXPECT_EQ(op.data, (Json{{"id", "u1"}, {"name", "A"}}));
  EXPECT_EQ(parseChangePayload(Json("")), Json::object());
  // A payload that is not text counts as no data, whereas text that parses to something other than
  // an object is an error.
  EXPECT_EQ(parseChangePayload(Json(3)), Json::object());
  EXPECT_THROW(parseChangePayload(Json("[1]")), std::invalid_argument);

  // The first argument is the number of chunks, so 3 means indexes 0 to 2; with 0 and 2 received,
  // 1 is missing.
  EXPECT_EQ(bracketList(missingChunkIndexes(3, {0, 2})), "[1]");
  EXPECT_EQ(bracketList(missingChunkIndexes(4, {0})), "[1, 2, 3]");
  EXPECT_TRUE(isCartTouchingEntityType("comandaItem"));
  EXPECT_FALSE(isCartTouchingEntityType("sale"));
}

}  // namespace
}  // namespace tarvex
