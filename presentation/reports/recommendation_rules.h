// SPDX-License-Identifier: MIT
#pragma once
// The fixed rules that turn the report figures of the period into advice.
#include <cstdint>
#include <string>
#include <vector>

#include "data/models/customer_sales_report.h"
#include "data/models/expense_category_total.h"
#include "data/models/product_sales_ranking.h"
#include "data/models/profit_report.h"
#include "data/models/returns_summary.h"
#include "data/models/sales_growth.h"
#include "data/models/sales_period_totals.h"
#include "presentation/reports/recommendation.h"
#include "presentation/reports/report_view_model.h"

namespace tarvex {

class AppLocalizations;
struct Product;

struct LowStockItem {
  std::string id{};
  std::string name{};
  std::string code{};
  double buyPrice = 0.0;
  double sellPrice = 0.0;
  double stock = 0.0;
  std::int64_t stockMin = 0;
  bool operator==(const LowStockItem&) const = default;
};

struct OverstockItem {
  std::string id{};
  std::string name{};
  std::string code{};
  double buyPrice = 0.0;
  double stock = 0.0;
  std::int64_t stockMin = 0;
  bool operator==(const OverstockItem&) const = default;
};

struct LossItem {
  std::string id{};
  std::string name{};
  double buyPrice = 0.0;
  double sellPrice = 0.0;
  bool operator==(const LossItem&) const = default;
};

/// Products at or below their minimum, in the given order, inactive ones too.
std::vector<LowStockItem> lowStockItems(const std::vector<Product>& products);
/// Products above three times a positive minimum and above 50 units.
std::vector<OverstockItem> overstockItems(const std::vector<Product>& products);
/// Products with a purchase price whose sale price does not exceed it.
std::vector<LossItem> lossItems(const std::vector<Product>& products);

/// Everything the rules judge.
struct RecommendationInputs {
  SalesGrowth growth{};
  SalesConcentration concentration{};
  std::vector<DeadStockProduct> deadStock{};
  ReturnsSummary returns{};
  std::vector<ExpenseCategoryTotal> expenses{};  ///< largest category first
  std::vector<SalesWeekdayTotal> weekdays{};
  std::vector<SalesUserTotal> sellers{};
  SalesProjection projection{};
  ProfitReport profit{};
  SalesReport sales{};
  std::vector<TopProduct> topProducts{};  ///< most units first
  std::vector<LowStockItem> lowStock{};
  std::vector<OverstockItem> overstock{};
  std::vector<LossItem> loss{};
  std::int64_t customers = 0;
  std::int64_t suppliers = 0;
  std::int64_t users = 0;
  std::vector<TopCustomer> bestCustomers{};  ///< largest spend first
  CustomerStats customerStats{};
};

/// The rules in their order, then the all-good advice when none fired,
/// sorted by priority (stable: equal priorities keep the rules' order).
std::vector<Recommendation> recommendationsFor(const RecommendationInputs& inputs, const AppLocalizations& l10n);

}  // namespace tarvex
