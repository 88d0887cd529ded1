// SPDX-License-Identifier: MIT
// A device in server mode sells a hundred times on its own till while a
// client terminal is connected, and is killed (SIGKILL) at moments drawn from
// a seeded generator (after a number of sales, plus up to 2 ms into the next
// checkout), then started again on the same data and port. After
// every kill each stored sale has its audit entry and the change-log rows of
// the sale and its lines, and nothing is audited or logged that was not
// stored. The client comes back each time by the change log alone (no
// snapshot after its first) and ends holding the server's rows.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/values/format_real.h"
#include "network/providers/sync_client_terminal.h"
#include "network/server/support/child_process.h"
#include "support/main_loop_pump.h"
#include "support/restartable_port.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;

constexpr int kDeviceSales = 100;

/// The queries whose rows the client must hold as the device does.
const std::vector<std::pair<std::string, std::string>> kDeviceComparedRows{
    {"sales", "SELECT id, total, payment_method, working_turn_id, served_by_user_id, created_at FROM sales ORDER BY id"},
    {"sale_items", "SELECT id, sale_id, product_id, quantity, price, total FROM sale_items ORDER BY id"},
    {"pre_sales", "SELECT id, cart_instance_id, sale_id, status FROM pre_sales ORDER BY id"},
    {"working_turns", "SELECT id, accumulated_sales, tax_amount FROM working_turns ORDER BY id"},
    {"audit_logs", "SELECT id, action, entity_type, entity_id, details, user_id FROM audit_logs ORDER BY id"},
};

/// What must hold in the device's file whenever it stops, however it stops:
/// each count is of rows that break the rule.
const std::vector<std::pair<std::string, std::string>> kDeviceBrokenRules{
    {"a sale without its audit entry",
     "SELECT COUNT(*) FROM sales s WHERE NOT EXISTS "
     "(SELECT 1 FROM audit_logs a WHERE a.entity_type = 'sale' AND a.entity_id = s.id)"},
    {"a sale without its change-log row",
     "SELECT COUNT(*) FROM sales s WHERE NOT EXISTS "
     "(SELECT 1 FROM sync_logs l WHERE l.entity_type = 'sale' AND l.entity_id = s.id AND l.op_type = 'create')"},
    {"a sale line without its change-log row",
     "SELECT COUNT(*) FROM sale_items i WHERE NOT EXISTS "
     "(SELECT 1 FROM sync_logs l WHERE l.entity_type = 'saleItem' AND l.entity_id = i.id)"},
    {"a paid pre-sale without its change-log row",
     "SELECT COUNT(*) FROM pre_sales p WHERE p.status = 'paid' AND NOT EXISTS "
     "(SELECT 1 FROM sync_logs l WHERE l.entity_type = 'preSale' AND l.entity_id = p.id AND l.op_type = 'update')"},
    {"an audit entry without its change-log row",
     "SELECT COUNT(*) FROM audit_logs a WHERE NOT EXISTS "
     "(SELECT 1 FROM sync_logs l WHERE l.entity_type = 'auditLog' AND l.entity_id = a.id)"},
    {"an audited sale that is not stored",
     "SELECT COUNT(*) FROM audit_logs a WHERE a.entity_type = 'sale' AND NOT EXISTS "
     "(SELECT 1 FROM sales s WHERE s.id = a.entity_id)"},
    {"a logged sale that is not stored",
     "SELECT COUNT(*) FROM sync_logs l WHERE l.entity_type = 'sale' AND NOT EXISTS "
     "(SELECT 1 FROM sales s WHERE s.id = l.entity_id)"},
};

std::string deviceRowsOf(AppDatabase& db, const std::string& sql) {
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
      }
      out += "|";
    }
    out += "\n";
  }
  return out;
}

class ServerDeviceKillTest : public ::testing::Test {
 protected:
  void TearDown() override {
    watching.cancel();
    client.reset();
    device.reset();
  }

  /// Starts the device, which kills itself at a moment drawn here, and waits
  /// for its server; it sells once told to (go()).
  void startDevice() {
    std::filesystem::remove(deviceFolder() / "go");
    const int killAfter = std::uniform_int_distribution<int>(1, 10)(random);
    const int killDelay = std::uniform_int_distribution<int>(0, 2000)(random);
    device = std::make_unique<testing::ChildProcess>(std::vector<std::string>{
        TARVEX_SERVER_DEVICE_PROCESS, deviceFolder().string(), std::to_string(port), std::to_string(kDeviceSales),
        std::to_string(killAfter), std::to_string(killDelay)});
    const std::optional<std::string> line = device->readLine(30s);
    std::istringstream words(line.value_or(""));
    std::string ready;
    words >> ready >> port >> fingerprint;
    ASSERT_EQ(ready, "READY") << line.value_or("(no output)");
  }

  /// Reads the device's sales until it dies (false) or says "DONE" (true,
  /// its last change-log sequence then in `lastSeq`).
  bool soldToTheEnd() {
    while (const std::optional<std::string> line = device->readLine(30s)) {
      if (line->starts_with("DONE ")) {
        lastSeq = std::stoll(line->substr(5));
        return true;
      }
      EXPECT_TRUE(line->starts_with("SOLD ")) << *line;
    }
    EXPECT_EQ(device->waitExit(), -1) << "the device ended other than by its kill";
    device.reset();
    ++kills;
    return false;
  }

  void go() { std::ofstream(deviceFolder() / "go").put('\n'); }

  /// The rules over the device's file, read with the device stopped.
  void expectTheFileWhole() {
    AppDatabase db(AppDatabase::Options{(deviceFolder() / "db.sqlite").string(), nullptr, false});
    for (const auto& [rule, sql] : kDeviceBrokenRules) EXPECT_EQ(deviceRowsOf(db, sql), "0|\n") << rule << " after kill " << kills;
    runUntilComplete(db.close());
  }

  /// The client has noticed that the device went, it is back, and it is
  /// connected with nothing left to apply; only its back-off waits for its clock.
  void bringClientBack() {
    testing::SyncClientTerminal& terminal = *client;
    runUntil([&] { return terminal.holder()->connection()->state() != SyncClientState::connected; }, 10s,
             "the client to notice the device went");
    const auto back = [&] { return terminal.settled() && *hellos > hellosAtKill; };
    for (int second = 0; second < 180 && !back(); ++second) {
      testing::pumpUntil([&] { return back() || terminal.holder()->connection()->isReconnectPending(); }, 1s);
      if (!back()) terminal.clock->advance(1s);
    }
    ASSERT_TRUE(back()) << "the client did not come back: " << terminal.session().state;
  }

  std::filesystem::path deviceFolder() const { return folder.path() / "device"; }

  static unsigned seed() {
    const int shuffled = ::testing::UnitTest::GetInstance()->random_seed();
    return shuffled != 0 ? static_cast<unsigned>(shuffled) : 20261216u;
  }

  testing::TemporaryFolder folder;
  std::mt19937 random{seed()};
  std::unique_ptr<testing::ChildProcess> device;
  std::unique_ptr<testing::SyncClientTerminal> client;
  std::shared_ptr<int> hellos = std::make_shared<int>(0);
  int hellosAtKill = 0;
  Subscription watching;
  int port = testing::restartablePort();
  std::string fingerprint;
  std::int64_t lastSeq = -1;
  int kills = 0;
};

TEST_F(ServerDeviceKillTest, EveryStoredSaleKeepsItsAuditEntryAndChangeLogAndTheClientCatchesUpByDelta) {
  SCOPED_TRACE("seed " + std::to_string(seed()));
  startDevice();
  if (HasFatalFailure()) return;
  client = std::make_unique<testing::SyncClientTerminal>(folder.path() / "client");
  client->signInAndLoad({"ws://127.0.0.1:" + std::to_string(port) + "/ws", "Caja", fingerprint}, "ana", "secret");
  watching = client->holder()->connection()->messageStream().listen(
      [counter = hellos](const SyncMessageV2& m) { *counter += m.type == SyncMessageV2Type::helloAck ? 1 : 0; });

  go();
  while (!soldToTheEnd()) {
    hellosAtKill = *hellos;
    expectTheFileWhole();
    startDevice();
    if (HasFatalFailure()) return;
    bringClientBack();
    if (HasFatalFailure()) return;
    go();
  }
  ASSERT_GE(lastSeq, 0);
  const auto caughtUp = [&] { return client->settled() && client->holder()->lastAppliedSequence() == lastSeq; };
  testing::pumpUntil(caughtUp, 60s);
  ASSERT_TRUE(caughtUp()) << "the client stopped at " << client->holder()->lastAppliedSequence() << " of " << lastSeq
                          << ", " << client->session().state;
  EXPECT_GE(kills, 3);
  EXPECT_EQ(client->snapshots, 0) << "a full resync";
  EXPECT_GT(client->deltaPages, 0);

  device->kill();
  device->waitExit();
  device.reset();
  expectTheFileWhole();
  AppDatabase server(AppDatabase::Options{(deviceFolder() / "db.sqlite").string(), nullptr, false});
  EXPECT_EQ(deviceRowsOf(server, "SELECT COUNT(*) FROM sales"), std::to_string(kDeviceSales) + "|\n");
  for (const auto& [table, sql] : kDeviceComparedRows) EXPECT_EQ(deviceRowsOf(*client->database, sql), deviceRowsOf(server, sql)) << table;
  runUntilComplete(server.close());
}

}  // namespace
}  // namespace tarvex
