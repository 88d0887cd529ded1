// SPDX-License-Identifier: MIT
#pragma once
// One fixed expense of each frequency whose monthly cost is worked by hand:
// a daily 10, a weekly 70, a monthly 300 and a yearly 1,200 cost
// 10 x 365 / 12 + 70 x 52 / 12 + 300 + 1,200 / 12 = 304.1666… + 303.3333… +
// 300 + 100 = 1,007.50 a month. The user "ana" must exist.
#include <string>

#include "data/daos/fixed_expenses_dao.h"
#include "data/database/app_database.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

inline constexpr double kFourFixedExpensesMonthly = 1007.50;

inline void addFourFixedExpenses(AppDatabase& database) {
  struct Row {
    const char* id;
    FixedExpenseFrequency frequency;
    const char* schedule;
    double amount;
  };
  for (const Row& row : {Row{"daily", FixedExpenseFrequency::daily, R"({"hours":[8]})", 10},
                         Row{"weekly", FixedExpenseFrequency::weekly, R"({"daysOfWeek":[1]})", 70},
                         Row{"monthly", FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})", 300},
                         Row{"yearly", FixedExpenseFrequency::annual, R"({"months":[1],"daysOfMonth":[1]})", 1200}}) {
    runUntilComplete(database.fixedExpensesDao().createFixedExpense(FixedExpensesCompanion::insert(
        "Local", row.id, row.amount, "ana", row.frequency, row.schedule, {.id = std::string(row.id)})));
  }
}

}  // namespace tarvex::testing
