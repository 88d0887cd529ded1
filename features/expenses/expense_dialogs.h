// SPDX-License-Identifier: MIT
#pragma once
// The expense screen's dialogs: adding or correcting an expense, its detail
// and the deletion with a reason.
//
// Widget names: "expense-dialog", "expense-category-field",
// "expense-category-new", "expense-description", "expense-amount",
// "expense-reason", "expense-cancel", "expense-save"; the detail
// "expense-detail", "expense-detail-delete", "expense-detail-edit"; the
// deletion those of showReasonedDeleteDialog.
#include <optional>

#include "data/tables/expenses.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Adds (no `existing`) or corrects an expense; returns at once. A refused
/// save (rights, reason, the server's answer) keeps the dialog open with
/// its input and shows the refusal.
void showExpenseDialog(Gtk::Widget& context, ProviderContainer& container, std::optional<Expense> existing = std::nullopt);
/// The expense as it was when opened; an administrator also gets delete and edit.
void showExpenseDetailDialog(Gtk::Widget& context, ProviderContainer& container, Expense expense);
/// The deletion's confirmation with the administrator's reason.
void confirmDeleteExpense(Gtk::Widget& context, ProviderContainer& container, Expense expense);

}  // namespace tarvex
