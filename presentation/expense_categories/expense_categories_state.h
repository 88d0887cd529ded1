// SPDX-License-Identifier: MIT
#pragma once
// The expense categories without their widgets: the look a name gives
// (icon and colour by keyword stems), a category's own look, the search, the
// categories' stream and the per-name totals of the categories screen.
// Expenses name their category by text, so a renamed or deleted category
// leaves its expenses with a name that gets the name-based look.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"

namespace tarvex {

/// A glyph of the icon font and an opaque ARGB colour.
struct ExpenseCategoryLook {
  int iconCode = 0;
  std::int64_t colour = 0;
  bool operator==(const ExpenseCategoryLook&) const = default;
};

/// The first keyword stem found in the lower-cased name (no accent folding)
/// decides; none: the sell glyph and 0xFF1976D2.
ExpenseCategoryLook expenseCategoryLookForName(const std::string& name);
/// The stored icon (through AppIcons::byCodePoint) and colour where given,
/// else the name-based ones.
ExpenseCategoryLook expenseCategoryLook(const ExpenseCategory& category);
/// The look of a name as stored on an expense: the first category of that
/// exact name gives its own, else the name's.
ExpenseCategoryLook expenseCategoryLookOfName(const std::vector<ExpenseCategory>& categories, const std::string& name);

/// The categories whose name contains the query, accents and case folded
/// (an empty query keeps every one), in the given order.
std::vector<ExpenseCategory> searchExpenseCategories(const std::vector<ExpenseCategory>& categories,
                                                     const std::string& query);

/// Every category by name, again on every change (the mode's repository).
extern const StreamProvider<std::vector<ExpenseCategory>> expenseCategoriesStreamProvider;

/// What the expenses under one category name add up to.
struct ExpenseNameTotal {
  std::string name;
  double total = 0;
  int count = 0;
  bool operator==(const ExpenseNameTotal&) const = default;
};
struct ExpenseCategoriesSummary {
  int categories = 0;
  int expenses = 0;
  double total = 0;
  /// The three names with the largest totals, largest first (equal totals:
  /// the name met first in the list first).
  std::vector<ExpenseNameTotal> top;
  bool operator==(const ExpenseCategoriesSummary&) const = default;
};
ExpenseCategoriesSummary expenseCategoriesSummary(std::size_t categoryCount, const std::vector<Expense>& expenses);

}  // namespace tarvex
