// SPDX-License-Identifier: MIT
// The returns of a client terminal against the real sync server.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "network/providers/client_command_gateway.h"
#include "network/sync/command.h"
#include "repositories/returns/remote_return_repository.h"
#include "repositories/returns/return_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::checkoutData;
using testing::failureOf;
using testing::runUntilComplete;
using testing::waitForEmission;

// Runs the return repository of a client terminal against a server in the same process and checks
// both ends: what the caller gets back and what the server's tables hold. SetUp sells two coffees
// through a server session and fixes the line's id, so the tests can name it. They then create,
// query, refuse and delete returns, and one takes the server down in the middle of a command. The
// last test needs no server: it checks the JSON sent and the reading of summary rows.
class RemoteReturnRepositoryTest : public testing::RemoteShopFixture {
 protected:
  void SetUp() override {
    // The base class must be set up first, since the repository and the session used below come
    // from it.
    RemoteShopFixture::SetUp();
    returns = repository(returnRepositoryProvider);
    // "Mesa 1" sold on the server: two coffees on line "si-1".
    testing::TestSyncSocket& socket = anaSession();
    const Json result = send(socket, customCommand("cmd_sale", "sale", "checkout", checkoutData())).result;
    // A fatal failure in SetUp makes the framework skip the test body, so no test goes on with an
    // empty saleId.
    ASSERT_EQ(result["success"], true) << result.dump();
    saleId = result["resultEntityId"].get<std::string>();
    // There is no WHERE, which works only because the shop holds a single sale line at this point;
    // a second line would be given the same id.
    exec("UPDATE sale_items SET id = 'si-1'");
  }

  std::shared_ptr<ReturnRepository> returns;
  std::string saleId;
};

TEST_F(RemoteReturnRepositoryTest, AReturnIsRecordedByTheServerAndItsQueriesAnswerIt) {
  // Makes sure the provider chose the remote implementation; with another one the checks below
  // would not exercise the server at all.
  ASSERT_NE(std::dynamic_pointer_cast<RemoteReturnRepository>(returns), nullptr);
  // Both streams are recorded before the return exists, so their first values are the empty list
  // and the empty summary, and the return has to appear in the second.
  auto listed = record(returns->watchAllReturns({}));
  auto summaries = record(returns->watchReturnsSummary(std::nullopt, std::nullopt));
  EXPECT_TRUE(awaitValue(listed).empty());
  EXPECT_EQ(awaitValue(summaries), ReturnsSummary{});

  const std::string returnId = runUntilComplete(
      returns->createReturn(saleId, {{.saleItemId = "si-1", .quantity = 1}}, ReturnReason::damaged, std::nullopt, "u-ana"));
  // One coffee of the two goes back, for 2.0. The row's id has to be the one the caller was given.
  EXPECT_EQ(text("SELECT id || ' ' || reason || ' ' || total FROM sale_returns"), returnId + " damaged 2.0");
  EXPECT_EQ(text("SELECT notes FROM sale_returns"), "");
  EXPECT_EQ(text("SELECT returned_quantity FROM sale_items WHERE id = 'si-1'"), "1");

  // The live queries are rerun before the second values are awaited; at(1) below is that second
  // value of the list.
  rerunLiveQueries();
  ASSERT_EQ(awaitValue(listed, 2).size(), 1u);
  EXPECT_EQ(listed->at(1).front().id, returnId);
  const ReturnsSummary& summary = awaitValue(summaries, 2);
  EXPECT_EQ(summary.count, 1);
  EXPECT_EQ(summary.totalReturns, 2.0);
  ASSERT_EQ(summary.byReason.size(), 1u);
  EXPECT_EQ(summary.byReason.front().reason, ReturnReason::damaged);

  EXPECT_EQ(runUntilComplete(returns->getAll()).size(), 1u);
  EXPECT_EQ(runUntilComplete(returns->getById(returnId))->saleId, saleId);
  EXPECT_FALSE(runUntilComplete(returns->getById("r-unknown")).has_value());
  // The stored return has the reason damaged, so filtering by another reason leaves nothing, while
  // the next query matches on the user and the sale id together.
  EXPECT_TRUE(waitForEmission(returns->watchAllReturns({.reason = ReturnReason::error})).empty());
  EXPECT_EQ(waitForEmission(returns->watchAllReturns({.userId = "u-ana", .searchQuery = saleId})).size(), 1u);
}

TEST_F(RemoteReturnRepositoryTest, TheServersRefusalsReachTheCaller) {
  // Three are asked for out of two sold. Only the fixed part of the message is looked for, so the
  // text around it may differ.
  const std::string tooMany = failureOf([&] {
    runUntilComplete(returns->createReturn(saleId, {{.saleItemId = "si-1", .quantity = 3}}, ReturnReason::other,
                                           std::string("Tres"), "u-ana"));
  });
  EXPECT_NE(tooMany.find("No se puede devolver más de lo vendido"), std::string::npos) << tooMany;
  EXPECT_EQ(count("sale_returns"), 0);

  const std::string returnId = runUntilComplete(returns->createReturn(
      saleId, {{.saleItemId = "si-1", .quantity = 2}}, ReturnReason::customerRequest, std::string("Frío"), "u-ana"));
  EXPECT_EQ(text("SELECT notes FROM sale_returns"), "Frío");

  // Without a reason the deletion is refused, but through the result and not by an exception, and
  // the row stays.
  const CommandResult unjustified = runUntilComplete(returns->deleteById(returnId));
  EXPECT_FALSE(unjustified.success);
  EXPECT_EQ(count("sale_returns"), 1);
  const CommandResult deleted = runUntilComplete(returns->deleteById(returnId, "Devolución por error"));
  ASSERT_TRUE(deleted.success) << deleted.errorMessage.value_or("");
  EXPECT_EQ(count("sale_returns"), 0);
  // The deletion also undoes the count on the sale line, from 2 back to 0, so the coffees could be
  // returned again.
  EXPECT_EQ(text("SELECT returned_quantity FROM sale_items WHERE id = 'si-1'"), "0");
}

// The server goes before it reads the return: the dialog's wait runs out and
// it shows the error; the session signs in again on the server that is back
// and resends the command under its id, which records it. The second Confirm
// of the same dialog asks under the same id and is answered with that return.
TEST_F(RemoteReturnRepositoryTest, AReturnConfirmedAgainAfterItsTimeOutIsRecordedOnce) {
  // Made once and passed to both calls: this shared id is what lets the second call be recognised
  // as the same attempt.
  const std::string attempt = generateCommandId();
  const std::vector<ReturnItemInput> one{{.saleItemId = "si-1", .quantity = 1}};
  std::optional<std::string> firstError;
  bool firstDone = false;
  // The coroutine works on variables captured by reference, and the captures live in this lambda
  // object. Both are declared before the scope that runs it, so they outlive it.
  auto confirming = [&]() -> Task<void> {
    try {
      co_await returns->createReturn(saleId, one, ReturnReason::damaged, std::nullopt, "u-ana", attempt);
    } catch (const std::exception& e) {
      firstError = e.what();
    }
    // Set after success and failure alike, so the wait below ends either way and the message tells
    // which it was.
    firstDone = true;
  };
  AsyncScope scope;
  scope.spawn(confirming());
  // The port is read before the server is disposed of, because the new server must listen on the
  // same one for the terminal to find it.
  const int port = server->port();
  server->dispose();
  testing::runUntil([&] { return terminal->session().state != SyncClientState::connected; }, 5s, "the break");
  // The terminal has its own clock, moved forward by the full time-out, so the test does not wait
  // that long. The break is awaited first, so the time runs out on a lost connection.
  terminal->clock->advance(ClientCommandGateway::kResultTimeout);
  testing::runUntil([&] { return firstDone; }, 5s, "the time-out");
  EXPECT_EQ(firstError, "Timeout esperando respuesta del servidor");
  EXPECT_EQ(count("sale_returns"), 0);

  WebSocketServerOptions options;
  options.port = port;
  options.dataFolder = folder.path() / "data";
  options.clock = clock;
  // The new server gets the same database, folder and port, so the sale is still there when the
  // command is resent.
  server = std::make_unique<WebSocketServer>(database, nullptr, nullptr, std::nullopt, std::move(options));
  testing::runUntilComplete(server->start());
  // Each round moves the terminal's clock by one second, then pumps for up to 500 ms so the
  // reconnection can progress. The limit of 120 rounds keeps a terminal that never settles from
  // hanging the test; the assertion after the loop reports it.
  for (int second = 0; second < 120 && !terminal->settled(); ++second) {
    terminal->clock->advance(1s);
    testing::pumpUntil([&] { return terminal->settled(); }, 500ms);
  }
  ASSERT_TRUE(terminal->settled());
  testing::runUntil([&] { return count("sale_returns") == 1; }, 5s, "the resent command");

  const std::string returnId = runUntilComplete(repository(returnRepositoryProvider)
                                                    ->createReturn(saleId, one, ReturnReason::damaged, std::nullopt,
                                                                   "u-ana", attempt));
  // The answer must carry the id of the row the resent command stored, and the returned quantity
  // must be 1, not 2.
  EXPECT_EQ(text("SELECT id FROM sale_returns"), returnId);
  EXPECT_EQ(count("sale_returns"), 1);
  EXPECT_EQ(text("SELECT returned_quantity FROM sale_items WHERE id = 'si-1'"), "1");

  // A new return asked for is a new attempt: the second coffee goes back too.
  runUntilComplete(
      repository(returnRepositoryProvider)->createReturn(saleId, one, ReturnReason::damaged, std::nullopt, "u-ana"));
  // No attempt id is passed this time, so the same sale line and quantity make a second row, and 1
  // plus 1 coffees are returned.
  EXPECT_EQ(count("sale_returns"), 2);
  EXPECT_EQ(text("SELECT returned_quantity FROM sale_items WHERE id = 'si-1'"), "2");
}

TEST(RemoteReturnWireTest, CommandDataAndSummaryRows) {
  const Json bare = returnCommandData("s1", {{.saleItemId = "si-1", .quantity = 2}}, ReturnReason::customerRequest,
                                      std::nullopt, "u-ana");
  // The comparison is exact, so missing notes must leave the key out and not send it as null.
  EXPECT_EQ(bare, (Json{{"saleId", "s1"},
                        {"reason", "customerRequest"},
                        {"userId", "u-ana"},
                        {"items", Json::array({Json{{"saleItemId", "si-1"}, {"quantity", 2}}})}}));

  EXPECT_EQ(returnsSummaryFromRows({}), ReturnsSummary{});
  // A reason this program does not know is counted under other, and the count absent from its
  // entry is read as 0. The total of 3 is kept, so no money drops out of the summary.
  const ReturnsSummary unknownReason = returnsSummaryFromRows(
      {Json{{"count", 1}, {"totalReturns", 3}, {"byReason", Json::array({Json{{"reason", "lost"}, {"total", 3}}})}}});
  ASSERT_EQ(unknownReason.byReason.size(), 1u);
  EXPECT_EQ(unknownReason.byReason.front(), (ReturnReasonTotal{.count = 0, .reason = ReturnReason::other, .total = 3}));
  // A byReason that is text instead of a list must throw, not pass for an empty summary.
  EXPECT_NE(failureOf([] { returnsSummaryFromRows({Json{{"byReason", "damaged"}}}); }), "no failure");
}

}  // namespace
}  // namespace tarvex
