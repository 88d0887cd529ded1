// SPDX-License-Identifier: MIT
// The read models built over rows: a turn with its opener, a transactions
// list entry and a kitchen-order history entry, from the server's objects.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "data/models/comanda_history_entry.h"
#include "data/models/transaction_item.h"
#include "data/models/working_turn_with_user.h"

namespace tarvex {
namespace {

using Json = nlohmann::ordered_json;

// These helpers build complete server objects, so that a test can leave out or null just the outer
// part it is about. The id is a parameter because the equality test needs two users that differ in
// nothing else. Times are given in milliseconds since the epoch.
Json userJson(const char* id = "u1") {
  return Json{{"id", id},          {"name", "Ana"},      {"password", "h"}, {"role", "cashier"},
              {"avatarPath", nullptr}, {"createdAt", 1000}, {"updatedAt", nullptr}};
}

// Without an argument the turn is still open. Because startTime is 0, a given endTime is also the
// length of the turn in milliseconds.
Json turnJson(Json endTime = nullptr) {
  return Json{{"id", "t1"},          {"openedByUserId", "u1"}, {"closedByUserId", nullptr},
              {"startTime", 0},      {"endTime", endTime},     {"initialCash", 100},
              {"initialTax", 0},     {"accumulatedSales", 0},  {"taxAmount", 0},
              {"declaredCash", nullptr}, {"notes", nullptr}};
}

// Amounts are written as whole JSON numbers, so the reader must accept integers where a price may
// have a fraction.
Json saleJson() {
  return Json{{"id", "s1"},           {"subtotal", 10},        {"discount", 0},          {"discountType", nullptr},
              {"discountValue", 0},    {"taxRate", 0},          {"taxAmount", 0},         {"total", 10},
              {"paymentMethod", "pm"}, {"amountPaid", 10},      {"change", 0},            {"evidence", nullptr},
              {"createdAt", 5000},     {"workingTurnId", "t1"}, {"currencyId", nullptr},  {"exchangeRate", 1},
              {"customerId", nullptr}, {"servedByUserId", nullptr}, {"returnedTotal", 0}, {"taxBreakdown", nullptr}};
}

// Both equal objects are parsed separately, so equality and hash must follow from the values. The
// third differs in its user alone, which shows that the turn by itself does not decide equality.
TEST(WorkingTurnWithUser, EqualityHashAndTextFormCoverBothRows) {
  const auto a = WorkingTurnWithUser::fromJson(Json{{"workingTurn", turnJson()}, {"user", userJson()}});
  const auto b = WorkingTurnWithUser::fromJson(Json{{"workingTurn", turnJson()}, {"user", userJson()}});
  const auto other = WorkingTurnWithUser::fromJson(Json{{"workingTurn", turnJson()}, {"user", userJson("u2")}});
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, other);
  // The expected text is put together from the text forms of the two rows, so this test fixes the
  // wrapper and the order of its parts, not the full form of a row.
  EXPECT_EQ(a.toString(),
            "WorkingTurnWithUser(workingTurn: " + a.workingTurn.toString() + ", user: " + a.user.toString() + ")");
  EXPECT_TRUE(a.toString().starts_with("WorkingTurnWithUser(workingTurn: WorkingTurn(id: t1"));
}

TEST(WorkingTurnWithUser, DurationOfOpenAndClosedTurns) {
  setDefaultLocaleName("es");
  EXPECT_EQ(WorkingTurnWithUser::fromJson(Json{{"workingTurn", turnJson()}, {"user", userJson()}}).duration(),
            "En curso");
  // 2 hours, 5 minutes and 30 seconds are 7,530,000 milliseconds; the text below drops the odd
  // half minute.
  const Json closed = turnJson((2 * 3600 + 5 * 60 + 30) * 1000);
  EXPECT_EQ(WorkingTurnWithUser::fromJson(Json{{"workingTurn", closed}, {"user", userJson()}}).duration(),
            "2 h 5 min");
  // The locale name would otherwise stay set for the tests that follow, as no fixture clears it
  // here.
  clearDefaultLocaleName();
}

// A turn cannot be read without its opener, unlike a transaction entry, where the user may be
// missing.
TEST(WorkingTurnWithUser, RefusesAnObjectWithoutItsUser) {
  EXPECT_THROW((void)WorkingTurnWithUser::fromJson(Json{{"workingTurn", turnJson()}}), std::invalid_argument);
}

// The sale is the one required part here: an object holding just a user is refused.
TEST(TransactionItem, MissingOrNullPartsReadAsNullAndZero) {
  const auto bare = TransactionItem::fromJson(Json{{"sale", saleJson()}});
  EXPECT_EQ(bare.sale.id, "s1");
  EXPECT_FALSE(bare.user);
  EXPECT_FALSE(bare.currency);
  EXPECT_EQ(bare.itemCount, 0);

  const Json currency{{"id", "c1"}, {"code", "USD"}, {"name", "Dólar"},
                      {"exchangeRate", 36.5}, {"symbol", "$"}, {"isBase", false}};
  const auto full = TransactionItem::fromJson(
      Json{{"sale", saleJson()}, {"user", userJson()}, {"currency", currency}, {"itemCount", 3}});
  // The assertion stops the test before an empty optional is dereferenced on the next line.
  ASSERT_TRUE(full.user);
  EXPECT_EQ(full.user->name, "Ana");
  ASSERT_TRUE(full.currency);
  EXPECT_EQ(full.currency->exchangeRate, 36.5);
  EXPECT_EQ(full.itemCount, 3);

  EXPECT_THROW((void)TransactionItem::fromJson(Json{{"user", userJson()}}), std::invalid_argument);
  // A count with a fraction is an error and is not cut down to 1.
  EXPECT_THROW((void)TransactionItem::fromJson(Json{{"sale", saleJson()}, {"itemCount", 1.5}}), std::invalid_argument);
}

// A history line is kept as a pair of item and product, so a line whose product is null has
// nothing to fill the second half and is left out of the result.
TEST(ComandaHistoryEntry, ReadsTheSyncObjectAndLeavesOutLinesWithoutProduct) {
  const Json comanda{{"id", "k1"},        {"areaId", "a1"},      {"preSaleId", "ps1"},   {"saleId", nullptr},
                     {"workingTurnId", "t1"}, {"status", "pendiente"}, {"dependsOnProductId", nullptr},
                     {"cancellationReason", nullptr}, {"turnNumber", 4}, {"priority", 0},
                     {"createdAt", 0},    {"updatedAt", nullptr}};
  const Json item{{"id", "i1"}, {"comandaId", "k1"}, {"productId", "p1"},
                  {"quantity", 2}, {"notes", "sin hielo"}, {"cartItemId", nullptr}};
  const Json product{{"id", "p1"},          {"name", "Latte"},     {"code", nullptr},     {"unitaryPriceBuy", 1.5},
                     {"unitaryPriceSell", 3}, {"stock", 3},         {"stockMin", 2},       {"description", nullptr},
                     {"images", nullptr},    {"areaId", nullptr},   {"taxId", nullptr},    {"categoryId", nullptr},
                     {"active", true},       {"createdAt", 1000},   {"updatedAt", nullptr}};
  // Both lines hold the same item and differ only in the product, so the product alone decides
  // which one survives. The area is given as null while cartInstance and user are absent; all
  // three must read as empty.
  const auto entry = ComandaHistoryEntry::fromJson(
      Json{{"comanda", comanda},
           {"area", nullptr},
           {"items", Json::array({Json{{"item", item}, {"product", product}}, Json{{"item", item}, {"product", nullptr}}})},
           {"workingTurn", turnJson()}});
  EXPECT_EQ(entry.comanda.status, ComandaStatus::pendiente);
  EXPECT_EQ(entry.comanda.turnNumber, 4);
  EXPECT_FALSE(entry.area);
  // One of the two lines remains. The size is asserted first because the checks below index the
  // list.
  ASSERT_EQ(entry.items.size(), 1u);
  EXPECT_EQ(entry.items[0].first.notes, "sin hielo");
  EXPECT_EQ(entry.items[0].second.name, "Latte");
  EXPECT_FALSE(entry.cartInstance);
  EXPECT_FALSE(entry.user);
  ASSERT_TRUE(entry.workingTurn);

  // The kitchen order itself is required; an object with nothing but a null area is refused.
  EXPECT_THROW((void)ComandaHistoryEntry::fromJson(Json{{"area", nullptr}}), std::invalid_argument);
}

}  // namespace
}  // namespace tarvex
