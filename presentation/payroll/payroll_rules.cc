// SPDX-License-Identifier: MIT
#include "presentation/payroll/payroll_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "core/l10n/app_localizations.h"
#include "core/utils/trim.h"
#include "core/utils/uuid.h"
#include "core/values/format_real.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/formatting/currency_formatter.h"

namespace tarvex {
namespace {

// Holds the payroll calculations and texts, with no storage access: data comes in as arguments and
// results go out by value. Settings, turns and sales become suggested lines; runs and lines become
// totals, employee cards, histories and projected payments. Totals are summed from the lines each
// time, because a total is not read from the run. Times are handled in microseconds, and a day in
// the cadence and projection sums is a fixed 24 hours of this length.
constexpr std::int64_t kPayrollDayMicros = 86'400'000'000;

std::string payrollDayMonth(DateTime moment) {
  // The day and month are those of the device's local time zone. tm_mon counts from 0, hence the +
  // 1: 5 March gives "05/03".
  const std::time_t seconds = static_cast<std::time_t>(moment.secondsSinceEpoch());
  std::tm parts{};
  localtime_r(&seconds, &parts);
  // Room for any two ints, so the compiler can see nothing is cut.
  char text[24];
  std::snprintf(text, sizeof text, "%02d/%02d", parts.tm_mday, parts.tm_mon + 1);
  return text;
}

// Absent, zero and negative settings all mean that the component is not used. The value is read
// only after its presence is tested.
bool positiveComponent(const std::optional<double>& value) { return value && *value > 0; }

}  // namespace

std::string payPeriodLabel(PayPeriod period, const AppLocalizations& l10n) {
  switch (period) {
    case PayPeriod::weekly: return std::string(l10n.sSemanal());
    case PayPeriod::biweekly: return std::string(l10n.sQuincenal());
    case PayPeriod::monthly: return std::string(l10n.sMensual());
    case PayPeriod::custom: return std::string(l10n.sPersonalizado());
  }
  // Reached only by a value outside the enumerators. With no default case in the switch, a
  // compiler can warn when a new enumerator lacks a label.
  return std::string(l10n.sMensual());
}

std::string payrollConceptLabel(PayrollConcept concept_, const AppLocalizations& l10n) {
  switch (concept_) {
    case PayrollConcept::fixedSalary: return std::string(l10n.sSalarioFijo());
    case PayrollConcept::commission: return std::string(l10n.sComision());
    case PayrollConcept::hours: return std::string(l10n.sHoras());
    case PayrollConcept::bonus: return std::string(l10n.sBono());
    case PayrollConcept::advance: return std::string(l10n.sAnticipo());
    case PayrollConcept::deduction: return std::string(l10n.sDeduccion());
    case PayrollConcept::manual: return std::string(l10n.sLineaManual());
  }
  return std::string(l10n.sLineaManual());
}

std::string payrollStatusLabel(std::optional<PayrollStatus> status, const AppLocalizations& l10n) {
  // No status at all means no run has been prepared, which is different from a draft.
  if (!status) return std::string(l10n.sSinPreparar());
  switch (*status) {
    case PayrollStatus::draft: return std::string(l10n.sBorrador());
    case PayrollStatus::confirmed: return std::string(l10n.sConfirmado());
    case PayrollStatus::paid: return std::string(l10n.sPagado());
  }
  return std::string(l10n.sBorrador());
}

std::string payrollMoneyText(double amount) { return "$" + CurrencyFormatter::formatPrice(amount); }

int payrollCadenceDays(std::optional<PayPeriod> period, std::optional<std::int64_t> customDays) {
  if (!period) return 30;
  switch (*period) {
    case PayPeriod::weekly: return 7;
    case PayPeriod::biweekly: return 15;
    case PayPeriod::monthly: return 30;
    // A custom cadence needs at least 1 day: 10 gives 10, while 0, a negative or an absent count
    // falls back to 30. The result is therefore positive, which the projection steps in
    // payrollOverview rely on to move forward.
    case PayPeriod::custom: return customDays && *customDays >= 1 ? static_cast<int>(*customDays) : 30;
  }
  return 30;
}

PayrollPeriod defaultPayrollPeriod(std::optional<PayPeriod> period, std::optional<std::int64_t> customDays,
                                   DateTime now) {
  const std::int64_t days = payrollCadenceDays(period, customDays);
  // Weekly goes back 7 * 86'400'000'000 microseconds from now. These are fixed 24-hour days, so
  // the local hour of the start can differ from now's across a daylight-saving change. The start
  // keeps now's UTC flag.
  return {DateTime::fromMicroseconds(now.microsecondsSinceEpoch() - days * kPayrollDayMicros, now.isUtc()), now};
}

// The picked side always wins, and the other side follows when the period would turn around. With
// a period from the 1st to the 15th, picking the 20th as start gives the 20th from its beginning
// to its end, a full day rather than an empty span.
PayrollPeriod pickPayrollPeriodDay(PayrollPeriod period, CalendarDay day, bool start) {
  if (start) {
    period.start = startOfCalendarDay(day);
    if (period.end < period.start) period.end = endOfCalendarDay(day);
  } else {
    period.end = endOfCalendarDay(day);
    if (period.end < period.start) period.start = startOfCalendarDay(day);
  }
  return period;
}

std::vector<PayrollSuggestedLine> computePayrollSuggestions(const std::optional<EmployeePayrollConfigData>& config,
                                                            DateTime periodStart, DateTime periodEnd,
                                                            const std::vector<WorkingTurn>& turns, double salesTotal) {
  std::vector<PayrollSuggestedLine> lines;
  // No settings, or inactive ones, suggest nothing. Otherwise the three components are independent
  // and can all appear, in the order fixed, hours, commission.
  if (!config || !config->active) return lines;
  if (positiveComponent(config->fixedAmount)) {
    lines.push_back({PayrollConcept::fixedSalary, *config->fixedAmount, "Monto fijo del período"});
  }
  if (positiveComponent(config->hourlyRate)) {
    double hours = 0;
    for (const WorkingTurn& turn : turns) {
      // Turns without an end are skipped, as are those wholly before or after the period; touching
      // a boundary is enough to count. A turn that overlaps the period counts with its full
      // length.
      if (!turn.endTime || *turn.endTime < periodStart || turn.startTime > periodEnd) continue;
      // Integer division drops the seconds of each turn before summing: 7 h 59 min 59 s is 479
      // minutes. Turns of 480 and 90 minutes add up to 9.5 hours.
      const std::int64_t minutes =
          (turn.endTime->microsecondsSinceEpoch() - turn.startTime.microsecondsSinceEpoch()) / 60'000'000;
      hours += static_cast<double>(minutes) / 60.0;
    }
    if (hours > 0) {
      // Only the text is rounded to two decimals; the amount uses the unrounded hours.
      lines.push_back({PayrollConcept::hours, *config->hourlyRate * hours, formatFixed(hours, 2) + " h trabajadas"});
    }
  }
  if (positiveComponent(config->commissionPercent)) {
    // 5 percent of sales of 2000 gives 100. Zero or negative sales give no line.
    const double amount = *config->commissionPercent / 100.0 * salesTotal;
    if (amount > 0) {
      lines.push_back({PayrollConcept::commission, amount,
                       formatReal(*config->commissionPercent) + "% de " + formatFixed(salesTotal, 2) + " en ventas"});
    }
  }
  return lines;
}

std::map<std::string, double> payrollRunTotals(const std::vector<PayrollItem>& items) {
  std::map<std::string, double> totals;
  // A new key starts at 0, so lines of one run add up. A run without lines gets no key, which
  // payrollOverview uses to tell it from a run whose lines sum to 0.
  for (const PayrollItem& item : items) totals[item.runId] += item.amount;
  return totals;
}

double payrollLinesTotal(const std::vector<PayrollItem>& items) {
  double total = 0;
  for (const PayrollItem& item : items) total += item.amount;
  return total;
}

bool hasOpenPayrollRun(const std::vector<PayrollRun>& runs, const std::string& userId) {
  return std::any_of(runs.begin(), runs.end(), [&](const PayrollRun& run) {
    // Draft and confirmed both count as open; a paid run does not.
    return run.userId == userId && (run.status == PayrollStatus::draft || run.status == PayrollStatus::confirmed);
  });
}

// Works in three passes: counts and the paid total over the runs, paid amounts by concept over the
// lines, then a card and possible projections for each user. Runs and lines count in the overall
// figures even when their user is not in the list, while cards and projections follow the users
// given.
PayrollOverview payrollOverview(const std::vector<User>& users, const std::vector<PayrollRun>& runs,
                                const std::vector<PayrollItem>& items,
                                const std::vector<EmployeePayrollConfigData>& configs, DateTime now) {
  const std::map<std::string, double> totals = payrollRunTotals(items);
  auto totalOf = [&](const std::string& runId) {
    auto found = totals.find(runId);
    return found == totals.end() ? 0.0 : found->second;
  };
  PayrollOverview overview;
  overview.employees = static_cast<int>(users.size());
  overview.runs = static_cast<int>(runs.size());
  for (const PayrollRun& run : runs) {
    if (run.status == PayrollStatus::draft) ++overview.drafts;
    if (run.status == PayrollStatus::confirmed) ++overview.confirmed;
    if (run.status == PayrollStatus::paid) {
      ++overview.paid;
      overview.paidTotal += totalOf(run.id);
    }
  }
  std::map<std::string, PayrollStatus> statusById;
  for (const PayrollRun& run : runs) statusById[run.id] = run.status;
  for (const PayrollItem& item : items) {
    auto status = statusById.find(item.runId);
    // A line counts only when its run is present and paid; lines of drafts, confirmed runs or
    // unknown runs are left out.
    if (status == statusById.end() || status->second != PayrollStatus::paid) continue;
    auto entry = std::find_if(overview.paidByConcept.begin(), overview.paidByConcept.end(),
                              [&](const PayrollConceptTotal& t) { return t.concept_ == item.concept_; });
    if (entry == overview.paidByConcept.end()) {
      // Concepts appear in the order their first paid line is met, not in enum order.
      overview.paidByConcept.push_back({item.concept_, item.amount});
    } else {
      entry->amount += item.amount;
    }
  }
  for (const User& user : users) {
    std::vector<const PayrollRun*> own;
    for (const PayrollRun& run : runs) {
      if (run.userId == user.id) own.push_back(&run);
    }
    PayrollEmployeeCard card{user, std::nullopt, static_cast<int>(own.size()), 0};
    const PayrollRun* latestByStart = nullptr;
    const PayrollRun* latestByEnd = nullptr;
    for (const PayrollRun* run : own) {
      // The run shown on the card is the one that starts last, while projections continue from the
      // one that ends last; these can differ. On a tie the earlier run in the input stays.
      if (!latestByStart || run->periodStart > latestByStart->periodStart) latestByStart = run;
      if (!latestByEnd || run->periodEnd > latestByEnd->periodEnd) latestByEnd = run;
      if (run->status == PayrollStatus::paid) card.paidTotal += totalOf(run->id);
    }
    if (latestByStart) card.latestRun = *latestByStart;
    overview.cards.push_back(std::move(card));

    auto config = std::find_if(configs.begin(), configs.end(),
                               [&](const EmployeePayrollConfigData& c) { return c.userId == user.id; });
    // The card has already been added, so an employee without active settings is still listed and
    // only the projection is skipped.
    if (config == configs.end() || !config->active) continue;
    const std::int64_t cadence = payrollCadenceDays(config->payPeriod, config->customDays);
    // Having lines is what matters here, not the sum. A last run with no lines falls back to the
    // fixed amount; one whose lines sum to 0 keeps 0 and so projects nothing.
    const bool lastHasItems = latestByEnd && totals.contains(latestByEnd->id);
    const double amount = lastHasItems ? totalOf(latestByEnd->id) : config->fixedAmount.value_or(0);
    if (!(amount > 0)) continue;
    // Without a run the dates count from now, so a 30-day cadence projects 30, 60 and 90 days
    // ahead.
    std::int64_t base = latestByEnd ? latestByEnd->periodEnd.microsecondsSinceEpoch() : now.microsecondsSinceEpoch();
    for (int step = 0; step < 3; ++step) {
      base += cadence * kPayrollDayMicros;
      // Three steps are tried and past ones dropped. If the last period ended 40 days ago with a
      // 30-day cadence, the steps fall 10 days ago, in 20 days and in 50 days, and two are kept. A
      // last period more than three cadences old yields none.
      if (base >= now.microsecondsSinceEpoch()) {
        overview.projections.push_back({user.id, user.name, DateTime::fromMicroseconds(base), amount});
      }
    }
  }
  // Projections were collected by employee; sorting puts them in date order across employees, and
  // equal dates keep the order of the users.
  std::stable_sort(overview.projections.begin(), overview.projections.end(),
                   [](const PayrollProjection& a, const PayrollProjection& b) { return a.date < b.date; });
  return overview;
}

std::vector<PayrollProjectionWeek> payrollProjectionWeeks(const std::vector<PayrollProjection>& projections,
                                                          DateTime now) {
  std::vector<PayrollProjectionWeek> weeks;
  for (const PayrollProjection& projection : projections) {
    const std::int64_t days = (projection.date.microsecondsSinceEpoch() - now.microsecondsSinceEpoch()) / kPayrollDayMicros;
    // Weeks are 7-day blocks counted from now, not calendar weeks: 6 whole days is block 0 and 7
    // is block 1. A date before now gives a negative quotient or 0, which the lower bound keeps in
    // block 0 before the conversion to an unsigned index.
    const std::size_t week = static_cast<std::size_t>(std::max<std::int64_t>(0, days / 7));
    // Growing up to the index keeps gaps as entries: projections in blocks 0 and 2 alone leave
    // block 1 without a label.
    if (weeks.size() <= week) weeks.resize(week + 1);
    weeks[week].amount += projection.amount;
    // The first projection met names the block, which is its earliest date when the input is
    // sorted as payrollOverview leaves it.
    if (!weeks[week].label) weeks[week].label = payrollDayMonth(projection.date);
  }
  return weeks;
}

bool payrollRunInRange(const PayrollRun& run, DateTime start, DateTime end) {
  const CalendarDay day = calendarDayOf(run.periodStart);
  // Both ends are inclusive and compared by calendar day, so the time of day is ignored. Only the
  // period's start decides: a run that starts before the range is out even if it ends inside it.
  return !(day < calendarDayOf(start)) && !(calendarDayOf(end) < day);
}

PayrollEmployeeHistory payrollEmployeeHistory(const std::string& userId, const std::vector<PayrollRun>& runs,
                                              const std::vector<PayrollItem>& items, DateTime start, DateTime end) {
  const std::map<std::string, double> totals = payrollRunTotals(items);
  PayrollEmployeeHistory history;
  for (const PayrollRun& run : runs) {
    if (run.userId == userId) history.runs.push_back(run);
  }
  // Sorted before the loop below so that the runs in range come out latest first too; equal starts
  // keep their input order.
  std::stable_sort(history.runs.begin(), history.runs.end(),
                   [](const PayrollRun& a, const PayrollRun& b) { return a.periodStart > b.periodStart; });
  for (const PayrollRun& run : history.runs) {
    const auto found = totals.find(run.id);
    const double total = found == totals.end() ? 0 : found->second;
    const bool inRange = payrollRunInRange(run, start, end);
    if (inRange) history.inRange.push_back(run);
    if (run.status == PayrollStatus::paid) {
      history.paidInAll += total;
      if (inRange) history.paidInRange += total;
    }
    // Looks at all the employee's runs, not just those in range, so an open run outside the range
    // is still reported.
    if (run.status != PayrollStatus::paid) history.openRun = true;
  }
  return history;
}

std::string payrollNumberText(double value) { return formatReal(value); }

std::string payrollRunShortId(const std::string& runId) { return shortIdText(runId); }

// Accepts digits with at most one point, so unfinished typing such as "" or "12." passes. It does
// not prove that there is a number: "" and "." pass here and give no value in parsePayrollAmount.
bool isPayrollAmountInput(const std::string& text) {
  bool point = false;
  for (char c : text) {
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

std::optional<double> parsePayrollAmount(const std::string& text) {
  std::string cleaned = trimWhiteSpace(text);
  if (cleaned.empty()) return std::nullopt;
  // A comma is read as the decimal point, not as a thousands separator: "1,5" is 1.5, while
  // "1.234,5" becomes "1.234.5" and is refused because text remains after the number.
  std::replace(cleaned.begin(), cleaned.end(), ',', '.');
  double value = 0;
  const char* begin = cleaned.data();
  const char* end = begin + cleaned.size();
  // std::from_chars does not accept a leading plus sign, so it is stepped over first.
  if (*begin == '+') ++begin;
  auto [ptr, error] = std::from_chars(begin, end, value);
  // The whole text must be used up, so "12 kg" is refused. from_chars also reads "inf" and "nan",
  // which the finite test rejects. Zero and negative numbers do pass; the callers check the sign.
  if (error != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace tarvex
