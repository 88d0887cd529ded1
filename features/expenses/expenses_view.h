// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"
#include "data/tables/users.h"
#include "features/common/table/record_table_frame.h"
#include "features/common/table/table_fwd.h"

namespace tarvex {

class ProviderContainer;

/// @brief The management hub's expenses: the filter bar, the four figures
/// and the expenses newest first in a sortable table that exports as
/// "gastos", the new-expense button and, on each row, its detail and, for an
/// administrator, its correction and deletion.
///
/// Widget names: "expenses", "expenses-content" (faces "-loading", "-error",
/// "-empty"), "expenses-kpis" with "expenses-kpi-total", "-count",
/// "-average", "-top", "expenses-table", "expenses_create", and the filter
/// bar's ("expenses-…", the lists "expenses-category" and "expenses-user").
class ExpensesView : public Gtk::Box {
 public:
  explicit ExpensesView(ProviderContainer& container);
  ~ExpensesView() override;

  SortableDataTable<Expense>* table() const { return frame_ ? frame_->table() : nullptr; }

 private:
  void render();
  void renderChoices();
  void showFilter();
  void openActions(const Expense& expense, bool sheet);
  bool administrator() const;

  ProviderContainer& container_;
  AsyncValue<std::vector<Expense>> expenses_;
  std::optional<std::vector<User>> users_;
  bool usersFailed_ = false;
  AsyncValue<std::vector<ExpenseCategory>> categories_;
  RecordFilterBar* filters_ = nullptr;
  Gtk::Box* kpis_ = nullptr;
  std::unique_ptr<RecordTableFrame<Expense>> frame_;
  std::string exportDescription_;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
