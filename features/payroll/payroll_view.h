// SPDX-License-Identifier: MIT
#pragma once
// The payroll tab of management: the overview of every employee with the
// latest run, the summary and the projection of coming payments, and above it
// the pages it opens (an employee's payroll, a new run, a run), each with a
// back button.
//
// Widget names: "payroll", "payroll-pages", "payroll-back", "payroll-page-title";
// the overview "payroll-overview", "payroll-create", "payroll-summary",
// "payroll-summary-<employees|runs|drafts|confirmed|paid>", "payroll-paid-total",
// "payroll-employee-<user id>", "payroll-open-<user id>", "payroll-projection-chart".
#include <gtkmm/box.h>

#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/users.h"
#include "features/payroll/payroll_widgets.h"

namespace Gtk {
class Label;
class Stack;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class ProviderContainer;

class PayrollView : public Gtk::Box, public PayrollPages {
 public:
  explicit PayrollView(ProviderContainer& container);
  ~PayrollView() override;

  void open(const std::string& title, Builder build) override;
  void replaceTop(const std::string& title, Builder build) override;
  void back() override;
  /// How many pages stand above the overview.
  std::size_t depth() const { return pages_.size() - 1; }

 private:
  void showTop();

  ProviderContainer& container_;
  Gtk::Stack* stack_ = nullptr;
  Gtk::Box* bar_ = nullptr;
  Gtk::Label* title_ = nullptr;
  std::vector<std::pair<std::string, Gtk::Widget*>> pages_;
};

/// The overview page alone (the tab's first page).
class PayrollOverviewPage : public Gtk::Box {
 public:
  explicit PayrollOverviewPage(ProviderContainer& container);
  ~PayrollOverviewPage() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render();
  void layOut(bool wide);

  ProviderContainer& container_;
  AsyncValue<std::vector<User>> users_ = AsyncValue<std::vector<User>>::loading();
  std::vector<PayrollRun> runs_;
  std::vector<PayrollItem> items_;
  std::vector<EmployeePayrollConfigData> configs_;
  AsyncContent* faces_ = nullptr;
  Gtk::Box* content_ = nullptr;
  Gtk::Box* cards_ = nullptr;
  Gtk::Box* summary_ = nullptr;
  std::optional<bool> wide_;
  SubscriptionBag watches_;
};

}  // namespace tarvex
