// SPDX-License-Identifier: MIT
// The configuration catalogs over a real database file: taxes in force,
// category deletion and upserts, currencies created only when missing, the
// newest exchange rate, guarded area deletion, customer search, and the
// create / update / delete pattern they share.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/daos/areas_dao.h"
#include "data/daos/currencies_dao.h"
#include "data/daos/customers_dao.h"
#include "data/daos/exchange_rates_dao.h"
#include "data/daos/expense_categories_dao.h"
#include "data/daos/product_categories_dao.h"
#include "data/daos/taxes_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/comandas.h"
#include "data/tables/pre_sales.h"
#include "data/tables/products.h"
#include "data/tables/sales.h"
#include "data/tables/user_areas.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::failureOf;
using testing::runUntil;
using testing::runUntilComplete;

using testing::kDay;

// Runs the configuration DAOs against a real database and checks what they return, what they store
// and which calls they refuse. Each test gets its own fixture object, so the database is opened
// anew and the expected counts can start from nothing. Calls on a DAO are asynchronous:
// runUntilComplete drives one to its end and lets its exception out, while waitForEmission takes a
// result from a watch. Most checks go back through the DAO, and count() looks at the tables
// directly where a delete has effects outside its own catalog.
class CatalogsDaoTest : public ::testing::Test {
 protected:
  // Keeps the order of the rows, so comparing its result with a list checks the sorting of a query
  // as well as its contents.
  template <class Row>
  static std::vector<std::string> namesOf(const std::vector<Row>& rows) {
    std::vector<std::string> names;
    for (const Row& row : rows) names.push_back(row.name);
    return names;
  }
  // Works in whole seconds, the unit the dates are compared in here; a negative number gives a
  // moment in the past.
  static DateTime secondsFromNow(std::int64_t seconds) {
    return DateTime::fromSeconds(DateTime::now().secondsSinceEpoch() + seconds);
  }
  // Reads the first column of the first row. It throws when there is no row or the value is not an
  // integer, so it suits queries such as COUNT(*), which yield one integer row even over an empty
  // table.
  std::int64_t count(const std::string& sql) {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect(sql)).at(0).at(0));
  }
  // The user goes in first because the turn names it by id. Both ids are fixed, so tests can write
  // "ana" and "turn" into the rows that refer to them.
  void addUserAndTurn() {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::now(), 0.0, {.id = std::string("turn")})));
  }
  // Overwrites any name in rest. Columns left out of rest stay absent, so the stored tax takes
  // their defaults. Returns the id of the new tax.
  std::string addTax(std::string name, TaxesCompanion rest = {}) {
    rest.name = std::move(name);
    return runUntilComplete(db->taxesDao().createTax(rest));
  }

  // Declared before db because db is opened from it. Members are destroyed in reverse order, so
  // the database goes before the fixture that opened it.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(CatalogsDaoTest, CreateKeepsAGivenIdAndUpdateWritesOnlyWhatItGives) {
  // The DAO is one object per database: two calls return the same address.
  EXPECT_EQ(&db->taxesDao(), &db->taxesDao());
  // An inactive tax with its own rate and an old creation time, so that an update falling back to
  // defaults would show in the checks below.
  EXPECT_EQ(addTax("IVA", {.id = std::string("iva"), .rate = 21.0, .isActive = false,
                           .createdAt = DateTime::fromSeconds(1'700'000'000)}),
            "iva");
  // Without a given id one is drawn; 36 characters is the length of a UUID written with its
  // hyphens.
  const std::string drawn = addTax("Otro");
  EXPECT_EQ(drawn.size(), 36u);

  EXPECT_TRUE(runUntilComplete(db->taxesDao().updateTax(
      {.id = std::string("iva"), .name = std::string("IVA general"), .note = std::optional<std::string>("nota")})));
  const Tax updated = runUntilComplete(db->taxesDao().getTaxById("iva")).value();
  EXPECT_EQ(updated.name, "IVA general");
  EXPECT_EQ(updated.note, "nota");
  // Absent columns keep their values: no reset to the defaults, no new creation time.
  EXPECT_EQ(updated.rate, 21.0);
  EXPECT_FALSE(updated.isActive);
  EXPECT_EQ(updated.createdAt.secondsSinceEpoch(), 1'700'000'000);

  // An id that is not stored gives false, while a companion with no id at all is a caller's error
  // and throws.
  EXPECT_FALSE(runUntilComplete(db->taxesDao().updateTax({.id = std::string("nobody"), .name = std::string("X")})));
  EXPECT_THROW(runUntilComplete(db->taxesDao().updateTax({.name = std::string("X")})), std::invalid_argument);
  // A whole row is required, as for an insert: without its name the update is refused.
  EXPECT_ANY_THROW(runUntilComplete(db->taxesDao().updateTax({.id = std::string("iva"), .rate = 5.0})));
  // The refused update wrote nothing: the rate is still 21, not 5.
  EXPECT_EQ(runUntilComplete(db->taxesDao().getTaxById("iva"))->rate, 21.0);

  // The result is the number of rows deleted, so repeating the call gives 0 and no error.
  EXPECT_EQ(runUntilComplete(db->taxesDao().deleteTax("iva")), 1);
  EXPECT_EQ(runUntilComplete(db->taxesDao().deleteTax("iva")), 0);
  EXPECT_EQ(runUntilComplete(db->taxesDao().getTaxById("iva")), std::nullopt);
}

TEST_F(CatalogsDaoTest, OnlyActiveTaxesWithinTheirDatesAreInForce) {
  // Both dates are optional and a missing one sets no limit. Of the six taxes, "Empieza mañana"
  // fails on its start, "Terminó ayer" on its end, and "Inactiva", which has no dates, on its flag
  // alone.
  addTax("Sin fechas");
  addTax("Vigente", {.startDate = secondsFromNow(-kDay), .endDate = secondsFromNow(kDay)});
  addTax("Empieza mañana", {.startDate = secondsFromNow(kDay)});
  addTax("Terminó ayer", {.endDate = secondsFromNow(-kDay)});
  addTax("Inactiva", {.isActive = false});
  addTax("A vigente hasta mañana", {.endDate = secondsFromNow(kDay)});

  // Sorted by name: "A vigente hasta mañana" was added last and comes first.
  const std::vector<std::string> inForce{"A vigente hasta mañana", "Sin fechas", "Vigente"};
  EXPECT_EQ(namesOf(runUntilComplete(db->taxesDao().getActiveTaxes())), inForce);
  EXPECT_EQ(namesOf(testing::waitForEmission(db->taxesDao().watchActiveTaxes())), inForce);
  // The full list looks at neither the flag nor the dates.
  EXPECT_EQ(namesOf(runUntilComplete(db->taxesDao().getAllTaxes())).size(), 6u);
}

TEST_F(CatalogsDaoTest, AWatchOfTaxesInForceKeepsTheMomentItWasMadeAt) {
  // Made before start is worked out, so the moment the watch keeps is at least one whole second
  // earlier than the start of the tax.
  const Stream<std::vector<Tax>> early = db->taxesDao().watchActiveTaxes();
  const DateTime start = secondsFromNow(1);
  std::vector<std::vector<std::string>> seen;
  // The callback writes into seen by reference, so seen is declared first and outlives the
  // subscription.
  Subscription subscription = early.listen([&](const std::vector<Tax>& taxes) { seen.push_back(namesOf(taxes)); });
  // The first, empty result has to arrive before the insert. Otherwise the two could not be told
  // apart by counting.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first result");

  // The wall clock itself has to pass the start: the watch reads it, not an injected one.
  ASSERT_TRUE(testing::pumpInStepsUntil([&] { return DateTime::now().secondsSinceEpoch() >= start.secondsSinceEpoch(); }));
  addTax("Desde ahora", {.startDate = start});
  // The insert makes the old watch deliver again, but it still compares with the moment it was
  // made, when the tax had not begun, so the list stays empty. A watch made now finds the tax.
  runUntil([&] { return seen.size() == 2; }, 5s, "no result after the insert");
  EXPECT_EQ(seen.back(), std::vector<std::string>{});
  EXPECT_EQ(namesOf(testing::waitForEmission(db->taxesDao().watchActiveTaxes())),
            std::vector<std::string>{"Desde ahora"});
}

TEST_F(CatalogsDaoTest, DeletingAProductCategoryClearsItFromItsProductsAndNothingElse) {
  auto& categories = db->productCategoriesDao();
  const std::string drinks = runUntilComplete(categories.createCategory({.name = std::string("Bebidas")}));
  // The three products carry an old, fixed updated_at, so a delete that also stamped the products
  // it clears would be noticed.
  for (const char* id : {"a", "b", "c"}) {
    runUntilComplete(db->products().insert(ProductsCompanion::insert(
        id, {.id = std::string(id), .categoryId = std::optional<std::string>(drinks),
             .updatedAt = std::optional<DateTime>(DateTime::fromSeconds(1'600'000'000))})));
  }
  EXPECT_EQ(runUntilComplete(categories.deleteCategory(drinks)), 1);
  // Counts a product only if its category is gone and its updated_at is untouched; 3 means that
  // both hold for all of them.
  EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE category_id IS NULL AND updated_at = 1600000000"), 3);
  EXPECT_EQ(runUntilComplete(categories.getCategoryById(drinks)), std::nullopt);
  EXPECT_EQ(runUntilComplete(categories.deleteCategory(drinks)), 0);
}

TEST_F(CatalogsDaoTest, CategoryUpsertsInsertNewIdsAndWriteOverStoredOnes) {
  auto& products = db->productCategoriesDao();
  // The first upsert sets the creation time and the second leaves it out. The stored row must take
  // the new name and keep 1,700,000,000, which a delete and fresh insert would lose.
  runUntilComplete(products.upsertCategory({.id = std::string("k"), .name = std::string("Postres"),
                                            .createdAt = DateTime::fromSeconds(1'700'000'000)}));
  runUntilComplete(products.upsertCategory({.id = std::string("k"), .name = std::string("Dulces")}));
  const ProductCategory stored = runUntilComplete(products.getCategoryById("k")).value();
  EXPECT_EQ(stored.name, "Dulces");
  EXPECT_EQ(stored.createdAt.secondsSinceEpoch(), 1'700'000'000);
  runUntilComplete(products.createCategory({.name = std::string("Café")}));
  // Two names, sorted: the second upsert changed row "k" and added none.
  EXPECT_EQ(namesOf(runUntilComplete(products.getAllCategories())), (std::vector<std::string>{"Café", "Dulces"}));
  // Names are unique. The upsert gives way only on the id: "k" exists and would be updated, but
  // the name "Café" belongs to another row, so the write fails. Without an id it throws, where
  // createCategory would draw one.
  EXPECT_ANY_THROW(runUntilComplete(products.createCategory({.name = std::string("Café")})));
  EXPECT_ANY_THROW(runUntilComplete(products.upsertCategory({.id = std::string("k"), .name = std::string("Café")})));
  EXPECT_THROW(runUntilComplete(products.upsertCategory({.name = std::string("Sin id")})), std::invalid_argument);

  // The expense categories follow the same rules; here the watch shows the sorting by name, with
  // "Alquiler" stored last and listed first.
  auto& expenses = db->expenseCategoriesDao();
  runUntilComplete(expenses.upsertCategory({.id = std::string("luz"), .name = std::string("Luz")}));
  runUntilComplete(expenses.upsertCategory({.id = std::string("luz"), .name = std::string("Electricidad")}));
  runUntilComplete(expenses.createCategory({.name = std::string("Alquiler")}));
  EXPECT_EQ(namesOf(testing::waitForEmission(expenses.watchAllCategories())),
            (std::vector<std::string>{"Alquiler", "Electricidad"}));
  EXPECT_ANY_THROW(runUntilComplete(expenses.createCategory({.name = std::string("Alquiler")})));
  EXPECT_EQ(runUntilComplete(expenses.deleteCategory("luz")), 1);
}

TEST_F(CatalogsDaoTest, ACurrencyIsCreatedOnlyWhenItsCodeIsFree) {
  auto& currencies = db->currenciesDao();
  const std::string usd = runUntilComplete(
      currencies.createCurrency(CurrenciesCompanion::insert("USD", "Dólar", {.exchangeRate = 1000.0})));
  EXPECT_EQ(runUntilComplete(currencies.createCurrencyIfNotExists(
                CurrenciesCompanion::insert("USD", "Otro dólar", {.exchangeRate = 5.0}))),
            "");
  // The second dollar left no trace: the row keeps the first id, the first name and the rate 1000,
  // not 5.
  const Currency kept = runUntilComplete(currencies.getCurrencyByCode("USD")).value();
  EXPECT_EQ(kept.id, usd);
  EXPECT_EQ(kept.name, "Dólar");
  EXPECT_EQ(kept.exchangeRate, 1000.0);
  // The code is compared exactly, upper and lower case being different.
  EXPECT_EQ(runUntilComplete(currencies.getCurrencyByCode("usd")), std::nullopt);

  const std::string eur = runUntilComplete(currencies.createCurrencyIfNotExists(
      CurrenciesCompanion::insert("EUR", "Euro", {.id = std::string("eur")})));
  EXPECT_EQ(eur, "eur");
  // No symbol was given for the euro, so it has the column's default.
  EXPECT_EQ(runUntilComplete(currencies.getCurrencyById("eur"))->symbol, "$");
  EXPECT_EQ(runUntilComplete(currencies.getAllCurrencies()).size(), 2u);
  // createCurrency does not pass over a taken code as createCurrencyIfNotExists does: it fails.
  EXPECT_ANY_THROW(runUntilComplete(currencies.createCurrency(CurrenciesCompanion::insert("EUR", "Euro bis"))));
}

TEST_F(CatalogsDaoTest, ARateNamesAnExistingCurrencyAndKeepsItFromBeingDeleted) {
  runUntilComplete(db->currenciesDao().createCurrency(CurrenciesCompanion::insert("USD", "Dólar", {.id = std::string("usd")})));
  auto& rates = db->exchangeRatesDao();
  // A currency without rates gives an empty result, not an error.
  EXPECT_EQ(runUntilComplete(rates.getLatestRateForCurrency("usd")), std::nullopt);
  runUntilComplete(rates.createExchangeRate(
      ExchangeRatesCompanion::insert("usd", 900.0, {.id = std::string("old"), .createdAt = DateTime::fromSeconds(1'600'000'000)})));
  runUntilComplete(rates.createExchangeRate(
      ExchangeRatesCompanion::insert("usd", 950.0, {.id = std::string("a"), .createdAt = DateTime::fromSeconds(1'700'000'000)})));
  // Same second: the rate stored last is the latest.
  runUntilComplete(rates.createExchangeRate(
      ExchangeRatesCompanion::insert("usd", 990.0, {.id = std::string("b"), .createdAt = DateTime::fromSeconds(1'700'000'000)})));
  // "a" and "b" share the second 1,700,000,000, so the creation time alone cannot decide between
  // them; "b" wins because it was stored after "a".
  EXPECT_EQ(runUntilComplete(rates.getLatestRateForCurrency("usd"))->id, "b");
  std::vector<std::string> ids;
  for (const ExchangeRate& rate : testing::waitForEmission(rates.watchByCurrency("usd"))) ids.push_back(rate.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"b", "a", "old"}));
  // The list over all currencies puts the newest first by the same rule.
  EXPECT_EQ(runUntilComplete(rates.getAllExchangeRates()).front().id, "b");

  // The link holds from both sides: a rate cannot name an unknown currency, and a currency cannot
  // go while rates name it. Its rates have to be deleted first, as the loop below does.
  EXPECT_ANY_THROW(runUntilComplete(rates.createExchangeRate(ExchangeRatesCompanion::insert("nobody", 1.0))));
  EXPECT_ANY_THROW(runUntilComplete(db->currenciesDao().deleteCurrency("usd")));
  EXPECT_TRUE(runUntilComplete(db->currenciesDao().getCurrencyById("usd")).has_value());
  for (const char* id : {"old", "a", "b"}) EXPECT_EQ(runUntilComplete(rates.deleteExchangeRate(id)), 1);
  EXPECT_EQ(runUntilComplete(db->currenciesDao().deleteCurrency("usd")), 1);
}

TEST_F(CatalogsDaoTest, AnAreaWithKitchenOrdersIsKeptAndOneWithoutGoesWithItsAssignments) {
  // The kitchen order below names a turn, so the user and the turn must be stored before it.
  addUserAndTurn();
  auto& areas = db->areasDao();
  const std::string kitchen = runUntilComplete(areas.createArea({.name = std::string("Cocina")}));
  const std::string bar = runUntilComplete(areas.createArea({.name = std::string("Barra")}));
  // Switched off, so it must be missing from the active areas checked below.
  runUntilComplete(areas.createArea({.name = std::string("Apagada"), .active = false}));
  // The kitchen order needs this pre-sale. The kitchen area gets an order, which blocks its
  // deletion; the bar gets an assignment and a product, which do not.
  runUntilComplete(db->preSales().insert(PreSalesCompanion::insert(PreSaleStatus::active, {.id = std::string("ps")})));
  runUntilComplete(db->comandas().insert(ComandasCompanion::insert(kitchen, "ps", "turn", ComandaStatus::pendiente)));
  runUntilComplete(db->userAreas().insert(UserAreasCompanion::insert("ana", bar)));
  runUntilComplete(db->products().insert(
      ProductsCompanion::insert("Cerveza", {.id = std::string("beer"), .areaId = std::optional<std::string>(bar)})));

  EXPECT_EQ(failureOf([&] { runUntilComplete(areas.deleteArea(kitchen)); }),
            std::string(AppLocalizationsEs().sNoSePuedeEliminarElAreaPorqueTiene()));
  EXPECT_TRUE(runUntilComplete(areas.getAreaById(kitchen)).has_value());
  // The refused area is still active, and the list is sorted by name, since "Cocina" was created
  // before "Barra".
  EXPECT_EQ(namesOf(runUntilComplete(areas.getActiveAreas())), (std::vector<std::string>{"Barra", "Cocina"}));

  // The result counts the area alone, not the assignment removed with it or the product it is
  // cleared from.
  EXPECT_EQ(runUntilComplete(areas.deleteArea(bar)), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM user_areas"), 0);
  // The product outlives its area and just loses the reference.
  EXPECT_EQ(count("SELECT COUNT(*) FROM products WHERE id = 'beer' AND area_id IS NULL"), 1);
  EXPECT_EQ(runUntilComplete(areas.deleteArea(bar)), 0);
}

TEST_F(CatalogsDaoTest, CustomerSearchIsALikeOverTheAsciiLowerCasedName) {
  auto& customers = db->customersDao();
  // Each customer is created one second after the one before, so newest first is exactly the
  // reverse of this list, with no ties.
  std::int64_t created = 1'700'000'000;
  for (const char* name : {"Ana", "Mariana", "SUSANA", "Pedro", "ÁLVARO", "50% Off", "A_B"}) {
    runUntilComplete(customers.createCustomer(
        {.name = std::string(name), .createdAt = DateTime::fromSeconds(created++)}));
  }
  struct Case {
    const char* text;
    std::vector<std::string> names;  // newest first
  };
  // The text may stand anywhere in the name: "ana" ends both "Mariana" and "SUSANA". Read as
  // wildcards, "a%a" would find "Ana" and "p_d" would find "Pedro", so their empty results show
  // that both signs are escaped. "lvaro" finds "ÁLVARO" because the letters after the "Á" are
  // ASCII and are lowered; an empty text matches all seven.
  const Case cases[] = {
      {"ana", {"SUSANA", "Mariana", "Ana"}},
      {"ANA", {"SUSANA", "Mariana", "Ana"}},
      {"a%a", {}},  // "%" inside the text is only itself
      {"a_b", {"A_B"}},
      {"p_d", {}},  // so is "_"
      {"álvaro", {}},                         // the database lowers only ASCII letters
      {"lvaro", {"ÁLVARO"}},
      {"", {"A_B", "50% Off", "ÁLVARO", "Pedro", "SUSANA", "Mariana", "Ana"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(namesOf(runUntilComplete(customers.filterByName(c.text))), c.names) << c.text;
  }
  // "A_B" was created last, so the watch of all customers is newest first too.
  EXPECT_EQ(namesOf(testing::waitForEmission(customers.watchAllCustomers())).front(), "A_B");
}

TEST_F(CatalogsDaoTest, DeletingACustomerLeavesTheirSalesWithoutOne) {
  // The sale below is stored on this turn.
  addUserAndTurn();
  const std::string id = runUntilComplete(db->customersDao().createCustomer({.name = std::string("Ana")}));
  runUntilComplete(db->sales().insert(
      SalesCompanion::insert(10.0, 10.0, 0.0, "turn", {.id = std::string("sale"), .customerId = std::optional<std::string>(id)})));
  // Changing the customer while a sale refers to it works and keeps the same id.
  EXPECT_TRUE(runUntilComplete(db->customersDao().updateCustomer(
      {.id = id, .name = std::string("Ana María"), .phone = std::optional<std::string>("555")})));
  EXPECT_EQ(runUntilComplete(db->customersDao().getCustomerById(id))->phone, "555");
  EXPECT_EQ(runUntilComplete(db->customersDao().deleteCustomer(id)), 1);
  // The sale itself stays; only its reference to the customer is cleared.
  EXPECT_EQ(count("SELECT COUNT(*) FROM sales WHERE id = 'sale' AND customer_id IS NULL"), 1);
}

}  // namespace
}  // namespace tarvex
