// SPDX-License-Identifier: MIT
#pragma once
// The report cards and short lists, each drawn from its figure's latest
// value with its own loading and error look.
#include <vector>

#include "core/providers/async_value.h"
#include "data/models/customer_sales_report.h"
#include "data/models/product_sales_ranking.h"
#include "data/models/returns_summary.h"
#include "data/models/sales_growth.h"
#include "presentation/reports/report_view_model.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

Gtk::Widget* growthCard(const AsyncValue<SalesGrowth>& growth);
Gtk::Widget* concentrationCard(const AsyncValue<SalesConcentration>& concentration);
Gtk::Widget* customerStatsCard(const AsyncValue<CustomerStats>& stats);
Gtk::Widget* topCustomersList(const AsyncValue<std::vector<TopCustomer>>& customers);
/// Names: "returns-summary" (or "returns-none"), its total
/// "returns-summary-total", per reason i "returns-reason-i" with "-dot",
/// "-label", "-count" and "-total".
Gtk::Widget* returnsSummaryCard(ProviderContainer& container, const AsyncValue<ReturnsSummary>& returns);
Gtk::Widget* deadStockList(const AsyncValue<std::vector<DeadStockProduct>>& products);

}  // namespace tarvex
