// SPDX-License-Identifier: MIT
#include "presentation/reports/recommendation_rules.h"

#include <algorithm>
#include <cmath>

#include "core/l10n/app_localizations.h"
#include "core/values/decimal_digits.h"
#include "data/tables/products.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/formatting/stock_quantity_format.h"

namespace tarvex {
namespace {

using P = RecommendationPriority;

std::string money(double value) { return "$" + CurrencyFormatter::formatPrice(value); }
std::string pct(double value) { return CurrencyFormatter::formatPercent(value); }
// Rounds half away from zero, so 2.5 at 0 decimals becomes 3. NaN and infinity have no decimal
// digits to round and leave early as text.
std::string fixed(double value, int decimals) {
  if (!std::isfinite(value)) return nonFiniteText(value);
  return rounded(decimalDigits(value), decimals, DecimalRounding::halfAwayFromZero).plain();
}

// Weekdays run from 1 for Monday. The default takes 7 and also any number outside 1 to 6, so an
// unexpected value still yields a name.
std::string weekdayName(int weekday, const AppLocalizations& l10n) {
  switch (weekday) {
    case 1: return std::string(l10n.weekdayMonday());
    case 2: return std::string(l10n.weekdayTuesday());
    case 3: return std::string(l10n.weekdayWednesday());
    case 4: return std::string(l10n.weekdayThursday());
    case 5: return std::string(l10n.weekdayFriday());
    case 6: return std::string(l10n.weekdaySaturday());
    default: return std::string(l10n.weekdaySunday());
  }
}

std::string reasonLabel(ReturnReason reason, const AppLocalizations& l10n) {
  switch (reason) {
    case ReturnReason::damaged: return std::string(l10n.sProductoDanado());
    case ReturnReason::customerRequest: return std::string(l10n.sSolicitudDelCliente());
    case ReturnReason::error: return std::string(l10n.sErrorDeVenta());
    default: return std::string(l10n.sOtro());
  }
}

// The companion of firstThree: with 5 items three are named and this speaks of the other 2. The
// test also keeps the unsigned subtraction from wrapping below zero.
std::string andMore(std::size_t count, const AppLocalizations& l10n) {
  return count > 3 ? l10n.recAndMore(static_cast<std::int64_t>(count - 3)) : std::string();
}

// The text callback has to return a std::string, because the separator in front of it is a plain
// character pointer and two of those cannot be added.
template <class T, class F>
std::string firstThree(const std::vector<T>& items, F text) {
  std::string joined;
  for (std::size_t i = 0; i < items.size() && i < 3; ++i) joined += (i ? ", " : "") + text(items[i]);
  return joined;
}

// Holds one pass over the inputs. Each rule reads its own figures from in_, stays silent when they
// give no basis for a judgement, and otherwise appends to out_ through add(). Within a rule the
// branches exclude each other and test the most serious case first, so moving a threshold means
// checking the branch after it too. Both references must outlive the object.
class Rules {
 public:
  Rules(const RecommendationInputs& in, const AppLocalizations& l10n) : in_(in), l10n_(l10n) {}

  // The call order is visible to the user: it decides the order among advice of equal priority.
  // Call this once per object, since the result is moved out of it.
  std::vector<Recommendation> run() {
    growth();
    concentration();
    deadStock();
    returns();
    expenses();
    weakDay();
    sellerGap();
    trend();
    margin();
    restock();
    overstock();
    lossProducts();
    customers();
    assignment();
    suppliers();
    if (in_.users == 1) add(P::low, "person", l10n_.recOneUserTitle(), l10n_.recOneUserBody());
    buySuggestion();
    lowTicket();
    loyalty();
    // Has to follow every rule, or the all-good advice could stand beside real warnings.
    if (out_.empty()) add(P::low, "check_circle", l10n_.recAllGoodTitle(), l10n_.recAllGoodBody());
    // A plain sort could shuffle equal priorities; the stable one keeps the call order above.
    std::stable_sort(out_.begin(), out_.end(), [](const Recommendation& a, const Recommendation& b) {
      return priorityRank(a.priority) < priorityRank(b.priority);
    });
    // out_ is a member, so without the move the return would copy the whole list.
    return std::move(out_);
  }

 private:
  // Title and description are copied into the entry, so callers may pass temporary strings.
  void add(P priority, const char* icon, std::string_view title, std::string_view description) {
    out_.push_back({priority, std::string(title), std::string(description), icon});
  }

  void growth() {
    const SalesGrowth& g = in_.growth;
    // Without sales in either period there is nothing to compare. Written as a negation so that
    // NaN figures leave here as well.
    if (!(g.current > 0 || g.previous > 0)) return;
    // Exactly -10 falls to the mild branch, and growth from 0 to 20 inclusive gives no advice.
    if (g.growthPct < -10) {
      // The sign is dropped for the text: a growth of -12 is passed on as 12.
      add(P::high, "trending_down", l10n_.recSalesDownTitle(),
          l10n_.recSalesDownBody(money(g.current), pct(std::fabs(g.growthPct)), money(g.previous)));
    } else if (g.growthPct < 0) {
      add(P::medium, "trending_down", l10n_.recSalesDownMildTitle(),
          l10n_.recSalesDownMildBody(pct(std::fabs(g.growthPct))));
    } else if (g.growthPct > 20) {
      add(P::low, "trending_up", l10n_.recGrowthStrongTitle(), l10n_.recGrowthStrongBody(pct(g.growthPct)));
    }
  }

  void concentration() {
    const SalesConcentration& c = in_.concentration;
    if (!(c.totalRevenue > 0)) return;
    // Both limits are inclusive: 70 is already high, 69.9 is medium and 49.9 is silent.
    if (c.pct >= 70) {
      add(P::high, "warning_amber", l10n_.recConcentrationHighTitle(), l10n_.recConcentrationHighBody(fixed(c.pct, 0)));
    } else if (c.pct >= 50) {
      add(P::medium, "donut_large", l10n_.recConcentrationMidTitle(), l10n_.recConcentrationMidBody(fixed(c.pct, 0)));
    }
  }

  void deadStock() {
    const auto& dead = in_.deadStock;
    const auto count = static_cast<std::int64_t>(dead.size());
    // Ten or more products are high, 3 to 9 medium, 1 or 2 low. Only the high text needs the
    // summed units, and only the low one names a product, the first of the list.
    if (count >= 10) {
      double units = 0;
      for (const DeadStockProduct& row : dead) units += row.stock;
      add(P::high, "inventory_2", l10n_.recDeadStockHighTitle(),
          l10n_.recDeadStockHighBody(count, formatStockQuantity(units)));
    } else if (count >= 3) {
      add(P::medium, "inventory_2", l10n_.recDeadStockMidTitle(), l10n_.recDeadStockMidBody(count));
    } else if (count >= 1) {
      add(P::low, "inventory_2", l10n_.recDeadStockLowTitle(), l10n_.recDeadStockLowBody(dead.front().name));
    }
  }

  void returns() {
    const ReturnsSummary& r = in_.returns;
    if (r.count <= 0) return;
    // Returns per hundred sales: 3 returns against 25 sales give 12, which is high. With no sales
    // the rate is set to 0 instead of dividing by zero, so no advice follows.
    const double rate =
        in_.sales.salesCount < 1 ? 0.0 : static_cast<double>(r.count) / static_cast<double>(in_.sales.salesCount) * 100.0;
    if (rate > 10) {
      std::string body = l10n_.recReturnsHighBody(r.count, pct(rate));
      // The reason is an optional suffix; the check keeps front() off an empty list.
      if (!r.byReason.empty()) body += l10n_.recReturnsReasonSuffix(reasonLabel(r.byReason.front().reason, l10n_));
      add(P::high, "undo", l10n_.recReturnsHighTitle(), body);
    } else if (rate > 5) {
      add(P::medium, "undo", l10n_.recReturnsMidTitle(), l10n_.recReturnsMidBody(pct(rate)));
    }
  }

  void expenses() {
    const auto& rows = in_.expenses;
    const double revenue = in_.profit.revenue;
    if (rows.empty() || !(revenue > 0)) return;
    double total = 0;
    for (const ExpenseCategoryTotal& row : rows) total += row.total;
    // Guards the division by total below, where the leading category's share is worked out.
    if (!(total > 0)) return;
    // Expenses as a percentage of revenue: 400 spent on 1000 earned is 40, so high. If 300 of that
    // is the first category, the text gives it as 75 percent of the expenses. That relies on the
    // rows arriving with the largest first.
    const double share = total / revenue * 100.0;
    if (share > 30) {
      add(P::high, "money_off", l10n_.recExpensesHighTitle(),
          l10n_.recExpensesHighBody(fixed(rows.front().total / total * 100.0, 0), rows.front().category,
                                    fixed(share, 0)));
    } else if (share > 15) {
      add(P::medium, "money_off", l10n_.recExpensesMidTitle(), l10n_.recExpensesMidBody(fixed(share, 0)));
    }
  }

  void weakDay() {
    if (in_.weekdays.empty()) return;
    // Sorted on a copy because the inputs are const and shared with the other rules.
    auto days = in_.weekdays;
    std::stable_sort(days.begin(), days.end(), [](const auto& a, const auto& b) { return a.total < b.total; });
    const SalesWeekdayTotal& weakest = days.front();
    // The weakest day must stay strictly below half of the strongest: 90 against 200 fires, 100
    // does not. A weakest day without a single sale gives no advice.
    if (weakest.total < 0.5 * days.back().total && weakest.count > 0)
      add(P::medium, "calendar_today", l10n_.recWeakDayTitle(),
          l10n_.recWeakDayBody(weekdayName(weakest.weekday, l10n_), money(weakest.total)));
  }

  void sellerGap() {
    // A gap needs two sellers; this also makes front() and back() valid below.
    if (in_.sellers.size() < 2) return;
    auto sellers = in_.sellers;
    std::stable_sort(sellers.begin(), sellers.end(), [](const auto& a, const auto& b) { return a.total < b.total; });
    const SalesUserTotal& lowest = sellers.front();
    const SalesUserTotal& top = sellers.back();
    // Strictly below 30 percent of the top seller: 250 against 1000 fires, 300 does not.
    if (top.total > 0 && lowest.total < 0.3 * top.total)
      add(P::medium, "people", l10n_.recSellerGapTitle(),
          l10n_.recSellerGapBody(lowest.userName, money(lowest.total), top.userName, money(top.total)));
  }

  void trend() {
    const SalesProjection& p = in_.projection;
    if (!(p.slope < 0)) return;
    // A falling line is a high warning only when it fits the data well enough. At 0.3 or less the
    // advice is merely that sales vary, and no forecast is quoted.
    if (p.rSquared > 0.3) {
      add(P::high, "trending_down", l10n_.recTrendDownTitle(),
          l10n_.recTrendDownBody(money(p.nextMonth.value), fixed(p.rSquared, 2)));
    } else {
      add(P::low, "trending_flat", l10n_.recSalesVariableTitle(), l10n_.recSalesVariableBody(fixed(p.rSquared, 2)));
    }
  }

  void margin() {
    const ProfitReport& profit = in_.profit;
    if (!(profit.revenue > 0)) return;
    // Profit of 150 on revenue of 1000 gives 15, a tight margin. A loss makes it negative and
    // lands in the low branch.
    const double margin = profit.profit / profit.revenue * 100.0;
    if (margin < 10) {
      add(P::high, "savings", l10n_.recMarginLowTitle(), l10n_.recMarginLowBody(fixed(margin, 0), pct(margin)));
    } else if (margin < 20) {
      add(P::medium, "savings", l10n_.recMarginTightTitle(), l10n_.recMarginTightBody(pct(margin)));
    }
  }

  void restock() {
    const auto& low = in_.lowStock;
    if (low.empty()) return;
    double cost = 0;
    // Cost of filling each product up to its minimum: minimum 10, stock 4 and price 2.50 add 15.
    // No term is negative for a positive price, because lowStockItems keeps only stock at or below
    // the minimum.
    for (const LowStockItem& item : low) cost += (static_cast<double>(item.stockMin) - item.stock) * item.buyPrice;
    const std::string names = firstThree(low, [](const LowStockItem& item) {
      return item.name + " (" + formatStockQuantity(item.stock) + "/" + std::to_string(item.stockMin) + ")";
    });
    const auto count = static_cast<std::int64_t>(low.size());
    add(P::high, "shopping_cart", l10n_.recRestockTitle(count),
        l10n_.recRestockBody(count, money(cost), andMore(low.size(), l10n_), names));
  }

  void overstock() {
    const auto& over = in_.overstock;
    if (over.empty()) return;
    double value = 0;
    // Counts the whole stock at purchase price, not just the part above the limit.
    for (const OverstockItem& item : over) value += item.stock * item.buyPrice;
    add(P::medium, "inventory", l10n_.recOverstockTitle(),
        l10n_.recOverstockBody(static_cast<std::int64_t>(over.size()), money(value)));
  }

  void lossProducts() {
    const auto& loss = in_.loss;
    if (loss.empty()) return;
    add(P::high, "price_change", l10n_.recLossProductsTitle(),
        l10n_.recLossProductsBody(static_cast<std::int64_t>(loss.size()), andMore(loss.size(), l10n_),
                                  firstThree(loss, [](const LossItem& item) { return item.name; })));
  }

  void customers() {
    if (in_.customers == 0) {
      add(P::medium, "people_outline", l10n_.recNoCustomersTitle(), l10n_.recNoCustomersBody());
    } else if (in_.customers >= 1 && in_.customers <= 4) {
      add(P::low, "people_outline", l10n_.recFewCustomersTitle(), l10n_.recFewCustomersBody(in_.customers));
    }
  }

  void assignment() {
    // Having no customers at all is already handled by customers(), and without sales a rate means
    // nothing.
    if (!(in_.customers > 0 && in_.sales.salesCount > 0)) return;
    const double rate = in_.customerStats.assignmentRate;
    if (rate < 25) {
      add(P::medium, "person_add", l10n_.recLowAssignmentTitle(), l10n_.recLowAssignmentBody(fixed(rate, 0)));
    } else if (rate < 50) {
      add(P::low, "person_add", l10n_.recImproveAssignmentTitle(), l10n_.recImproveAssignmentBody(fixed(rate, 0)));
    }
  }

  void suppliers() {
    if (in_.suppliers == 0) {
      add(P::high, "local_shipping", l10n_.recNoSuppliersTitle(), l10n_.recNoSuppliersBody());
    } else if (in_.suppliers == 1) {
      add(P::medium, "local_shipping", l10n_.recOneSupplierTitle(), l10n_.recOneSupplierBody());
    }
  }

  void buySuggestion() {
    // Only for rising sales, so it never appears together with the advice of trend().
    if (in_.topProducts.empty() || !(in_.projection.slope > 0)) return;
    const TopProduct& first = in_.topProducts.front();
    std::int64_t days = 0;
    // Points without actual sales are left out, so the daily rate is an average over selling days
    // only.
    for (const ProjectionPoint& point : in_.projection.points)
      if (point.actual > 0) ++days;
    // Keeps the division below valid when no point has sales.
    if (days == 0) days = 1;
    // Thirty days at the daily rate plus 20 percent, rounded up to whole units: 10 units over 7
    // days give 51.43, so 52.
    const double need = std::ceil(static_cast<double>(first.quantity) / static_cast<double>(days) * 30.0 * 1.2);
    add(P::medium, "trending_up", l10n_.recBuySuggestionTitle(first.name),
        l10n_.recBuySuggestionBody(first.name, first.quantity, static_cast<std::int64_t>(need)));
  }

  void lowTicket() {
    if (in_.sales.salesCount <= 0) return;
    const double average = in_.sales.totalSales / static_cast<double>(in_.sales.salesCount);
    if (average < 5) add(P::low, "receipt", l10n_.recLowTicketTitle(), l10n_.recLowTicketBody(money(average)));
  }

  void loyalty() {
    const auto& best = in_.bestCustomers;
    if (best.empty()) return;
    add(P::low, "emoji_events", l10n_.recLoyaltyTitle(best.front().name),
        l10n_.recLoyaltyBody(best.front().purchaseCount, money(best.front().totalSpent), best.front().name));
    // Adds a second entry besides the loyalty one. With at least three customers listed, the first
    // and the last are different entries.
    if (best.size() >= 3 && best.back().purchaseCount <= 1)
      add(P::medium, "person_off", l10n_.recAtRiskTitle(), l10n_.recAtRiskBody(best.back().purchaseCount, best.back().name));
  }

  const RecommendationInputs& in_;
  const AppLocalizations& l10n_;
  std::vector<Recommendation> out_;
};

}  // namespace

// Relies on the enumerators being declared high, medium, low; reordering them would reorder the
// advice.
int priorityRank(RecommendationPriority priority) { return static_cast<int>(priority); }

// The entries are filled by position, so the order here must match the struct. The two prices are
// both doubles, and swapping them would still compile.
std::vector<LowStockItem> lowStockItems(const std::vector<Product>& products) {
  std::vector<LowStockItem> items;
  for (const Product& p : products)
    if (p.stock <= static_cast<double>(p.stockMin))
      items.push_back({p.id, p.name, p.code.value_or(""), p.unitaryPriceBuy, p.unitaryPriceSell, p.stock, p.stockMin});
  return items;
}

// All three tests count: minimum 20 with stock 61 qualifies, while minimum 10 with stock 45
// exceeds 30 but not 50. Without the first test, a product with no minimum would qualify on stock
// alone.
std::vector<OverstockItem> overstockItems(const std::vector<Product>& products) {
  std::vector<OverstockItem> items;
  for (const Product& p : products)
    if (p.stockMin > 0 && p.stock > 3.0 * static_cast<double>(p.stockMin) && p.stock > 50)
      items.push_back({p.id, p.name, p.code.value_or(""), p.unitaryPriceBuy, p.stock, p.stockMin});
  return items;
}

// A sale price equal to the purchase price counts too. A purchase price of 0 is skipped, as there
// is no cost to compare with.
std::vector<LossItem> lossItems(const std::vector<Product>& products) {
  std::vector<LossItem> items;
  for (const Product& p : products)
    if (p.unitaryPriceBuy > 0 && p.unitaryPriceSell <= p.unitaryPriceBuy)
      items.push_back({p.id, p.name, p.unitaryPriceBuy, p.unitaryPriceSell});
  return items;
}

std::vector<Recommendation> recommendationsFor(const RecommendationInputs& inputs, const AppLocalizations& l10n) {
  return Rules(inputs, l10n).run();
}

}  // namespace tarvex
