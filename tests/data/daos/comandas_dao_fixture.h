// SPDX-License-Identifier: MIT
#pragma once
// A database with the rows kitchen orders hang on: the user "ana", the working
// turn "turn", the area "kitchen", the pre-sale "ps" and the products "coffee"
// and "milk".
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/daos/comandas_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/areas.h"
#include "data/tables/comanda_items.h"
#include "data/tables/pre_sales.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

// Gives the tests a database already holding the parent rows an order refers to, plus helpers that
// add more rows and read them back. Rows arrive by two routes: create goes through the DAO, which
// picks the turn number and priority itself, while insertComanda and insertQueued write the table
// directly and can start a row in any status. The helpers that touch the database run their work
// through runUntilComplete, so a test can read a row straight after writing it. SetUp has to run
// first, because the helpers' default area, pre-sale and turn are the ones it stores.
class ComandasDaoTest : public ::testing::Test {
 protected:
  using S = ComandaStatus;

  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    // The turn names the user "ana", so the user row has to be stored before it.
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
    addArea("kitchen");
    addPreSale("ps");
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Café", {.id = std::string("coffee")})));
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Leche", {.id = std::string("milk")})));
  }

  void addArea(std::string id) { runUntilComplete(db->areas().insert(AreasCompanion::insert("Área " + id, {.id = id}))); }
  void addPreSale(std::string id) {
    runUntilComplete(db->preSales().insert(PreSalesCompanion::insert(PreSaleStatus::active, {.id = std::move(id)})));
  }

  // With no turnNumber the DAO chooses one. The order starts as pendiente in pre-sale "ps"; a turn
  // or area other than the default must already be stored.
  std::string create(std::optional<std::int64_t> turnNumber = std::nullopt, std::string turn = "turn",
                     std::string area = "kitchen", std::vector<ComandaItemInput> items = {}) {
    return runUntilComplete(comandas().createComanda(std::move(area), std::move(items), "ps", S::pendiente,
                                                     std::move(turn), {.turnNumber = turnNumber}));
  }

  // The SQL must yield an integer in the first column of its first row, as SELECT COUNT(*) does.
  std::int64_t count(const std::string& sql) {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect(sql)).at(0).at(0));
  }

  // Skips the DAO's checks so that a test can start from any status. The reason "before" shows
  // later whether a change kept, replaced or cleared it.
  std::string insertComanda(S status, std::string id = "c1") {
    runUntilComplete(db->comandas().insert(ComandasCompanion::insert(
        "kitchen", "ps", "turn", status,
        {.id = id, .cancellationReason = std::optional<std::string>("before")})));
    return id;
  }

  struct Queued {
    std::string id;
    S status = S::pendiente;
    std::int64_t priority = 0;
    std::optional<std::string> dependsOn{};
    std::string area = "kitchen";
    std::string preSale = "ps";
    std::int64_t createdAt = 1'700'000'000;  ///< seconds; a later one comes first among equal priorities
  };
  // createdAt is fixed rather than taken from the clock, so ties in priority are decided by the
  // test's own values.
  std::string insertQueued(const Queued& c) {
    runUntilComplete(db->comandas().insert(ComandasCompanion::insert(
        c.area, c.preSale, "turn", c.status,
        {.id = c.id, .dependsOnProductId = c.dependsOn, .priority = c.priority,
         .createdAt = DateTime::fromSeconds(c.createdAt)})));
    return c.id;
  }

  // Inserts directly with quantity 1, which lets a test store several items that match the same
  // product. Without an id the counter supplies one: "item-1", then "item-2".
  std::string addItem(std::string comandaId, std::string productId, std::optional<std::string> cartItemId = {},
                      std::optional<std::string> notes = {}, std::optional<std::string> id = {}) {
    ComandaItemsCompanion values = ComandaItemsCompanion::insert(
        std::move(comandaId), std::move(productId), 1, {.notes = std::move(notes), .cartItemId = std::move(cartItemId)});
    std::string itemId = id ? *id : "item-" + std::to_string(++items_);
    values.id = itemId;
    runUntilComplete(db->comandaItems().insert(values));
    return itemId;
  }

  ComandaItem item(const std::string& id) {
    auto rows = runUntilComplete(db->comandaItems().selectWhere("id = ?", {id}));
    return ComandaItem::fromRow(rows.at(0));
  }

  // The order must exist, since value() throws on an empty result.
  Comanda row(const std::string& id) { return runUntilComplete(comandas().getComandaById(id)).value(); }

  static std::vector<std::string> idsOf(const std::vector<Comanda>& list) {
    std::vector<std::string> ids;
    for (const Comanda& c : list) ids.push_back(c.id);
    return ids;
  }

  ComandasDao& comandas() { return db->comandasDao(); }

  // Declared before db because db's initializer calls open() on it; it is also destroyed after db
  // for the same reason.
  DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();

 private:
  int items_ = 0;
};

}  // namespace tarvex::testing
