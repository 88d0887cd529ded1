// SPDX-License-Identifier: MIT
// Kitchen orders of a pre-sale by the product they hold or wait for, and the
// release of the orders blocked on a product once its holders are done.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/daos/comandas_dao_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::ComandasDaoTest;
using testing::runUntilComplete;
using S = ComandaStatus;
using Ids = std::vector<std::string>;

// Covers orders tied to a product in two ways: they hold it as an item, or they are bloqueado and
// wait for it through dependsOnProductId. Both look-ups stay within one pre-sale and sort by
// priority, lowest first, then by creation time, newest first. releaseBlockedComandas joins the
// two: it moves the waiting orders to pendiente once the pre-sale has holders of the product and
// none of them is still in progress. It returns the released rows as they were before the change.
TEST_F(ComandasDaoTest, LookUpsListEachComandaOfThePreSaleOnceInBoardOrder) {
  addPreSale("other");
  insertQueued({.id = "late-low", .priority = 1, .createdAt = 1'700'000'060});
  insertQueued({.id = "early-low", .priority = 1});
  insertQueued({.id = "high", .priority = 0});
  insertQueued({.id = "elsewhere", .preSale = "other"});
  for (const char* id : {"late-low", "early-low", "high", "elsewhere"}) addItem(id, "coffee");
  addItem("early-low", "coffee");  // two lines of the product: still listed once
  insertQueued({.id = "milk-only"});
  addItem("milk-only", "milk");
  // "high" leads with priority 0. The other two share priority 1, and "late-low" was created 60
  // seconds later, so it comes before "early-low".
  EXPECT_EQ(idsOf(runUntilComplete(comandas().getComandasByPreSaleAndProduct("ps", "coffee"))),
            (Ids{"high", "late-low", "early-low"}));

  insertQueued({.id = "b-late", .status = S::bloqueado, .priority = 2, .dependsOn = std::string("coffee"),
                .createdAt = 1'700'000'060});
  insertQueued({.id = "b-early", .status = S::bloqueado, .priority = 2, .dependsOn = std::string("coffee")});
  insertQueued({.id = "b-first", .status = S::bloqueado, .priority = 0, .dependsOn = std::string("coffee")});
  // These three each miss one condition: "sent" is not bloqueado, "b-milk" waits for another
  // product and "b-other" belongs to another pre-sale.
  insertQueued({.id = "sent", .status = S::pendiente, .dependsOn = std::string("coffee")});
  insertQueued({.id = "b-milk", .status = S::bloqueado, .dependsOn = std::string("milk")});
  insertQueued({.id = "b-other", .status = S::bloqueado, .dependsOn = std::string("coffee"), .preSale = "other"});
  EXPECT_EQ(idsOf(runUntilComplete(comandas().getBlockedComandasByDependency("ps", "coffee"))),
            (Ids{"b-first", "b-late", "b-early"}));
}

TEST_F(ComandasDaoTest, ReleaseWaitsUntilEveryHolderIsDoneAndAnswersTheRowsAsTheyWere) {
  addPreSale("other");
  insertQueued({.id = "ready", .status = S::listo});
  insertQueued({.id = "cooking", .status = S::enPreparacion});
  addItem("ready", "coffee");
  addItem("cooking", "coffee");
  insertQueued({.id = "first", .status = S::bloqueado, .priority = 3, .dependsOn = std::string("coffee")});
  insertQueued({.id = "second", .status = S::bloqueado, .priority = 4, .dependsOn = std::string("coffee")});
  insertQueued({.id = "on-milk", .status = S::bloqueado, .priority = 5, .dependsOn = std::string("milk")});
  insertQueued({.id = "other-sale", .status = S::bloqueado, .dependsOn = std::string("coffee"), .preSale = "other"});

  // "cooking" is still enPreparacion, so one holder being listo is not enough. The empty answer
  // goes with untouched rows, without even an update time.
  EXPECT_TRUE(runUntilComplete(comandas().releaseBlockedComandas("ps", "coffee")).empty());
  EXPECT_EQ(row("first").status, S::bloqueado);
  EXPECT_FALSE(row("first").updatedAt.has_value());

  // This was the last unfinished holder. The status change releases nothing by itself; the waiting
  // orders move only when releaseBlockedComandas is called.
  runUntilComplete(comandas().updateComandaStatus("cooking", S::listo));
  const std::vector<Comanda> released = runUntilComplete(comandas().releaseBlockedComandas("ps", "coffee"));
  EXPECT_EQ(idsOf(released), (Ids{"first", "second"}));
  for (const Comanda& comanda : released) {
    SCOPED_TRACE(comanda.id);
    // The answer still says bloqueado while the stored row is already pendiente, so a caller that
    // needs the new status has to read the row again.
    EXPECT_EQ(comanda.status, S::bloqueado);
    EXPECT_EQ(row(comanda.id).status, S::pendiente);
    EXPECT_TRUE(row(comanda.id).updatedAt.has_value());
    // The dependency stays on the row after the release, so a set dependsOnProductId does not mean
    // that an order is still blocked.
    EXPECT_EQ(row(comanda.id).dependsOnProductId, std::optional<std::string>("coffee"));
  }
  EXPECT_EQ(row("on-milk").status, S::bloqueado);
  EXPECT_EQ(row("other-sale").status, S::bloqueado);
  EXPECT_TRUE(runUntilComplete(comandas().releaseBlockedComandas("ps", "coffee")).empty());  // none left blocked
}

// Two situations in which nothing may be released. At first the only holder of coffee is delivered
// but sits in another pre-sale, so "ps" has no holder at all, and that does not count as being
// done.
TEST_F(ComandasDaoTest, ReleaseNeedsAHolderInThePreSaleAndNeverFreesAComandaHoldingWhatItWaitsFor) {
  addPreSale("other");
  insertQueued({.id = "done-elsewhere", .status = S::entregado, .preSale = "other"});
  addItem("done-elsewhere", "coffee");
  insertQueued({.id = "waiting", .status = S::bloqueado, .dependsOn = std::string("coffee")});
  EXPECT_TRUE(runUntilComplete(comandas().releaseBlockedComandas("ps", "coffee")).empty());
  EXPECT_EQ(row("waiting").status, S::bloqueado);

  // From here "waiting" is one of the holders it waits for. Being bloqueado it is unfinished, so
  // it keeps itself blocked even though the other holder is already cancelado.
  addItem("waiting", "coffee");  // it holds the product itself, and it is not done
  insertQueued({.id = "done", .status = S::cancelado});
  addItem("done", "coffee");
  EXPECT_TRUE(runUntilComplete(comandas().releaseBlockedComandas("ps", "coffee")).empty());
  EXPECT_EQ(row("waiting").status, S::bloqueado);
  EXPECT_FALSE(row("waiting").updatedAt.has_value());
}

}  // namespace
}  // namespace tarvex
