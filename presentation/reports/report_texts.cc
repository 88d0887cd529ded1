// SPDX-License-Identifier: MIT
#include "presentation/reports/report_texts.h"

#include "presentation/formatting/currency_formatter.h"

namespace tarvex {

// Derives the averages, margins and signed texts of the reports, leaving the digits to
// CurrencyFormatter.
std::string reportMoney(double amount) { return "$" + CurrencyFormatter::formatPrice(amount); }

std::string reportPercent(double value) { return CurrencyFormatter::formatPercent(value) + "%"; }

// Only the plus is added here; a negative figure brings its own minus.
std::string growthText(double growthPct) { return (growthPct >= 0 ? "+" : "") + reportPercent(growthPct); }

double averageTicket(const SalesReport& sales) {
  return sales.salesCount < 1 ? 0.0 : sales.totalSales / static_cast<double>(sales.salesCount);
}

// The test avoids a division by 0; a profit of 50 on 200 gives 25.
double profitMargin(const ProfitReport& profit) {
  return profit.revenue == 0 ? 0.0 : profit.profit / profit.revenue * 100.0;
}

}  // namespace tarvex
