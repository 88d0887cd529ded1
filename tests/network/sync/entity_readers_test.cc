// SPDX-License-Identifier: MIT
// The entity readers generated from the table declarations: what a missing
// key, a null, an older key name or a value of the wrong kind reads as, from
// a terminal's command and from the server's rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/enums/movement_type.h"
#include "data/enums/stock_entity_type.h"
#include "network/sync/entity_data_reading.h"
#include "support/failure_of.h"

namespace tarvex::entity_data {
namespace {

using testing::failureOf;

// Runs the entity readers over small JSON objects and compares each outcome, as text, with the
// expected companion or failure message. The helpers reads and fails wrap a reader call into a
// ReaderCase, cases() lists them, and the one test runs them in turn. A terminal's command and a
// server's row are read under different rules, so one key may be kept in one reading and left out
// in the other. Both readings share this fixed time, which makes the dates they fill in
// predictable.
const DateTime kWriteTime = DateTime::fromSeconds(1700000000);
// This and the reading below use kWriteTime, so they must stay after it: namespace-scope objects
// in one file are initialised in the order they are declared.
const EntityReading kCommand = commandReadingAt(kWriteTime);
const EntityReading kServer = serverRowReading(kWriteTime);

// Holds both outcomes as text so that companions of different types, and failures, fit in one
// list. The read is stored as a function and not as a result, so a reader that throws does so
// while its case runs and not while the list is being built.
struct ReaderCase {
  std::string name;
  std::function<std::string()> read;  ///< the value set's text form, or the failure's message
  std::string expected;
};

// The companion type is written out at each call, because it cannot be deduced from a lambda or
// from a braced list of fields.
template <class Companion>
ReaderCase reads(std::string name, std::function<Companion()> read, const Companion& expected) {
  // The expected companion is turned into text at once, while the read waits. The lambda keeps its
  // own copy of the function, since the parameter is gone by the time the test calls it.
  return {std::move(name), [read] { return read().toString(); }, expected.toString()};
}

// For a read that must fail: whatever it returns is dropped, and the text from failureOf is what
// gets compared with the message.
ReaderCase fails(std::string name, std::function<void()> read, std::string message) {
  return {std::move(name), [read] { return failureOf(read); }, std::move(message)};
}

// The first cases fix the order of a turn's opener keys: openedByUserId wins, and userId is used
// when the first is absent or null. So null with u2 gives u2, u1 with u2 gives u1, and with
// neither the failure names "userId". A turn is read key by key without filling in the rest: a
// null initialCash becomes 0.0, but a null startTime fails, as it has no such default.
std::vector<ReaderCase> cases() {
  return {
      // Older key names.
      reads<WorkingTurnsCompanion>("a turn's opener under its older key",
                                   [] { return workingTurnValues(Json{{"userId", "u1"}}, "t1", kCommand); },
                                   {.id = "t1", .openedByUserId = "u1"}),
      reads<WorkingTurnsCompanion>(
          "the older key when the opener is null",
          [] { return workingTurnValues(Json{{"openedByUserId", nullptr}, {"userId", "u2"}}, "t1", kServer); },
          {.id = "t1", .openedByUserId = "u2"}),
      reads<WorkingTurnsCompanion>(
          "the opener before the older key",
          [] { return workingTurnValues(Json{{"openedByUserId", "u1"}, {"userId", "u2"}}, "t1", kCommand); },
          {.id = "t1", .openedByUserId = "u1"}),
      fails("neither key holds an opener",
            [] { workingTurnValues(Json{{"openedByUserId", nullptr}}, "t1", kCommand); }, "\"userId\" is required"),
      // Missing keys.
      reads<WorkingTurnsCompanion>("a turn reads only the keys it is given",
                                   [] { return workingTurnValues(Json{{"initialCash", nullptr}}, "t1", kServer); },
                                   {.id = "t1", .initialCash = 0.0}),
      fails("a turn's start of null", [] { workingTurnValues(Json{{"startTime", nullptr}}, "t1", kCommand); },
            "\"startTime\" must be a date, not null"),
      reads<SalesCompanion>("a command's sale: defaults, and no server columns",
                            [] {
                              // The command gives discountType, yet the expected sale has none:
                              // this reading leaves out the discount's type and value, the
                              // creation time, the returned total and the tax breakdown. Missing
                              // amounts become 0.0, while the exchange rate becomes 1.0. The turn
                              // has no default, and a sale without it fails in a later case.
                              return saleValues(Json{{"workingTurnId", "t1"}, {"discountType", "fixed"}}, "s1",
                                                kCommand);
                            },
                            {.id = "s1",
                             .subtotal = 0.0,
                             .discount = 0.0,
                             .taxRate = 0.0,
                             .taxAmount = 0.0,
                             .total = 0.0,
                             .paymentMethod = "",
                             .amountPaid = 0.0,
                             .change = 0.0,
                             .evidence = std::nullopt,
                             .workingTurnId = "t1",
                             .currencyId = std::nullopt,
                             .exchangeRate = 1.0,
                             .customerId = std::nullopt,
                             .servedByUserId = std::nullopt}),
      reads<SalesCompanion>(
          "the server's sale: its discount, its time and its breakdown as given",
          [] {
            // The same reader under the server's rules now keeps "fixed" and fills discountValue
            // with 0.0. The unreadable createdAt becomes the write time instead of failing, and
            // the returned total of 2 reads as 2.0. A null breakdown is accepted as an empty one,
            // but a null returnedTotal is refused in the next case.
            return saleValues(Json{{"workingTurnId", "t1"},
                                   {"discountType", "fixed"},
                                   {"createdAt", "not a date"},
                                   {"returnedTotal", 2},
                                   {"taxBreakdown", nullptr}},
                              "s1", kServer);
          },
          {.id = "s1",
           .subtotal = 0.0,
           .discount = 0.0,
           .discountType = std::optional<std::string>("fixed"),
           .discountValue = 0.0,
           .taxRate = 0.0,
           .taxAmount = 0.0,
           .total = 0.0,
           .paymentMethod = "",
           .amountPaid = 0.0,
           .change = 0.0,
           .evidence = std::nullopt,
           .createdAt = kWriteTime,
           .workingTurnId = "t1",
           .currencyId = std::nullopt,
           .exchangeRate = 1.0,
           .customerId = std::nullopt,
           .servedByUserId = std::nullopt,
           .returnedTotal = 2.0,
           .taxBreakdown = std::optional<SaleTaxBreakdown>()}),
      fails("a sale's returned total of null",
            [] { saleValues(Json{{"workingTurnId", "t1"}, {"returnedTotal", nullptr}}, "s1", kServer); },
            "\"returnedTotal\" must be a number, not null"),
      fails("a sale without its turn", [] { saleValues(Json::object(), "s1", kCommand); },
            "\"workingTurnId\" is required"),
      reads<PaymentMethodsCompanion>("a payment method's declared defaults",
                                     [] { return paymentMethodValues(Json{{"iconCode", nullptr}}, "pm", kCommand); },
                                     {.id = "pm",
                                      .label = "",
                                      .iconCode = std::int64_t{58825},
                                      .colorValue = std::int64_t{4288585374},
                                      .requiresEvidence = false,
                                      .isBuiltIn = false,
                                      .active = true,
                                      .sortOrder = std::int64_t{0},
                                      .createdAt = kWriteTime,
                                      .updatedAt = std::optional<DateTime>()}),
      fails("an icon code with a fraction", [] { paymentMethodValues(Json{{"iconCode", 5.5}}, "pm", kCommand); },
            "\"iconCode\" must be an integer, not number"),
      reads<SaleReturnItemsCompanion>(
          "a returned quantity with a fraction is cut",
          [] {
            // 2.9 gives 2, not 3: the fraction is dropped without rounding. That does not hold for
            // integers in general, as the command's icon code of 5.5 above is refused.
            return saleReturnItemValues(Json{{"returnId", "r1"}, {"saleItemId", "si1"}, {"quantity", 2.9}}, "ri",
                                        kServer);
          },
          {.id = "ri", .returnId = "r1", .saleItemId = "si1", .quantity = std::int64_t{2}}),
      reads<CurrenciesCompanion>(
          "a currency's defaults",
          [] { return currencyValues(Json{{"code", "USD"}, {"name", "Dólar"}}, "usd", kCommand); },
          {.id = "usd", .code = "USD", .name = "Dólar", .exchangeRate = 1.0, .symbol = "$", .isBase = false}),
      reads<ExpensesCompanion>(
          "an expense's category by default",
          [] {
            // The category is present but null and still takes the default "Otro". The amount and
            // the date are missing, and become 0.0 and the write time.
            return expenseValues(Json{{"description", "Luz"}, {"userId", "u1"}, {"category", nullptr}}, "e1",
                                 kCommand);
          },
          {.id = "e1",
           .category = "Otro",
           .description = "Luz",
           .amount = 0.0,
           .userId = "u1",
           .createdAt = kWriteTime}),
      reads<ExchangeRatesCompanion>(
          "a rate and an unreadable date, from either end",
          [] { return exchangeRateValues(Json{{"currencyId", "usd"}, {"createdAt", "someday"}}, "x1", kCommand); },
          {.id = "x1", .currencyId = "usd", .rate = 1.0, .createdAt = kWriteTime}),
      fails("a category's unreadable date, from the server too",
            [] { productCategoryValues(Json{{"name", "Bebidas"}, {"createdAt", "someday"}}, "c1", kServer); },
            "\"createdAt\" must be a date, not string"),
      fails("a command's stock movement names its member exactly",
            [] {
              // Under a command's reading, a text that matches no member is refused, and the
              // message repeats the text as it was sent. The missing entityType is not what fails.
              stockMovementValues(Json{{"entityId", "p1"}, {"userId", "u1"}, {"movementType", "Sale"}}, "m1",
                                  kCommand);
            },
            "\"movementType\": no member is named \"Sale\""),
      reads<StockMovementsCompanion>(
          "the server's unknown member falls back",
          [] {
            // Two values here cannot be read and neither stops the row: "nonsense" becomes
            // adjustment and "someday" becomes the write time. The missing entityType becomes
            // product. This leniency belongs to the column as well as to the reading, since a
            // category's createdAt of "someday" fails above even from the server.
            const Json row{
                {"entityId", "p1"}, {"userId", "u1"}, {"movementType", "nonsense"}, {"createdAt", "someday"}};
            return stockMovementValues(row, "m1", kServer);
          },
          {.id = "m1",
           .entityType = StockEntityType::product,
           .entityId = "p1",
           .movementType = MovementType::adjustment,
           .quantity = 0.0,
           .reason = std::nullopt,
           .userId = "u1",
           .workingTurnId = std::nullopt,
           .createdAt = kWriteTime}),
      reads<ProductsCompanion>("a command's product: no stock, images or times",
                               [] { return productValues(Json{{"name", "Café"}, {"stock", 9}}, "p1", kCommand); },
                               {.id = "p1",
                                .name = "Café",
                                .code = std::nullopt,
                                .unitaryPriceBuy = 0.0,
                                .unitaryPriceSell = 0.0,
                                .stockMin = std::int64_t{0},
                                .description = std::nullopt,
                                .areaId = std::nullopt,
                                .taxId = std::nullopt,
                                .categoryId = std::nullopt,
                                .active = true}),
      reads<CustomersCompanion>("a command's customer: the write's time, never its own creation",
                                [] {
                                  // createdAt is a valid date, so it is not dropped for being
                                  // unreadable: a command's reading does not take a customer's
                                  // creation time at all. updatedAt, which the command does not
                                  // send, is set to the write time.
                                  return customerValues(
                                      Json{{"name", "Eva"}, {"createdAt", "2020-01-01T00:00:00"}}, "cu", kCommand);
                                },
                                {.id = "cu",
                                 .name = "Eva",
                                 .phone = std::nullopt,
                                 .email = std::nullopt,
                                 .address = std::nullopt,
                                 .notes = std::nullopt,
                                 .defaultDiscountType = std::nullopt,
                                 .defaultDiscountValue = 0.0,
                                 .updatedAt = std::optional<DateTime>(kWriteTime)}),
      fails("a text where a number belongs",
            [] { purchaseItemValues(Json{{"purchaseId", "pu"}, {"total", "9"}}, "pi", kCommand); },
            "\"total\" must be a number, not string"),
  };
}

TEST(EntityReadersTest, MissingNullOlderAndWrongKeysReadAsDeclared) {
  // The list is a temporary, which the range-based loop keeps alive until its last pass.
  for (const ReaderCase& c : cases()) {
    // The reader runs here. If a case from reads throws, the exception leaves the loop and the
    // remaining cases are not checked, whereas a mismatch is reported with the case's name and the
    // loop goes on.
    EXPECT_EQ(c.read(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tarvex::entity_data
