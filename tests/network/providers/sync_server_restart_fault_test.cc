// SPDX-License-Identifier: MIT
// Two client terminals sell twenty times while the real server is stopped at
// moments drawn from a seeded generator (while a command is on its way, while
// the terminals sign in again after a restart) and started again on the same
// port over the same database. A terminal keeps each command until it is
// settled: a command that timed out is awaited under its id (the session
// resends it after signing in again and the server's receipts answer it),
// one that could not be sent is sent again under the same id once the
// session is back. Afterwards the server holds each acknowledged sale once,
// the coffee's stock is what the stored lines took from it, and both replicas
// hold the server's rows.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/values/format_real.h"
#include "network/providers/client_command_gateway.h"
#include "network/providers/sync_client_terminal.h"
#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;
using testing::SyncClientTerminal;
using State = SyncClientState;

constexpr int kSales = 20;
constexpr double kCoffeeStock = 100;

/// A terminal and what it sells from: its cart and the cart's current pre-sale.
struct Till {
  std::unique_ptr<SyncClientTerminal> terminal{};
  std::string cartId{};
  std::string preSaleId{};
  /// The server's welcomes it has had, and how many it had when the server last went.
  std::shared_ptr<int> hellos{};
  int hellosAtStop = 0;
  Subscription watching{};
};

class SyncServerRestartFaultTest : public testing::ShopServerFixture {
 protected:
  void SetUp() override {
    startShop();
    exec("UPDATE products SET stock = " + formatReal(kCoffeeStock) + " WHERE id = 'p1'");
    exec("INSERT INTO cart_instances (id, user_id, name, discount_type, discount_value) VALUES "
         "('c2', 'u-ana', 'Mesa 2', 'fixed', 0); INSERT INTO pre_sales (id, cart_instance_id, status) VALUES "
         "('ps2', 'c2', 'active')");
    port = server->port();
    tills[0] = Till{std::make_unique<SyncClientTerminal>(folder.path() / "a"), "c1", "ps1"};
    tills[1] = Till{std::make_unique<SyncClientTerminal>(folder.path() / "b"), "c2", "ps2"};
    for (Till& till : tills) {
      till.terminal->signInAndLoad(chosen(), "ana", "secret");
      till.hellos = std::make_shared<int>(0);
      till.watching = till.terminal->holder()->connection()->messageStream().listen(
          [hellos = till.hellos](const SyncMessageV2& m) { *hellos += m.type == SyncMessageV2Type::helloAck ? 1 : 0; });
    }
  }

  void TearDown() override {
    for (Till& till : tills) {
      till.watching.cancel();
      till.terminal.reset();
    }
    ShopServerFixture::TearDown();
  }

  ChosenSyncServer chosen() const {
    return {"ws://127.0.0.1:" + std::to_string(port) + "/ws", "Caja", server->certificateFingerprint()};
  }

  int draw(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

  // ---- The server going and coming back ----------------------------------------------

  /// Lets the main loop run `iterations` times (fewer when `done` holds
  /// first, or once nothing has come for a tenth of a second: what is left
  /// waits for the clocks).
  static void iterate(int iterations, const std::function<bool()>& done = [] { return false; }) {
    GMainContext* context = g_main_context_default();
    for (int left = iterations; left > 0 && !done(); --left) {
      if (!testing::pumpUntil([&] { return g_main_context_pending(context) != FALSE; }, 100ms)) return;
      g_main_context_iteration(context, FALSE);
    }
  }

  /// Stopped in an orderly way or cut off at once, at random, whatever the
  /// terminals are doing: sending, connecting, in their TLS handshake,
  /// signing in, catching up.
  void stopServer() {
    if (!server) return;
    ++stops;
    for (Till& till : tills) till.hellosAtStop = *till.hellos;
    if (draw(0, 1) == 0) runUntilComplete(server->stop());
    server->dispose();
    server.reset();
  }

  void startServerAgain() {
    WebSocketServerOptions options;
    options.port = port;
    options.dataFolder = folder.path() / "data";
    options.clock = clock;
    server = std::make_unique<WebSocketServer>(
        database, [this](const std::string& id) { connected.push_back(id); },
        [this](const std::string& id) { disconnected.push_back(id); }, std::nullopt, std::move(options));
    runUntilComplete(server->start());
  }

  /// Moves the terminal's time on by whole seconds; a connection attempt that
  /// a second started is given the chance to end before the next second (one
  /// that waits for its own time limits ends by the seconds that follow).
  void advance(SyncClientTerminal& terminal, int seconds) {
    for (int i = 0; i < seconds; ++i) {
      terminal.clock->advance(1s);
      testing::pumpUntil([&] { return terminal.holder()->connection()->state() != State::connecting; }, 500ms);
    }
  }

  /// The server is down for a while (the terminals try in vain, commands may
  /// run out of time), comes back, and the terminals return: by their
  /// back-off, or at once because the machine's network came up. Now and
  /// then the server goes again while they are on their way back.
  void outage() {
    stopServer();
    const int down = draw(0, 12);
    for (Till& till : tills) advance(*till.terminal, down);
    startServerAgain();
    if (draw(0, 1) == 0) {
      for (Till& till : tills) till.terminal->connectivity->change({ConnectionKind::ethernet});
      iterate(draw(0, 80));
      stopServer();
      startServerAgain();
    }
    for (Till& till : tills) bringBack(till);
  }

  /// Settled on a connection to the server that runs now. A terminal that has
  /// not noticed yet that its server went finds out by its missing pong.
  void bringBack(Till& till) {
    SyncClientTerminal& terminal = *till.terminal;
    const auto back = [&] { return terminal.settled() && *till.hellos > till.hellosAtStop; };
    if (draw(0, 1) == 0) terminal.connectivity->change({ConnectionKind::ethernet});
    // What only the terminal's time moves on: its next attempt, or the ping that finds the old server gone.
    const auto waitsForTime = [&] {
      return terminal.holder()->connection()->isReconnectPending() ||
             (terminal.settled() && *till.hellos <= till.hellosAtStop);
    };
    for (int second = 0; second < 180 && !back(); ++second) {
      testing::pumpUntil([&] { return back() || waitsForTime(); }, 1s);
      if (!back()) advance(terminal, 1);
    }
    ASSERT_TRUE(back()) << "the session did not come back: " << terminal.session().state;
  }

  // ---- Selling ---------------------------------------------------------------------------

  static bool timedOut(const CommandResult& result) {
    return !result.success && result.errorMessage == "Timeout esperando respuesta del servidor";
  }
  static bool notSent(const CommandResult& result) {
    return !result.success && result.errorMessage.value_or("").starts_with("Failed to send command");
  }

  /// Sends `command` until it is settled, with the server stopped meanwhile
  /// when `fault` says so (after that many turns of the main loop).
  CommandResult settle(Till& till, const Command& command, std::optional<int> fault) {
    SyncClientTerminal& terminal = *till.terminal;
    for (int sending = 0; sending < 5; ++sending) {
      testing::RunningTask<CommandResult> sent(terminal.holder()->commandGateway()->sendCommand(command));
      if (fault) {
        iterate(*fault, [&] { return sent.done(); });
        outage();
        fault.reset();
        // Signed in again on a new connection: an answer not read by now went with the old one.
        if (!sent.done()) {
          advance(terminal, static_cast<int>(ClientCommandGateway::kResultTimeout / 1s));
          runUntil([&] { return sent.done(); }, 5s, "the command's time limit");
        }
      }
      runUntil([&] { return sent.done(); }, 5s, "the answer of " + command.id);
      const CommandResult result = sent.value();
      if (timedOut(result)) {
        testing::RunningTask<std::optional<CommandResult>> final(terminal.holder()->commandGateway()->finalResult(command.id));
        runUntil([&] { return final.done(); }, 5s, "the answer of the resent " + command.id);
        EXPECT_TRUE(final.value().has_value()) << command.id << " was dropped";
        return final.value().value_or(result);
      }
      if (!notSent(result)) return result;
      testing::drainPending();  // the connection takes the refused send as its end
      till.hellosAtStop = *till.hellos;
      bringBack(till);
    }
    ADD_FAILURE() << command.id << " could not be sent";
    return CommandResult::error(command.id, "not sent");
  }

  /// One sale at the till: the coffees are taken from stock as they enter
  /// the cart, then the cart is paid in cash.
  void sell(Till& till, int quantity, std::optional<int> faultAtReserve, std::optional<int> faultAtCheckout) {
    const Command reserve = Command::custom("reserveStock", "product", Json{{"quantity", quantity}}, "p1");
    const CommandResult reserved = settle(till, reserve, faultAtReserve);
    ASSERT_TRUE(reserved.success) << reserved.errorMessage.value_or("");
    ++reservations;
    reservedTotal += quantity;

    const double total = 2.5 * quantity;
    const Json data{{"items", Json::array({Json{{"productId", "p1"}, {"quantity", quantity}, {"price", 2.5},
                                                {"total", total}}})},
                    {"subtotal", total},
                    {"discount", 0.0},
                    {"taxAmount", 0.0},
                    {"total", total},
                    {"paymentMethod", "cash"},
                    {"amountPaid", total},
                    {"change", 0.0},
                    {"workingTurnId", "t1"},
                    {"servedByUserId", "u-ana"},
                    {"preSaleId", till.preSaleId},
                    {"cartInstanceId", till.cartId}};
    const Command checkout = Command::custom("checkout", "sale", data);
    const CommandResult paid = settle(till, checkout, faultAtCheckout);
    ASSERT_TRUE(paid.success) << paid.errorMessage.value_or("");
    ASSERT_TRUE(paid.resultEntityId.has_value());
    acknowledgedSales.push_back(*paid.resultEntityId);
    till.preSaleId = paid.resultData.value_or(Json::object()).value("newPreSaleId", "");
  }

  // ---- Comparing ---------------------------------------------------------------------------

  static std::string rowsOf(AppDatabase& db, const std::string& sql) {
    std::string out;
    for (const auto& row : runUntilComplete(db.customSelect(sql))) {
      for (const sqlite::SqlValue& cell : row.values()) {
        if (sqlite::isNull(cell)) {
          out += "null";
        } else if (const auto* text = std::get_if<std::string>(&cell)) {
          out += *text;
        } else if (const auto* integer = std::get_if<std::int64_t>(&cell)) {
          out += std::to_string(*integer);
        } else if (const auto* real = std::get_if<double>(&cell)) {
          out += formatReal(*real);
        } else {
          out += "blob";
        }
        out += "|";
      }
      out += "\n";
    }
    return out;
  }

  /// The rows a replica must hold as the server does (the replica stamps its
  /// own apply time as updated_at, so that column stays out).
  static std::vector<std::pair<std::string, std::string>> comparedTables() {
    return {
        {"sales", "SELECT * FROM sales ORDER BY id"},
        {"sale_items", "SELECT * FROM sale_items ORDER BY id"},
        {"products", "SELECT id, stock FROM products ORDER BY id"},
        // A replica dates a pre-sale it creates at the apply.
        {"pre_sales", "SELECT id, cart_instance_id, sale_id, status FROM pre_sales ORDER BY id"},
        {"working_turns", "SELECT * FROM working_turns ORDER BY id"},
    };
  }

  std::int64_t serverLastSeq() { return std::stoll(text("SELECT IFNULL(MAX(id), 0) FROM sync_logs")); }

  /// The moments of the faults: fixed, or another set at each run under
  /// --gtest_shuffle (--gtest_random_seed=N gives run N again).
  static unsigned seed() {
    const int shuffled = ::testing::UnitTest::GetInstance()->random_seed();
    return shuffled != 0 ? static_cast<unsigned>(shuffled) : 20260101u;
  }

  std::mt19937 random{seed()};
  int port = 0;
  Till tills[2];
  int stops = 0;
  int reservations = 0;
  int reservedTotal = 0;
  std::vector<std::string> acknowledgedSales;
};

TEST_F(SyncServerRestartFaultTest, EveryAcknowledgedSaleIsStoredOnceAndTheReplicasMatchTheServer) {
  SCOPED_TRACE("seed " + std::to_string(seed()));
  for (int sale = 0; sale < kSales; ++sale) {
    SCOPED_TRACE("sale " + std::to_string(sale + 1));
    Till& till = tills[sale % 2];
    std::optional<int> faultAtReserve;
    std::optional<int> faultAtCheckout;
    switch (draw(0, 3)) {
      case 0: faultAtReserve = draw(0, 40); break;
      case 1: faultAtCheckout = draw(0, 40); break;
      default: break;  // this sale goes through untouched
    }
    sell(till, draw(1, 3), faultAtReserve, faultAtCheckout);
    if (HasFatalFailure()) return;
  }
  for (Till& till : tills) {
    runUntil([&] { return till.terminal->settled() && till.terminal->holder()->lastAppliedSequence() == serverLastSeq(); },
             5s, "the terminal to catch up");
  }
  EXPECT_GT(stops, 3);

  // The server: each acknowledged sale once, and nothing besides them.
  ASSERT_EQ(acknowledgedSales.size(), static_cast<std::size_t>(kSales));
  EXPECT_EQ(count("sales"), kSales);
  for (const std::string& id : acknowledgedSales)
    EXPECT_EQ(text("SELECT COUNT(*) FROM sales WHERE id = '" + id + "'"), "1") << id;
  EXPECT_EQ(count("sale_items"), kSales);
  // Each reservation taken once: the stock is what the stored lines took.
  const double sold = std::stod(text("SELECT SUM(quantity) FROM sale_items WHERE product_id = 'p1'"));
  EXPECT_EQ(sold, reservedTotal);
  EXPECT_EQ(std::stod(text("SELECT stock FROM products WHERE id = 'p1'")), kCoffeeStock - sold);
  EXPECT_EQ(text("SELECT accumulated_sales FROM working_turns WHERE id = 't1'"), formatReal(2.5 * sold));
  EXPECT_EQ(text("SELECT COUNT(*) FROM pre_sales WHERE status = 'active'"), "2");

  for (const auto& [table, sql] : comparedTables()) {
    const std::string onServer = rowsOf(*database, sql);
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(rowsOf(*tills[i].terminal->database, sql), onServer) << table << " on terminal " << i;
  }
  for (Till& till : tills) EXPECT_TRUE(till.terminal->holder()->commandGateway()->timedOutCommandIds().empty());
}

}  // namespace
}  // namespace tarvex
