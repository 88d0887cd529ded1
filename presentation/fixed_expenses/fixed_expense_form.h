// SPDX-License-Identifier: MIT
#pragma once
// The fixed-expense form without its widgets: the values as the fields hold
// them, the schedule editor's selection, the checks of a save and the row a
// save writes. Changing the frequency writes that frequency's default
// schedule; a schedule that does not read as a valid one cannot be saved.
#include <optional>
#include <string>
#include <vector>

#include "data/enums/fixed_expense_frequency.h"
#include "data/tables/fixed_expenses.h"
#include "data/types/date_time.h"

namespace tarvex {

class AppLocalizations;

struct FixedExpenseFormValues {
  std::string category;
  std::string description;
  std::string amountText = "0.00";
  FixedExpenseFrequency frequency = FixedExpenseFrequency::monthly;
  std::string intervalText = "1";
  std::string scheduleData = R"({"daysOfMonth":[1]})";
  std::optional<DateTime> endDate{};
  bool active = true;
  bool operator==(const FixedExpenseFormValues&) const = default;

  /// The values of a stored row (the amount with two decimals).
  static FixedExpenseFormValues of(const FixedExpense& row);
};

/// The messages a save shows, none where the field is fine.
struct FixedExpenseFormErrors {
  std::optional<std::string> category;
  std::optional<std::string> description;
  std::optional<std::string> amount;
  std::optional<std::string> interval;
  std::optional<std::string> schedule;
  bool any() const { return category || description || amount || interval || schedule; }
  bool operator==(const FixedExpenseFormErrors&) const = default;
};

/// @brief The form's values and its schedule editor, as a value the dialog keeps.
class FixedExpenseForm {
 public:
  explicit FixedExpenseForm(FixedExpenseFormValues initial = {}) : initial_(initial), values_(std::move(initial)) {}

  const FixedExpenseFormValues& values() const { return values_; }
  FixedExpenseFormValues& edit() { return values_; }
  /// Any value differs from the one the dialog opened with.
  bool dirty() const { return values_ != initial_; }
  /// After a save: the current values are the new start.
  void commit() { initial_ = values_; }

  /// Sets the frequency and, when it changes, that frequency's default schedule.
  void setFrequency(FixedExpenseFrequency frequency);

  /// The editor's list of the stored schedule for the form's frequency: the
  /// hours, weekdays, days of the month or months; empty when the text does
  /// not read as a schedule of that frequency.
  std::vector<int> selection() const;
  /// The annual editor's days of the month ([1] unless the text holds an annual schedule).
  std::vector<int> annualDays() const;
  /// Adds the value when absent, else removes it, keeps the list ascending
  /// and writes the schedule of the form's frequency.
  void toggle(int value);
  /// The annual editor's day chips: the same over the days, the months kept.
  void toggleAnnualDay(int day);

  FixedExpenseFormErrors errors(const AppLocalizations& l10n) const;

  /// The row a save writes: the edited row's id, user, creation time and last
  /// generated date (the repository keeps the stored date anyway), else a
  /// new id, the signed-in user and now. Call only without errors.
  FixedExpense row(const std::optional<FixedExpense>& existing, const std::string& signedInUserId,
                   const std::string& newId, DateTime now) const;

 private:
  FixedExpenseFormValues initial_;
  FixedExpenseFormValues values_;
};

/// The amount field's text kept to its longest beginning that reads as
/// digits, one point and at most two decimals ("12.345" → "12.34").
std::string filterAmountText(const std::string& text);

}  // namespace tarvex
