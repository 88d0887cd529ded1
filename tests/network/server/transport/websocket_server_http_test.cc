// SPDX-License-Identifier: MIT
// The HTTPS side of the sync server: status, the access-control headers,
// OPTIONS, unknown paths, "/ws" without an upgrade, entity images, and the
// start/stop lifecycle.
#include <gtest/gtest.h>

#include "core/errors/state_error.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/products_dao.h"
#include "network/server/support/sync_server_fixture.h"
#include "support/failure_of.h"
#include "support/plain_socket.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Checks the server's plain HTTP answers and its start and stop, with a fresh fixture for each
// test. Most tests store what they need, start the server, send requests through http() and
// compare status, headers and body. Tests that serve images write them to the database before the
// start. The last two tests drive start() and stop() directly and look at the state the server
// reports afterwards.
class WebSocketServerHttpTest : public testing::SyncServerFixture {};

// Applied to successes, empty answers and errors alike, since these headers are due on each of
// them. A missing header makes at() throw, which fails the test.
void expectAccessControl(const testing::HttpAnswer& answer) {
  EXPECT_EQ(answer.headers.at("access-control-allow-origin"), "*");
  EXPECT_EQ(answer.headers.at("access-control-allow-methods"), "GET, POST, OPTIONS");
  EXPECT_EQ(answer.headers.at("access-control-allow-headers"), "Content-Type");
  // The server ends every connection after its answer: a client must not send another on it.
  EXPECT_EQ(answer.headers.at("connection"), "close");
}

// The query string must not keep the path from matching. The body is compared as text, so the
// order of its keys counts too, and the HTTP request itself does not raise clients above 0.
TEST_F(WebSocketServerHttpTest, StatusAnswersAnyMethodWithTheDefaultNameWhenNoneIsGiven) {
  startServer();
  for (const char* method : {"GET", "POST"}) {
    const auto answer = http(method, "/api/status?x=1");
    EXPECT_EQ(answer.status, 200) << method;
    EXPECT_EQ(answer.body, R"({"status":"ok","clients":0,"name":"Tarvex POS Server"})");
    EXPECT_EQ(answer.headers.at("content-type"), "application/json; charset=utf-8");
    expectAccessControl(answer);
  }
}

TEST_F(WebSocketServerHttpTest, StatusCountsSessionsThatSaidHelloAndReportsTheGivenName) {
  startServer("Caja central");
  session();
  connect();  // no hello: not counted
  EXPECT_EQ(http("GET", "/api/status").body, R"({"status":"ok","clients":1,"name":"Caja central"})");
}

// The method is looked at before the path: "/ws" and "/anything" give 204 to OPTIONS, while a GET
// of "/ws" gives 404.
TEST_F(WebSocketServerHttpTest, OptionsIs204EverywhereAndOtherPathsAre404WithTheHeaders) {
  startServer();
  for (const char* path : {"/api/status", "/ws", "/anything"}) {
    const auto options = http("OPTIONS", path);
    EXPECT_EQ(options.status, 204) << path;
    EXPECT_EQ(options.body, "");
    expectAccessControl(options);
  }
  // Paths must match in full. Neither the shorter "/api" nor the longer "/api/status/more" may be
  // taken for the status page.
  for (const char* path : {"/", "/api", "/ws", "/ws/extra", "/api/status/more"}) {
    const auto answer = http("GET", path);
    EXPECT_EQ(answer.status, 404) << path;
    EXPECT_EQ(answer.body, "") << path;
    expectAccessControl(answer);
  }
}

TEST_F(WebSocketServerHttpTest, ImagesAreServedWithTheirSniffedTypeAndMissingOnesAre404Or500) {
  const Bytes png{0x89, 0x50, 0x4E, 0x47};
  const Bytes webp{0x52, 0x49, 0, 0, 0, 0, 0, 0, 0x57, 0x45, 0, 0};
  // Eleven bytes instead of twelve. It must fall back to application/octet-stream, which pins the
  // length the type check needs.
  const Bytes almostWebp(webp.begin(), webp.end() - 1);
  const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0};
  const Bytes gif{0x47, 0x49, 0x46, 0x38};
  // Begins like png but ends after two bytes, so the check must cope with an image shorter than
  // the pattern it looks for.
  const Bytes tiny{0x89, 0x50};
  // The position in this list is the last part of the URL: png is 0 and gif is 4, so index 5 is
  // the first one past the end and answers 404.
  runUntilComplete(database->productsDao().createProduct(
      {.id = std::string("p1"), .name = std::string("Café"),
       .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{png, webp, almostWebp, tiny, gif}))}));
  runUntilComplete(database->productsDao().createProduct({.id = std::string("p2"), .name = std::string("Sin foto")}));
  runUntilComplete(database->ingredientsDao().createIngredient(IngredientsCompanion::insert(
      "Leche", 1, 1, 0, UnitType::l, {.id = std::string("i1"), .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{jpeg}))})));
  startServer();

  // The body pointers refer to the local images above, which must outlive the table. An index that
  // is not a number, such as "abc", serves image 0, whereas -1 answers 500.
  struct Case {
    const char* path;
    int status;
    const char* contentType;  // null: no body
    const Bytes* body;
  } cases[] = {
      {"/api/images/product/p1/0", 200, "image/png", &png},
      {"/api/images/product/p1/abc", 200, "image/png", &png},
      {"/api/images/product/p1/1", 200, "image/webp", &webp},
      {"/api/images/product/p1/2", 200, "application/octet-stream", &almostWebp},
      {"/api/images/product/p1/3", 200, "application/octet-stream", &tiny},
      {"/api/images/product/p1/4", 200, "image/gif", &gif},
      {"/api/images/ingredient/i1/0", 200, "image/jpeg", &jpeg},
      {"/api/images/product/p1/5", 404, nullptr, nullptr},
      {"/api/images/product/p1/-1", 500, nullptr, nullptr},
      {"/api/images/product/p1", 404, nullptr, nullptr},
      {"/api/images/Product/p1/0", 404, nullptr, nullptr},
      {"/api/images/product/p2/0", 404, nullptr, nullptr},
      {"/api/images/product/nobody/0", 404, nullptr, nullptr},
      {"/api/images/user/u1/0", 404, nullptr, nullptr},
  };
  std::int64_t served = 0;
  for (const Case& c : cases) {
    const auto answer = http("GET", c.path);
    EXPECT_EQ(answer.status, c.status) << c.path;
    expectAccessControl(answer);
    // contentType and body are null together, so this test also guards the dereference of c.body.
    if (c.contentType) {
      EXPECT_EQ(answer.headers.at("content-type"), c.contentType) << c.path;
      // Built from the iterators, so the zero bytes inside webp are compared as well.
      EXPECT_EQ(Bytes(answer.body.begin(), answer.body.end()), *c.body) << c.path;
      served += static_cast<std::int64_t>(c.body->size());
    } else {
      EXPECT_EQ(answer.body, "") << c.path;
    }
  }
  // Counts image bodies only, not headers or empty answers: 4 + 4 + 12 + 11 + 2 + 4 + 4 = 41
  // bytes.
  EXPECT_EQ(server->bytesSent(), served);
}

TEST_F(WebSocketServerHttpTest, AnImagePathWithExtraOrEmptySegmentsIs404NotAnotherEntitysImage) {
  const Bytes gif{0x47, 0x49, 0x46, 0x38};
  runUntilComplete(database->productsDao().createProduct(
      {.id = std::string("a"), .name = std::string("A"), .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{gif}))}));
  runUntilComplete(database->productsDao().createProduct(
      {.id = std::string("b c"), .name = std::string("B"), .images = std::optional<ImageList>(ImageList(std::vector<Bytes>{gif}))}));
  startServer();
  // Proves that ids are percent-decoded, which is what makes the encoded slashes below a real
  // case.
  EXPECT_EQ(http("GET", "/api/images/product/b%20c/0").status, 200);
  // An id "a/b" or "a/" arrives decoded: it is not product "a".
  for (const char* path : {"/api/images/product/a%2Fb/0", "/api/images/product/a%2F/0", "/api/images/product//a/0",
                           "/api/images/product/a/0/", "/api/images//a/0"})
    EXPECT_EQ(http("GET", path).status, 404) << path;
  // Product "a" does have an image, so the 404s above come from the shape of the path and not from
  // missing data.
  EXPECT_EQ(http("GET", "/api/images/product/a/0").status, 200);
}

TEST_F(WebSocketServerHttpTest, AStartOnATakenPortFailsAndLeavesTheServerStopped) {
  // Port 0 lets the system choose a free port. This socket holds it without address reuse until
  // the end of the test, so the server cannot bind it.
  const int blocker = testing::bindPlainSocket(SOCK_STREAM, 0, /*reuseAddress=*/false);
  ASSERT_GE(blocker, 0);
  WebSocketServerOptions options;
  options.dataFolder = folder.path() / "data";
  options.clock = clock;
  options.port = testing::portOf(blocker);
  server = std::make_unique<WebSocketServer>(database, nullptr, nullptr, std::nullopt, std::move(options));
  // An empty text would mean that start() succeeded. The wording is left open because it can
  // depend on the system.
  EXPECT_FALSE(testing::failureOf([&] { runUntilComplete(server->start()); }).empty());
  EXPECT_FALSE(server->isRunning());
  EXPECT_FALSE(server->startTime().has_value());
  ::close(blocker);
}

TEST_F(WebSocketServerHttpTest, ASecondStartFailsAndAStoppedServerStartsAgainCountingConnectionsOn) {
  startServer();
  // The refused second start must leave the running server untouched, which the status request
  // that follows confirms.
  EXPECT_EQ(testing::failureOf([&] { runUntilComplete(server->start()); }), "Server already running");
  EXPECT_EQ(http("GET", "/api/status").status, 200);

  const std::string first = connect().hello()["connectionId"];
  EXPECT_EQ(server->clientCount(), 1u);
  runUntilComplete(server->stop());
  EXPECT_FALSE(server->isRunning());
  EXPECT_EQ(server->clientCount(), 0u);
  EXPECT_FALSE(server->startTime().has_value());
  EXPECT_TRUE(disconnected.empty());  // sessions ended by stop are not removals

  // Restarts the same object, so the connection counter lives on through stop().
  runUntilComplete(server->start());
  const Json ack = connect().hello();
  // Takes the id from its last underscore on. The second connection must end in "_2", not "_1"
  // again, so an id from before the stop is not given out twice.
  EXPECT_EQ(first.substr(first.rfind('_')), "_1");
  EXPECT_EQ(ack["connectionId"].get<std::string>().substr(ack["connectionId"].get<std::string>().rfind('_')), "_2");
}

}  // namespace
}  // namespace tarvex
