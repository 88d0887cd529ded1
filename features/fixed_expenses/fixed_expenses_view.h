// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/expense_categories.h"
#include "data/tables/fixed_expenses.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/table/table_fwd.h"

namespace tarvex {

class ProviderContainer;

/// @brief The management hub's fixed expenses: the filter toggle (search,
/// category, status), the four figures and the fixed expenses in a sortable
/// table that exports as "gastos_fijos", the new-fixed-expense button and, on
/// each row, the form, and for an administrator the pause switch and the
/// deletion with a reason.
///
/// Widget names: "fixed-expenses", "fixed-expenses-content" (faces
/// "-loading", "-error", "-empty"), "fixed-expenses-kpis" with
/// "fixed-expenses-kpi-total", "-count", "-average", "-active",
/// "fixed-expenses-table", "fixed_expenses_create", the filter bar's
/// ("fixed-expenses-…", the lists "fixed-expenses-category" and
/// "fixed-expenses-status").
class FixedExpensesView : public Gtk::Box {
 public:
  explicit FixedExpensesView(ProviderContainer& container);
  ~FixedExpensesView() override;

  SortableDataTable<FixedExpense>* table() const { return frame_ ? frame_->table() : nullptr; }

 private:
  void render();
  void renderChoices();
  void showFilter();
  void openActions(const FixedExpense& fixedExpense, bool sheet);
  void confirmDelete(const FixedExpense& fixedExpense);
  bool administrator() const;

  ProviderContainer& container_;
  AsyncValue<std::vector<FixedExpense>> fixedExpenses_;
  AsyncValue<std::vector<ExpenseCategory>> categories_;
  RecordFilterBar* filters_ = nullptr;
  Gtk::Box* kpis_ = nullptr;
  std::unique_ptr<RecordTableFrame<FixedExpense>> frame_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
