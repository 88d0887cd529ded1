// SPDX-License-Identifier: MIT
#pragma once
// The expense category elements the expense screens share: the avatar, the
// badge of a name as an expense stores it, the category form dialog and the
// searching picker.
//
// Widget names: the form "expense-category-form-name", "-cancel", "-save";
// the picker "expense-category-search", each result "expense-category-result-<name>".
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtkmm/box.h>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/tables/expense_categories.h"
#include "presentation/expense_categories/expense_categories_state.h"

namespace tarvex {

class ProviderContainer;

/// A circle with the look's icon at 20 in its colour, on the colour at 15 %.
Gtk::Widget* makeExpenseCategoryAvatar(const ExpenseCategoryLook& look);

/// @brief The chip of a category name as stored on an expense: the exact
/// name's category gives icon and colour, else the name's own look. Given no
/// list (still loading) it shows the name alone in muted colours.
class ExpenseCategoryBadge : public Gtk::Box {
 public:
  ExpenseCategoryBadge(const std::optional<std::vector<ExpenseCategory>>& categories, const std::string& name);
};

/// Opens the create (no `existing`) or edit dialog; returns at once. A saved
/// category's trimmed name goes to `onCreated`. A failed save keeps the
/// dialog open and shows the failure.
void showExpenseCategoryFormDialog(Gtk::Widget& context, ProviderContainer& container,
                                   std::optional<ExpenseCategory> existing = std::nullopt,
                                   std::function<void(std::string)> onCreated = {});

/// The round "new category" button named `name`: it opens the create dialog
/// over `context`, and a created category's name goes to `onCreated`.
Gtk::Widget* newExpenseCategoryButton(const std::string& name, Gtk::Widget& context, ProviderContainer& container,
                                      std::function<void(std::string)> onCreated);

/// The expense categories a screen of expenses follows: each new list goes to
/// `categories`, then `changed` is called.
Subscription watchExpenseCategories(ProviderContainer& container, AsyncValue<std::vector<ExpenseCategory>>& categories,
                                    std::function<void()> changed);

/// Opens "Seleccionar Categoría" with the search over the categories; the
/// chosen one goes to `onChosen` and the dialog closes.
void showExpenseCategoryPicker(Gtk::Widget& context, ProviderContainer& container,
                               std::function<void(const ExpenseCategory&)> onChosen);

}  // namespace tarvex
