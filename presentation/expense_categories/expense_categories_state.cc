// SPDX-License-Identifier: MIT
#include "presentation/expense_categories/expense_categories_state.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/utils/text_normalizer.h"
#include "presentation/filters/search_text.h"
#include "presentation/icons/app_icons.h"
#include "presentation/icons/icon_codes.h"
#include "repositories/expense_categories/expense_category_repository_provider.h"

namespace tarvex {
namespace {

// Picks the icon and colour an expense category is shown with, searches and streams the
// categories, and sums up expenses for an overview. What a category stores itself wins; what it
// lacks comes from the first table row with a stem found in its name, or from a default pair. A
// row has room for three stems, and the slots it does not fill are empty views that the lookup
// must skip.
struct ExpenseCategoryStem {
  std::array<std::string_view, 3> stems;
  int iconCode;
  std::int64_t colour;
};

// In order: the first stem found decides.
constexpr ExpenseCategoryStem kExpenseCategoryStems[] = {
    {{"alquil"}, 0xF109, 0xFF1976D2},
    {{"servicio"}, 0xEEDD, 0xFFF9A825},
    {{"salari", "sueldo"}, 0xF266, 0xFF388E3C},
    {{"suministro", "insumo"}, 0xF134, 0xFFEF6C00},
    {{"mantenim"}, 0xEF06, 0xFF757575},
    {{"market", "publicidad"}, 0xEF27, 0xFF7B1FA2},
    {{"transport"}, 0xF18E, 0xFF3F51B5},
    {{"papeler", "office"}, 0xEFAE, 0xFF795548},
    {{"impuest", "tax"}, 0xF2EF, 0xFFD32F2F},
    {{"segur"}, 0xF379, 0xFF00897B},
    {{"software", "suscrip"}, 0xEF62, 0xFF0097A7},
    {{"equipo", "tecnolog", "hardware"}, 0xEFBB, 0xFF455A64},
    {{"capacit", "training"}, 0xF33C, 0xFF512DA8},
    {{"viaj", "viatic"}, 0xF086, 0xFF0288D1},
    {{"represent"}, 0xF06A4, 0xFFC2185B},
    {{"otro"}, 0xEF37, 0xFF9E9E9E},
};

}  // namespace

ExpenseCategoryLook expenseCategoryLookForName(const std::string& name) {
  // Lower-cased without accent folding: "Viáticos" holds no stem.
  const std::string lower = TextNormalizer::lowerCase(name);
  // Row order settles names that hold several stems: "Seguros de transporte" contains both
  // "transport" and "segur" and gets the transport look, whose row comes first.
  for (const ExpenseCategoryStem& row : kExpenseCategoryStems) {
    for (std::string_view stem : row.stems) {
      // An empty text is found in any string, so without the first check an unfilled slot of the
      // first row would match every name.
      if (!stem.empty() && lower.find(stem) != std::string::npos) return {row.iconCode, row.colour};
    }
  }
  return {IconCodes::sell, 0xFF1976D2};
}

ExpenseCategoryLook expenseCategoryLook(const ExpenseCategory& category) {
  const ExpenseCategoryLook byName = expenseCategoryLookForName(category.name);
  // Icon and colour fall back separately: a category named "Otros" that stores a colour but no
  // icon gets icon 0xEF37 with its own colour.
  return {category.iconCode ? AppIcons::byCodePoint(static_cast<int>(*category.iconCode)) : byName.iconCode,
          category.colorValue ? *category.colorValue : byName.colour};
}

// The name must match exactly, including case. One that matches no category in the list still gets
// a look from its stems.
ExpenseCategoryLook expenseCategoryLookOfName(const std::vector<ExpenseCategory>& categories, const std::string& name) {
  for (const ExpenseCategory& category : categories)
    if (category.name == name) return expenseCategoryLook(category);
  return expenseCategoryLookForName(name);
}

std::vector<ExpenseCategory> searchExpenseCategories(const std::vector<ExpenseCategory>& categories,
                                                     const std::string& query) {
  return namesMatching(categories, query);
}

const StreamProvider<std::vector<ExpenseCategory>> expenseCategoriesStreamProvider(
    [](Ref& ref) -> Stream<std::vector<ExpenseCategory>> {
      return ref.watch(expenseCategoryRepositoryProvider)->watchAll();
    },
    {.autoDispose = true, .name = "expenseCategoriesStreamProvider"});

ExpenseCategoriesSummary expenseCategoriesSummary(std::size_t categoryCount, const std::vector<Expense>& expenses) {
  ExpenseCategoriesSummary summary;
  summary.categories = static_cast<int>(categoryCount);
  std::vector<ExpenseNameTotal> totals;
  for (const Expense& expense : expenses) {
    ++summary.expenses;
    // Added for each expense, so the total also covers names that later drop out of the top three.
    summary.total += expense.amount;
    // Expenses are grouped by the exact category name they carry; the first one of a name opens
    // its entry with a count of 1.
    auto found = std::find_if(totals.begin(), totals.end(),
                              [&](const ExpenseNameTotal& t) { return t.name == expense.category; });
    if (found == totals.end()) {
      totals.push_back({expense.category, expense.amount, 1});
    } else {
      found->total += expense.amount;
      ++found->count;
    }
  }
  // The stable sort keeps equal totals in the order their names first appeared: A 50, B 80, C 50,
  // D 50 becomes B, A, C, D, and D is then cut.
  std::stable_sort(totals.begin(), totals.end(),
                   [](const ExpenseNameTotal& a, const ExpenseNameTotal& b) { return a.total > b.total; });
  // Cutting must follow the sort, or the first three names would stay instead of the largest. The
  // size check matters because resize would pad a shorter list with blank entries.
  if (totals.size() > 3) totals.resize(3);
  summary.top = std::move(totals);
  return summary;
}

}  // namespace tarvex
