// SPDX-License-Identifier: MIT
#pragma once
// The charts of the report tabs. Each draws the latest value of its figure:
// a box of its own height with a spinner while it loads, its error text when
// it fails, its empty message when there is nothing to draw, else the chart.
#include <gtkmm/box.h>

#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "data/models/expense_category_total.h"
#include "data/models/inventory_valuation.h"
#include "data/models/payment_method_model.h"
#include "data/models/product_sales_ranking.h"
#include "data/models/profit_report.h"
#include "data/models/sales_period_totals.h"
#include "presentation/reports/report_view_model.h"

namespace tarvex {

class ProviderContainer;

/// Widget name "sales-trend-chart".
class ReportSalesTrendChart : public Gtk::Box {
 public:
  explicit ReportSalesTrendChart(const AsyncValue<std::vector<SalesDayTotal>>& trend);
};

/// Revenue, cost and profit by day with their legend. Widget name "profit-trend-chart".
class ProfitTrendChart : public Gtk::Box {
 public:
  explicit ProfitTrendChart(const AsyncValue<std::vector<ProfitDayTotal>>& trend);
};

/// The observed days and `horizonDays` projected ones, with the trend strip.
/// Widget name "projection-chart-<horizonDays>", its strip "projection-trend".
class ProjectionChart : public Gtk::Box {
 public:
  ProjectionChart(ProviderContainer& container, const AsyncValue<SalesProjection>& projection, int horizonDays,
                  std::string caption);
  const std::string& caption() const { return caption_; }

 private:
  std::string caption_;
};

/// Revenue against total and fixed cost, and whether revenue covers cost.
/// Widget names "break-even-chart", "break-even-status-above" or
/// "break-even-status-below", "break-even-status-text".
class BreakEvenChart : public Gtk::Box {
 public:
  explicit BreakEvenChart(const AsyncValue<std::vector<BreakEvenRow>>& rows);
};

/// Monday to Sunday as columns. Widget name "weekday-bar-chart".
class WeekdayBarChart : public Gtk::Box {
 public:
  explicit WeekdayBarChart(const AsyncValue<std::vector<SalesWeekdayTotal>>& rows);
};

/// The first ten products with rank badges. Widget names "top-products-chart",
/// each row "top-product-<rank>".
class TopProductsBarChart : public Gtk::Box {
 public:
  TopProductsBarChart(ProviderContainer& container, const AsyncValue<std::vector<TopProduct>>& rows);
};

/// Widget name "sales-by-turn-chart".
class SalesByTurnChart : public Gtk::Box {
 public:
  SalesByTurnChart(ProviderContainer& container, const AsyncValue<std::vector<SalesUserTotal>>& rows);
};

/// The sales of each payment method as slices. Widget name "payment-method-donut".
class PaymentMethodDonut : public Gtk::Box {
 public:
  PaymentMethodDonut(ProviderContainer& container, const AsyncValue<SalesReport>& sales,
                     const AsyncValue<std::vector<PaymentMethodModel>>& methods);
};

/// Products against ingredients and their total. Widget names
/// "inventory-donut", "inventory-donut-total".
class InventoryDonut : public Gtk::Box {
 public:
  InventoryDonut(ProviderContainer& container, const AsyncValue<InventoryValuation>& valuation);
};

/// Widget names "expenses-by-category-chart", "expenses-total".
class ExpensesByCategoryChart : public Gtk::Box {
 public:
  ExpensesByCategoryChart(ProviderContainer& container, const AsyncValue<std::vector<ExpenseCategoryTotal>>& rows);
};

}  // namespace tarvex
