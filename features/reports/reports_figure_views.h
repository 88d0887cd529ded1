// SPDX-License-Identifier: MIT
#pragma once
// The four figure tabs of the reports: summary, sales, finance, inventory.
// Each shows the shared period's filter bar and arranges its figures.
#include <memory>
#include <vector>

#include "data/models/customer_sales_report.h"
#include "data/models/expense_category_total.h"
#include "data/models/inventory_valuation.h"
#include "data/models/payment_method_model.h"
#include "data/models/product_sales_ranking.h"
#include "data/models/profit_report.h"
#include "data/models/returns_summary.h"
#include "data/models/sales_growth.h"
#include "data/models/sales_period_totals.h"
#include "features/reports/report_figure_tab.h"
#include "presentation/reports/report_view_model.h"

namespace tarvex {

// Declares the four figure tabs, each a ReportFigureTab that keeps its figures in AsyncValue
// members and fills a column from them in render(). The stock table is only forward declared,
// which shapes how the inventory tab declares its destructor.
class InventoryStockTable;

class ReportsSummaryView : public ReportFigureTab {
 public:
  explicit ReportsSummaryView(ProviderContainer& container);

 private:
  void render(Gtk::Box& column) override;
  AsyncValue<SalesReport> sales_;
  AsyncValue<ProfitReport> profit_;
  AsyncValue<InventoryValuation> inventory_;
  AsyncValue<SalesGrowth> growth_;
};

class ReportsSalesView : public ReportFigureTab {
 public:
  explicit ReportsSalesView(ProviderContainer& container);

 private:
  void render(Gtk::Box& column) override;
  // The one figure render() waits for; the others go to their charts and cards in whatever state
  // they are in.
  AsyncValue<SalesReport> sales_;
  AsyncValue<std::vector<SalesDayTotal>> trend_;
  AsyncValue<SalesProjection> projection_;
  AsyncValue<std::vector<TopProduct>> topProducts_;
  AsyncValue<std::vector<TopCustomer>> topCustomers_;
  AsyncValue<CustomerStats> customerStats_;
  AsyncValue<std::vector<SalesWeekdayTotal>> weekdays_;
  AsyncValue<std::vector<SalesUserTotal>> sellers_;
  AsyncValue<SalesConcentration> concentration_;
  // Supplies labels and icons for the payment tiles, whose amounts come from `sales_`.
  AsyncValue<std::vector<PaymentMethodModel>> paymentMethods_;
};

class ReportsFinanceView : public ReportFigureTab {
 public:
  explicit ReportsFinanceView(ProviderContainer& container);

 private:
  void render(Gtk::Box& column) override;
  // Gates the whole tab, as `sales_` does in the sales tab.
  AsyncValue<ProfitReport> profit_;
  AsyncValue<std::vector<ProfitDayTotal>> profitTrend_;
  AsyncValue<std::vector<BreakEvenRow>> breakEven_;
  AsyncValue<std::vector<ExpenseCategoryTotal>> expenses_;
  AsyncValue<ReturnsSummary> returns_;
};

class ReportsInventoryView : public ReportFigureTab {
 public:
  explicit ReportsInventoryView(ProviderContainer& container);
  // Defined in the source file because deleting through the unique_ptr needs the complete
  // InventoryStockTable type, which is unknown here.
  ~ReportsInventoryView() override;

 private:
  void render(Gtk::Box& column) override;
  AsyncValue<InventoryValuation> inventory_;
  AsyncValue<std::vector<DeadStockProduct>> deadStock_;
  // Owned by the tab and not by the column it is packed in, so it outlives each redraw. Null until
  // the first render() that finds the valuation ready.
  std::unique_ptr<InventoryStockTable> stockTable_;
};

}  // namespace tarvex
