// SPDX-License-Identifier: MIT
#pragma once
// Today's figures, the sales history, today's best sellers and the stock
// alerts the dashboard shows. Nothing is rounded here.
#include <cstdint>
#include <map>
#include <string>

#include "data/types/date_time.h"

namespace tarvex {

struct SalesSummary;

struct DashboardKpis {
  double totalSales = 0.0;  ///< net of returned totals
  std::int64_t salesCount = 0;
  std::map<std::string, double> byMethod{};  ///< payment method id to gross sale totals
  bool operator==(const DashboardKpis&) const = default;

  static DashboardKpis fromSummary(const SalesSummary& summary);
};

struct SalesByDay {
  DateTime date{};  ///< local midnight
  double total = 0.0;
  std::int64_t count = 0;
  bool operator==(const SalesByDay&) const = default;
};

struct TopProductItem {
  std::string productId{};  ///< empty for the lines of a deleted product
  std::string name{};
  std::string code{};
  std::int64_t quantity = 0;
  double revenue = 0.0;
  bool operator==(const TopProductItem&) const = default;
};

/// A product or ingredient at or below its minimum stock.
struct StockAlert {
  std::string id{};
  std::string name{};
  std::string code{};
  double currentStock = 0.0;
  double minStock = 0.0;
  bool isIngredient = false;
  bool operator==(const StockAlert&) const = default;
};

}  // namespace tarvex
