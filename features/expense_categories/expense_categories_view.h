// SPDX-License-Identifier: MIT
#pragma once
// The expense categories tab of management: every category with its icon and
// colour (edit, delete), what the expenses booked under each name add up to,
// and the "New category" button.
//
// Widget names: "expense-categories", "expense-categories-list",
// "expense-category-<id>", "expense-category-edit-<id>",
// "expense-category-delete-<id>", "expense-categories-summary",
// "expense-categories-summary-count", "-expenses", "-total",
// "expense-categories-top-<n>", "expense_categories_create".
#include <gtkmm/box.h>

#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"

namespace Gtk {
class ScrolledWindow;
}

namespace tarvex {

class AsyncContent;
class ProviderContainer;

class ExpenseCategoriesView : public Gtk::Box {
 public:
  explicit ExpenseCategoriesView(ProviderContainer& container);
  ~ExpenseCategoriesView() override;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void render();
  void renderSummary();
  Gtk::Widget* makeCard(const ExpenseCategory& category);
  void confirmDelete(const ExpenseCategory& category);
  void layOut(bool wide);

  ProviderContainer& container_;
  AsyncValue<std::vector<ExpenseCategory>> categories_;
  /// The last expenses that arrived: a failing stream keeps the summary on them.
  std::vector<Expense> expenses_;
  AsyncContent* states_ = nullptr;
  Gtk::Box* content_ = nullptr;
  Gtk::Box* list_ = nullptr;
  Gtk::Box* summary_ = nullptr;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::ScrolledWindow* listScroller_ = nullptr;
  Gtk::ScrolledWindow* summaryScroller_ = nullptr;
  std::optional<bool> wide_;
  int laidOutHeight_ = 0;
  SubscriptionBag subscriptions_;
  AsyncScope scope_;
};

}  // namespace tarvex
