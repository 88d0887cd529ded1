// SPDX-License-Identifier: MIT
// Signing in on a session: the refusals, the answer with modules and areas,
// the client list, a failed attempt on a signed-in session, and the slowing
// down of repeated failures, per address and name.
#include <gtest/gtest.h>

#include "data/daos/users_dao.h"
#include "data/tables/areas.h"
#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

// Drives authRequest messages through client sockets against a running server and checks both the
// answers and what the session may do afterwards. Users are written to the database before the
// server starts, and time moves only when a test advances the fixture's clock. A delayed attempt
// is therefore seen as a new pending timer: a test counts the timers, sends the request, waits for
// the count to grow and then advances the clock. A test that makes a sixth failing attempt without
// advancing the clock would get no answer.
class WebSocketServerSignInTest : public testing::SyncServerFixture {};

TEST_F(WebSocketServerSignInTest, RefusalsNameWhatIsMissingOrWrong) {
  addUser("u1", "ana", "secret");
  startServer();
  testing::TestSyncSocket& socket = session();
  // The unknown name and the wrong password share one text, so the answer does not tell which
  // names exist. "Ana" fails where "ana" is registered, which fixes that names are matched by
  // case. All cases use one socket and the clock stands still, so added wrong passwords for one
  // name must stay below the five failures after which attempts wait.
  struct Case {
    Json fields;
    const char* error;
  } cases[] = {
      {Json::object(), "Missing credentials"},
      {Json{{"payload", Json{{"username", "ana"}}}}, "Missing username or password"},
      {Json{{"payload", Json{{"password", "secret"}}}}, "Missing username or password"},
      {Json{{"payload", Json{{"username", "ana"}, {"password", "wrong"}}}}, "Invalid credentials"},
      {Json{{"payload", Json{{"username", "nadie"}, {"password", "secret"}}}}, "Invalid credentials"},
      {Json{{"payload", Json{{"username", "Ana"}, {"password", "secret"}}}}, "Invalid credentials"},
  };
  for (const Case& c : cases) {
    socket.sendMessage("authRequest", c.fields);
    const Json answer = socket.nextOfType("authResponse");
    // The whole payload is compared, so token and user have to be present as null and an extra
    // field would fail the case.
    EXPECT_EQ(answer["payload"], (Json{{"success", false}, {"token", nullptr}, {"errorMessage", c.error}, {"user", nullptr}}))
        << c.fields.dump();
  }
  // None of the refusals may have opened the session, so a request that needs a sign-in is still
  // turned away.
  socket.sendMessage("snapshotRequest");
  EXPECT_EQ(socket.next()["errorMessage"], "Authentication required");
}

TEST_F(WebSocketServerSignInTest, ASignInAnswersTheUserAndOpensTheSessionForItsRequests) {
  addUser("u1", "ana", "secret", UserRole::manager);
  addUser("u2", "beto", "otra", UserRole::cashier);
  runUntilComplete(database->areas().insert(AreasCompanion::insert("Cocina", {.id = std::string("a1")})));
  runUntilComplete(database->usersDao().replaceModules("u1", {TarvexModules::pos, TarvexModules::reports}));
  runUntilComplete(database->usersDao().replaceUserAreas("u1", {"a1"}));
  startServer();
  testing::TestSyncSocket& socket = session();
  // The expected token is built from the connection id, and at(0) is this socket because no other
  // client is connected.
  const std::string id = server->currentClients().at(0).connectionId;

  const Json answer = socket.signIn("ana", "secret");
  const Json& payload = answer["payload"];
  EXPECT_EQ(payload["success"], true);
  EXPECT_EQ(payload["token"], "token_" + id);
  EXPECT_EQ(payload["errorMessage"], nullptr);
  // Comparing the dumped text checks the order of the fields as well as their values.
  EXPECT_EQ(payload["user"].dump(),
            R"({"id":"u1","name":"ana","role":"manager","modules":["pos","reports"],"areaIds":["a1"]})");
  EXPECT_EQ(server->currentClients().at(0).userName, "ana");

  // A failed attempt leaves the sign-in in force; another user replaces it.
  EXPECT_EQ(socket.signIn("ana", "wrong")["payload"]["success"], false);
  // A deltaResponse here shows that the session still counts as signed in after the wrong
  // password.
  socket.sendMessage("deltaRequest", Json{{"seq", 0}});
  EXPECT_EQ(socket.next()["type"], "deltaResponse");
  const Json beto = socket.signIn("beto", "otra");
  // A user without modules or areas gets empty arrays, not null, and nothing of ana's lists
  // carries over on the same connection.
  EXPECT_EQ(beto["payload"]["user"]["modules"], Json::array());
  EXPECT_EQ(beto["payload"]["user"]["areaIds"], Json::array());
  EXPECT_EQ(server->currentClients().at(0).userName, "beto");
}

TEST_F(WebSocketServerSignInTest, AfterFiveFailuresAnAttemptWaitsAndTheWaitFollowsTheNameToOtherConnections) {
  addUser("u1", "ana", "secret");
  startServer();
  testing::TestSyncSocket& socket = session();
  for (int i = 0; i < 5; ++i) EXPECT_EQ(socket.signIn("ana", "guess")["payload"]["errorMessage"], "Invalid credentials");

  // The sixth waits a second on the clock before it is even checked.
  const std::size_t timers = clock->pendingTimers();
  // The password is right this time, so an early answer could only mean that the wait was skipped.
  // The timers are counted before sending, since a count taken afterwards might already include
  // the wait.
  socket.sendMessage("authRequest", Json{{"payload", Json{{"username", "ana"}, {"password", "secret"}}}});
  runUntil([&] { return clock->pendingTimers() > timers; }, 5s, "the sign-in to wait");
  EXPECT_EQ(socket.pending(), 0u);
  clock->advance(1s);
  EXPECT_EQ(socket.nextOfType("authResponse")["payload"]["success"], true);

  // Success clears the name; failures again on a new connection, then the name waits there too.
  testing::TestSyncSocket& other = session();
  // These five are answered without advancing the clock, which works only because the success
  // above reset the count. The sixth below waits one second and fails too, leaving six failures
  // for the name.
  for (int i = 0; i < 5; ++i) other.signIn("ana", "guess");
  const std::size_t before = clock->pendingTimers();
  other.sendMessage("authRequest", Json{{"payload", Json{{"username", "ana"}, {"password", "guess"}}}});
  runUntil([&] { return clock->pendingTimers() > before; }, 5s, "the sign-in to wait");
  clock->advance(1s);
  EXPECT_EQ(other.nextOfType("authResponse")["payload"]["errorMessage"], "Invalid credentials");
  testing::TestSyncSocket& third = session();
  // Counted after the session is open, so that a timer started by connecting is not mistaken for
  // the wait.
  const std::size_t third0 = clock->pendingTimers();
  third.sendMessage("authRequest", Json{{"payload", Json{{"username", "ana"}, {"password", "guess"}}}});
  runUntil([&] { return clock->pendingTimers() > third0; }, 5s, "the name's wait on a new connection");
  clock->advance(2s);  // the seventh failure of the name waits two seconds
  EXPECT_EQ(third.nextOfType("authResponse")["payload"]["errorMessage"], "Invalid credentials");
}

TEST_F(WebSocketServerSignInTest, AStrangersFailuresFromAnotherAddressNeverSlowTheUsersSignIn) {
  addUser("u1", "ana", "secret");
  startServer();
  testing::TestSyncSocket& stranger = connect({.localAddress = "127.0.0.2"});
  stranger.hello();
  for (int i = 0; i < 5; ++i) stranger.signIn("ana", "guess");
  // Confirms that the server sees the other address; if both clients shared one, the rest of the
  // test would not tell them apart.
  EXPECT_EQ(server->currentClients().at(0).remoteAddress, "127.0.0.2");

  // The stranger's address waits on a new connection too...
  testing::TestSyncSocket& again = connect({.localAddress = "127.0.0.2"});
  again.hello();
  const std::size_t timers = clock->pendingTimers();
  again.sendMessage("authRequest", Json{{"payload", Json{{"username", "ana"}, {"password", "guess"}}}});
  runUntil([&] { return clock->pendingTimers() > timers; }, 5s, "the stranger's sign-in to wait");

  // ...while the user's terminal is answered at once.
  EXPECT_EQ(session().signIn("ana", "secret")["payload"]["success"], true);
  // The clock moves only after the user was answered, so that sign-in went through while the
  // stranger's sixth attempt was still waiting its one second.
  clock->advance(1s);
  EXPECT_EQ(again.nextOfType("authResponse")["payload"]["errorMessage"], "Invalid credentials");
}

}  // namespace
}  // namespace tarvex
