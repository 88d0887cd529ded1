// SPDX-License-Identifier: MIT
// The payroll rules: the default period, the suggested lines of the worked
// example and their edge cases, the overview's figures and projections, an
// employee's history, the settings form and the payroll document.
#include "presentation/payroll/payroll_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/payroll/payroll_document.h"
#include "presentation/payroll/payroll_settings_form.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;
using testing::ScopedTimeZone;

// Builds payroll records in memory, passes them to the payroll functions and compares what comes
// back. Small helpers fill in the records. They are tied together by ids: settings and turns
// belong to "ana" unless a test overwrites the user, and a line belongs to the run named in its
// runId. The fixture fixes the time zone, because many expectations depend on local midnights and
// on the change to summer time. Moments are moved by exact seconds through payrollPlusSeconds,
// while calendar dates come from localTime.
constexpr std::int64_t kPayrollHour = 3600;

// The id is derived from the pay period alone, so two settings with the same period share an id.
// The user is fixed to "ana"; a test that needs another employee overwrites userId afterwards.
EmployeePayrollConfigData payrollSettings(std::optional<double> fixed, std::optional<double> rate,
                                          std::optional<double> commission, bool active = true,
                                          PayPeriod period = PayPeriod::monthly,
                                          std::optional<std::int64_t> customDays = std::nullopt) {
  EmployeePayrollConfigData config;
  config.id = "pc-" + std::to_string(static_cast<int>(period));
  config.userId = "ana";
  config.payPeriod = period;
  config.customDays = customDays;
  config.fixedAmount = fixed;
  config.hourlyRate = rate;
  config.commissionPercent = commission;
  config.active = active;
  return config;
}

// An absent end makes a turn that is still open. The id comes from the start second, so turns in
// one test need different starts to have different ids.
WorkingTurn payrollTurn(DateTime start, std::optional<DateTime> end) {
  WorkingTurn turn;
  turn.id = "t" + std::to_string(start.secondsSinceEpoch());
  turn.openedByUserId = "ana";
  turn.startTime = start;
  turn.endTime = end;
  return turn;
}

// Adds elapsed time, not calendar time: across a clock change the local reading shifts by an hour.
DateTime payrollPlusSeconds(DateTime moment, std::int64_t seconds) {
  return DateTime::fromSeconds(moment.secondsSinceEpoch() + seconds);
}

PayrollRun payrollRunOf(std::string id, std::string userId, DateTime start, DateTime end, PayrollStatus status) {
  PayrollRun run;
  run.id = std::move(id);
  run.userId = std::move(userId);
  run.periodStart = start;
  run.periodEnd = end;
  run.status = status;
  return run;
}

PayrollItem payrollLine(std::string runId, PayrollConcept concept_, double amount, bool suggested = false) {
  PayrollItem item;
  // Built before runId is moved into the item, since a moved-from string has no dependable
  // content. The amount is printed with six decimals, as in "a1-1000.000000", so two lines of one
  // run with equal amounts would share an id.
  item.id = runId + "-" + std::to_string(amount);
  item.runId = std::move(runId);
  item.concept_ = concept_;
  item.amount = amount;
  item.suggested = suggested;
  return item;
}

User payrollUser(std::string id, std::string name) {
  User user;
  user.id = std::move(id);
  user.name = std::move(name);
  return user;
}

class PayrollRules : public ::testing::Test {
 protected:
  // Declared first because members are initialised in declaration order: the zone must be in force
  // before start_ and end_ are computed. The rule string means UTC+1, with summer time from the
  // last Sunday of March to the last Sunday of October.
  ScopedTimeZone zone_{"CET-1CEST,M3.5.0,M10.5.0/3"};
  AppLocalizationsEs es_;
  const DateTime start_ = localTime(2026, 5, 1);
  // Midnight at the beginning of 31 May, so work started later on that day already lies outside
  // this period.
  const DateTime end_ = localTime(2026, 5, 31);
};

TEST_F(PayrollRules, TheWorkedExampleSuggestsFixedHoursAndCommissionInThisOrder) {
  // Two closed turns of 1 h 59 min 59 s (119 whole minutes each) and one still open.
  const DateTime first = localTime(2026, 5, 4, 9);
  const DateTime second = localTime(2026, 5, 5, 9);
  // Each turn lasts 7199 s, which is 119 whole minutes, and together they give 238. Adding the
  // seconds first would give 14398 s, or 239 whole minutes, so the expected amount also proves
  // that minutes are cut off turn by turn. The open turn adds nothing.
  const std::vector<WorkingTurn> turns{payrollTurn(first, payrollPlusSeconds(first, 2 * kPayrollHour - 1)),
                                       payrollTurn(second, payrollPlusSeconds(second, 2 * kPayrollHour - 1)),
                                       payrollTurn(localTime(2026, 5, 6, 9), std::nullopt)};
  const auto lines = computePayrollSuggestions(payrollSettings(1000, 10, 5), start_, end_, turns, 1200);
  // Stops the test here if the count is wrong, because the checks below index into the result.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], (PayrollSuggestedLine{PayrollConcept::fixedSalary, 1000, "Monto fijo del período"}));
  EXPECT_EQ(lines[1].concept_, PayrollConcept::hours);
  // The pay is 39.666…, while multiplying the 3.97 shown in the description by the rate would give
  // 39.70. Rounding belongs to the text only.
  EXPECT_DOUBLE_EQ(lines[1].amount, 10 * 238 / 60.0);  // unrounded hours
  EXPECT_EQ(lines[1].description, "3.97 h trabajadas");
  EXPECT_EQ(lines[2], (PayrollSuggestedLine{PayrollConcept::commission, 60, "5.0% de 1200.00 en ventas"}));
}

TEST_F(PayrollRules, SuggestionsLeaveOutWhatDoesNotCount) {
  const DateTime day = localTime(2026, 5, 10, 9);
  struct Case {
    const char* name;
    std::optional<EmployeePayrollConfigData> config;
    std::vector<WorkingTurn> turns;
    double sales;
    std::vector<PayrollSuggestedLine> expected;
  };
  // An empty expectation means that no line is produced at all, not a line of zero. A turn counts
  // by its start: the one from 23:00 on 30 May to 02:00 on 31 May keeps its full 3 h, so 3 × 10 =
  // 30, while one starting a minute after end_ is dropped. The 59 s turn comes to 0 whole minutes.
  const std::vector<Case> cases{
      {"no settings", std::nullopt, {}, 500, {}},
      {"inactive settings", payrollSettings(1000, 10, 5, false), {payrollTurn(day, payrollPlusSeconds(day, kPayrollHour))}, 500, {}},
      {"every component absent or zero", payrollSettings(0, std::nullopt, 0), {}, 500, {}},
      {"a turn shorter than a minute adds no hours", payrollSettings(std::nullopt, 10, std::nullopt),
       {payrollTurn(day, payrollPlusSeconds(day, 59))}, 0, {}},
      {"a closed turn ending after the period counts whole", payrollSettings(std::nullopt, 10, std::nullopt),
       {payrollTurn(payrollPlusSeconds(end_, -kPayrollHour), payrollPlusSeconds(end_, 2 * kPayrollHour))}, 0,
       {{PayrollConcept::hours, 30, "3.00 h trabajadas"}}},
      {"a turn starting after the period end adds nothing", payrollSettings(std::nullopt, 10, std::nullopt),
       {payrollTurn(payrollPlusSeconds(end_, 60), payrollPlusSeconds(end_, kPayrollHour))}, 0, {}},
      {"12.5 % of 1000", payrollSettings(std::nullopt, std::nullopt, 12.5), {}, 1000,
       {{PayrollConcept::commission, 125, "12.5% de 1000.00 en ventas"}}},
      {"a commission without sales", payrollSettings(std::nullopt, std::nullopt, 5), {}, 0, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(computePayrollSuggestions(c.config, start_, end_, c.turns, c.sales), c.expected) << c.name;
  }
}

TEST_F(PayrollRules, TheDefaultPeriodEndsNowAndCountsExactDays) {
  const DateTime now = localTime(2026, 3, 20, 15, 42);
  struct Case {
    std::optional<PayPeriod> period;
    std::optional<std::int64_t> customDays;
    std::int64_t days;
  };
  // Custom days matter only for the custom period: weekly stays at 7 although 3 is given. A custom
  // count that is missing, zero or negative falls back to 30, and so does an absent period, even
  // with 5 days given.
  const Case cases[] = {{PayPeriod::weekly, 3, 7},       {PayPeriod::biweekly, std::nullopt, 15},
                        {PayPeriod::monthly, 10, 30},    {PayPeriod::custom, 10, 10},
                        {PayPeriod::custom, 0, 30},      {PayPeriod::custom, -3, 30},
                        {PayPeriod::custom, std::nullopt, 30}, {std::nullopt, 5, 30}};
  for (const Case& c : cases) {
    const PayrollPeriod period = defaultPayrollPeriod(c.period, c.customDays, now);
    EXPECT_EQ(period.end, now);
    // Compares elapsed seconds, so a day is exactly 86400 s here whatever the local clock does.
    EXPECT_EQ(now.secondsSinceEpoch() - period.start.secondsSinceEpoch(), c.days * 86400) << c.days;
    // The separate day count has to agree with the length of the period computed above.
    EXPECT_EQ(payrollCadenceDays(c.period, c.customDays), c.days);
  }
  // Summer time began on 29 March: seven exact days back from 09:00 read 08:00.
  EXPECT_EQ(defaultPayrollPeriod(PayPeriod::weekly, std::nullopt, localTime(2026, 4, 2, 9)).start,
            localTime(2026, 3, 26, 8));
}

TEST_F(PayrollRules, APickedEndDayCountsWholeAndAPickedStartDayFromMidnight) {
  const auto endOf = [](int year, int month, int day) {
    // localTime is given whole seconds here, so the last 999 ms of the day are added afterwards.
    return DateTime::fromMilliseconds(localTime(year, month, day, 23, 59, 59).millisecondsSinceEpoch() + 999);
  };
  // Both bounds lie away from midnight, which makes it visible when a bound that was not picked
  // keeps its time of day.
  const PayrollPeriod march{localTime(2026, 3, 1, 10, 30), localTime(2026, 3, 20, 15, 42)};
  struct Case {
    const char* name;
    CalendarDay day;
    bool start;
    PayrollPeriod expected;
  };
  // The other bound is kept unless the pick would put the end before the start; then it moves to
  // the picked day, which is covered whole. Picking 1 March as the end keeps the 10:30 start, as
  // the order still holds. On 29 March the day has only 23 hours, so midnight plus 24 hours less a
  // millisecond would wrongly reach 00:59:59.999 on 30 March.
  const Case cases[] = {
      {"end day: to its last millisecond", {2026, 3, 15}, false, {march.start, endOf(2026, 3, 15)}},
      {"start day: from its midnight", {2026, 3, 5}, true, {localTime(2026, 3, 5), march.end}},
      {"end before the start: the start follows", {2026, 2, 20}, false, {localTime(2026, 2, 20), endOf(2026, 2, 20)}},
      {"start after the end: the end follows", {2026, 3, 25}, true, {localTime(2026, 3, 25), endOf(2026, 3, 25)}},
      {"one day: start and end on it", {2026, 3, 1}, false, {march.start, endOf(2026, 3, 1)}},
      {"the day summer time begins", {2026, 3, 29}, false, {march.start, endOf(2026, 3, 29)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pickPayrollPeriodDay(march, c.day, c.start), c.expected);
  }
  // A sale at 18:00 of the picked last day belongs to the period.
  const PayrollPeriod picked = pickPayrollPeriodDay(march, {2026, 3, 15}, false);
  EXPECT_LE(localTime(2026, 3, 15, 18), picked.end);
}

TEST_F(PayrollRules, TextsAndNumbers) {
  EXPECT_EQ(payrollMoneyText(1234.5), "$1,234.50");
  EXPECT_EQ(payrollMoneyText(0), "$0.00");
  // Keeps the first eight characters; a shorter id is returned unchanged.
  EXPECT_EQ(payrollRunShortId("0123456789ab"), "01234567");
  EXPECT_EQ(payrollRunShortId("r1"), "r1");
  // A whole number keeps one decimal, the form in which stored amounts appear in the settings
  // form.
  EXPECT_EQ(payrollNumberText(1500), "1500.0");
  EXPECT_EQ(payrollNumberText(2.5), "2.5");
  // Surrounding spaces are ignored and a comma is taken as the decimal mark.
  EXPECT_EQ(parsePayrollAmount(" 12,5 "), std::optional<double>(12.5));
  EXPECT_EQ(parsePayrollAmount(""), std::nullopt);
  EXPECT_EQ(parsePayrollAmount("1.2.3"), std::nullopt);
  EXPECT_TRUE(isPayrollAmountInput("12.50"));
  // Empty text is acceptable as input although it parses to no amount.
  EXPECT_TRUE(isPayrollAmountInput(""));
  EXPECT_FALSE(isPayrollAmountInput("1.2.3"));
  EXPECT_FALSE(isPayrollAmountInput("12a"));
  // No status at all has its own label, distinct from that of a draft.
  EXPECT_EQ(payrollStatusLabel(std::nullopt, es_), "Sin preparar");
  EXPECT_EQ(payrollStatusLabel(PayrollStatus::paid, es_), "Pagado");
}

TEST_F(PayrollRules, TheOverviewCountsPaidRunsAndProjectsThreePayments) {
  const DateTime now = localTime(2026, 6, 1, 12);
  const std::vector<User> users{payrollUser("ana", "Ana"), payrollUser("bea", "Bea"), payrollUser("cris", "Cris"),
                                payrollUser("dani", "Dani")};
  // The runs are chosen so that ordering by start and ordering by end disagree for Ana, and so
  // that one paid run belongs to nobody in the user list.
  const std::vector<PayrollRun> runs{
      // Ana: the latest by start is the draft, the latest by end the paid one.
      payrollRunOf("a2", "ana", localTime(2026, 5, 20), localTime(2026, 5, 21), PayrollStatus::draft),
      payrollRunOf("a1", "ana", localTime(2026, 5, 1), localTime(2026, 5, 30), PayrollStatus::paid),
      // A user no longer listed still counts in the figures.
      payrollRunOf("z1", "gone", localTime(2026, 4, 1), localTime(2026, 4, 30), PayrollStatus::paid),
      payrollRunOf("b1", "bea", localTime(2026, 5, 1), localTime(2026, 5, 30), PayrollStatus::confirmed)};
  // The draft a2 has no lines. The negative bonus belongs to a confirmed run, so it must not lower
  // the paid figures, yet it decides Bea's projection.
  const std::vector<PayrollItem> items{payrollLine("a1", PayrollConcept::fixedSalary, 1000),
                                       payrollLine("a1", PayrollConcept::bonus, 100),
                                       payrollLine("z1", PayrollConcept::fixedSalary, 500),
                                       payrollLine("b1", PayrollConcept::bonus, -5)};
  // Ana's fixed amount of 200 differs from her last run's total of 1100 to show which one is
  // projected. Dani's settings are inactive and must give no projection.
  const std::vector<EmployeePayrollConfigData> configs{
      payrollSettings(200, std::nullopt, std::nullopt, true, PayPeriod::weekly),
      [] {
        auto bea = payrollSettings(300, std::nullopt, std::nullopt, true, PayPeriod::biweekly);
        bea.userId = "bea";  // its last run sums to less than 0: no projection
        return bea;
      }(),
      [] {
        auto cris = payrollSettings(100, std::nullopt, std::nullopt, true, PayPeriod::custom, 0);
        cris.userId = "cris";  // no run: from now, every 30 days
        return cris;
      }(),
      [] {
        auto dani = payrollSettings(100, std::nullopt, std::nullopt, false);
        dani.userId = "dani";
        return dani;
      }()};
  const PayrollOverview overview = payrollOverview(users, runs, items, configs, now);

  EXPECT_EQ(overview.employees, 4);
  EXPECT_EQ(overview.runs, 4);
  EXPECT_EQ(overview.drafts, 1);
  EXPECT_EQ(overview.confirmed, 1);
  EXPECT_EQ(overview.paid, 2);
  // 1000 + 100 from a1 and 500 from z1; the confirmed run b1 is left out.
  EXPECT_EQ(overview.paidTotal, 1600);
  // Lines are summed by concept across the paid runs: 1000 + 500 for the fixed salary.
  EXPECT_EQ(overview.paidByConcept, (std::vector<PayrollConceptTotal>{{PayrollConcept::fixedSalary, 1500},
                                                                      {PayrollConcept::bonus, 100}}));
  ASSERT_EQ(overview.cards.size(), 4u);
  // Cards follow the order of the users passed in, and the latest run is the one with the latest
  // start, even if it is a draft.
  EXPECT_EQ(overview.cards[0].latestRun->id, "a2");
  // Counts runs of any status, while paidTotal below takes the paid one alone.
  EXPECT_EQ(overview.cards[0].runCount, 2);
  EXPECT_EQ(overview.cards[0].paidTotal, 1100);
  EXPECT_FALSE(overview.cards[2].latestRun.has_value());

  // Ana: from the end of a1 (30 May) every 7 days, her last total 1100; Cris: 100 from now every 30 days.
  std::vector<std::pair<std::string, double>> projected;
  // Reduced to user and amount, which checks the grouping by employee and the three payments each;
  // the dates are checked separately.
  for (const PayrollProjection& p : overview.projections) projected.emplace_back(p.userId, p.amount);
  EXPECT_EQ(projected, (std::vector<std::pair<std::string, double>>{
                           {"ana", 1100}, {"ana", 1100}, {"ana", 1100}, {"cris", 100}, {"cris", 100}, {"cris", 100}}));
  // 30 May plus 7 days. The count starts at the end of the run, not at now.
  EXPECT_EQ(overview.projections[0].date, localTime(2026, 6, 6));
  EXPECT_EQ(overview.projections[3].date.secondsSinceEpoch(), now.secondsSinceEpoch() + 30 * 86400);

  // Weeks are counted from now. Ana's payments fall about 4.5, 11.5 and 18.5 days ahead, in weeks
  // 0, 1 and 2. Cris's first is 30 days ahead, in week 4 (days 28 to 35), so week 3 stays empty
  // and has no date. Reaching day 90 takes 13 weeks.
  const auto weeks = payrollProjectionWeeks(overview.projections, now);
  ASSERT_EQ(weeks.size(), 13u);  // up to 90 days ahead
  EXPECT_EQ(weeks[0], (PayrollProjectionWeek{1100, "06/06"}));
  EXPECT_EQ(weeks[1], (PayrollProjectionWeek{1100, "13/06"}));
  EXPECT_EQ(weeks[3], (PayrollProjectionWeek{0, std::nullopt}));
  EXPECT_EQ(weeks[4].amount, 100);
}

// Three steps of 30 days from 31 January 2025 end on 1 May 2025, more than a year before now. The
// steps are not shifted forward to the present, so active settings and a positive last total still
// give no projection.
TEST_F(PayrollRules, AProjectionFromARunThatEndedLongAgoMayRecordNothing) {
  const DateTime now = localTime(2026, 6, 1, 12);
  const std::vector<PayrollRun> runs{
      payrollRunOf("a1", "ana", localTime(2025, 1, 1), localTime(2025, 1, 31), PayrollStatus::paid)};
  const std::vector<PayrollItem> items{payrollLine("a1", PayrollConcept::fixedSalary, 1000)};
  const PayrollOverview overview =
      payrollOverview({payrollUser("ana", "Ana")}, runs, items, {payrollSettings(1000, std::nullopt, std::nullopt)}, now);
  EXPECT_TRUE(overview.projections.empty());
  // Without a fixed amount or a run, nothing either.
  EXPECT_TRUE(payrollOverview({payrollUser("ana", "Ana")}, {}, {}, {payrollSettings(std::nullopt, 5, 5)}, now)
                  .projections.empty());
}

TEST_F(PayrollRules, AnEmployeesHistoryListsRunsStartingInTheRangeByDay) {
  // The times of day are set against the runs on purpose: "first" starts before 15:00 on the first
  // day and "last" after 08:00 on the last day, yet both belong to the range because whole days
  // count.
  const DateTime from = localTime(2026, 5, 1, 15);
  const DateTime to = localTime(2026, 5, 31, 8);
  // The start day alone decides. "before" begins an hour before the first day and stays out,
  // although it ends inside the range.
  const std::vector<PayrollRun> runs{
      payrollRunOf("before", "ana", localTime(2026, 4, 30, 23), localTime(2026, 5, 10), PayrollStatus::paid),
      payrollRunOf("first", "ana", localTime(2026, 5, 1, 0), localTime(2026, 5, 10), PayrollStatus::paid),
      payrollRunOf("last", "ana", localTime(2026, 5, 31, 23), localTime(2026, 6, 10), PayrollStatus::confirmed),
      payrollRunOf("bea", "bea", localTime(2026, 5, 5), localTime(2026, 5, 10), PayrollStatus::draft)};
  const std::vector<PayrollItem> items{payrollLine("before", PayrollConcept::fixedSalary, 70),
                                       payrollLine("first", PayrollConcept::fixedSalary, 30)};
  const PayrollEmployeeHistory history = payrollEmployeeHistory("ana", runs, items, from, to);
  // The employee's full list is independent of the range and begins with the latest start.
  ASSERT_EQ(history.runs.size(), 3u);
  EXPECT_EQ(history.runs[0].id, "last");
  ASSERT_EQ(history.inRange.size(), 2u);
  EXPECT_EQ(history.inRange[0].id, "last");
  EXPECT_EQ(history.inRange[1].id, "first");
  // Only "first" is both paid and in the range; the total over all dates adds the 70 of "before".
  EXPECT_EQ(history.paidInRange, 30);
  EXPECT_EQ(history.paidInAll, 100);
  // The confirmed run "last" is what makes this true: a run counts as open until it is paid.
  EXPECT_TRUE(history.openRun);
  EXPECT_FALSE(payrollEmployeeHistory("nobody", runs, items, from, to).openRun);
}

TEST_F(PayrollRules, TheSettingsFormShowsChecksAndStores) {
  EXPECT_EQ(PayrollSettingsForm::from(std::nullopt), PayrollSettingsForm{});
  const PayrollSettingsForm shown =
      PayrollSettingsForm::from(payrollSettings(1500, std::nullopt, 2.5, true, PayPeriod::custom, 10));
  // The form lists the commission before the hourly rate, the reverse of the payrollSettings
  // arguments, so "2.5" is the commission and the empty text is the missing rate.
  EXPECT_EQ(shown, (PayrollSettingsForm{PayPeriod::custom, "10", "1500.0", "2.5", ""}));

  struct Case {
    std::string text;
    std::optional<std::string> daysError;
    std::optional<std::string> amountError;
  };
  // Each text goes through both checks, which differ. "0" is a valid amount but not a valid number
  // of days, and "2.5" or "2,5" is a valid amount but not a whole number. "-1" is whole, so as
  // days it fails for its size and not for its format. Empty text passes both.
  const Case cases[] = {{"", std::nullopt, std::nullopt},
                        {"0", "Debe ser mayor a 0", std::nullopt},
                        {"3", std::nullopt, std::nullopt},
                        {"2.5", "Debe ser un número entero", std::nullopt},
                        {"2,5", "Debe ser un número entero", std::nullopt},
                        {"abc", "Debe ser un número entero", "Debe ser un número válido"},
                        {"-1", "Debe ser mayor a 0", "No puede ser negativo"}};
  for (const Case& c : cases) {
    PayrollSettingsForm form;
    form.customDays = c.text;
    EXPECT_EQ(form.customDaysError(es_), c.daysError) << c.text;
    EXPECT_EQ(PayrollSettingsForm::amountError(c.text, es_), c.amountError) << c.text;
  }

  // A custom period switched to monthly keeps its days; empty texts are absent; always active.
  PayrollSettingsForm edited = shown;
  edited.payPeriod = PayPeriod::monthly;
  // A typed zero is stored as 0, unlike the empty hourly rate, which is stored as no value.
  edited.commissionPercent = "0";
  const EmployeePayrollConfigCompanion stored = edited.toCompanion("ana");
  EXPECT_EQ(stored.userId.value(), "ana");
  EXPECT_EQ(stored.payPeriod.value(), PayPeriod::monthly);
  EXPECT_EQ(stored.customDays.value(), std::optional<std::int64_t>(10));
  EXPECT_EQ(stored.fixedAmount.value(), std::optional<double>(1500));
  EXPECT_EQ(stored.commissionPercent.value(), std::optional<double>(0));
  EXPECT_EQ(stored.hourlyRate.value(), std::nullopt);
  EXPECT_TRUE(stored.active.value());
}

TEST_F(PayrollRules, TheDocumentListsTheLinesInOrderAndClosesWithTheirSum) {
  PayrollRun run = payrollRunOf("0a1b2c3d4e5f", "ana", localTime(2026, 5, 1), localTime(2026, 5, 31),
                                PayrollStatus::paid);
  // The suggested flag decides the type column: the first line reads "Automáticas", the other two
  // "Manuales".
  const std::vector<PayrollItem> lines{payrollLine(run.id, PayrollConcept::fixedSalary, 1000, true),
                                       payrollLine(run.id, PayrollConcept::advance, 100),
                                       payrollLine(run.id, PayrollConcept::deduction, 50)};
  const PayrollDocument document = payrollDocument("Ana", lines, run, es_);
  EXPECT_EQ(document.fileNameBase, "nomina_0a1b2c3d");
  EXPECT_EQ(document.title, "Nómina - Ana");
  EXPECT_EQ(document.subtitle, "01/05/2026 → 31/05/2026  •  Pagado");
  EXPECT_EQ(document.table.headers, (std::vector<std::string>{"Concepto", "Tipo", "Monto"}));
  // Three lines plus the closing total row.
  ASSERT_EQ(document.table.rows.size(), 4u);
  // Amounts stay numbers in the table instead of formatted text; in the total row the type cell is
  // left empty.
  EXPECT_EQ(document.table.rows[0], (ExportRow{std::string("Salario fijo"), std::string("Automáticas"), 1000.0}));
  EXPECT_EQ(document.table.rows[1], (ExportRow{std::string("Anticipo"), std::string("Manuales"), 100.0}));
  EXPECT_EQ(document.table.rows[2], (ExportRow{std::string("Deducción"), std::string("Manuales"), 50.0}));
  // Advances and deductions are entered positive and add up like any line.
  EXPECT_EQ(document.table.rows[3], (ExportRow{std::string("Total"), std::monostate{}, 1150.0}));

  // An id shorter than eight characters goes into the file name whole.
  run.id = "r1";
  const PayrollDocument empty = payrollDocument("Ana", {}, run, es_);
  EXPECT_EQ(empty.fileNameBase, "nomina_r1");
  // Without lines the document still has its total row, with 0.
  ASSERT_EQ(empty.table.rows.size(), 1u);
  EXPECT_EQ(empty.table.rows[0], (ExportRow{std::string("Total"), std::monostate{}, 0.0}));
}

}  // namespace
}  // namespace tarvex
