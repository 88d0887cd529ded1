// SPDX-License-Identifier: MIT
#include "presentation/fixed_expenses/fixed_expense_form.h"

#include <algorithm>
#include <cstdio>

#include "core/l10n/app_localizations.h"
#include "core/utils/trim.h"
#include "data/models/fixed_expense_schedule.h"
#include "presentation/forms/number_input_rules.h"

namespace tarvex {
namespace {

// Holds a fixed expense as the form edits it, with numbers as typed text and the schedule as JSON,
// and turns it back into a row. The toggles read the current lists out of the JSON, change one and
// write the whole schedule again, so the text stays the single source of the selection. Unreadable
// JSON becomes no schedule here, which lets the getters fall back to defaults instead of throwing.
// row() does not validate and replaces unreadable numbers with 0 and 1, so errors() has to come
// back empty before its result is saved.
std::optional<ScheduleData> formSchedule(const std::string& text) {
  try {
    return scheduleFromJson(text);
  } catch (...) {
    return std::nullopt;
  }
}

// Sorting makes the stored list independent of the order of the picks: 3 added to {1, 5} gives {1,
// 3, 5}, and 3 again gives {1, 5}.
void toggleIn(std::vector<int>& list, int value) {
  const auto found = std::find(list.begin(), list.end(), value);
  if (found == list.end()) list.push_back(value);
  else list.erase(found);
  std::sort(list.begin(), list.end());
}

ScheduleData scheduleOf(FixedExpenseFrequency frequency, std::vector<int> selection, std::vector<int> annualDays) {
  switch (frequency) {
    case FixedExpenseFrequency::daily: return DailySchedule{std::move(selection)};
    case FixedExpenseFrequency::weekly: return WeeklySchedule{std::move(selection)};
    case FixedExpenseFrequency::monthly: return MonthlySchedule{std::move(selection)};
    case FixedExpenseFrequency::annual: return AnnualSchedule{std::move(selection), std::move(annualDays)};
  }
  return MonthlySchedule{std::move(selection)};
}

}  // namespace

FixedExpenseFormValues FixedExpenseFormValues::of(const FixedExpense& row) {
  char amount[64];
  std::snprintf(amount, sizeof amount, "%.2f", row.amount);
  return FixedExpenseFormValues{.category = row.category,
                                .description = row.description,
                                .amountText = amount,
                                .frequency = row.frequency,
                                .intervalText = std::to_string(row.frequencyInterval),
                                .scheduleData = row.scheduleData,
                                .endDate = row.endDate,
                                .active = row.active};
}

void FixedExpenseForm::setFrequency(FixedExpenseFrequency frequency) {
  // Picking the current frequency again must not discard the selection. A real change replaces the
  // schedule with the new frequency's default, as a list of hours means nothing as weekdays or
  // months.
  if (values_.frequency == frequency) return;
  values_.frequency = frequency;
  values_.scheduleData = defaultScheduleText(frequency);
}

std::vector<int> FixedExpenseForm::selection() const {
  const std::optional<ScheduleData> schedule = formSchedule(values_.scheduleData);
  // A schedule of another frequency counts as no selection, so hours are not taken for weekdays.
  if (!schedule || frequencyOfSchedule(*schedule) != values_.frequency) return {};
  return std::visit(
      [](const auto& s) -> std::vector<int> {
        using Case = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<Case, DailySchedule>) return s.hours;
        else if constexpr (std::is_same_v<Case, WeeklySchedule>) return s.daysOfWeek;
        else if constexpr (std::is_same_v<Case, MonthlySchedule>) return s.daysOfMonth;
        else return s.months;
      },
      *schedule);
}

std::vector<int> FixedExpenseForm::annualDays() const {
  const std::optional<ScheduleData> schedule = formSchedule(values_.scheduleData);
  if (schedule) {
    if (const auto* annual = std::get_if<AnnualSchedule>(&*schedule)) return annual->daysOfMonth;
  }
  // Used only without an annual schedule; an annual one with an empty list gives that empty list.
  return {1};
}

void FixedExpenseForm::toggle(int value) {
  std::vector<int> list = selection();
  toggleIn(list, value);
  // Both lists come from the text replaced here. With months {1} and days {15} in an annual
  // schedule, toggling 3 gives months {1, 3} and carries the days over; the other frequencies
  // ignore annualDays().
  values_.scheduleData = scheduleToJson(scheduleOf(values_.frequency, std::move(list), annualDays()));
}

void FixedExpenseForm::toggleAnnualDay(int day) {
  std::vector<int> days = annualDays();
  toggleIn(days, day);
  values_.scheduleData = scheduleToJson(AnnualSchedule{selection(), std::move(days)});
}

FixedExpenseFormErrors FixedExpenseForm::errors(const AppLocalizations& l10n) const {
  FixedExpenseFormErrors errors;
  if (trimWhiteSpace(values_.category).empty()) errors.category = std::string(l10n.sLaCategoriaEsObligatoria());
  if (trimWhiteSpace(values_.description).empty()) errors.description = std::string(l10n.sLaDescripcionEsObligatoria());
  const std::optional<double> amount = parseNumberInput(trimWhiteSpace(values_.amountText));
  // Empty text is tested first because it has its own message; text that does not parse or is
  // below 0.01, the smallest amount two decimals can show, gets validationPositive.
  if (trimWhiteSpace(values_.amountText).empty()) errors.amount = std::string(l10n.sElMontoEsObligatorio());
  else if (!amount || *amount < 0.01) errors.amount = std::string(l10n.validationPositive());
  const std::optional<double> interval = parseNumberInput(trimWhiteSpace(values_.intervalText));
  if (trimWhiteSpace(values_.intervalText).empty()) errors.interval = std::string(l10n.sElIntervaloEsObligatorio());
  else if (!interval || *interval < 1) errors.interval = std::string(l10n.validationPositive());
  const std::optional<ScheduleData> schedule = tryParseSchedule(values_.scheduleData);
  // A readable schedule of the wrong frequency is an error too, since row() stores the text and
  // the frequency side by side without comparing them.
  if (!schedule || frequencyOfSchedule(*schedule) != values_.frequency) {
    errors.schedule = std::string(values_.frequency == FixedExpenseFrequency::daily ? l10n.sSeleccionaAlMenosUnaHora()
                                                                                     : l10n.sSeleccionaAlMenosUno());
  }
  return errors;
}

FixedExpense FixedExpenseForm::row(const std::optional<FixedExpense>& existing, const std::string& signedInUserId,
                                   const std::string& newId, DateTime now) const {
  FixedExpense row;
  // An edit keeps the id, the owner, the creation time and the last generated date of the existing
  // row; the other fields come from the form.
  row.id = existing ? existing->id : newId;
  row.category = values_.category;
  row.description = trimWhiteSpace(values_.description);
  row.amount = parseNumberInput(trimWhiteSpace(values_.amountText)).value_or(0);
  row.userId = existing ? existing->userId : signedInUserId;
  row.frequency = values_.frequency;
  row.frequencyInterval = static_cast<std::int64_t>(parseNumberInput(trimWhiteSpace(values_.intervalText)).value_or(1));
  row.scheduleData = values_.scheduleData;
  row.lastGeneratedDate = existing ? existing->lastGeneratedDate : std::nullopt;
  row.endDate = values_.endDate;
  row.active = values_.active;
  row.createdAt = existing ? existing->createdAt : now;
  return row;
}

// Stops at the first character that does not fit instead of skipping it, which would join the
// digits on either side: "12.345" gives "12.34", "1.2.3" gives "1.2" and "1,234" gives "1".
std::string filterAmountText(const std::string& text) {
  std::string kept;
  bool point = false;
  int decimals = 0;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (point && decimals == 2) break;
      if (point) ++decimals;
      kept += c;
    } else if (c == '.' && !point) {
      point = true;
      kept += c;
    } else {
      break;
    }
  }
  return kept;
}

}  // namespace tarvex
