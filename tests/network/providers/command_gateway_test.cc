// SPDX-License-Identifier: MIT
// The command gateways against the real sync server: a signed-in client's
// commands and their results, refusals, a client that is not connected, a
// command whose answer did not come in time and is settled by its resend
// after the reconnection, and the in-process gateway of server mode.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "core/errors/state_error.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "core/streams/combinators.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/client/sync_client_connection.h"
#include "network/providers/client_command_gateway.h"
#include "network/providers/command_gateway_provider.h"
#include "network/providers/local_command_gateway.h"
#include "network/providers/sync_server.h"
#include "network/server/support/sync_server_fixture.h"
#include "network/sync/sync_operation_mode.h"
#include "network/sync/user_command_keys.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

Command createCustomer(const std::string& id, const std::string& name) {
  Command command = Command::create(Json{{"id", id}, {"name", name}}, "customer");
  command.entityId = id;
  return command;
}

class CommandGatewayTest : public testing::SyncServerFixture {
 protected:
  void TearDown() override {
    if (gateway) gateway->dispose();
    if (client) client->dispose();
    testing::runFor(50ms);
    gateway.reset();
    client.reset();
    SyncServerFixture::TearDown();
  }

  void makeClient() {
    SyncClientConfig config;
    config.deviceId = "dev-1";
    config.locale = "es";
    config.serverUrl = "ws://127.0.0.1:" + std::to_string(server->port()) + "/ws";
    config.certificateFingerprint = server->certificateFingerprint();
    client = SyncClient::create(std::move(config), clock);
  }

  /// A client signed in as "ana" and its gateway; while `dropAnswers` is set
  /// the gateway does not see the server's command results (lost on the way).
  void connectSignedIn() {
    if (!hasAna_) addUser("u-ana", "ana", "secret");
    hasAna_ = true;
    makeClient();
    runUntilComplete(client->connect());
    runUntilComplete(client->authRequest("secret", "ana"));
    std::weak_ptr<SyncClient> weak = client;
    gateway = ClientCommandGateway::create(
        where(client->messageStream(),
              [this](const SyncMessageV2& m) {
                const bool dropped = dropAnswers && m.type == SyncMessageV2Type::commandResult;
                droppedAnswers += dropped ? 1 : 0;
                return !dropped;
              }),
        [weak](const SyncMessageV2& message) {
          auto connection = weak.lock();
          if (!connection) throw StateError("Not connected to server");
          connection->sendCommandMessage(message);
        },
        clock);
  }

  void restartServerOnPort(int port) {
    server->dispose();
    WebSocketServerOptions options;
    options.port = port;
    options.dataFolder = folder.path() / "data";
    options.clock = clock;
    server = std::make_unique<WebSocketServer>(database, nullptr, nullptr, std::nullopt, std::move(options));
    runUntilComplete(server->start());
  }

  /// Lets the client's own reconnection attempts run, a second at a time, until one succeeds.
  void waitForReconnection() {
    runUntil([&] { return client->state() == SyncClientState::reconnecting; }, 5s, "the break");
    for (int i = 0; i < 120 && client->state() != SyncClientState::connected; ++i) {
      clock->advance(1s);
      runUntil([&] { return client->state() != SyncClientState::connecting; }, 5s, "an attempt to end");
    }
    ASSERT_EQ(client->state(), SyncClientState::connected);
  }

  std::size_t customers() {
    return runUntilComplete(
        database->run({}, [](DatabaseSession& s) { return s.select("SELECT id FROM customers").size(); }));
  }

  std::shared_ptr<SyncClient> client;
  std::shared_ptr<ClientCommandGateway> gateway;
  bool dropAnswers = false;
  /// The results the gateway did not see: they have arrived, so none comes later.
  int droppedAnswers = 0;

 private:
  bool hasAna_ = false;
};

TEST_F(CommandGatewayTest, AnswersTheServersResultAndARefusalAsAFailedResult) {
  startServer();
  connectSignedIn();

  const CommandResult created = runUntilComplete(gateway->sendCommand(createCustomer("c1", "Luz")));
  EXPECT_TRUE(created.success) << created.toString();
  EXPECT_EQ(created.commandId.rfind("cmd_", 0), 0u);
  EXPECT_TRUE(created.seq.has_value());
  EXPECT_EQ(customers(), 1u);

  // Each refusal answers its text, which a client of an earlier version
  // shows, and its frame; orThrow raises it again as the server's refusal.
  Json wrongCurrent{{"password", "nueva"}};
  wrongCurrent[std::string(kCurrentPasswordKey)] = "otra";
  struct Case {
    const char* name;
    Command command;
    std::string text;
    Refusal refusal;
  };
  const Case cases[] = {
      {"too little stock", Command::custom("reserveStock", "product", Json{{"quantity", 1}}, "nope"),
       "Bad state: Stock insuficiente para nope",
       Refusal(RefusalKind::insufficientProductStock, {std::string("nope")})},
      {"a wrong sign-in", Command::custom("login", "user", Json{{"name", "ana"}, {"password", "otra"}}),
       "Bad state: " + std::string(currentL10n()->sUsuarioOContrasenaIncorrectos()),
       Refusal(RefusalKind::wrongCredentials)},
      {"a wrong password to confirm", Command::custom("verifyPassword", "user", Json{{"password", "otra"}}, "u-ana"),
       "Bad state: " + std::string(currentL10n()->sContrasenaIncorrecta()), Refusal(RefusalKind::wrongPassword)},
      {"a wrong current password", Command::custom("changePassword", "user", wrongCurrent, "u-ana"),
       "Bad state: Contraseña actual incorrecta", Refusal(RefusalKind::wrongCurrentPassword)},
      {"a protected delete without its reason", Command::delete_("s1", "sale"), "Motivo obligatorio",
       Refusal(RefusalKind::reasonRequired)},
  };
  for (const Case& c : cases) {
    const CommandResult refused = runUntilComplete(gateway->sendCommand(c.command));
    EXPECT_FALSE(refused.success) << c.name;
    EXPECT_EQ(refused.errorMessage, c.text) << c.name;
    try {
      runUntilComplete(orThrow(gateway->sendCommand(c.command)));
      ADD_FAILURE() << c.name << ": no failure";
    } catch (const Refusal& refusal) {
      EXPECT_EQ(refusal, c.refusal) << c.name;
    }
  }

  runUntilComplete(orThrow(gateway->sendCommand(createCustomer("c2", "Sol"))));
  EXPECT_EQ(customers(), 2u);
  EXPECT_TRUE(gateway->timedOutCommandIds().empty());
}

TEST_F(CommandGatewayTest, WithoutAConnectionEveryCommandIsAFailedResultAtOnce) {
  startServer();
  makeClient();  // never connected
  gateway = ClientCommandGateway::create(
      client->messageStream(), [c = client](const SyncMessageV2& m) { c->sendCommandMessage(m); }, clock);
  const Command command = createCustomer("c1", "Luz");
  const CommandResult unsent = runUntilComplete(gateway->sendCommand(command));
  EXPECT_FALSE(unsent.success);
  EXPECT_EQ(unsent.commandId, command.id);
  EXPECT_EQ(unsent.errorMessage, "Failed to send command: Bad state: Not connected to server");
  EXPECT_TRUE(gateway->timedOutCommandIds().empty());  // it never left: nothing to resend

  StubCommandGateway stub;
  const CommandResult stubbed = runUntilComplete(stub.sendCommand(command));
  EXPECT_FALSE(stubbed.success);
  EXPECT_EQ(stubbed.errorMessage, "CommandGateway no disponible: no conectado al servidor");
  EXPECT_EQ(customers(), 0u);
}

// The answer is lost on the way back, or the server goes before it reads the
// command: either way the caller gets the time-out, and the command sent again
// with its id after the reconnection is stored once and settles it.
TEST_F(CommandGatewayTest, ATimedOutCommandIsResentWithItsIdAfterTheReconnectionAndStoredOnce) {
  for (const bool serverGoesBeforeReading : {false, true}) {
    SCOPED_TRACE(serverGoesBeforeReading ? "server gone before reading" : "answer lost");
    startServer();
    connectSignedIn();
    const std::size_t customersBefore = customers();
    const Command command = createCustomer(serverGoesBeforeReading ? "c2" : "c1", "Luz");

    const int port = server->port();
    dropAnswers = !serverGoesBeforeReading;
    bool answered = false;
    CommandResult first;
    auto sending = [&]() -> Task<void> {
      first = co_await gateway->sendCommand(command);
      answered = true;
    };
    auto run = sending();
    AsyncScope scope;
    scope.spawn(std::move(run));
    if (serverGoesBeforeReading) {
      server->dispose();
    } else {
      const int droppedBefore = droppedAnswers;
      runUntil([&] { return droppedAnswers == droppedBefore + 1; }, 5s, "the server's answer, lost on the way");
      EXPECT_EQ(customers(), customersBefore + 1);
    }
    clock->advance(ClientCommandGateway::kResultTimeout - 1ms);
    testing::drainPending();  // what a time-out reached by the advance would have posted
    EXPECT_FALSE(answered);
    clock->advance(1ms);
    runUntil([&] { return answered; }, 5s, "the time-out");
    EXPECT_FALSE(first.success);
    EXPECT_EQ(first.errorMessage, "Timeout esperando respuesta del servidor");
    EXPECT_EQ(gateway->timedOutCommandIds(), std::vector<std::string>{command.id});

    // The caller waits for the command's own answer meanwhile.
    std::optional<CommandResult> decided;
    auto waitingForIt = [&]() -> Task<void> { decided = co_await gateway->finalResult(command.id); };
    auto waiting = waitingForIt();
    scope.spawn(std::move(waiting));

    // The connection breaks, the server is back, the session signs in again.
    dropAnswers = false;
    restartServerOnPort(port);
    waitForReconnection();
    runUntilComplete(client->authRequest("secret", "ana"));
    gateway->resendTimedOut();

    runUntil([&] { return decided.has_value(); }, 5s, "the resent command's answer");
    EXPECT_TRUE(decided->success) << decided->toString();
    EXPECT_EQ(decided->commandId, command.id);
    EXPECT_EQ(customers(), customersBefore + 1);  // stored once
    EXPECT_TRUE(gateway->timedOutCommandIds().empty());
    // Known afterwards too, and a new command goes through as usual.
    EXPECT_EQ(runUntilComplete(gateway->finalResult(command.id)), decided);
    EXPECT_TRUE(runUntilComplete(gateway->sendCommand(createCustomer("c9" + command.id, "Otro"))).success);
    gateway->dispose();
    client->dispose();
    testing::runFor(50ms);
    gateway.reset();
    client.reset();
    server->dispose();
    server.reset();
  }
  EXPECT_EQ(customers(), 4u);
}

TEST_F(CommandGatewayTest, TimedOutCommandsGoBeforeANewOneInTheirOrder) {
  startServer();
  connectSignedIn();
  dropAnswers = true;
  std::vector<CommandResult> results;
  AsyncScope scope;
  const std::vector<Command> commands = {createCustomer("c1", "Uno"), createCustomer("c2", "Dos")};
  for (const Command& command : commands) {
    auto sending = [](std::shared_ptr<ClientCommandGateway> g, Command c, std::vector<CommandResult>* out) -> Task<void> {
      out->push_back(co_await g->sendCommand(std::move(c)));
    };
    scope.spawn(sending(gateway, command, &results));
  }
  runUntil([&] { return droppedAnswers == 2; }, 5s, "both answers, lost on the way");
  EXPECT_EQ(customers(), 2u);
  clock->advance(ClientCommandGateway::kResultTimeout);
  runUntil([&] { return results.size() == 2; }, 5s, "both time-outs");
  EXPECT_EQ(gateway->timedOutCommandIds(), (std::vector<std::string>{commands[0].id, commands[1].id}));

  // Record what the server receives after the reconnection.
  dropAnswers = false;
  restartServerOnPort(server->port());
  waitForReconnection();
  runUntilComplete(client->authRequest("secret", "ana"));
  std::vector<std::string> answeredIds;
  Subscription answers = client->messageStream().listen([&](const SyncMessageV2& m) {
    if (m.commandResult) answeredIds.push_back(m.commandResult->commandId);
  });
  const Command third = createCustomer("c3", "Tres");
  EXPECT_TRUE(runUntilComplete(gateway->sendCommand(third)).success);
  EXPECT_EQ(answeredIds, (std::vector<std::string>{commands[0].id, commands[1].id, third.id}));
  EXPECT_EQ(customers(), 3u);
  EXPECT_TRUE(gateway->timedOutCommandIds().empty());
}

TEST_F(CommandGatewayTest, DisposeFailsTheWaitsAndALaterAnswerChangesNothing) {
  startServer();
  connectSignedIn();
  dropAnswers = true;
  std::vector<std::string> failures;
  AsyncScope scope;
  for (const char* id : {"c1", "c2"}) {
    auto sending = [](std::shared_ptr<ClientCommandGateway> g, Command c, std::vector<std::string>* out) -> Task<void> {
      try {
        co_await g->sendCommand(std::move(c));
        out->push_back("answered");
      } catch (const StateError& e) {
        out->push_back(e.what());
      }
    };
    scope.spawn(sending(gateway, createCustomer(id, id), &failures));
  }
  runUntil([&] { return customers() == 2; }, 5s, "both writes");
  gateway->dispose();
  runUntil([&] { return failures.size() == 2; }, 5s, "both failures");
  EXPECT_EQ(failures, (std::vector<std::string>{"CommandGateway disposed", "CommandGateway disposed"}));
  clock->advance(ClientCommandGateway::kResultTimeout);
  testing::drainPending();
  EXPECT_EQ(failures.size(), 2u);
  EXPECT_THROW(runUntilComplete(gateway->sendCommand(createCustomer("c3", "x"))), StateError);
}

// Server mode: the provider's gateway runs the command here, as the signed-in
// user, and the held server broadcasts its change to the signed-in clients.
TEST(LocalCommandGatewayTest, InServerModeWritesAsTheSignedInUserAndBroadcasts) {
  testing::TemporaryFolder folder;
  auto database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  auto clock = std::make_shared<testing::ManualClock>();
  runUntilComplete(database->users().insert(
      UsersCompanion::insert("ana", PasswordHasher::hash("secret"), {.id = "u-ana", .role = UserRole::admin})));
  SyncServerOptions options;
  options.webSocket.port = 0;
  options.webSocket.dataFolder = folder.path() / "data";
  options.webSocket.clock = clock;
  options.announcement.listenPort = 0;
  options.announcement.clock = clock;
  options.announcement.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
  options.announcement.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
  const std::filesystem::path prefs = folder.path() / "prefs";
  {
    ProviderContainer container(std::vector<Override>{
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        databaseProvider.overrideWithValue(database), syncServerOptionsProvider.overrideWithValue(options)});
    std::shared_ptr<SyncServer> syncServer = container.read(syncServerProvider.notifier());
    runUntilComplete(syncServer->start());
    auto socket = testing::TestSyncSocket::connect(*syncServer->port(), *syncServer->certificateFingerprint());
    socket->hello(Json{{"deviceId", "d-1"}});
    socket->signIn("ana", "secret");

    // Nobody signed in here: the service refuses the actor.
    const CommandResult anonymous =
        runUntilComplete(container.read(commandGatewayProvider)->sendCommand(createCustomer("c0", "Nadie")));
    EXPECT_FALSE(anonymous.success);
    EXPECT_NE(anonymous.errorMessage.value_or("").find(MutationService::kRevokedActorMessage), std::string::npos)
        << anonymous.toString();

    container.read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
    std::shared_ptr<CommandGateway> gateway = container.read(commandGatewayProvider);
    auto* local = dynamic_cast<LocalCommandGateway*>(gateway.get());
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->actor(), (ActorPrincipal{.userId = "u-ana", .userName = "ana", .role = UserRole::admin,
                                              .deviceId = "", .connectionId = "local"}));
    const CommandResult created = runUntilComplete(gateway->sendCommand(createCustomer("c1", "Luz")));
    ASSERT_TRUE(created.success) << created.toString();
    EXPECT_TRUE(created.seq.has_value());

    // The audit entry of the write, as the signed-in user, then the customer.
    const Json audit = socket->nextOfType("changeEvent");
    EXPECT_EQ(audit["entityType"], "auditLog");
    EXPECT_EQ(audit["payload"]["data"]["userId"], "u-ana");
    const Json event = socket->nextOfType("changeEvent");
    EXPECT_EQ(event["entityType"], "customer");
    EXPECT_EQ(event["payload"]["entityId"], "c1");
    EXPECT_EQ(event["seq"], *created.seq);

    // Client mode without a connected session: the stub.
    container.read(syncModeProvider.notifier())->setClientMode();
    EXPECT_NE(dynamic_cast<StubCommandGateway*>(container.read(commandGatewayProvider).get()), nullptr);
    socket.reset();
    runUntilComplete(syncServer->stop());
  }
  runUntilComplete(database->close());
}

}  // namespace
}  // namespace tarvex
