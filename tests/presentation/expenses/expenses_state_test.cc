// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "presentation/expense_categories/expense_categories_state.h"
#include "presentation/expenses/expenses_state.h"
#include "presentation/fixed_expenses/fixed_expense_form.h"
#include "presentation/fixed_expenses/fixed_expense_monthly_cost.h"
#include "presentation/fixed_expenses/fixed_expenses_state.h"
#include "presentation/icons/icon_codes.h"

namespace tarvex {
namespace {

// Checks the plain calculations behind the expense screens: key figures, filter texts, the fixed
// expense form and the looks of categories. Rows are built in memory by two small helpers, one for
// booked expenses and one for scheduled ones, and go straight into the functions under test, so no
// database takes part. The form tests are the ones where order counts, since each edit works on
// the schedule text the step before it left. Expected labels mostly come from the same
// localization object the code is given, so those checks hold in whatever language is current.
Expense spent(std::string category, double amount) {
  Expense e;
  e.id = category + std::to_string(amount);
  e.category = std::move(category);
  e.amount = amount;
  return e;
}

TEST(ExpensesStateTest, TheFiguresOverTheListedExpenses) {
  // An empty list gives an average of 0, not a division by zero, and a dash in place of a
  // category.
  EXPECT_EQ(expensesKpis({}), (ExpensesKpis{0, 0, 0, "-"}));
  // Newest first: on equal sums the category met later (whose newest expense is older) wins.
  const ExpensesKpis kpis = expensesKpis({spent("Luz", 100), spent("Renta", 60), spent("Renta", 40), spent("Agua", 10)});
  EXPECT_EQ(kpis.total, 210);
  EXPECT_EQ(kpis.count, 4);
  EXPECT_DOUBLE_EQ(kpis.average, 52.5);
  // Renta adds up to 60 + 40 = 100 and ties with Luz at 100. Luz comes first in the list, so the
  // later Renta takes the place.
  EXPECT_EQ(kpis.topCategory, "Renta");
  // Always two decimals and no thousands separator: 2500.5 becomes $2500.50.
  EXPECT_EQ(plainMoneyText(2500.5), "$2500.50");
}

TEST(ExpensesStateTest, TheBadgeCountsAndTheExportLine) {
  const auto l10n = currentL10n();
  ExpensesFilterState filter;
  EXPECT_EQ(activeExpenseFilters(filter), 0);
  EXPECT_EQ(expensesFilterDescription(*l10n, filter, std::nullopt), std::string(l10n->noFiltersApplied()));
  filter.category = "Renta";
  filter.userId = "u1";
  filter.searchQuery = "local";
  filter.startDate = DateTime::fromSeconds(0);
  // Four fields are set but the badge says 3, so a filled field does not necessarily add to the
  // count.
  EXPECT_EQ(activeExpenseFilters(filter), 3);
  const std::string line = expensesFilterDescription(*l10n, filter, std::map<std::string, std::string>{{"u1", "Ana"}});
  EXPECT_NE(line.find(std::string(l10n->sCategoria()) + ": Renta | Usuario: Ana | "), std::string::npos) << line;
  // Searching backwards from position 0 can match nowhere but at the start, so this checks that
  // the date opens the line although it was set last.
  EXPECT_EQ(line.rfind("Fecha: ", 0), 0u) << line;
  // Without a map of names the user is shown by id. A map that lacks the id, as in the next check,
  // drops the user part altogether.
  EXPECT_NE(expensesFilterDescription(*l10n, filter, std::nullopt).find("Usuario: #u1"), std::string::npos);
  EXPECT_EQ(expensesFilterDescription(*l10n, filter, std::map<std::string, std::string>{}).find("Usuario"),
            std::string::npos);
}

FixedExpense scheduled(double amount, bool active, FixedExpenseFrequency frequency) {
  FixedExpense row;
  row.amount = amount;
  row.active = active;
  row.frequency = frequency;
  return row;
}

TEST(FixedExpensesStateTest, AMonthlyEquivalentCountsTheBookingsOfAYear) {
  struct Case {
    const char* name;
    FixedExpenseFrequency frequency;
    const char* schedule;
    std::int64_t interval;
    double monthly;  // for an amount of 12
  };
  // With an amount of 12, bookings a year × 12 / 12 months leaves the bookings themselves, so the
  // last column reads as a yearly count: twice a day is 2 × 365 = 730, three weekdays are 3 × 52 =
  // 156, and every third month is 12 / 3 = 4.
  const Case cases[] = {
      {"daily once", FixedExpenseFrequency::daily, R"({"hours":[9]})", 1, 365.0},
      {"daily twice", FixedExpenseFrequency::daily, R"({"hours":[9,21]})", 1, 730.0},
      {"every other day", FixedExpenseFrequency::daily, R"({"hours":[9]})", 2, 182.5},
      {"weekly on three days", FixedExpenseFrequency::weekly, R"({"daysOfWeek":[1,3,5]})", 1, 156.0},
      {"monthly", FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})", 1, 12.0},
      {"monthly twice", FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1,15]})", 1, 24.0},
      {"every three months", FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})", 3, 4.0},
      {"annual", FixedExpenseFrequency::annual, R"({"months":[3],"daysOfMonth":[1]})", 1, 1.0},
      {"twice a year", FixedExpenseFrequency::annual, R"({"months":[3,9],"daysOfMonth":[1]})", 1, 2.0},
      {"a schedule that does not read: once a week", FixedExpenseFrequency::weekly, "not json", 1, 52.0},
      {"the schedule books, whatever the frequency says", FixedExpenseFrequency::monthly, R"({"hours":[9]})", 1,
       365.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FixedExpense row = scheduled(12, true, c.frequency);
    // The keys in this text decide how often the row books. The frequency serves as the fallback
    // when the text cannot be parsed, which is how "not json" on a weekly row still gives 52.
    row.scheduleData = c.schedule;
    row.frequencyInterval = c.interval;
    EXPECT_DOUBLE_EQ(monthlyEquivalent(row), c.monthly);
  }
}

TEST(FixedExpensesStateTest, TheFiguresCountEachAmountOnceAndTheActiveOnes) {
  const FixedExpensesKpis kpis = fixedExpensesKpis(
      {scheduled(10, true, FixedExpenseFrequency::daily), scheduled(300, true, FixedExpenseFrequency::monthly),
       scheduled(0, false, FixedExpenseFrequency::weekly), scheduled(0, true, FixedExpenseFrequency::annual),
       scheduled(0, false, FixedExpenseFrequency::monthly)});
  // Their monthly equivalents: a daily 10 is 10 × 365 / 12 a month.
  EXPECT_DOUBLE_EQ(kpis.total, 10.0 * 365.0 / 12.0 + 300.0);
  // The active rows are counted by their flag, so the annual one with amount 0 is among the 3. The
  // paused rows still belong to the count of 5.
  EXPECT_EQ(kpis.active, 3);
  EXPECT_EQ(kpis.count, 5);
  const auto l10n = currentL10n();
  // A status of false is a chosen filter (paused), unlike an unset one. With the search text that
  // makes 2; the unset category adds nothing.
  FixedExpensesFilterState filter{.active = false, .category = std::nullopt, .searchQuery = "luz"};
  EXPECT_EQ(activeFixedExpenseFilters(filter), 2);
  EXPECT_EQ(fixedExpensesFilterDescription(*l10n, filter),
            std::string(l10n->sEstado()) + ": " + std::string(l10n->sPausados()) + " | " +
                std::string(l10n->sBusqueda()) + ": luz");
  // Never generated sorts below any generation.
  const auto columns = fixedExpensesColumns(*l10n);
  // These columns are picked by position, so moving a column in the table means changing the
  // indexes here.
  FixedExpense never = scheduled(1, true, FixedExpenseFrequency::daily);
  EXPECT_EQ(std::get<std::int64_t>(columns[0].sortValue(never)), 0);
  EXPECT_EQ(columns[0].displayValue(never), std::string(l10n->sNunca()));
  EXPECT_EQ(std::get<std::int64_t>(columns[5].sortValue(never)), 1);
}

TEST(FixedExpenseFormTest, TheScheduleEditorKeepsItsListAscendingAndAFrequencyChangeWritesItsDefault) {
  FixedExpenseForm form;
  EXPECT_EQ(form.selection(), std::vector<int>{1});
  form.setFrequency(FixedExpenseFrequency::daily);
  EXPECT_EQ(form.values().scheduleData, R"({"hours":[8]})");
  form.edit().scheduleData = R"({"hours":[20,8]})";
  // Reading the selection keeps the order in the text. Sorting happens when toggle writes the list
  // back, so 20, 8 plus 14 is stored as 8, 14, 20.
  EXPECT_EQ(form.selection(), (std::vector<int>{20, 8}));
  form.toggle(14);
  EXPECT_EQ(form.values().scheduleData, R"({"hours":[8,14,20]})");

  form.setFrequency(FixedExpenseFrequency::weekly);
  EXPECT_EQ(form.values().scheduleData, R"({"daysOfWeek":[1]})");
  // Toggling a value already in the list takes it out, even when it is the last one.
  form.toggle(1);
  EXPECT_EQ(form.values().scheduleData, R"({"daysOfWeek":[]})");
  // An empty list does not parse as a schedule: it cannot be saved.
  EXPECT_TRUE(form.errors(*currentL10n()).schedule.has_value());

  form.setFrequency(FixedExpenseFrequency::annual);
  // The annual default already holds day 1, so this first call removes it. Days 20 and 10 are then
  // added and sorted, while toggle(6) below works on the months and joins the default month 1.
  form.toggleAnnualDay(1);
  form.toggleAnnualDay(20);
  form.toggleAnnualDay(10);
  form.toggle(6);
  EXPECT_EQ(form.values().scheduleData, R"({"months":[1,6],"daysOfMonth":[10,20]})");
}

TEST(FixedExpenseFormTest, ASaveNeedsEveryFieldAndKeepsTheEditedRowsOwnFields) {
  const auto l10n = currentL10n();
  FixedExpenseForm form;
  FixedExpenseFormErrors errors = form.errors(*l10n);
  EXPECT_EQ(errors.category, std::string(l10n->sLaCategoriaEsObligatoria()));
  EXPECT_EQ(errors.description, std::string(l10n->sLaDescripcionEsObligatoria()));
  // The untouched amount is refused as not positive, while an emptied one is refused as required:
  // two different messages for the same field.
  EXPECT_EQ(errors.amount, std::string(l10n->validationPositive()));
  EXPECT_FALSE(errors.schedule.has_value());
  form.edit().amountText = "";
  form.edit().intervalText = "0";
  errors = form.errors(*l10n);
  EXPECT_EQ(errors.amount, std::string(l10n->sElMontoEsObligatorio()));
  EXPECT_EQ(errors.interval, std::string(l10n->validationPositive()));
  // Further decimals are cut, not rounded, and a second point ends the number.
  EXPECT_EQ(filterAmountText("12.345"), "12.34");
  EXPECT_EQ(filterAmountText("1.2.3"), "1.2");
  EXPECT_EQ(filterAmountText("abc"), "");

  FixedExpense stored;
  stored.id = "f1";
  stored.userId = "owner";
  stored.amount = 1850;
  stored.createdAt = DateTime::fromSeconds(1000);
  stored.lastGeneratedDate = DateTime::fromSeconds(5000);
  stored.scheduleData = R"({"daysOfMonth":[1]})";
  stored.frequencyInterval = 1;
  FixedExpenseForm edit(FixedExpenseFormValues::of(stored));
  // Loading a row rewrites its amount as text with two decimals, and that must not count as an
  // edit: the form is still clean below.
  EXPECT_EQ(edit.values().amountText, "1850.00");
  EXPECT_FALSE(edit.dirty());
  edit.edit().description = "  Local  ";
  edit.edit().category = "Alquiler";
  EXPECT_TRUE(edit.dirty());
  // With a stored row, its id, owner and creation time win over the ones passed in. The
  // description is trimmed on the way out.
  const FixedExpense row = edit.row(stored, "someone-else", "new-id", DateTime::fromSeconds(9000));
  EXPECT_EQ(row.id, "f1");
  EXPECT_EQ(row.userId, "owner");
  EXPECT_EQ(row.createdAt, DateTime::fromSeconds(1000));
  EXPECT_EQ(row.description, "Local");
  // The same form without a stored row takes the id and user passed in. The last generation date
  // is not carried over, so the new row starts as not yet generated.
  const FixedExpense created = edit.row(std::nullopt, "ana", "new-id", DateTime::fromSeconds(9000));
  EXPECT_EQ(created.id, "new-id");
  EXPECT_EQ(created.userId, "ana");
  EXPECT_FALSE(created.lastGeneratedDate.has_value());
}

TEST(ExpenseCategoriesStateTest, TheFirstStemInTableOrderGivesTheLook) {
  struct Case {
    const char* name;
    int icon;
    // Values such as 0xFF1976D2 do not fit a signed 32-bit integer.
    std::int64_t colour;
  };
  // Case does not matter, as SUELDOS shows. A name without a match, like the empty one, falls back
  // to the sell icon with 0xFF1976D2. Alquiler has that same colour, so there the icon is what
  // tells a match from the fallback.
  const std::vector<Case> cases = {
      {"Alquiler", 0xF109, 0xFF1976D2},         {"Servicios de transporte", 0xEEDD, 0xFFF9A825},
      {"Otros impuestos", 0xF2EF, 0xFFD32F2F},  {"Viáticos", IconCodes::sell, 0xFF1976D2},
      {"Capacitación", 0xF33C, 0xFF512DA8},     {"", IconCodes::sell, 0xFF1976D2},
      {"SUELDOS", 0xF266, 0xFF388E3C},          {"Software & Subscriptions", 0xEF62, 0xFF0097A7},
      {"Representación", 0xF06A4, 0xFFC2185B},  {"Otro", 0xEF37, 0xFF9E9E9E},
  };
  for (const Case& c : cases)
    EXPECT_EQ(expenseCategoryLookForName(c.name), (ExpenseCategoryLook{c.icon, c.colour})) << c.name;

  ExpenseCategory own;
  own.name = "Alquiler";
  own.iconCode = 0xEF37;
  own.colorValue = 0xFF000000;
  // A category with exactly this name brings its own icon and colour, which win over the look
  // derived from the name.
  EXPECT_EQ(expenseCategoryLookOfName({own}, "Alquiler"), (ExpenseCategoryLook{0xEF37, 0xFF000000}));
  // A name no category has any more (renamed, deleted) or written another way: the name's look.
  EXPECT_EQ(expenseCategoryLookOfName({own}, "alquiler"), expenseCategoryLookForName("alquiler"));
}

TEST(ExpenseCategoriesStateTest, SearchFoldsAccentsAndTheSummaryKeepsUnknownNames) {
  ExpenseCategory cafe;
  cafe.name = "Café";
  ExpenseCategory rent;
  rent.name = "Renta";
  EXPECT_EQ(searchExpenseCategories({cafe, rent}, "cafe").size(), 1u);
  EXPECT_EQ(searchExpenseCategories({cafe, rent}, "").size(), 2u);
  EXPECT_TRUE(searchExpenseCategories({cafe, rent}, "zz").empty());

  const ExpenseCategoriesSummary summary =
      expenseCategoriesSummary(2, {spent("Luz", 5), spent("Borrada", 50), spent("Renta", 30), spent("Luz", 10),
                                   spent("Agua", 1)});
  EXPECT_EQ(summary.expenses, 5);
  EXPECT_EQ(summary.total, 96);
  // Ranked by sum, not by number of expenses: Luz is 5 + 10 = 15 over two expenses and still comes
  // third. Agua with 1 falls off, as the list stops at three here.
  EXPECT_EQ(summary.top, (std::vector<ExpenseNameTotal>{{"Borrada", 50, 1}, {"Renta", 30, 1}, {"Luz", 15, 2}}));
  EXPECT_TRUE(expenseCategoriesSummary(0, {}).top.empty());
}

}  // namespace
}  // namespace tarvex
