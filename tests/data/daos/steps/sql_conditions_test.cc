// SPDX-License-Identifier: MIT
// The optional conditions of filtered reads: the statement text and the order
// of the bound values.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/daos/steps/cell_values.h"
#include "data/daos/steps/sql_conditions.h"

namespace tarvex {
namespace {

using Values = std::vector<sqlite::SqlValue>;

// Pins the exact SQL text and the order of bound values that optional conditions give, then how
// single cells turn into numbers and text. Conditions gather in a SqlConditions, and bound() sets
// the clause between a head and a tail. The tail brings its own leading space, while the space
// before WHERE comes from bound(), so an empty set leaves neither a stray WHERE nor a double
// space.
TEST(SqlConditionsTest, WithoutConditionsTheStatementIsHeadAndTail) {
  const SqlConditions none;
  EXPECT_EQ(none.whereClause(), "");
  const BoundStatement statement = none.bound("SELECT * FROM t", " ORDER BY x");
  EXPECT_EQ(statement.sql, "SELECT * FROM t ORDER BY x");
  EXPECT_TRUE(statement.args.empty());
}

TEST(SqlConditionsTest, ConditionsJoinWithAndAndKeepTheirValuesInOrder) {
  SqlConditions conditions = createdAtRange(DateTime::fromSeconds(10), DateTime::fromSeconds(20), "s.");
  conditions.add("s.open");
  // This condition has two placeholders, so the same pattern is passed twice; the values follow
  // those of the date range, matching the ? marks from left to right.
  conditions.add("(a LIKE ? OR b LIKE ?)", {containsPattern("x"), containsPattern("x")});
  const BoundStatement copied = conditions.bound("SELECT * FROM sales s", " LIMIT 1");
  EXPECT_EQ(copied.sql,
            "SELECT * FROM sales s WHERE s.created_at >= ? AND s.created_at <= ? AND s.open"
            " AND (a LIKE ? OR b LIKE ?) LIMIT 1");
  EXPECT_EQ(copied.args, (Values{std::int64_t{10}, std::int64_t{20}, std::string("%x%"), std::string("%x%")}));

  // The rvalue call has to come last, because conditions may be emptied by it. The call above
  // leaves the object intact, which the equal results confirm.
  const BoundStatement moved = std::move(conditions).bound("SELECT * FROM sales s", " LIMIT 1");
  EXPECT_EQ(moved.sql, copied.sql);
  EXPECT_EQ(moved.args, copied.args);
}

TEST(SqlConditionsTest, TheDateRangeHasOnlyTheBoundsGiven) {
  EXPECT_EQ(createdAtRange(std::nullopt, std::nullopt).whereClause(), "");
  const SqlConditions fromOnly = createdAtRange(DateTime::fromSeconds(5), std::nullopt);
  EXPECT_EQ(fromOnly.whereClause(), "WHERE created_at >= ?");
  EXPECT_EQ(fromOnly.args, (Values{std::int64_t{5}}));
  const SqlConditions untilOnly = createdAtRange(std::nullopt, DateTime::fromSeconds(7));
  EXPECT_EQ(untilOnly.whereClause(), "WHERE created_at <= ?");
  EXPECT_EQ(untilOnly.args, (Values{std::int64_t{7}}));
}

TEST(CellValuesTest, NumbersOfEitherKindAndNullRead) {
  EXPECT_DOUBLE_EQ(realOrZero(sqlite::SqlValue{std::int64_t{3}}), 3.0);
  EXPECT_DOUBLE_EQ(realOrZero(sqlite::SqlValue{2.5}), 2.5);
  EXPECT_DOUBLE_EQ(realOrZero(sqlite::SqlValue{}), 0.0);
  // A real is rounded to the nearest integer, not cut off: 2.6 reads as 3.
  EXPECT_EQ(integerOrZero(sqlite::SqlValue{2.6}), 3);
  EXPECT_EQ(integerOrZero(sqlite::SqlValue{}), 0);
  EXPECT_EQ(textOrEmpty(sqlite::SqlValue{}), "");
  EXPECT_EQ(textOrEmpty(sqlite::SqlValue{std::string("pm")}), "pm");
}

}  // namespace
}  // namespace tarvex
