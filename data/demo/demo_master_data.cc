// SPDX-License-Identifier: MIT
// The demo run's master data: settings, payment methods, currencies with their
// weekly rates, the tax, areas, users, expense categories, suppliers,
// ingredients, product categories, products with recipes, customers and the
// scheduled fixed expenses.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <string>

#include "data/daos/dao_rows.h"
#include "data/daos/steps/payment_method_defaults.h"
#include "data/daos/steps/settings.h"
#include "data/daos/users_dao.h"
#include "data/database/maintenance/expense_category_defaults.h"
#include "data/demo/demo_calendar.h"
#include "data/demo/demo_catalogues.h"
#include "data/demo/demo_generator.h"
#include "data/demo/demo_seed.h"
#include "data/session/database_session.h"
#include "data/tables/currencies.h"
#include "data/tables/customers.h"
#include "data/tables/exchange_rates.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/product_categories.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/suppliers.h"
#include "data/tables/taxes.h"
#include "data/tables/areas.h"
#include "data/tables/user_areas.h"

namespace tarvex::demo {
namespace {

using OptText = std::optional<std::string>;

// Turns a borrowed view into text the row can own. An absent value stays absent, so a customer
// without notes is stored with no note, not an empty one.
OptText optText(std::optional<std::string_view> text) {
  return text ? OptText(std::string(*text)) : std::nullopt;
}

// Pads the number to at least four digits: "ING-" with 7 gives "ING-0007". A number above 9999
// widens the code instead of losing digits, and snprintf cuts off whatever does not fit in the 16
// bytes, terminator included.
std::string paddedCode(const char* prefix, int n) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%s%04d", prefix, n);
  return buffer;
}

void seedDemoSettings(DatabaseSession& session) {
  const BusinessProfile& business = demoBusiness();
  writeSetting(session, "businessName", business.name);
  writeSetting(session, "businessAddress", business.address);
  writeSetting(session, "businessPhone", business.phone);
  writeSetting(session, "businessTaxId", business.taxId);
}

// The built-in methods a fresh database has, under the labels the sales use.
void seedDemoPaymentMethods(DatabaseSession& session, DemoSeed& seed) {
  seedDefaultPaymentMethods(session);
  // Each pair is the key under which the id is kept in the seed, then the label the row carries in
  // the database. The label has to match the stored text exactly, since the lookup below has
  // nothing else to go by.
  const std::pair<const char*, const char*> labels[] = {
      {"Cash", "Efectivo"}, {"Card", "Tarjeta"}, {"Bank Transfer", "Transferencia"}};
  for (const auto& [use, label] : labels) {
    const sqlite::SqlValue key[] = {std::string(label)};
    const auto rows = session.select("SELECT id FROM payment_methods WHERE label = ?", key);
    // Stops the run here, because a key left out of paymentMethodIds would only show up later,
    // when a payment is to be written.
    if (rows.empty()) throw std::logic_error(std::string("missing built-in payment method ") + label);
    seed.paymentMethodIds[use] = std::get<std::string>(rows.front().at(0));
  }
}

// Writes the base currency at rate 1.0, then gives each foreign currency a random walk of weekly
// rates. The walk is built in memory first, because the currency row itself needs the last rate of
// it.
void seedDemoCurrencies(DatabaseSession& session, DemoSeed& seed) {
  // 194 days hold 27 whole weeks, so each walk has 28 points and the last one falls 5 days before
  // the run's "now".
  const DateTime start = minusDays(seed.now, 194);
  seed.baseCurrencyId = session.stamps().newId();
  insertOn(session, currenciesTableInfo(),
           CurrenciesCompanion::insert("USD", "US Dollar",
                                       {.id = seed.baseCurrencyId, .exchangeRate = 1.0, .symbol = std::string("US$"),
                                        .isBase = true}));
  for (const CurrencyWalk& walk : demoForeignCurrencies()) {
    CurrencyInfo info{.id = session.stamps().newId(), .history = {}};
    double rate = walk.start;
    // Subtracting minus seven days steps one week forward. The start lies before "now", so the
    // body runs at least once and history.back() below has an element to return.
    for (DateTime t = start; t <= seed.now; t = minusDays(t, -7)) {
      // A draw of 0.75 with a volatility of 0.04 moves the rate up by 0.25 * 0.04 = 0.01, and a
      // draw below 0.5 moves it down. The clamp keeps the walk within the currency's own limits,
      // and the rounded result is the starting point of the next week.
      rate = roundCents(std::clamp(rate + (seed.random.fraction() - 0.5) * walk.volatility, walk.minimum,
                                   walk.maximum));
      info.history.push_back(RatePoint{t, rate});
    }
    // The currency goes in before its rates, since each rate row carries the currency's id. Its
    // own rate is the newest point, so the current rate and the history agree.
    insertOn(session, currenciesTableInfo(),
             CurrenciesCompanion::insert(std::string(walk.code), std::string(walk.name),
                                         {.id = info.id, .exchangeRate = info.history.back().rate,
                                          .symbol = std::string(walk.symbol), .isBase = false}));
    for (const RatePoint& point : info.history) {
      insertOn(session, exchangeRatesTableInfo(),
               ExchangeRatesCompanion::insert(info.id, point.rate,
                                              {.id = session.stamps().newId(), .createdAt = point.date}));
    }
    // Moves the whole history into the seed, so this has to stay the last use of info in the loop.
    seed.currencies[std::string(walk.code)] = std::move(info);
  }
}

// Keeps the tax id and rate in the seed as well as in the table; the products written later take
// their taxId from there.
void seedDemoTax(DatabaseSession& session, DemoSeed& seed) {
  seed.taxId = session.stamps().newId();
  seed.taxRate = kDemoTaxRate;
  insertOn(session, taxesTableInfo(),
           TaxesCompanion::insert(std::string(kDemoTaxName),
                                  {.id = seed.taxId, .rate = kDemoTaxRate, .isActive = true,
                                   .note = OptText("Texas state + local sales tax"),
                                   .iconCode = std::optional<std::int64_t>(62191),
                                   .colorValue = std::optional<std::int64_t>(0xFF607D8B),
                                   .createdAt = minusDays(seed.now, 200)}));
}

// Records each new id under the area's name. Users and products name their area in the catalogue,
// so both need this map filled before they are written.
void seedDemoAreas(DatabaseSession& session, DemoSeed& seed) {
  for (const AreaRow& area : demoAreas()) {
    const std::string id = session.stamps().newId();
    insertOn(session, areasTableInfo(),
             AreasCompanion::insert(std::string(area.name),
                                    {.id = id, .description = OptText(std::string(area.description)),
                                     .iconCode = std::optional<std::int64_t>(area.iconCode),
                                     .colorValue = std::optional<std::int64_t>(area.colorValue),
                                     .createdAt = minusDays(seed.now, 200)}));
    seed.areaIds[std::string(area.name)] = id;
  }
}

// Hands the fetched avatars out in order, one to each user who has none. The counter lives across
// calls, so users already in the database and users just created draw from the same row of
// pictures without repeats.
struct AvatarAssigner {
  const DemoRunOptions& options;
  std::size_t next = 0;

  void offer(DatabaseSession& session, User& user) {
    // A user with an avatar keeps it and uses up no picture: of three users where the second has
    // one, the first gets picture 0 and the third picture 1.
    if (user.avatarPath && !user.avatarPath->empty()) return;
    // The counter moves on before anything can fail, so a picture whose file could not be written
    // is skipped and not offered to the next user.
    const std::size_t index = next++;
    if (index >= options.photos.avatars.size() || !options.avatarFolder) return;
    const auto file = avatarFileFor(*options.avatarFolder, user.id);
    if (!file) return;
    // The error_code form reports failure without throwing, which keeps a folder that cannot be
    // created from ending the run. The code is tested and not the return value, because that is
    // also false when the folder already exists.
    std::error_code error;
    std::filesystem::create_directories(*options.avatarFolder, error);
    FILE* out = error ? nullptr : std::fopen(file->c_str(), "wb");
    if (!out) return;
    const Bytes& picture = options.photos.avatars[index];
    const bool written = std::fwrite(picture.data(), 1, picture.size(), out) == picture.size();
    std::fclose(out);
    // A short write leaves the user's row untouched; the path is stored only once the whole
    // picture has been handed to the file.
    if (!written) return;
    // Only the file name is stored, without its folder. The copy in memory is changed along with
    // the row, so later readers of the seed see the same path.
    UsersDao::updateAvatarPathOn(session, user.id, file->filename().string());
    user.avatarPath = file->filename().string();
  }
};

// Adds the catalogue users whose names are not yet taken and returns how many were created. Needs
// seed.users to hold the existing users and seed.areaIds to be filled; new users are appended to
// seed.users.
int seedDemoUsers(DatabaseSession& session, DemoSeed& seed, const DemoRunOptions& options) {
  std::set<std::string> names;
  for (const User& user : seed.users) names.insert(user.name);
  AvatarAssigner avatars{options};
  // Existing users are served first, and by reference, so the new path lands in the seed's own
  // entry.
  for (User& user : seed.users) avatars.offer(session, user);
  int created = 0;
  for (const DemoUserRow& row : demoUsers()) {
    if (names.count(std::string(row.name)) > 0) continue;
    const auto modules = defaultModules(row.role);
    std::vector<std::string> areaIds;
    if (row.areaName) {
      // An area name that is not in the map is passed over, and the user is created without an
      // area.
      if (auto area = seed.areaIds.find(*row.areaName); area != seed.areaIds.end()) areaIds.push_back(area->second);
    }
    const std::string id = UsersDao::createUserOn(
        session,
        UsersCompanion::insert(std::string(row.name), options.password,
                               {.id = session.stamps().newId(),
                                .role = row.role,
                                .createdAt = minusDays(seed.now, 195)}),
        std::vector<TarvexModules>(modules.begin(), modules.end()), areaIds);
    ++created;
    // Reads the user back so that the seed holds the row as stored. The avatar is offered to the
    // element inside the vector, not to the local result, or the seed would miss the path.
    if (auto user = UsersDao::getUserByIdOn(session, id)) {
      seed.users.push_back(*user);
      avatars.offer(session, seed.users.back());
    }
  }
  return created;
}

// The ids are filed under the catalogue's short key, not under the supplier's name.
void seedDemoSuppliers(DatabaseSession& session, DemoSeed& seed) {
  for (const SupplierRow& row : demoSuppliers()) {
    const std::string id = session.stamps().newId();
    insertOn(session, suppliersTableInfo(),
             SuppliersCompanion::insert(std::string(row.name),
                                        {.id = id, .contact = OptText(std::string(row.contact)),
                                         .phone = OptText(std::string(row.phone)),
                                         .email = OptText(std::string(row.email)),
                                         .address = OptText(std::string(row.address)),
                                         .notes = OptText(std::string(row.notes)),
                                         .createdAt = minusDays(seed.now, 200)}));
    seed.supplierIds[std::string(row.key)] = id;
  }
}

// Yields exactly one picture: the fetched one if the key is known, otherwise one generated from
// the row number. The keys are "ing:" or "prod:" followed by the catalogue name and must match
// those fetchDemoPhotos builds.
std::optional<ImageList> pictureFor(const DemoRunOptions& options, const std::string& key, int rowNumber) {
  const auto fetched = options.photos.images.find(key);
  std::vector<Bytes> pictures;
  pictures.push_back(fetched != options.photos.images.end() ? fetched->second : generatedPicture(rowNumber));
  return ImageList(std::move(pictures));
}

void seedDemoIngredients(DatabaseSession& session, DemoSeed& seed, const DemoRunOptions& options) {
  int n = 0;
  for (const IngredientRow& row : demoIngredients()) {
    ++n;
    const std::string name(row.name);
    // The draw is made for each row whether or not photos were fetched, so the random sequence,
    // and with it the data that follows, does not depend on the network. Only a draw of 0 leaves
    // the ingredient without a picture.
    const bool withPicture = seed.random.below(8) != 0;
    const std::string id = session.stamps().newId();
    insertOn(session, ingredientsTableInfo(),
             IngredientsCompanion::insert(
                 name, row.cost, row.stock, row.stockMin, row.unit,
                 {.id = id, .code = OptText(paddedCode("ING-", n)),
                  .description = OptText(std::string(demoIngredientDescription(row.name))),
                  .images = withPicture ? pictureFor(options, "ing:" + name, n) : std::nullopt,
                  .createdAt = minusDays(seed.now, 200)}));
    // The list keeps the names in catalogue order, while the map beside it serves the lookups by
    // name that the recipes make.
    seed.ingredientNames.push_back(name);
    seed.ingredients[name] = IngredientSeed{id, row.unit, row.cost, std::string(row.supplier)};
  }
}

void seedDemoProductCategories(DatabaseSession& session, DemoSeed& seed) {
  for (const CategoryRow& row : demoProductCategories()) {
    const std::string id = session.stamps().newId();
    insertOn(session, productCategoriesTableInfo(),
             ProductCategoriesCompanion::insert(std::string(row.name),
                                                {.id = id, .iconCode = std::optional<std::int64_t>(row.iconCode),
                                                 .colorValue = std::optional<std::int64_t>(row.colorValue),
                                                 .createdAt = minusDays(seed.now, 200)}));
    seed.categoryIds[std::string(row.name)] = id;
  }
}

// Derives each product's purchase price from its recipe, writes the product, then its recipe
// lines. Ingredients, areas, categories and the tax must already be in the seed.
void seedDemoProducts(DatabaseSession& session, DemoSeed& seed, const DemoRunOptions& options) {
  int n = 0;
  for (const ProductRow& row : demoProducts()) {
    ++n;
    double cost = 0;
    // Sums cost times quantity: 0.3 of an ingredient at 0.50 and 0.25 of one at 1.20 make 0.15 +
    // 0.30 = 0.45. An ingredient the seed does not know adds nothing here and gets no recipe line
    // below, so price and recipe stay in step.
    for (const RecipePart& part : row.recipe) {
      if (auto found = seed.ingredients.find(part.ingredient); found != seed.ingredients.end()) {
        cost += found->second.cost * part.quantity;
      }
    }
    // Rounded once, after the sum, so portions too cheap to survive rounding on their own still
    // count.
    cost = roundCents(cost);
    const bool withPicture = seed.random.below(10) != 0;
    std::optional<std::string> areaId;
    if (row.area) {
      if (auto area = seed.areaIds.find(*row.area); area != seed.areaIds.end()) areaId = area->second;
    }
    const std::string name(row.name);
    const std::string id = session.stamps().newId();
    const auto category = seed.categoryIds.find(row.category);
    // An inactive product is written without a tax, and one whose category is unknown without a
    // category; neither stops the run.
    insertOn(session, productsTableInfo(),
             ProductsCompanion::insert(
                 name, {.id = id, .code = OptText(paddedCode("P-", n)), .unitaryPriceBuy = cost,
                        .unitaryPriceSell = row.price, .stock = row.stock, .stockMin = row.stockMin,
                        .description = OptText(std::string(row.description)),
                        .images = withPicture ? pictureFor(options, "prod:" + name, n) : std::nullopt,
                        .areaId = areaId, .taxId = row.active ? OptText(seed.taxId) : std::nullopt,
                        .categoryId = category != seed.categoryIds.end() ? OptText(category->second) : std::nullopt,
                        .active = row.active, .createdAt = minusDays(seed.now, 200)}));
    for (const RecipePart& part : row.recipe) {
      auto found = seed.ingredients.find(part.ingredient);
      if (found == seed.ingredients.end()) continue;
      insertOn(session, productIngredientsTableInfo(),
               ProductIngredientsCompanion::insert(id, found->second.id, part.quantity));
    }
    // The last value is true for a product that names no area at all. A product naming an unknown
    // area has an empty areaId too, but false here.
    seed.products.push_back(ProductSeed{id, row.price, std::string(row.category), areaId, row.weight,
                                        !row.area.has_value()});
  }
}

// Spreads the joining times over the opening part of the day and remembers each customer's joining
// moment, discount and visit weight for the steps that follow.
void seedDemoCustomers(DatabaseSession& session, DemoSeed& seed) {
  const LocalDay today = localDayOf(seed.now);
  for (const CustomerRow& row : demoCustomers()) {
    const int hour = 9 + seed.random.below(10);
    // The hour is set on today's local date first and the days are then taken off.
    const DateTime joined = minusDays(atLocal(today, hour), row.joinDaysAgo);
    const std::string id = session.stamps().newId();
    insertOn(session, customersTableInfo(),
             CustomersCompanion::insert(
                 std::string(row.name),
                 {.id = id, .phone = OptText(std::string(row.phone)), .email = OptText(std::string(row.email)),
                  .address = OptText(std::string(row.address)), .notes = optText(row.notes),
                  .defaultDiscountType = row.discountPct ? OptText("percentage") : std::nullopt,
                  .defaultDiscountValue = row.discountPct.value_or(0.0), .createdAt = joined}));
    // Whether a discount exists is kept apart from its value, so a customer without one can be
    // told from a customer with a discount of 0.0.
    seed.customers.push_back(
        CustomerSeed{id, joined, row.discountPct.has_value(), row.discountPct.value_or(0.0), row.visitWeight});
  }
}

}  // namespace

// Reads one list of whole numbers out of a small JSON text without a full parser: from
// {"daysOfWeek":[1, 3]} the key daysOfWeek gives 1 and 3. A missing key, a value that is not a
// list or a list that is never closed gives an empty result. Nested lists are not understood, as
// the first closing bracket ends the list.
std::vector<int> scheduleList(std::string_view json, std::string_view key) {
  // The quotes are part of the search, so a key is not found inside a longer one.
  const std::string quoted = "\"" + std::string(key) + "\"";
  std::size_t at = json.find(quoted);
  if (at == std::string_view::npos) return {};
  at += quoted.size();
  const auto skipBlanks = [&] {
    while (at < json.size() && std::isspace(static_cast<unsigned char>(json[at]))) ++at;
  };
  skipBlanks();
  if (at >= json.size() || json[at] != ':') return {};
  ++at;
  skipBlanks();
  if (at >= json.size() || json[at] != '[') return {};
  const std::size_t close = json.find(']', at);
  if (close == std::string_view::npos) return {};
  std::vector<int> values;
  std::string piece;
  const std::string_view inside = json.substr(at + 1, close - at - 1);
  // Runs one step past the end so that the last number, which no comma follows, is also taken.
  for (std::size_t i = 0; i <= inside.size(); ++i) {
    if (i == inside.size() || inside[i] == ',') {
      // stoi skips blanks in front, and the loop below skips those behind, so " 15 " counts as 15.
      // "5x" leaves a character over and is dropped; an empty piece or a number too large for int
      // throws and is dropped as well.
      try {
        std::size_t used = 0;
        const int value = std::stoi(piece, &used);
        while (used < piece.size() && std::isspace(static_cast<unsigned char>(piece[used]))) ++used;
        if (used == piece.size()) values.push_back(value);
      } catch (const std::exception&) {
      }
      piece.clear();
    } else {
      piece += inside[i];
    }
  }
  return values;
}

// Tells whether the day falls in a period that is a whole multiple of the interval away from the
// anchor's period. It looks at the period only; whether the day itself is scheduled is decided by
// lastScheduledDate.
bool intervalMatches(const LocalDay& day, FixedExpenseFrequency frequency, std::int64_t interval,
                     const LocalDay& anchor) {
  // Also catches zero and negative intervals, which would otherwise reach the remainder below.
  if (interval <= 1) return true;
  std::int64_t count = 0;
  switch (frequency) {
    case FixedExpenseFrequency::daily:
      count = daysBetween(anchor, day);
      break;
    case FixedExpenseFrequency::weekly:
      // Both dates are moved back to the Monday of their week before counting. From a Wednesday to
      // the next Monday is only 5 days, yet this counts 7 / 7 = 1 week, as the calendar does.
      count = daysBetween(addDays(anchor, 1 - isoWeekday(anchor)), addDays(day, 1 - isoWeekday(day))) / 7;
      break;
    case FixedExpenseFrequency::monthly:
      // Counts calendar months whatever the day: November 2025 to February 2026 is 12 + (2 - 11) =
      // 3.
      count = (day.year - anchor.year) * 12 + (day.month - anchor.month);
      break;
    default:
      count = day.year - anchor.year;
      break;
  }
  // In C++ the remainder of a negative count is negative, so the interval is added before the
  // second remainder. A count of -1 with interval 3 gives 2, not a match; -3 gives 0, a match.
  return ((count % interval) + interval) % interval == 0;
}

// Finds the latest scheduled local midnight after `from` and up to and including `to`, by walking
// the days one at a time and keeping the last match. Returns nothing if no day matches. The day of
// `from` is also the anchor for the interval.
std::optional<DateTime> lastScheduledDate(std::string_view schedule, FixedExpenseFrequency frequency,
                                          std::int64_t interval, DateTime from, DateTime to) {
  const LocalDay anchor = localDayOf(from);
  const auto weekdays = scheduleList(schedule, "daysOfWeek");
  const auto monthDays = scheduleList(schedule, "daysOfMonth");
  const auto months = scheduleList(schedule, "months");
  const auto has = [](const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); };
  std::optional<DateTime> last;
  for (LocalDay day = addDays(anchor, 1);; day = addDays(day, 1)) {
    const DateTime midnight = atLocal(day, 0);
    if (midnight > to) break;
    if (midnight <= from) continue;
    bool matches = false;
    // An empty list matches no day, so a weekly schedule without weekdays is never due. Day 31
    // simply does not occur in shorter months, and no other day stands in for it. The remaining
    // frequencies need both the day and the month listed.
    switch (frequency) {
      case FixedExpenseFrequency::daily: matches = true; break;
      case FixedExpenseFrequency::weekly: matches = has(weekdays, isoWeekday(day)); break;
      case FixedExpenseFrequency::monthly: matches = has(monthDays, day.day); break;
      default: matches = has(monthDays, day.day) && has(months, day.month); break;
    }
    if (matches && intervalMatches(day, frequency, interval, anchor)) last = midnight;
  }
  return last;
}

namespace {

// Writes the recurring expenses as if set up 187 days ago and already generated up to the run's
// "now". Owners are drawn from seed.users, which must not be empty.
void seedDemoFixedExpenses(DatabaseSession& session, DemoSeed& seed) {
  const DateTime from = minusDays(seed.now, 187);
  for (const FixedExpenseRow& row : demoFixedExpenses()) {
    const User& owner = seed.pickUser();
    // For an expense due on the 1st of each month and a "now" of 12 May, this is midnight on 1
    // May. With no due date in the span, the creation date is stored instead.
    const auto last = lastScheduledDate(row.scheduleData, row.frequency, row.interval, from, seed.now);
    insertOn(session, fixedExpensesTableInfo(),
             FixedExpensesCompanion::insert(std::string(row.category), std::string(row.description), row.amount,
                                            owner.id, row.frequency, std::string(row.scheduleData),
                                            {.id = session.stamps().newId(), .frequencyInterval = row.interval,
                                             .lastGeneratedDate = std::optional<DateTime>(last.value_or(from)),
                                             .createdAt = from}));
  }
}

}  // namespace

// The order matters: areas come before users and products, ingredients, categories and the tax
// before products, and users before the fixed expenses. Moving a step that draws random numbers
// also changes the data a given seed produces.
void seedDemoMasterData(DatabaseSession& session, DemoSeed& seed, const DemoRunOptions& options) {
  seedDemoSettings(session);
  seedDemoPaymentMethods(session, seed);
  seedDemoCurrencies(session, seed);
  seedDemoTax(session, seed);
  // Loads the kept users before any demo user is added, since their names decide which are
  // created. The rowid settles equal creation times, so the order, and with it who gets which
  // avatar, is repeatable.
  for (const auto& row : session.select("SELECT * FROM users ORDER BY created_at DESC, rowid DESC")) {
    seed.users.push_back(User::fromRow(row));
  }
  seedDemoAreas(session, seed);
  seed.demoUsersCreated = seedDemoUsers(session, seed, options);
  // Reached with an empty list only if no user was kept and none was created; checked before the
  // fixed expenses need an owner.
  if (seed.users.empty()) throw std::logic_error("No hay usuarios disponibles para el mock.");
  seedDefaultExpenseCategories(session.connection());
  seedDemoSuppliers(session, seed);
  seedDemoIngredients(session, seed, options);
  seedDemoProductCategories(session, seed);
  seedDemoProducts(session, seed, options);
  seedDemoCustomers(session, seed);
  seedDemoFixedExpenses(session, seed);
}

}  // namespace tarvex::demo
