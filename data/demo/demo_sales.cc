// SPDX-License-Identifier: MIT
// The demo run's sales (orders, discounts, tax, tender, foreign cash,
// evidence, kitchen orders) and the returns recorded after the day walk.
#include <algorithm>
#include <cmath>
#include <string>

#include "data/daos/comandas_dao.h"
#include "data/daos/dao_rows.h"
#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/steps/working_turn_totals.h"
#include "data/demo/demo_calendar.h"
#include "data/demo/demo_catalogues.h"
#include "data/demo/demo_seed.h"
#include "data/session/database_session.h"
#include "data/tables/pre_sales.h"

namespace tarvex::demo {
namespace {

// Writes one complete demo sale per call, and later a handful of returns against recent sales.
// createDemoSale has buildOrder choose the products, prices them, settles the payment, then stores
// the pre-sale, the sale, the turn's total and the kitchen orders, in that order because later
// rows carry the ids of earlier ones. It appends each sale to the shared DemoSeed, where
// seedDemoReturns picks its candidates, so returns must come after the sales. The random choices
// draw from seed.random, so adding, dropping or moving a draw changes everything generated after
// it.
constexpr const char* kDemoKitchenNotes[] = {"No onions", "Extra hot",    "Oat milk",      "To go",
                                             "For here",  "No ice",       "Extra crispy",  "Sauce on the side"};
constexpr const char* kDemoCardNetworks[] = {"VISA", "MC", "AMEX", "DISC"};
constexpr const char kDemoAuthAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

struct OrderLine {
  const ProductSeed* product;
  std::int64_t quantity;
};

// The result points into seed.products, so that vector must not grow or be reordered while an
// order is in use. Products of weight 0 are left out and can't be sold.
std::vector<const ProductSeed*> pool(const DemoSeed& seed, std::initializer_list<const char*> categories) {
  std::vector<const ProductSeed*> found;
  for (const char* category : categories) {
    for (const ProductSeed& product : seed.products) {
      if (product.weight > 0 && product.category == category) found.push_back(&product);
    }
  }
  return found;
}

// Counts whole hours since the start of the moment's local day: 14:59 on an ordinary day gives 14.
int localHour(DateTime moment) {
  const LocalDay day = localDayOf(moment);
  return static_cast<int>((moment.secondsSinceEpoch() - atLocal(day, 0).secondsSinceEpoch()) / 3600);
}

// One draw picks the shape of the order: 35% drinks only, 30% drink and pastry, 25% food, 10%
// retail with a drink. Drinks, pastries and food must each have a product with a positive weight,
// since weightedPick throws on an empty list; only retail may be empty, and the order is then a
// single drink.
std::vector<OrderLine> buildOrder(DemoSeed& seed, DateTime moment) {
  const bool morning = localHour(moment) < 12;
  const auto drinks = pool(seed, {"Hot Drinks", "Cold Drinks"});
  const auto pastries = pool(seed, {"Bakery", "Desserts"});
  const auto food = morning ? pool(seed, {"Breakfast", "Lunch"}) : pool(seed, {"Lunch", "Salads & Soups"});
  const auto retail = pool(seed, {"Retail"});
  std::vector<const ProductSeed*> picks;
  const auto pick = [&](const std::vector<const ProductSeed*>& from) {
    picks.push_back(weightedPick(seed.random, from, [](const ProductSeed* p) { return p->weight; }));
  };
  const double shape = seed.random.fraction();
  if (shape < 0.35) {
    pick(drinks);
    if (seed.random.fraction() < 0.3) pick(drinks);
  } else if (shape < 0.65) {
    pick(drinks);
    pick(pastries);
    if (seed.random.fraction() < 0.25) pick(drinks);
    if (seed.random.fraction() < 0.2) pick(pastries);
  } else if (shape < 0.9) {
    pick(food);
    if (seed.random.fraction() < 0.3) pick(food);
    if (seed.random.fraction() < 0.45) pick(drinks);
  } else {
    if (!retail.empty()) pick(retail);
    pick(drinks);
  }
  std::vector<OrderLine> lines;
  for (const ProductSeed* product : picks) {
    // A product picked twice becomes one line of quantity 2. Comparing pointers is enough because
    // the pools all point into the same vector.
    auto line = std::find_if(lines.begin(), lines.end(), [&](const OrderLine& l) { return l.product == product; });
    if (line == lines.end()) {
      lines.push_back({product, 1});
    } else {
      ++line->quantity;
    }
  }
  const auto kitchen = seed.areaIds.find("Kitchen");
  for (OrderLine& line : lines) {
    const auto& area = line.product->areaId;
    // The draw stands last, so it is made only for lines with an area other than the kitchen.
    // Without a "Kitchen" area, lines of whatever area qualify.
    if (area && (kitchen == seed.areaIds.end() || *area != kitchen->second) && seed.random.fraction() < 0.2) {
      ++line.quantity;
    }
  }
  return lines;
}

// Offers the next round sum above the amount due for each step. For 13.40 the steps give 14, 15,
// 20, 20, 50 and 100; the repeated 20 is dropped so that it doesn't count twice. One time in five,
// or when the amount is already a multiple of every step, such as 200, the exact amount is paid.
double tenderAmount(DemoRandom& random, double due) {
  if (random.fraction() < 0.2) return roundCents(due);
  std::vector<double> candidates;
  for (double step : {1.0, 5.0, 10.0, 20.0, 50.0, 100.0}) {
    const double up = std::ceil(due / step) * step;
    if (up > due && std::find(candidates.begin(), candidates.end(), up) == candidates.end()) candidates.push_back(up);
  }
  if (candidates.empty()) return roundCents(due);
  std::sort(candidates.begin(), candidates.end());
  // These weights are relative and need not add up to 1: for 14, 15, 20, 50 and 100 they are 0.45
  // three times, 0.2 and 0.05, 1.6 in total.
  return weightedPick(random, candidates, [](double v) { return v <= 5 ? 0.3 : v <= 20 ? 0.45 : v <= 50 ? 0.2 : 0.05; });
}

std::string cardEvidence(DemoRandom& random) {
  std::string text = kDemoCardNetworks[random.below(4)];
  text += " ****" + std::to_string(1000 + random.below(9000)) + " · AUTH ";
  // The bounds passed to below must match the tables: 4 networks, and 32 characters here without
  // the terminating zero.
  for (int i = 0; i < 6; ++i) text += kDemoAuthAlphabet[random.below(32)];
  return text;
}

std::string transferEvidence(DemoRandom& random) {
  // Eight digits, from 10000000 to 99999999, drawn before the coin that chooses the wording.
  const std::string number = std::to_string(10000000 + random.below(90000000));
  return random.coin() ? "Zelle #ZL-" + number : "ACH #" + number;
}

// On an earlier day an order is delivered, or cancelled one time in 33. Today the status follows
// its age: under 10 minutes it is waiting or in preparation, from 10 to 29 in preparation, ready
// or delivered, and from 30 on delivered without a draw.
ComandaStatus kitchenStatus(DemoSeed& seed, bool today, DateTime moment) {
  if (!today) return seed.random.below(33) == 0 ? ComandaStatus::cancelado : ComandaStatus::entregado;
  const std::int64_t minutes = (seed.now.secondsSinceEpoch() - moment.secondsSinceEpoch()) / 60;
  if (minutes < 10) return seed.random.coin() ? ComandaStatus::pendiente : ComandaStatus::enPreparacion;
  if (minutes >= 30) return ComandaStatus::entregado;
  const ComandaStatus later[] = {ComandaStatus::enPreparacion, ComandaStatus::listo, ComandaStatus::entregado};
  return later[seed.random.below(3)];
}

}  // namespace

// Stops at the first point later than the moment, so the history must be sorted oldest first. An
// empty history gives 1.0.
double CurrencyInfo::rateAt(DateTime moment) const {
  double rate = history.empty() ? 1.0 : history.front().rate;
  for (const RatePoint& point : history) {
    if (point.date > moment) break;
    rate = point.rate;
  }
  return rate;
}

void backdate(DatabaseSession& session, std::string_view table, const std::string& id, DateTime createdAt,
              std::optional<DateTime> updatedAt) {
  const std::string name(table);
  if (updatedAt) {
    const sqlite::SqlValue args[] = {createdAt.secondsSinceEpoch(), updatedAt->secondsSinceEpoch(), id};
    // A placeholder can't stand for a table name, so the name is joined into the statement while
    // the values are bound.
    session.execute("UPDATE " + name + " SET created_at = ?, updated_at = ? WHERE id = ?", args);
  } else {
    const sqlite::SqlValue args[] = {createdAt.secondsSinceEpoch(), id};
    session.execute("UPDATE " + name + " SET created_at = ? WHERE id = ?", args);
  }
}

// Needs the master data in place: users, payment methods and both foreign currencies are looked up
// with at(), which throws when one is missing. The turn id must belong to the turn whose totals
// the sale should raise.
std::optional<double> createDemoSale(DatabaseSession& session, DemoSeed& seed, DateTime moment,
                                     const std::string& turnId, bool today) {
  const std::vector<OrderLine> order = buildOrder(seed, moment);
  const CustomerSeed* customer = nullptr;
  if (seed.random.fraction() < 0.25) {
    std::vector<const CustomerSeed*> eligible;
    for (const CustomerSeed& c : seed.customers) {
      // A customer can't buy before having joined, so the pool of eligible customers grows as the
      // simulated days pass.
      if (c.joinedAt < moment) eligible.push_back(&c);
    }
    if (!eligible.empty()) {
      customer = weightedPick(seed.random, eligible, [](const CustomerSeed* c) { return c->visitWeight; });
    }
  }
  const bool afternoon = localHour(moment) >= 15;
  std::vector<SaleLineInput> lines;
  double subtotal = 0, lineDiscounts = 0;
  for (const OrderLine& line : order) {
    const double gross = line.product->price * static_cast<double>(line.quantity);
    double discount = 0, percentage = 0;
    // The chance is drawn first, so each line uses that draw whatever its product or hour. The
    // percentage, 10, 15 or 20, takes another draw only when the discount applies.
    if (seed.random.fraction() < 0.08 && !line.product->noArea && afternoon) {
      percentage = 10.0 + 5.0 * seed.random.below(3);
      discount = roundCents(gross * percentage / 100.0);
    }
    lines.push_back(SaleLineInput{.discountAmount = discount,
                                  .discountType = discount > 0 ? std::optional<std::string>("percentage") : std::nullopt,
                                  .discountValue = percentage,
                                  .price = line.product->price,
                                  .productId = line.product->id,
                                  .quantity = line.quantity,
                                  .total = roundCents(gross - discount)});
    subtotal += gross;
    lineDiscounts += discount;
  }
  subtotal = roundCents(subtotal);
  std::optional<double> orderPercentage;
  // A customer's own percentage replaces the random one and skips its draw. Other sales, with or
  // without a customer, have a 10% chance of 5, 10 or 15 percent.
  if (customer && customer->percentage) {
    orderPercentage = customer->discountValue;
  } else if (seed.random.fraction() < 0.1) {
    orderPercentage = 5.0 + 5.0 * seed.random.below(3);
  }
  // The order's percentage applies to what the line discounts leave. With a subtotal of 20.00,
  // line discounts of 2.00, 10% off and 10% tax: 1.80 off the order, 3.80 in all, tax 1.62 on
  // 16.20, total 17.82.
  const double orderDiscount = orderPercentage ? roundCents((subtotal - lineDiscounts) * *orderPercentage / 100.0) : 0;
  const double discount = roundCents(lineDiscounts + orderDiscount);
  const double tax = roundCents((subtotal - discount) * seed.taxRate / 100.0);
  const double total = roundCents(subtotal - discount + tax);

  const double methodDraw = seed.random.fraction();
  const char* method = methodDraw < 0.55 ? "Cash" : methodDraw < 0.93 ? "Card" : "Bank Transfer";
  std::string currencyId = seed.baseCurrencyId;
  double rate = 1, paid = total, change = 0;
  std::optional<std::string> evidence;
  if (std::string_view(method) == "Cash") {
    if (seed.random.fraction() >= 0.08) {
      paid = tenderAmount(seed.random, total);
      change = roundCents(paid - total);
    } else {
      const CurrencyInfo& foreign = seed.currencies.at(seed.random.fraction() < 0.75 ? "EUR" : "GBP");
      currencyId = foreign.id;
      rate = foreign.rateAt(moment);
      // The tender is chosen in foreign money and converted back, so paid and change are in the
      // base currency. A total of 10.00 at a rate of 1.25 is 8.00 due; a note of 10 becomes 12.50
      // paid and 2.50 change.
      paid = roundCents(tenderAmount(seed.random, total / rate) * rate);
      change = roundCents(paid - total);
      // Rounding the exact foreign amount can land a cent short: 10.12 at 1.3 is 7.78, which
      // converts back to 10.11. The payment is then raised to the total, so change is never
      // negative.
      if (change < 0) {
        change = 0;
        paid = total;
      }
    }
  } else if (std::string_view(method) == "Card") {
    evidence = cardEvidence(seed.random);
  } else {
    evidence = transferEvidence(seed.random);
  }

  // The pre-sale is dated 4 to 17 minutes before the sale and already paid. Its link to the sale
  // is filled in below, once the sale has an id.
  const std::string preSaleId = session.stamps().newId();
  insertOn(session, preSalesTableInfo(),
           PreSalesCompanion::insert(PreSaleStatus::paid,
                                     {.id = preSaleId,
                                      .createdAt = plusMinutes(moment, -(4 + seed.random.below(14))),
                                      .updatedAt = std::optional<DateTime>(moment)}));
  NewSale sale{.workingTurnId = turnId,
               .paymentMethod = seed.paymentMethodIds.at(method),
               .total = total,
               .amountPaid = paid,
               .change = change,
               .subtotal = subtotal,
               .discount = discount,
               .discountType = orderPercentage ? std::optional<std::string>("percentage") : std::nullopt,
               .discountValue = orderPercentage.value_or(0.0),
               .taxRate = seed.taxRate,
               .taxAmount = tax,
               .taxBreakdown = SaleTaxBreakdown{{SaleTaxBreakdownItem{seed.taxId, std::string(kDemoTaxName),
                                                                      seed.taxRate, tax}}},
               .currencyId = currencyId,
               .exchangeRate = rate,
               .customerId = customer ? std::optional<std::string>(customer->id) : std::nullopt,
               .servedByUserId = seed.pickUser().id,
               .evidence = evidence,
               .items = std::move(lines),
               .createdAt = moment};
  // The sale takes over the contents of lines here, so the kitchen orders below are built from
  // order instead.
  const std::string saleId = SalesDao::createSaleOn(session, std::move(sale));
  const sqlite::SqlValue link[] = {saleId, preSaleId};
  session.execute("UPDATE pre_sales SET sale_id = ? WHERE id = ?", link);
  addToWorkingTurnSales(session, turnId, total, 0.0);

  // Groups keep the order in which areas first appear in the sale. A map keyed by area id would
  // tie the order of the status draws to the ids.
  std::vector<std::pair<std::string, std::vector<ComandaItemInput>>> groups;
  for (const OrderLine& line : order) {
    if (!line.product->areaId) continue;
    std::optional<std::string> note;
    if (seed.random.below(8) == 0) note = kDemoKitchenNotes[seed.random.below(8)];
    auto group = std::find_if(groups.begin(), groups.end(),
                              [&](const auto& g) { return g.first == *line.product->areaId; });
    if (group == groups.end()) group = groups.insert(groups.end(), {*line.product->areaId, {}});
    group->second.push_back(ComandaItemInput{.cartItemId = std::nullopt, .notes = note,
                                             .productId = line.product->id, .quantity = line.quantity});
  }
  for (const auto& [areaId, items] : groups) {
    const ComandaStatus status = kitchenStatus(seed, today, moment);
    const std::string id = ComandasDao::createComandaOn(session, areaId, items, preSaleId, status, turnId,
                                                        CreateComandaOptions{.saleId = saleId});
    // Last touched 10 to 29 minutes after the sale, but capped at the run's now so that no row
    // lies in the future.
    DateTime updated = plusMinutes(moment, 10 + seed.random.below(20));
    if (updated > seed.now) updated = seed.now;
    backdate(session, "comandas", id, plusMinutes(moment, -2), updated);
  }
  seed.sales.push_back(SaleSeed{saleId, moment});
  // Foreign cash counts as well, with its total in the base currency.
  return std::string_view(method) == "Cash" ? std::optional<double>(total) : std::nullopt;
}

void seedDemoReturns(DatabaseSession& session, DemoSeed& seed) {
  if (seed.sales.empty()) return;
  const DateTime since = minusDays(seed.now, 45);
  std::vector<SaleSeed> candidates;
  for (const SaleSeed& sale : seed.sales) {
    if (sale.soldAt > since) candidates.push_back(sale);
  }
  seed.random.shuffle(candidates);
  // Shuffling first makes this cut a random sample of 8 to 11 sales, or all of them when there are
  // fewer.
  candidates.resize(std::min<std::size_t>(candidates.size(), 8 + seed.random.below(4)));
  struct Reason {
    ReturnReason reason;
    const char* notes;
    double weight;
  };
  const std::vector<Reason> reasons = {{ReturnReason::customerRequest, "Customer changed their mind", 0.55},
                                       {ReturnReason::error, "Wrong item rung up", 0.2},
                                       {ReturnReason::damaged, "Pastry was stale", 0.15},
                                       {ReturnReason::other, "Order made incorrectly", 0.1}};
  for (const SaleSeed& sale : candidates) {
    const std::vector<SaleItem> items = SalesDao::getSaleItemsOn(session, sale.saleId);
    if (items.empty()) continue;
    // A sale with one item returns that line; a longer one returns its first line or its first
    // two.
    const int m = std::clamp(static_cast<int>(items.size()), 1, 2);
    const int count = 1 + seed.random.below(m);
    std::vector<ReturnItemInput> lines;
    for (int i = 0; i < count; ++i) {
      // From one unit up to the quantity sold, so a line never returns more than it held.
      lines.push_back(ReturnItemInput{items[i].id, 1 + seed.random.below(static_cast<int>(items[i].quantity))});
    }
    const Reason& reason = weightedPick(seed.random, reasons, [](const Reason& r) { return r.weight; });
    const User& user = seed.pickUser();
    const std::string id = session.stamps().newId();
    ReturnsDao::createReturnOn(session, NewReturn{.id = id, .saleId = sale.saleId, .items = lines,
                                                  .reason = reason.reason, .notes = std::string(reason.notes),
                                                  .userId = user.id});
    // Dated up to two days and three hours after the sale. If that passes the run's now, the
    // return takes the sale's own moment.
    DateTime moment = plusHours(sale.soldAt, 24 * seed.random.below(3) + seed.random.below(4));
    if (moment > seed.now) moment = sale.soldAt;
    const sqlite::SqlValue args[] = {moment.secondsSinceEpoch(), id};
    session.execute("UPDATE sale_returns SET created_at = ? WHERE id = ?", args);
    ++seed.returns;
  }
}

}  // namespace tarvex::demo
