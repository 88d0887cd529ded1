// SPDX-License-Identifier: MIT
#pragma once
// The state one demo run shares between its phases: the generator, the
// users to pick from and the ids of everything seeded.
#include <map>
#include <stdexcept>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/demo/demo_calendar.h"
#include "data/demo/demo_pictures.h"
#include "data/enums/fixed_expense_frequency.h"
#include "data/demo/demo_random.h"
#include "data/enums/unit_type.h"
#include "data/tables/users.h"
#include "data/types/date_time.h"

namespace tarvex {
class DatabaseSession;
struct DemoRunOptions;
}

namespace tarvex::demo {

struct IngredientSeed {
  std::string id;
  UnitType unit{};
  double cost = 0;
  std::string supplier;
};

struct ProductSeed {
  std::string id;
  double price = 0;
  std::string category;
  std::optional<std::string> areaId;
  double weight = 0;
  bool noArea = true;
};

struct CustomerSeed {
  std::string id;
  DateTime joinedAt;
  bool percentage = false;  ///< a default percentage discount
  double discountValue = 0;
  double visitWeight = 0;
};

struct RatePoint {
  DateTime date;
  double rate = 0;
};

struct CurrencyInfo {
  std::string id;
  std::vector<RatePoint> history;  ///< oldest first
  /// The rate of the newest point not later than the moment; the first
  /// point's before the history starts.
  double rateAt(DateTime moment) const;
};

struct SaleSeed {
  std::string saleId;
  DateTime soldAt;
};

struct DemoSeed {
  DemoSeed(std::uint64_t seed, DateTime now, int tradeScale = 1) : random(seed), now(now), tradeScale(tradeScale) {}

  DemoRandom random;
  DateTime now;  ///< the run's "now", taken once
  int tradeScale = 1;  ///< the day's planned sales are multiplied by it
  std::vector<User> users;
  std::map<std::string, std::string, std::less<>> paymentMethodIds;  ///< "Cash", "Card", "Bank Transfer"
  std::string baseCurrencyId;
  std::map<std::string, CurrencyInfo, std::less<>> currencies;  ///< "EUR", "GBP"
  std::string taxId;
  double taxRate = 0;
  std::map<std::string, std::string, std::less<>> areaIds, supplierIds, categoryIds;
  std::vector<std::string> ingredientNames;  ///< catalogue order
  std::map<std::string, IngredientSeed, std::less<>> ingredients;
  std::vector<ProductSeed> products;
  std::vector<CustomerSeed> customers;
  std::vector<SaleSeed> sales;
  int turnsClosed = 0;
  int demoUsersCreated = 0;
  int returns = 0;

  const User& pickUser() { return users.at(static_cast<std::size_t>(random.below(static_cast<int>(users.size())))); }
};

/// Proportional to the weights; exactly one draw. @throw std::logic_error for an empty list
template <class T, class Weight>
const T& weightedPick(DemoRandom& random, const std::vector<T>& items, Weight weight) {
  if (items.empty()) throw std::logic_error("weightedPick of an empty list");
  double total = 0;
  for (const T& item : items) total += weight(item);
  double x = random.fraction() * total;
  for (const T& item : items) {
    x -= weight(item);
    if (x <= 0) return item;
  }
  return items.back();
}

/// Sets a written row's created_at (and updated_at when given). `table` is
/// always one of the run's own table names.
void backdate(DatabaseSession& session, std::string_view table, const std::string& id, DateTime createdAt,
              std::optional<DateTime> updatedAt = std::nullopt);

/// The integers of the schedule JSON's list under `key` ("daysOfWeek",
/// "daysOfMonth", "months"); empty when the key is absent.
std::vector<int> scheduleList(std::string_view json, std::string_view key);
/// Whether `day` lies a multiple of `interval` periods after `anchor`.
bool intervalMatches(const LocalDay& day, FixedExpenseFrequency frequency, std::int64_t interval, const LocalDay& anchor);
/// The last local midnight after `from`, not later than `to`, that the schedule names.
std::optional<DateTime> lastScheduledDate(std::string_view schedule, FixedExpenseFrequency frequency,
                                          std::int64_t interval, DateTime from, DateTime to);

/// The phases, in the run's order.
void seedDemoMasterData(DatabaseSession& session, DemoSeed& seed, const DemoRunOptions& options);
void simulateDemoBusinessDays(DatabaseSession& session, DemoSeed& seed);
/// One sale on the open turn; its total when paid in cash.
std::optional<double> createDemoSale(DatabaseSession& session, DemoSeed& seed, DateTime moment,
                                     const std::string& turnId, bool today);
void seedDemoReturns(DatabaseSession& session, DemoSeed& seed);

}  // namespace tarvex::demo
