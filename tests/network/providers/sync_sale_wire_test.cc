// SPDX-License-Identifier: MIT
// A sale reaches the server's change log in one form whichever device sold
// it: the server's own till hands over its stored row, a terminal's checkout
// is logged from the row the server stored. Both are the stored row's wire
// form, and a terminal's replica stores each as the server holds it; so do a
// return's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/products_dao.h"
#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/whole_table_reads.h"
#include "network/providers/interceptor_device.h"
#include "network/providers/stored_rows.h"
#include "network/providers/sync_client_terminal.h"
#include "network/sync/sale_wire.h"
#include "support/journalled.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::journalledOn;
using testing::keysOf;
using testing::runUntil;
using testing::runUntilComplete;

// Two coffees, 1 off, served by ana.
NewSale twoCoffees(std::string paymentMethod) {
  NewSale sale;
  sale.workingTurnId = "t1";
  sale.paymentMethod = std::move(paymentMethod);
  // The amounts fit together: 2 coffees at 2.5 make the subtotal of 5, less the discount of 1
  // leaves a total of 4, and 5 paid gives back 1. Checks further down rely on these numbers.
  sale.items = {SaleLineInput{.price = 2.5, .productId = "p1", .quantity = 2, .total = 5}};
  sale.subtotal = 5;
  sale.discount = 1;
  sale.total = 4;
  sale.amountPaid = 5;
  sale.change = 1;
  sale.servedByUserId = "u-ana";
  return sale;
}

// The checkout of "Mesa 1" as terminals of an earlier build sent it: the
// sale's wire form, "id" and "createdAt" null, each line with a null "id" and
// "saleId". The server still reads it.
Json checkoutInTheSalesWireForm(const NewSale& sale) {
  // The empty id and the zero time only fill the row so that it can be turned into wire form; both
  // are overwritten with null just below.
  Json data = sale_wire::newSaleRow(sale, {}, DateTime::fromSeconds(0)).toWire();
  data["id"] = nullptr;
  data["createdAt"] = nullptr;
  data["preSaleId"] = "ps1";
  data["cartInstanceId"] = "c1";
  Json items = Json::array();
  for (const SaleLineInput& line : sale.items) {
    // Each line is built with empty ids for the same reason, and both are then set to null.
    Json wire = sale_wire::newLineWire(sale_wire::newLineRow(line, {}, {}));
    wire["id"] = nullptr;
    wire["saleId"] = nullptr;
    items.push_back(std::move(wire));
  }
  data["items"] = std::move(items);
  return data;
}

// Returns the payload of the first change whose kind matches. The reference points into `changes`,
// so a caller that passes a temporary has to copy the result within the same statement, as `const
// Json own = ...` does.
const Json& payloadOf(const std::vector<testing::LoggedChange>& changes, const std::string& kind) {
  for (const testing::LoggedChange& change : changes) {
    if (change.kind == kind) return change.data;
  }
  // Static, so that the reference stays valid after the return. The failure recorded here does not
  // stop the test; the caller goes on with a null payload.
  static const Json kNone;
  ADD_FAILURE() << "no change " << kind;
  return kNone;
}

// The columns a replica stores of a sale, as one text.
const std::string kSaleColumns =
    "SELECT id || '|' || subtotal || '|' || discount || '|' || total || '|' || payment_method || '|' || amount_paid "
    "|| '|' || change || '|' || created_at || '|' || working_turn_id || '|' || exchange_rate || '|' || "
    "IFNULL(served_by_user_id, '-') || '|' || returned_total || '|' || IFNULL(tax_breakdown, '-') "
    "FROM sales WHERE id = ";

class SyncSaleWireTest : public testing::InterceptorTest {
 protected:
  // An unknown id records a failure and yields a default Sale, so the caller never reads an empty
  // optional.
  Sale storedSale(const std::string& id) {
    const std::optional<Sale> sale = runUntilComplete(server.device.database->salesDao().getSaleById(id));
    EXPECT_TRUE(sale.has_value()) << id;
    return sale.value_or(Sale{});
  }
  // Gives the first cell of the first row as text. No row, a null and a real number all come back
  // as an empty string, so queries join their columns with `||` to get text. One null operand
  // makes the whole joined text null, which is why kSaleColumns wraps some columns in IFNULL.
  std::string serverText(const std::string& sql) {
    const auto rows = runUntilComplete(server.device.database->customSelect(sql));
    if (rows.empty()) return {};
    const sqlite::SqlValue& cell = rows.front().at(0);
    if (const auto* text = std::get_if<std::string>(&cell)) return *text;
    if (const auto* whole = std::get_if<std::int64_t>(&cell)) return std::to_string(*whole);
    return {};
  }

  testing::InterceptorServer server{folder.path(), clock};
};

TEST_F(SyncSaleWireTest, ASaleIsLoggedAsItsStoredRowWhicheverDeviceSoldItAndReplicasStoreItSo) {
  testing::SyncClientTerminal till(folder.path() / "till");
  till.signInAndLoad({"ws://127.0.0.1:" + std::to_string(*server.holder->port()) + "/ws", "Caja",
                      *server.holder->certificateFingerprint()},
                     "ana", "secret");

  // The server's own till, on the house account: it stores no charge, and
  // its hand-over says so.
  const NewSale onTheHouse = twoCoffees("house");
  // This stores the sale but is not what logs it; the hand-over to the interceptor is the separate
  // step that follows.
  const std::string ownId = runUntilComplete(server.device.database->salesDao().createSale(onTheHouse));
  // The callback reads the sale and its lines back through the session it is given, so the logged
  // change can carry what was stored where that differs from the input.
  runUntilComplete(journalledOn(*server.interceptor(), *server.device.database, [&](DatabaseSession& session) {
    return stored_rows::newSale(ownId, onTheHouse, SalesDao::getSaleByIdOn(session, ownId),
                                SalesDao::getSaleItemsOn(session, ownId));
  }));
  const Json own = payloadOf(server.takeChanges(), "create sale " + ownId);
  EXPECT_EQ(own, storedSale(ownId).toWire());
  // The input asked for a total of 4, so a payload built from the input instead of the stored row
  // would fail here.
  EXPECT_EQ(own["total"], 0.0);

  const CommandResult sold = runUntilComplete(till.holder()->commandGateway()->sendCommand(
      Command::custom("checkout", "sale", checkoutInTheSalesWireForm(twoCoffees("cash")))));
  ASSERT_TRUE(sold.success) << sold.errorMessage.value_or("");
  const std::string soldId = sold.resultEntityId.value_or("");
  // A checkout is logged as an update of the sale, while the till's own sale above is logged as a
  // create. The kinds differ, but the payloads must have the same keys.
  const Json checkedOut = payloadOf(server.takeChanges(), "update sale " + soldId);
  EXPECT_EQ(checkedOut, storedSale(soldId).toWire());
  EXPECT_EQ(keysOf(checkedOut), keysOf(own));
  EXPECT_EQ(checkedOut["servedByUserId"], "u-ana");
  EXPECT_EQ(checkedOut["total"], 4.0);

  // Read after both sales were logged, so a terminal that has applied this sequence has applied
  // both. An empty log would make stoll throw.
  const std::int64_t lastSeq = std::stoll(serverText("SELECT MAX(id) FROM sync_logs"));
  runUntil([&] { return till.settled() && till.holder()->lastAppliedSequence() == lastSeq; }, 5s,
           "the terminal to catch up");
  for (const std::string& id : {ownId, soldId}) {
    SCOPED_TRACE(id);
    const std::string row = serverText(kSaleColumns + "'" + id + "'");
    // Without this check, a sale missing on both sides would compare as two equal empty texts.
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(till.text(kSaleColumns + "'" + id + "'"), row);
    // Each line becomes its id, an x and its quantity. The query sets no order, which does not
    // matter while each sale has a single line.
    EXPECT_EQ(till.text("SELECT group_concat(id || 'x' || quantity) FROM sale_items WHERE sale_id = '" + id + "'"),
              serverText("SELECT group_concat(id || 'x' || quantity) FROM sale_items WHERE sale_id = '" + id + "'"));
  }
}

TEST_F(SyncSaleWireTest, AReturnOnTheServersTillReachesAReplicaAsWholeRows) {
  testing::SyncClientTerminal till(folder.path() / "till");
  till.signInAndLoad({"ws://127.0.0.1:" + std::to_string(*server.holder->port()) + "/ws", "Caja",
                      *server.holder->certificateFingerprint()},
                     "ana", "secret");
  const NewSale coffees = twoCoffees("cash");
  const std::string saleId = runUntilComplete(server.device.database->salesDao().createSale(coffees));
  runUntilComplete(journalledOn(*server.interceptor(), *server.device.database, [&](DatabaseSession& session) {
    return stored_rows::newSale(saleId, coffees, SalesDao::getSaleByIdOn(session, saleId),
                                SalesDao::getSaleItemsOn(session, saleId));
  }));
  // The sale has one line, so the first row is the line to return.
  const std::string lineId = serverText("SELECT id FROM sale_items WHERE sale_id = '" + saleId + "'");

  // Returns one of the two coffees sold, which leaves the line partly returned.
  const std::string returnId = runUntilComplete(server.device.database->returnsDao().createReturn(
      saleId, {ReturnItemInput{.saleItemId = lineId, .quantity = 1}}, ReturnReason::other, std::nullopt, "u-ana"));
  runUntilComplete(journalledOn(*server.interceptor(), *server.device.database, [&](DatabaseSession& session) {
    // The sale line is read after the return was stored, so it already reflects the returned
    // quantity.
    const stored_rows::StoredReturnLine line{.line = ReturnedLine{lineId, 1, "p1"},
                                             .saleItem = rowByIdOn<SaleItem>(session, saleItemsTableInfo(), lineId),
                                             .recipe = ProductsDao::getIngredientsForProductOn(session, "p1")};
    // The return and the sale are also read back from the database, in the same session as the
    // line.
    return stored_rows::newReturn(*rowByIdOn<SaleReturn>(session, saleReturnsTableInfo(), returnId), {line},
                                  SalesDao::getSaleByIdOn(session, saleId));
  }));
  // Kept in a variable because two payloads are looked up in it. It is searched by kind, so the
  // order of the changes does not matter.
  const std::vector<testing::LoggedChange> changes = server.takeChanges();
  EXPECT_EQ(payloadOf(changes, "update sale " + saleId), storedSale(saleId).toWire());
  const std::optional<SaleReturn> stored =
      runUntilComplete(selectById(server.device.database->saleReturns(), returnId));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(payloadOf(changes, "create saleReturn " + returnId), stored->toWire());

  const std::int64_t lastSeq = std::stoll(serverText("SELECT MAX(id) FROM sync_logs"));
  runUntil([&] { return till.settled() && till.holder()->lastAppliedSequence() == lastSeq; }, 5s,
           "the terminal to catch up");
  const std::string returned = "SELECT returned_total || '/' || (SELECT returned_quantity FROM sale_items WHERE id = '" +
                               lineId + "') FROM sales WHERE id = '" + saleId + "'";
  // A sale with nothing returned reads "0.0/0". Ruling that out first keeps the next comparison
  // from passing on two untouched rows.
  EXPECT_NE(serverText(returned), "0.0/0");
  EXPECT_EQ(till.text(returned), serverText(returned));
}

}  // namespace
}  // namespace tarvex
