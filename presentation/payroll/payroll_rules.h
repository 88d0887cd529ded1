// SPDX-License-Identifier: MIT
#pragma once
// The payroll rules that need no screen: the default period of a new run,
// the suggested lines of an employee and period, run totals, the figures of
// the overview and of an employee's page, and the labels and money text the
// payroll screens share. Amounts are never rounded here; only their text is.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/enums/pay_period.h"
#include "data/enums/payroll_concept.h"
#include "data/enums/payroll_status.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "data/types/date_time.h"
#include "presentation/filters/report_date_range.h"

namespace tarvex {

class AppLocalizations;

std::string payPeriodLabel(PayPeriod period, const AppLocalizations& l10n);
std::string payrollConceptLabel(PayrollConcept concept_, const AppLocalizations& l10n);
/// No status (an employee without runs) reads sSinPreparar.
std::string payrollStatusLabel(std::optional<PayrollStatus> status, const AppLocalizations& l10n);

/// "$" and the amount grouped with two decimals: 1234.5 gives "$1,234.50".
std::string payrollMoneyText(double amount);

/// Days between two payments: weekly 7, biweekly 15, monthly 30, custom the
/// custom days when at least 1; 30 otherwise and without a period.
int payrollCadenceDays(std::optional<PayPeriod> period, std::optional<std::int64_t> customDays);

/// A run's period; both ends belong to it.
struct PayrollPeriod {
  DateTime start;
  DateTime end;
  bool operator==(const PayrollPeriod&) const = default;
};

/// Ends at `now` and starts cadence × 24 exact hours earlier.
PayrollPeriod defaultPayrollPeriod(std::optional<PayPeriod> period, std::optional<std::int64_t> customDays,
                                   DateTime now);

/// The period after a day was picked for its start (00:00 of the day) or its
/// end (the day's last millisecond, 23:59:59.999, so the whole day counts);
/// the other end follows to the same day when the two would cross.
PayrollPeriod pickPayrollPeriodDay(PayrollPeriod period, CalendarDay day, bool start);

struct PayrollSuggestedLine {
  PayrollConcept concept_ = PayrollConcept::manual;
  double amount = 0;
  std::string description;
  bool operator==(const PayrollSuggestedLine&) const = default;
};

/// At most three lines, in this order: fixed salary, hours (the turns that
/// ended at or after the period start and started at or before its end, each
/// counted whole in whole minutes), commission on `salesTotal`. None without
/// settings or with inactive ones; components of 0 or less count as absent.
std::vector<PayrollSuggestedLine> computePayrollSuggestions(const std::optional<EmployeePayrollConfigData>& config,
                                                            DateTime periodStart, DateTime periodEnd,
                                                            const std::vector<WorkingTurn>& turns, double salesTotal);

/// The plain sum of each run's lines, by run id (a run without lines is absent).
std::map<std::string, double> payrollRunTotals(const std::vector<PayrollItem>& items);
/// The plain sum of the lines, whatever their concept.
double payrollLinesTotal(const std::vector<PayrollItem>& items);

/// Whether the employee has a run in draft or confirmed.
bool hasOpenPayrollRun(const std::vector<PayrollRun>& runs, const std::string& userId);

// ---- Overview ----------------------------------------------------------------

struct PayrollEmployeeCard {
  User user;
  std::optional<PayrollRun> latestRun;  ///< by period start
  int runCount = 0;
  double paidTotal = 0;
};

struct PayrollProjection {
  std::string userId;
  std::string userName;
  DateTime date;
  double amount = 0;
  bool operator==(const PayrollProjection&) const = default;
};

struct PayrollConceptTotal {
  PayrollConcept concept_ = PayrollConcept::manual;
  double amount = 0;
  bool operator==(const PayrollConceptTotal&) const = default;
};

/// One projection chart bar: the week's sum and the label of its earliest date.
struct PayrollProjectionWeek {
  double amount = 0;
  std::optional<std::string> label;
  bool operator==(const PayrollProjectionWeek&) const = default;
};

struct PayrollOverview {
  std::vector<PayrollEmployeeCard> cards;  ///< one per user, in the users' order
  int employees = 0;
  int runs = 0;
  int drafts = 0;
  int confirmed = 0;
  int paid = 0;
  double paidTotal = 0;
  std::vector<PayrollConceptTotal> paidByConcept;  ///< paid runs' lines, concepts in first-seen order
  std::vector<PayrollProjection> projections;      ///< earliest first
};

PayrollOverview payrollOverview(const std::vector<User>& users, const std::vector<PayrollRun>& runs,
                                const std::vector<PayrollItem>& items,
                                const std::vector<EmployeePayrollConfigData>& configs, DateTime now);

/// Week k holds the projections k × 7 whole days from now; weeks from 0 to
/// the last with a projection, empty ones without a label.
std::vector<PayrollProjectionWeek> payrollProjectionWeeks(const std::vector<PayrollProjection>& projections,
                                                          DateTime now);

// ---- Employee page -----------------------------------------------------------

/// Whether the run's period start falls, by local calendar day, from the
/// range's first to its last day.
bool payrollRunInRange(const PayrollRun& run, DateTime start, DateTime end);

struct PayrollEmployeeHistory {
  std::vector<PayrollRun> runs;     ///< the employee's, latest period start first
  std::vector<PayrollRun> inRange;  ///< of those, the ones in the range
  double paidInRange = 0;
  double paidInAll = 0;
  bool openRun = false;
};

PayrollEmployeeHistory payrollEmployeeHistory(const std::string& userId, const std::vector<PayrollRun>& runs,
                                              const std::vector<PayrollItem>& items, DateTime start, DateTime end);

// ---- Texts and numbers -------------------------------------------------------

/// The shortest decimal that reads back as the same number, with at least one
/// decimal ("1500.0", "2.5").
std::string payrollNumberText(double value);
/// The first eight characters of a run id (all of a shorter one).
std::string payrollRunShortId(const std::string& runId);
/// The amount text of a line or settings field: trimmed, "," read as ".";
/// none when it is not a decimal number.
std::optional<double> parsePayrollAmount(const std::string& text);
/// Whether typed text may stand in an amount field: digits with at most one point.
bool isPayrollAmountInput(const std::string& text);

}  // namespace tarvex
