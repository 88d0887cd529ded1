// SPDX-License-Identifier: MIT
// The shift history's state over a real database file: what each filter
// keeps, and the status every row and badge names.
#include "presentation/working_turns_history/working_turns_history.h"

#include <gtest/gtest.h>

#include "presentation/working_turn/working_turn_status.h"
#include "support/database_rows.h"
#include "support/local_time.h"
#include "../comandas/comandas_fixture.h"

namespace tarvex {
namespace {

using testing::localTime;

// The status of a shift follows from its end time alone, and its label and colour token follow
// from the status. The history tests put three shifts around a midnight into a real database, set
// the filters through their notifier and wait until the list provider reports a state carrying the
// same filter. The ids of that state are then compared, and its rows are run through the table's
// columns to check the values they sort and export by.
TEST(WorkingTurnStatusTest, OpenWithoutAnEndTimeClosedWithOne) {
  struct Case {
    std::optional<DateTime> endTime;
    WorkingTurnStatus status;
    const char* en;
    const char* es;
    const char* colour;
  };
  const Case cases[] = {{std::nullopt, WorkingTurnStatus::open, "Open", "Abierto", "tertiary"},
                        {localTime(2024, 3, 5, 18), WorkingTurnStatus::closed, "Closed", "Cerrado", "on_surface_variant"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.en);
    EXPECT_EQ(workingTurnStatusOf(c.endTime), c.status);
    EXPECT_EQ(workingTurnStatusLabel(c.status, AppLocalizationsEn()), c.en);
    EXPECT_EQ(workingTurnStatusLabel(c.status, AppLocalizationsEs()), c.es);
    EXPECT_EQ(workingTurnStatusColourToken(c.status), c.colour);
  }
}

// Leonor's shift began in the last second of 5 March, Sol's at midnight
// after it and Ana's (still open) at the first second of 5 March.
class WorkingTurnsHistoryStateTest : public ::testing::Test {
 protected:
  WorkingTurnsHistoryStateTest() {
    // The new name gives the search something to find inside a word and in another case: "ONO"
    // matches the middle of "Leonor".
    testing::execOn(*f.database, "UPDATE users SET name = 'Leonor' WHERE id = 'leo'");
    turn("late", "leo", localTime(2024, 3, 5, 23, 59, 59), localTime(2024, 3, 6, 7));
    turn("midnight", "sol", localTime(2024, 3, 6), localTime(2024, 3, 6, 8));
    turn("early", "ana", localTime(2024, 3, 5), std::nullopt);
  }
  // Waits for the insert to finish, so the row is stored before a test starts reading the list.
  void turn(const std::string& id, const std::string& user, DateTime start, std::optional<DateTime> end) {
    testing::runUntilComplete(f.database->workingTurns().insert(
        WorkingTurnsCompanion::insert(user, start, 10.0, {.id = id, .endTime = end})));
  }
  // The ids listed once the list follows `filter`.
  std::vector<std::string> listed(const WorkingTurnsHistoryState& filter) {
    // The three setters run one after another, so the list may pass through states with only part
    // of the new filter. Each call sets every field, which keeps one case's filter from leaking
    // into the next.
    auto filters = f.container->read(workingTurnsFiltersProvider.notifier());
    filters->setSearchQuery(filter.searchQuery);
    filters->setFilterStatus(filter.isOpen);
    filters->setDateRange(filter.startDate, filter.endDate);
    std::optional<WorkingTurnsHistoryState> loaded;
    // A state carries the filter it was loaded with. Comparing all four fields tells the wanted
    // list from one that still belongs to an earlier or half-set filter.
    const auto sameFilter = [&filter](const WorkingTurnsHistoryState& state) {
      return state.searchQuery == filter.searchQuery && state.isOpen == filter.isOpen &&
             state.startDate == filter.startDate && state.endDate == filter.endDate;
    };
    testing::runUntil(
        [&] {
          // The state is copied as soon as it matches, so the ids below come from that very state
          // and not from a later read.
          const auto value = f.container->read(workingTurnsHistoryProvider);
          if (const auto* state = value.valueOrNull(); state != nullptr && sameFilter(*state)) loaded = *state;
          return loaded.has_value();
        },
        std::chrono::seconds(5), "the list never followed the filter");
    std::vector<std::string> ids;
    // If no matching state arrived, there is nothing to dereference and the ids stay empty.
    if (loaded)
      for (const WorkingTurnWithUser& row : loaded->workingTurns) ids.push_back(row.workingTurn.id);
    return ids;
  }

  testing::ComandasFixture f{{}, false};
};

TEST_F(WorkingTurnsHistoryStateTest, FiltersCombineAndTheEndDateRunsToTheLastSecondOfItsDay) {
  // The subscription is held for the whole test, so the list has a listener while the filter
  // changes from case to case.
  Subscription kept = f.container->listen(workingTurnsHistoryProvider, [](const auto&) {});
  using Ids = std::vector<std::string>;
  struct Case {
    const char* what;
    WorkingTurnsHistoryState filter;
    Ids expected;
  };
  // Dates are compared with a shift's start, not its end: "late" ends on 6 March and still belongs
  // to 5 March. An end date of noon on the 5th reaches to 23:59:59, which takes in "late" and
  // leaves out "midnight", one second later. In the combined case "a" matches only Ana, as neither
  // Leonor nor Sol contains it.
  const Case cases[] = {
      {"no filter: newest start first", {}, {"midnight", "late", "early"}},
      {"search anywhere in the name, any case", {.searchQuery = "ONO"}, {"late"}},
      {"a search no name holds", {.searchQuery = "x"}, {}},
      {"spaces are searched as typed", {.searchQuery = " "}, {}},
      {"an end date at noon keeps the shift of 23:59:59",
       {.endDate = localTime(2024, 3, 5, 12)}, {"late", "early"}},
      {"a one-day range", {.startDate = localTime(2024, 3, 5), .endDate = localTime(2024, 3, 5)}, {"late", "early"}},
      {"the start is inclusive", {.startDate = localTime(2024, 3, 6)}, {"midnight"}},
      {"search and range together", {.searchQuery = "a", .endDate = localTime(2024, 3, 5)}, {"early"}},
      {"open only", {.isOpen = true}, {"early"}},
      {"closed within the range", {.isOpen = false, .startDate = localTime(2024, 3, 5, 1)}, {"midnight", "late"}},
  };
  for (const Case& c : cases) EXPECT_EQ(listed(c.filter), c.expected) << c.what;
}

TEST_F(WorkingTurnsHistoryStateTest, TheExportedRowsAreTheListedShiftsSortValues) {
  Subscription kept = f.container->listen(workingTurnsHistoryProvider, [](const auto&) {});
  ASSERT_EQ(listed({.endDate = localTime(2024, 3, 5)}), (std::vector<std::string>{"late", "early"}));
  // The value can be dereferenced because the listing above has just waited for this provider to
  // hold one.
  const WorkingTurnsHistoryState state = *f.container->read(workingTurnsHistoryProvider).valueOrNull();
  const auto columns = workingTurnsHistoryColumns(AppLocalizationsEn());
  std::vector<std::string> headers;
  for (const auto& column : columns) headers.push_back(column.label);
  EXPECT_EQ(headers, (std::vector<std::string>{"User", "Start", "End", "Duration", "Status", "Sales"}));
  // Applies the columns in their order, so index 0 is User, 1 Start, 2 End, 3 Duration and 4
  // Status, as in the headers checked above.
  const auto row = [&](const WorkingTurnWithUser& turn) {
    std::vector<TableSortValue> values;
    for (const auto& column : columns) values.push_back(column.sortValue(turn));
    return values;
  };
  ASSERT_EQ(state.workingTurns.size(), 2u);
  const std::vector<TableSortValue> late = row(state.workingTurns[0]);
  EXPECT_EQ(late[0], TableSortValue(std::string("Leonor")));
  EXPECT_EQ(late[1], TableSortValue(localTime(2024, 3, 5, 23, 59, 59)));
  EXPECT_EQ(late[2], TableSortValue(localTime(2024, 3, 6, 7)));
  // The integer type is spelled out because the value must match in type as well as in number.
  EXPECT_EQ(late[4], TableSortValue(std::int64_t{1})) << "closed";
  const std::vector<TableSortValue> early = row(state.workingTurns[1]);
  // The placeholder is midnight of 1 January 1970 in local time, so by end time an open shift
  // sorts before the closed ones here.
  EXPECT_EQ(early[2], TableSortValue(localTime(1970, 1, 1))) << "an open shift's end";
  EXPECT_EQ(early[3], TableSortValue(std::string("In progress")));
  EXPECT_EQ(early[4], TableSortValue(std::int64_t{0})) << "open";
}

}  // namespace
}  // namespace tarvex
