// SPDX-License-Identifier: MIT
#pragma once
// The dialog that creates or edits a fixed expense: category, description,
// amount, frequency with interval, the schedule editor (chips of hours,
// weekdays, days of the month or months with their days), end date and the
// active switch, each with its information icon.
//
// Widget names: "fixed-expense-form", "fixed-expense-category-field",
// "fixed-expense-category-info",
// "fixed-expense-category-new", "fixed-expense-category-error",
// "fixed-expense-description", "fixed-expense-amount" with its
// "fixed-expense-currency", "fixed-expense-amount-error", "fixed-expense-frequency",
// "fixed-expense-interval", "fixed-expense-interval-error",
// "fixed-expense-schedule" with "schedule-chip-<value>",
// "schedule-day-chip-<day>" (annual), "schedule-hour-<h>-remove",
// "schedule-add-hour", "schedule-hint", "schedule-info"; the time picker
// "schedule-hour-spin", "schedule-hour-accept"; "fixed-expense-end-date",
// "fixed-expense-active",
// "fixed-expense-cancel", "fixed-expense-save".
#include <optional>

#include "data/tables/fixed_expenses.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Create mode without `existing`; returns at once. A failed save (a refusal
/// of rights, the server's answer) keeps the dialog open with its values.
void showFixedExpenseFormDialog(Gtk::Widget& context, ProviderContainer& container,
                                std::optional<FixedExpense> existing = std::nullopt);

}  // namespace tarvex
