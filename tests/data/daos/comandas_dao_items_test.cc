// SPDX-License-Identifier: MIT
// The items of a kitchen order: the matching rule (by product, by cart line,
// legacy items without a cart line), the notes write and the item upsert of
// the sync paths.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/daos/comandas_dao_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::ComandasDaoTest;
using testing::failureOf;
using testing::runUntilComplete;
using Text = std::optional<std::string>;

// Checks how updateComandaItemNotes and upsertComandaItem find the item they are meant to change.
// Given a cart line, an item matches when it has that cart line, or when it has none and holds the
// product; without a cart line the product alone decides. One match is updated and its id
// returned. With no match the notes write returns nothing, while the upsert inserts a new item.
// Two matches make either call fail with this text and leave the rows untouched.
const std::string kTwoMatches = "Expected at most one row, the query returned 2";

// The rows stay in place across the cases, so several cases hit the same item one after another.
// Order "other" holds the same product and must not be touched by any of them.
TEST_F(ComandasDaoTest, ItemNotesGoToTheMatchingItemOnly) {
  insertQueued({.id = "k"});
  insertQueued({.id = "other"});
  const std::string linked = addItem("k", "coffee", std::string("line-1"), std::string("old"));
  const std::string legacy = addItem("k", "milk", std::nullopt, std::string("old"));
  addItem("other", "coffee", std::string("line-2"), std::string("old"));
  struct Case {
    std::string name;
    std::string comandaId;
    std::string productId;
    Text cartItemId;
    Text matched;  // none: nothing is written
  };
  // With "line-9", milk still matches because its stored item has no cart line, but coffee does
  // not: its item belongs to "line-1". "line-2" exists only in the other order, so it finds
  // nothing in "k".
  const std::vector<Case> cases{
      {"by product", "k", "coffee", std::nullopt, linked},
      {"by cart line", "k", "coffee", std::string("line-1"), linked},
      {"legacy item by product", "k", "milk", std::string("line-9"), legacy},
      {"legacy item without cart line", "k", "milk", std::nullopt, legacy},
      {"another cart line of the product", "k", "coffee", std::string("line-9"), std::nullopt},
      {"another order's cart line", "k", "coffee", std::string("line-2"), std::nullopt},
      {"unknown order", "nope", "coffee", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text differs for each case, so notes left by an earlier case cannot pass for this one's
    // write.
    const Text notes = "for " + c.name;
    EXPECT_EQ(runUntilComplete(comandas().updateComandaItemNotes(c.comandaId, c.productId, notes, c.cartItemId)),
              c.matched);
    if (c.matched) {
      EXPECT_EQ(item(*c.matched).notes, notes);
    }
  }
  // Both items of "k" have been overwritten by now. A count of 0 would mean that a write crossed
  // into the other order.
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items WHERE notes = 'old'"), 1);  // the other order's item

  // Null notes are a value to store, not a request to leave the column alone: the item is still
  // matched and its notes are cleared.
  EXPECT_EQ(runUntilComplete(comandas().updateComandaItemNotes("k", "milk", std::nullopt, std::nullopt)), legacy);
  EXPECT_EQ(item(legacy).notes, std::nullopt);
}

// Two routes lead to a double match. In "twice" the product alone fits both coffee items. In
// "mixed" the milk item fits by its cart line "line-1", even though coffee was asked for, and the
// coffee item fits by product because it has no cart line.
TEST_F(ComandasDaoTest, TwoMatchingItemsFailTheNotesAndTheUpsertWithoutWriting) {
  insertQueued({.id = "twice"});
  addItem("twice", "coffee", std::string("line-1"), std::string("old"));
  addItem("twice", "coffee", std::string("line-2"), std::string("old"));
  insertQueued({.id = "mixed"});
  addItem("mixed", "milk", std::string("line-1"), std::string("old"));
  addItem("mixed", "coffee", std::nullopt, std::string("old"));  // legacy item of the product

  EXPECT_EQ(failureOf([&] {
              runUntilComplete(comandas().updateComandaItemNotes("twice", "coffee", Text("new"), std::nullopt));
            }),
            kTwoMatches);
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(comandas().updateComandaItemNotes("mixed", "coffee", Text("new"), Text("line-1")));
            }),
            kTwoMatches);
  EXPECT_EQ(failureOf([&] {
              runUntilComplete(comandas().upsertComandaItem(
                  {.comandaId = std::string("mixed"), .productId = std::string("coffee"), .quantity = 4,
                   .notes = Text("new"), .cartItemId = Text("line-1")}));
            }),
            kTwoMatches);
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items"), 4);
  // The refused upsert carried quantity 4 and the notes "new", so four rows with the old notes and
  // quantity 1 show that neither column was written.
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items WHERE notes = 'old' AND quantity = 1"), 4);
}

TEST_F(ComandasDaoTest, UpsertingTheSameCartLineTwiceUpdatesTheFirstRowAndKeepsItsAbsentColumns) {
  insertQueued({.id = "k"});
  const std::string first = runUntilComplete(comandas().upsertComandaItem(
      {.comandaId = std::string("k"), .productId = std::string("coffee"), .quantity = 1, .notes = Text("sin azúcar"),
       .cartItemId = Text("line-1")}));
  EXPECT_EQ(first.size(), 36u);  // a new UUID

  // The match on "line-1" wins over the id sent here: the stored row keeps its own id, quantity
  // goes from 1 to 3, and the notes, absent from this call, stay as they were.
  const std::string second = runUntilComplete(comandas().upsertComandaItem(
      {.id = std::string("sent-id"), .comandaId = std::string("k"), .productId = std::string("coffee"),
       .quantity = 3, .cartItemId = Text("line-1")}));
  EXPECT_EQ(second, first);
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items"), 1);
  const ComandaItem stored = item(first);
  EXPECT_EQ(stored.quantity, 3);
  EXPECT_EQ(stored.notes, Text("sin azúcar"));

  // No match: the given id is kept, and no cart line (absent or null) matches by product.
  EXPECT_EQ(runUntilComplete(comandas().upsertComandaItem(
                {.id = std::string("milk-1"), .comandaId = std::string("k"), .productId = std::string("milk"),
                 .quantity = 2, .cartItemId = Text()})),
            "milk-1");
  // No id and no cart line are given, so the product finds "milk-1" and its quantity goes from 2
  // to 5 instead of a second row appearing.
  EXPECT_EQ(runUntilComplete(comandas().upsertComandaItem(
                {.comandaId = std::string("k"), .productId = std::string("milk"), .quantity = 5})),
            "milk-1");
  EXPECT_EQ(item("milk-1").quantity, 5);
}

// The order and the product are needed for matching, so a call without either one is refused with
// invalid_argument.
TEST_F(ComandasDaoTest, AnUpsertMissingWhatItNeedsIsRefusedAndStoresNothing) {
  insertQueued({.id = "k"});
  EXPECT_THROW(runUntilComplete(comandas().upsertComandaItem({.productId = std::string("coffee"), .quantity = 1})),
               std::invalid_argument);
  EXPECT_THROW(runUntilComplete(comandas().upsertComandaItem({.comandaId = std::string("k"), .quantity = 1})),
               std::invalid_argument);
  // A new item needs its quantity; an update does not.
  EXPECT_NE(failureOf([&] {
              // failureOf answers "no failure" when the call succeeds, so this check accepts any
              // error without fixing its text.
              runUntilComplete(
                  comandas().upsertComandaItem({.comandaId = std::string("k"), .productId = std::string("coffee")}));
            }),
            "no failure");
  // The values are complete here, but order "ghost" does not exist, so the new item has no parent.
  EXPECT_NE(failureOf([&] {
              runUntilComplete(comandas().upsertComandaItem(
                  {.comandaId = std::string("ghost"), .productId = std::string("coffee"), .quantity = 1}));
            }),
            "no failure");
  EXPECT_EQ(count("SELECT COUNT(*) FROM comanda_items"), 0);

  // With an item already stored, the same call without a quantity becomes an update: the quantity
  // of 1 from addItem stays and only the notes change.
  const std::string id = addItem("k", "coffee", std::nullopt, std::string("keep"));
  EXPECT_EQ(runUntilComplete(comandas().upsertComandaItem(
                {.comandaId = std::string("k"), .productId = std::string("coffee"), .notes = Text("new")})),
            id);
  EXPECT_EQ(item(id).quantity, 1);
  EXPECT_EQ(item(id).notes, Text("new"));
}

}  // namespace
}  // namespace tarvex
