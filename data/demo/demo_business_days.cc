// SPDX-License-Identifier: MIT
// The demo run's day walk: 180 days of turns, deliveries, expenses, waste,
// stock counts and sales; today's turn left open with two parked carts.
#include <cmath>
#include <cstdio>
#include <string>

#include "data/daos/audit_logs_dao.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/ingredients_dao.h"
#include "data/daos/mermas_dao.h"
#include "data/daos/purchases_dao.h"
#include "data/daos/stock_movements_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/demo/demo_calendar.h"
#include "data/demo/demo_seed.h"
#include "data/session/database_session.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/expenses.h"
#include "data/tables/pre_sales.h"

namespace tarvex::demo {
namespace {

// Fills the database with 180 days of made-up trade ending today. DayWalk::run() goes through the
// days in order; simulateDay() opens a turn, writes that day's purchases, expenses, waste and
// counts, then its sales, and closes the turn with the cash they brought in. Many rows are written
// through the DAOs first and then backdated to the simulated moment. The random choices draw from
// the one source in DemoSeed, so adding, dropping or reordering a draw changes what comes after
// it. Today's turn stays open and ends with parked carts instead.
constexpr int kDemoWeekdaySales[8] = {0, 6, 8, 9, 9, 12, 16, 12};  // by ISO weekday

struct HourBand {
  int start, end;
  double weight;
};
// The weights add up to 1, and saleTime() walks them as a running total: 0.3, 0.5, 0.74, 0.86,
// 0.95, 1.0. Raising one weight means lowering another, or the later bands lose part of their
// share.
constexpr HourBand kDemoHourBands[] = {{7, 9, 0.3}, {9, 11, 0.2}, {11, 13, 0.24}, {13, 15, 0.12}, {15, 17, 0.09},
                                       {17, 19, 0.05}};

// Picked with a literal bound: below(6) here, below(15) for kDemoOccasional, below(10) for
// kDemoWaste and below(3) for kDemoCountReasons. A row added without raising its bound is not
// picked, and a row removed without lowering it lets the index run past the end.
constexpr const char* kDemoTurnNotes[] = {"Busy morning — farmers market crowd", "Slow start, steady afternoon",
                                          "Rainy day — fewer walk-ins", "Big catering pickup today",
                                          "Festival weekend traffic", "Quiet day — staff training at close"};

// The two arrays are read in pairs: slot i means weekday weekdays[i] in weeks whose index divides
// by everyWeeks[i]. Bakery's {2, 0} with {2, 0} is the Tuesday of weeks 0, 2, 4 and so on, with
// the second slot empty.
struct Delivery {
  const char* supplier;
  int weekdays[2];  // ISO weekday, 0 for none
  int everyWeeks[2];
  const char* note;
  const char* invoiceCode;
};
constexpr Delivery kDemoDeliveries[] = {
    {"produce", {2, 5}, {1, 1}, "Fresh produce delivery — invoice ", "GA"},
    {"dairy", {2, 4}, {1, 1}, "Dairy & eggs restock — invoice ", "BD"},
    {"meat", {3, 5}, {1, 1}, "Cold-chain meat delivery — invoice ", "LS"},
    {"bakery", {2, 0}, {2, 0}, "Par-baked breads & tortillas — invoice ", "PB"},
    {"dry", {4, 0}, {2, 0}, "Dry goods restock — invoice ", "CD"},
    {"coffee", {3, 0}, {2, 0}, "Coffee roast order — invoice ", "HC"},
    {"beverage", {2, 0}, {4, 0}, "Syrups & sauces — invoice ", "RB"},
};

struct Occasional {
  const char* category;
  const char* description;
  double low, high;
};
constexpr Occasional kDemoOccasional[] = {
    {"Supplies", "Restocked paper cups, lids & napkins", 20, 80},
    {"Supplies", "POS receipt paper rolls (50-pack)", 15, 40},
    {"Maintenance", "Replaced steam wand gasket — espresso machine", 40, 120},
    {"Maintenance", "Ice machine repair — compressor service", 150, 400},
    {"Maintenance", "Deep cleaning — kitchen hood & filters", 180, 350},
    {"Marketing", "Printed new menu cards (x100)", 40, 90},
    {"Marketing", "Chalkboard signage & window decals", 30, 80},
    {"Marketing", "Farmers market booth fee", 25, 60},
    {"Transportation", "Fuel — supply pickup run", 20, 50},
    {"Office Supplies", "Printer ink & stationery", 25, 70},
    {"Supplies", "Aprons & towels laundry service", 30, 60},
    {"Maintenance", "Pest control — monthly visit", 45, 90},
    {"Equipment & Technology", "Replaced two bar stools", 120, 260},
    {"Training", "Barista workshop — new menu rollout", 60, 150},
    {"Professional Services", "Bookkeeper — monthly reconciliation", 90, 150},
};

struct WasteRow {
  const char* ingredient;
  MermaReason reason;
  const char* description;
};
constexpr WasteRow kDemoWaste[] = {
    {"Strawberries", MermaReason::spoilage, "Mold on arrival — discarded"},
    {"Whole Milk", MermaReason::expired, "Past sell-by date"},
    {"Heavy Cream", MermaReason::expired, "Opened too long — discarded"},
    {"Large Eggs", MermaReason::damaged, "Cracked in transit"},
    {"Avocados", MermaReason::spoilage, "Overripe batch"},
    {"Romaine Lettuce", MermaReason::spoilage, "Wilted — not servable"},
    {"Bananas", MermaReason::spoilage, "Overripe — sent to baking prep"},
    {"Roma Tomatoes", MermaReason::damaged, "Bruised in delivery box"},
    {"Greek Yogurt", MermaReason::expired, "Past sell-by date"},
    {"Fresh Basil", MermaReason::spoilage, "Browned overnight"},
};

constexpr const char* kDemoCountReasons[] = {"Weekly inventory count", "Stock count — variance correction",
                                             "Monthly count — portioning adjustment"};

std::string money(double amount) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", amount);
  return buffer;
}

double round2(double value) { return std::round(value * 100.0) / 100.0; }

// The fraction is drawn once before the switch, so a call uses up one draw whatever the unit. With
// u = 0.5, grams give 200 + 900 = 1100 and kilograms 4 + 13 = 17. Units without a case of their
// own start at 30.
double restockQuantity(DemoRandom& random, UnitType unit) {
  const double u = random.fraction();
  switch (unit) {
    case UnitType::g: return round2(200 + 1800 * u);
    case UnitType::kg: return round2(4 + 26 * u);
    case UnitType::lb: return round2(5 + 30 * u);
    case UnitType::ml: return round2(250 + 1250 * u);
    case UnitType::l: return round2(4 + 16 * u);
    case UnitType::gal: return round2(2 + 4 * u);
    default: return round2(30 + 90 * u);
  }
}

// Same scheme as restockQuantity() with smaller ranges: litres at u = 0.5 give 1.5. The result is
// a proposal only, since runWaste() caps it by the stock at hand.
double wasteQuantity(DemoRandom& random, UnitType unit) {
  const double u = random.fraction();
  switch (unit) {
    case UnitType::g: return round2(50 + 250 * u);
    case UnitType::kg: return round2(0.3 + 1.5 * u);
    case UnitType::lb: return round2(0.5 + 2 * u);
    case UnitType::ml: return round2(100 + 400 * u);
    case UnitType::l: return round2(0.5 + 2 * u);
    case UnitType::gal: return round2(0.5 + u);
    default: return round2(2 + 10 * u);
  }
}

// logOn() is given no time, so the entry is written first and its id is then used to move it to
// `moment`.
void audit(DatabaseSession& session, AuditAction action, DateTime moment, const std::string& details,
           const std::string& entityType, const User& user, const std::optional<std::string>& entityId) {
  const std::string id =
      AuditLogsDao::logOn(session, action, entityType, entityId, details, user.id, user.name, user.role);
  backdate(session, "audit_logs", id, moment);
}

class DayWalk {
 public:
  DayWalk(DatabaseSession& session, DemoSeed& seed) : session_(session), seed_(seed) {}

  void run() {
    const LocalDay today = localDayOf(seed_.now);
    // 179 days back plus today makes 180, so k = 179 is today.
    const LocalDay first = addDays(today, -179);
    int closingBudget = 3;
    for (int k = 0; k < 180; ++k) {
      const LocalDay day = addDays(first, k);
      const bool isToday = day == today;
      const int weekday = isoWeekday(day);
      // A skipped Monday gets no rows at all, bills included. Today is walked even on a Monday, so
      // the run still ends with an open turn.
      if (weekday == 1 && !isToday) continue;
      // Allows up to three further closed days over the whole walk, with a chance of one in fifty
      // a day. The order of the conditions matters: no number is drawn for today or once the
      // budget is spent.
      if (!isToday && closingBudget > 0 && seed_.random.below(50) == 0) {
        --closingBudget;
        continue;
      }
      simulateDay(day, k, weekday, isToday);
    }
  }

 private:
  void simulateDay(const LocalDay& day, int k, int weekday, bool isToday) {
    const User opener = seed_.pickUser();
    // Today opens 45 to 104 minutes before now, so its turn is already running at whatever hour
    // the demo is made; other days open between 6:45 and 7:14.
    const DateTime opening = isToday ? plusMinutes(seed_.now, -(45 + seed_.random.below(60)))
                                     : plusMinutes(atLocal(day, 6, 45), seed_.random.below(30));
    const DateTime closing = plusMinutes(atLocal(day, 18), seed_.random.below(45));
    const double startingCash = 150.0 + 50.0 * seed_.random.below(3);
    audit(session_, AuditAction::login, plusMinutes(opening, -6), "Signed in", "user", opener, opener.id);
    std::optional<std::string> note;
    if (seed_.random.below(12) == 0) note = kDemoTurnNotes[seed_.random.below(6)];
    const std::string turnId = WorkingTurnsDao::openWorkingTurnOn(session_, opener.id, note, startingCash, opening);
    audit(session_, AuditAction::openWorkingTurn, opening, "Efectivo inicial: " + money(startingCash), "workingTurn",
          opener, turnId);
    runPurchases(day, k / 7, weekday, turnId);
    runExpenses(day, k, weekday);
    if (!isToday && seed_.random.below(3) == 0) runWaste(day, turnId);
    if (!isToday && weekday == 7 && seed_.random.below(5) < 3) runCount(day, turnId);

    const double progress = k / 180.0;
    // Weekday base times trade scale, growth and daily spread. Growth climbs from 0.75 to almost
    // 1.25 across the walk, and the spread runs from 0.8 to 1.2: a Saturday at k = 90 with scale 1
    // and a fraction of 0.5 plans 16 * 1.0 * 1.0 = 16 sales. Weekdays run from 1 to 7, so entry 0
    // of the table is padding.
    const int planned = static_cast<int>(std::round(kDemoWeekdaySales[weekday] * seed_.tradeScale *
                                                    (0.75 + 0.5 * progress) * (0.8 + 0.4 * seed_.random.fraction())));
    double cashTotal = 0;
    for (int i = 0; i < planned; ++i) {
      const DateTime moment = saleTime(opening, isToday ? seed_.now : closing);
      // saleTime() can still land ahead of now: its fallback is 60 minutes after opening, and
      // today's turn may have opened only 45 minutes ago. Such a sale is dropped, so a day can
      // hold fewer sales than planned.
      if (moment > seed_.now) continue;
      // A sale with an empty result adds nothing to the drawer. The total must be complete before
      // the turn is closed, since it goes into the declared cash.
      if (const auto cash = createDemoSale(session_, seed_, moment, turnId, isToday)) cashTotal += *cash;
    }
    // Returning here skips the closing, its audit entries and the turnsClosed count.
    if (isToday) {
      parkCarts(turnId);
      return;
    }
    const User closer = seed_.pickUser();
    const double jitter = cashJitter();
    // With 200 starting cash, 340.50 from cash sales and a jitter of -8.34, the declared amount is
    // 532.16.
    const double declared = roundCents(startingCash + cashTotal + jitter);
    std::optional<std::string> closingNote;
    // Only the first case of cashJitter() gets below -8; the small everyday differences stop at
    // -1.26 and leave no note.
    if (jitter < -8) closingNote = "Cash short $" + money(std::fabs(jitter)) + " — recount done";
    WorkingTurnsDao::closeWorkingTurnOn(session_, turnId, closing, closer.id, closingNote, declared, 0.0);
    ++seed_.turnsClosed;
    // As the app writes a turn's closing: its notes as the reason, first.
    audit(session_, AuditAction::closeWorkingTurn, closing,
          (closingNote ? "Motivo: " + *closingNote + "\n" : std::string()) + "Efectivo declarado: " + money(declared),
          "workingTurn", closer, turnId);
    audit(session_, AuditAction::logout, plusMinutes(closing, 3), "Signed out", "user", closer, closer.id);
    if (weekday == 7) {
      audit(session_, AuditAction::exportData, plusMinutes(closing, 10), "Exported weekly sales report (CSV)",
            "report", closer, std::nullopt);
    }
  }

  // Picks a band by weight, then a minute inside it, then pulls the result into the turn. With u =
  // 0.6 the running total first reaches it at 0.74, so the sale falls between 11:00 and 12:59. A
  // moment before opening becomes ten minutes after it, and one past closing ten minutes before
  // it.
  DateTime saleTime(DateTime opening, DateTime closing) {
    const double u = seed_.random.fraction();
    double running = 0;
    for (const HourBand& band : kDemoHourBands) {
      running += band.weight;
      if (running >= u) {
        DateTime moment = plusMinutes(atLocal(localDayOf(opening), band.start),
                                      seed_.random.below((band.end - band.start) * 60));
        if (moment < opening) moment = plusMinutes(opening, 10);
        if (moment > closing) moment = plusMinutes(closing, -10);
        return moment;
      }
    }
    // Reached only if floating-point rounding leaves the summed weights just short of a u close to
    // 1.
    return plusMinutes(opening, 60);
  }

  // One draw both chooses the case and sets its size. Below 0.04 the drawer is short by 8.00 to
  // 8.68, from there to 0.08 it is over by 2.24 to 2.48, and otherwise it is off by something
  // between -1.26 and 1.50.
  double cashJitter() {
    const double u = seed_.random.fraction();
    if (u < 0.04) return -roundCents(8 + 17 * u);
    if (u < 0.08) return roundCents(2 + 6 * u);
    return roundCents((u - 0.5) * 3);
  }

  void runPurchases(const LocalDay& day, int weekIndex, int weekday, const std::string& turnId) {
    for (const Delivery& delivery : kDemoDeliveries) {
      bool applies = false;
      for (int i = 0; i < 2; ++i) {
        // An empty slot has weekday 0, which no ISO weekday equals, so the && stops before a
        // modulo by its 0. weekIndex counts sevens from the first day of the walk, not calendar
        // weeks.
        if (delivery.weekdays[i] == weekday && weekIndex % delivery.everyWeeks[i] == 0) applies = true;
      }
      if (!applies) continue;
      std::vector<std::string> candidates;
      for (const std::string& name : seed_.ingredientNames) {
        if (seed_.ingredients.at(name).supplier == delivery.supplier) candidates.push_back(name);
      }
      if (candidates.empty()) continue;
      seed_.random.shuffle(candidates);
      // Three to six lines, or all candidates when there are fewer. Taking them from the front of
      // the shuffled list keeps an ingredient from being picked twice.
      const std::size_t take = std::min<std::size_t>(candidates.size(), 3 + seed_.random.below(4));
      std::vector<PurchaseItemInput> lines;
      for (std::size_t i = 0; i < take; ++i) {
        const IngredientSeed& ingredient = seed_.ingredients.at(candidates[i]);
        const double quantity = restockQuantity(seed_.random, ingredient.unit);
        // The price paid moves up to 5% around the seeded cost: a cost of 4.00 gives 3.80 to 4.20.
        lines.push_back(PurchaseItemInput{.ingredientId = ingredient.id,
                                          .productId = std::nullopt,
                                          .quantity = quantity,
                                          .unitaryPriceBuy =
                                              roundCents(ingredient.cost * (0.95 + 0.1 * seed_.random.fraction()))});
      }
      const User& buyer = seed_.pickUser();
      char date[8];
      // Month and day with two digits each: 5 March gives 0305, so a produce note ends in GA-0305.
      std::snprintf(date, sizeof date, "%02d%02d", day.month, day.day);
      const std::string note = std::string(delivery.note) + delivery.invoiceCode + "-" + date;
      const std::string id = PurchasesDao::createPurchaseOn(
          session_, lines, buyer.id,
          PurchaseDetails{.notes = note, .supplierId = seed_.supplierIds.at(delivery.supplier), .workingTurnId = turnId});
      backdate(session_, "purchases", id, plusMinutes(atLocal(day, 9), seed_.random.below(90)));
    }
  }

  // The creation time goes in with the insert, so expenses need no backdating; it falls between
  // 10:00 and 14:59 of the day.
  void addExpense(const LocalDay& day, const std::string& category, const std::string& description, double amount) {
    const User& user = seed_.pickUser();
    const DateTime moment = plusMinutes(atLocal(day, 10), seed_.random.below(300));
    insertOn(session_, expensesTableInfo(),
             ExpensesCompanion::insert(category, description, roundCents(amount), user.id,
                                       {.id = session_.stamps().newId(), .createdAt = moment}));
  }

  void runExpenses(const LocalDay& day, int k, int weekday) {
    const LocalDay first = addDays(localDayOf(seed_.now), -179);
    // Counts calendar months from the month of the walk's first day, also across a year change:
    // September to the next January is 12 + (1 - 9) = 4. The % 3 tests below use the remainders 2,
    // 0 and 1, which puts the three quarterly bills in different months.
    const int monthIndex = (day.year - first.year) * 12 + (day.month - first.month);
    const int weekIndex = k / 7;
    if (day.day == 1) addExpense(day, "Rent", "Monthly rent — Alder Street storefront (recurrente)", 1850.00);
    if (day.day == 15) addExpense(day, "Utilities", "Electricity — Austin Energy (recurrente)", 165 + 80 * seed_.random.fraction());
    if (day.day == 18) addExpense(day, "Utilities", "Water — Austin Water (recurrente)", 68 + 25 * seed_.random.fraction());
    if (day.day == 5) addExpense(day, "Software & Subscriptions", "Tarvex POS subscription (recurrente)", 59.99);
    if (day.day == 12) addExpense(day, "Software & Subscriptions", "Business internet — Lumen Fiber (recurrente)", 89.99);
    if (weekday == 5) {
      addExpense(day, "Payroll", "Weekly payroll — front of house (recurrente)", 1380 + 180 * seed_.random.fraction());
    }
    if (weekday == 3 && weekIndex % 2 == 0) addExpense(day, "Marketing", "Instagram & Facebook ads (recurrente)", 75.00);
    if (day.day == 10 && monthIndex % 3 == 2) {
      addExpense(day, "Insurance", "Business liability — Lonestar Mutual (recurrente)", 240.00);
    }
    if (day.day == 8 && monthIndex % 3 == 0) {
      addExpense(day, "Maintenance", "Espresso machine preventive service (recurrente)", 180.00);
    }
    if (day.day == 20 && monthIndex % 3 == 1) {
      addExpense(day, "Taxes", "Quarterly sales tax filing — Texas Comptroller (recurrente)", 620.00);
    }
    if (seed_.random.below(4) == 0) {
      // The amount is spread evenly over the row's own range: 20 to 80 with a fraction of 0.5
      // costs 50.
      const Occasional& row = kDemoOccasional[seed_.random.below(15)];
      addExpense(day, row.category, row.description, row.low + (row.high - row.low) * seed_.random.fraction());
    }
  }

  // Asks the database at each call, so stock changes made earlier in the walk count. A missing
  // ingredient reads as 0, which makes runWaste() and runCount() pass over it.
  double stockOf(const std::string& ingredientId) {
    const auto row = IngredientsDao::getByIdOn(session_, ingredientId);
    return row ? row->stock : 0.0;
  }

  // createMermaOn() hands back the id of the waste record, so the stock movement has to be found
  // as the newest one of the ingredient, with rowid settling equal times. Call this before
  // anything else moves that ingredient, or the wrong row is backdated.
  void backdateLastMovement(const std::string& entityId, DateTime moment) {
    const sqlite::SqlValue key[] = {entityId};
    const auto rows = session_.select(
        "SELECT id FROM stock_movements WHERE entity_id = ? ORDER BY created_at DESC, rowid DESC LIMIT 1", key);
    if (!rows.empty()) backdate(session_, "stock_movements", std::get<std::string>(rows.front().at(0)), moment);
  }

  void runWaste(const LocalDay& day, const std::string& turnId) {
    const int records = 1 + seed_.random.below(2);
    for (int i = 0; i < records; ++i) {
      const WasteRow& row = kDemoWaste[seed_.random.below(10)];
      const auto found = seed_.ingredients.find(std::string_view(row.ingredient));
      if (found == seed_.ingredients.end()) continue;
      const double stock = stockOf(found->second.id);
      // Waste takes at most 40% of the stock: with 2 litres left, a drawn 1.5 becomes 0.8. The
      // check below then drops tiny amounts, among them the 0 of an ingredient that has run out.
      const double quantity = std::min(wasteQuantity(seed_.random, found->second.unit), 0.4 * stock);
      if (quantity <= 0.05) continue;
      const User& user = seed_.pickUser();
      const std::string id = MermasDao::createMermaOn(session_, StockEntityType::ingredient, found->second.id,
                                                      row.reason, quantity, user.id, std::string(row.description),
                                                      turnId);
      const DateTime moment = atLocal(day, 8 + seed_.random.below(8));
      backdate(session_, "mermas", id, moment);
      backdateLastMovement(found->second.id, moment);
    }
  }

  void runCount(const LocalDay& day, const std::string& turnId) {
    // Shuffles a copy, because runPurchases() walks seed_.ingredientNames in its stored order to
    // build its candidates.
    std::vector<std::string> names = seed_.ingredientNames;
    seed_.random.shuffle(names);
    const std::size_t take = std::min<std::size_t>(names.size(), 2 + seed_.random.below(3));
    for (std::size_t i = 0; i < take; ++i) {
      const IngredientSeed& ingredient = seed_.ingredients.at(names[i]);
      const double stock = stockOf(ingredient.id);
      const double sign = seed_.random.below(2) == 0 ? 1.0 : -1.0;
      // Moves the stock by 1 to 5% either way: a stock of 40 with sign -1 and a fraction of 0.5
      // gives -1.20. No stock, or very little of it, rounds to 0 and writes no movement.
      const double correction = roundCents(stock * sign * (0.01 + 0.04 * seed_.random.fraction()));
      if (correction == 0) continue;
      const std::string reason = kDemoCountReasons[seed_.random.below(3)];
      const User& user = seed_.pickUser();
      const std::string id = StockMovementsDao::registerMovementOn(
          session_, ingredient.id, StockEntityType::ingredient,
          correction > 0 ? MovementType::in_ : MovementType::adjustment, correction, user.id, reason, turnId);
      // Counts are dated 19:00 to 19:29, after the latest possible closing at 18:44.
      backdate(session_, "stock_movements", id, plusMinutes(atLocal(day, 19), seed_.random.below(30)));
    }
  }

  // Leaves two carts in today's open turn, with up to 2 and 3 different products. Ids are made
  // before the inserts because later rows refer to them: the pre-sale and the items carry the
  // cart's id, and the comandas the pre-sale's. Only the first cart is active and gets comandas.
  void parkCarts(const std::string& turnId) {
    const std::pair<const char*, int> carts[] = {{"Bar — walk-up", 2}, {"Table 12", 3}};
    for (int i = 0; i < 2; ++i) {
      const User& owner = seed_.pickUser();
      const std::string cartId = session_.stamps().newId();
      insertOn(session_, cartInstancesTableInfo(),
               CartInstancesCompanion::insert(owner.id, carts[i].first, {.id = cartId, .isActive = i == 0}));
      const std::string preSaleId = session_.stamps().newId();
      insertOn(session_, preSalesTableInfo(),
               PreSalesCompanion::insert(PreSaleStatus::active,
                                         {.id = preSaleId, .cartInstanceId = std::optional<std::string>(cartId),
                                          .createdAt = plusMinutes(seed_.now, -(5 + seed_.random.below(25)))}));
      // A copy again, since it is both shuffled and cut down to the cart's size.
      std::vector<ProductSeed> products = seed_.products;
      seed_.random.shuffle(products);
      products.resize(std::min<std::size_t>(products.size(), static_cast<std::size_t>(carts[i].second)));
      for (const ProductSeed& product : products) {
        insertOn(session_, cartItemsTableInfo(),
                 CartItemsCompanion::insert(
                     cartId, product.id, 1 + seed_.random.below(2),
                     {.id = session_.stamps().newId(),
                      .sendStrategy = std::optional<SendStrategy>(product.areaId ? SendStrategy::immediate
                                                                                 : SendStrategy::notSent)}));
      }
      if (i != 0) continue;
      std::vector<std::pair<std::string, std::vector<ComandaItemInput>>> groups;
      for (const ProductSeed& product : products) {
        if (!product.areaId) continue;
        // Groups the items so that each area gets a single comanda: two products of one area end
        // up as two items in the same group. Products without an area are left out.
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == *product.areaId; });
        // Inserting can move the vector's storage, so the iterator is taken from the result of
        // insert() before it is used.
        if (group == groups.end()) group = groups.insert(groups.end(), {*product.areaId, {}});
        group->second.push_back(ComandaItemInput{.cartItemId = std::nullopt, .notes = std::nullopt,
                                                 .productId = product.id, .quantity = 1});
      }
      for (const auto& [areaId, items] : groups) {
        const std::string id =
            ComandasDao::createComandaOn(session_, areaId, items, preSaleId, ComandaStatus::enPreparacion, turnId);
        backdate(session_, "comandas", id, plusMinutes(seed_.now, -12));
      }
    }
  }

  DatabaseSession& session_;
  DemoSeed& seed_;
};

}  // namespace

// The walk keeps references to both arguments, but only for the length of this call. It raises
// seed.turnsClosed as it goes and starts no transaction itself.
void simulateDemoBusinessDays(DatabaseSession& session, DemoSeed& seed) { DayWalk(session, seed).run(); }

}  // namespace tarvex::demo
