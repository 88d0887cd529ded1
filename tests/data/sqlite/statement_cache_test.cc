// SPDX-License-Identifier: MIT
#include "data/sqlite/statement_cache.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "data/sqlite/connection.h"
#include "data/sqlite/exception.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/statement.h"

namespace tarvex::sqlite {
namespace {

class StatementCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db.exec("CREATE TABLE t (x INTEGER PRIMARY KEY, name TEXT UNIQUE)");
    db.exec("INSERT INTO t VALUES (1, 'a'), (2, 'b'), (3, 'c')");
  }
  std::vector<std::int64_t> column0(Statement& statement) {
    std::vector<std::int64_t> values;
    while (statement.step()) values.push_back(statement.columnInt64(0));
    return values;
  }
  Connection db = Connection::openInMemory();
};

TEST_F(StatementCacheTest, BeyondItsBoundItKeepsTheRecentAndStaysCorrect) {
  StatementCache cache(db, 3);
  for (int round = 0; round < 3; ++round) {
    for (int k = 0; k < 8; ++k) {
      Statement& statement = cache.prepare("SELECT x + " + std::to_string(k) + " FROM t WHERE x >= ? ORDER BY x");
      statement.bind(1, 2);
      EXPECT_EQ(column0(statement), (std::vector<std::int64_t>{2 + k, 3 + k})) << k;
      EXPECT_LE(cache.size(), 3u);
    }
  }
  // The most recent text is still the same statement; an old one is made again.
  Statement& recent = cache.prepare("SELECT x + 7 FROM t WHERE x >= ? ORDER BY x");
  EXPECT_EQ(&cache.prepare("SELECT x + 7 FROM t WHERE x >= ? ORDER BY x"), &recent);
  EXPECT_TRUE(column0(recent).empty());  // handed out again: bindings cleared, NULL matches nothing
}

TEST_F(StatementCacheTest, AStatementMidResultIsNeverDropped) {
  StatementCache cache(db, 2);
  Statement& open = cache.prepare("SELECT x FROM t ORDER BY x");
  ASSERT_TRUE(open.step());
  EXPECT_EQ(open.columnInt64(0), 1);
  for (int k = 0; k < 5; ++k) {
    Statement& other = cache.prepare("SELECT " + std::to_string(k));
    other.step();
    other.reset();
  }
  EXPECT_LE(cache.size(), 2u);
  ASSERT_TRUE(open.step());  // still the same cursor, one row further
  EXPECT_EQ(open.columnInt64(0), 2);
}

TEST_F(StatementCacheTest, AStatementReusedAfterAFailingStepStartsAfresh) {
  StatementCache cache(db);
  // A write refused by a constraint, then the same statement with a good value.
  Statement& insert = cache.prepare("INSERT INTO t (name) VALUES (?)");
  insert.bind(1, "a");
  EXPECT_THROW(insert.run(), Exception);
  EXPECT_FALSE(insert.isBusy());
  insert.bind(1, "d");
  EXPECT_EQ(insert.run(), 1);

  // A read that fails on its second row (integer overflow) runs again from
  // its first row, with the same outcome, whether asked for again or reused.
  const std::string failing = "SELECT CASE WHEN x = 2 THEN abs(-9223372036854775807 - 1) ELSE x END FROM t ORDER BY x";
  for (int attempt = 0; attempt < 2; ++attempt) {
    Statement& select = cache.prepare(failing);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnInt64(0), 1) << attempt;
    EXPECT_THROW(select.step(), Exception);
    EXPECT_FALSE(select.isBusy());
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.columnInt64(0), 1) << attempt;
  }
  // The failed read left no snapshot behind: a write transaction still commits.
  db.exec("BEGIN IMMEDIATE; INSERT INTO t (name) VALUES ('e'); COMMIT");
}

TEST_F(StatementCacheTest, ResultColumnsFollowASchemaChange) {
  StatementCache cache(db);
  Statement& select = cache.prepare("SELECT * FROM t WHERE x = 1");
  auto before = QueryRow::readAll(select);
  ASSERT_EQ(before.size(), 1u);
  EXPECT_EQ(before[0].names(), (std::vector<std::string>{"x", "name"}));
  db.exec("ALTER TABLE t ADD COLUMN note TEXT DEFAULT 'n'");
  Statement& again = cache.prepare("SELECT * FROM t WHERE x = 1");
  auto after = QueryRow::readAll(again);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(after[0].names(), (std::vector<std::string>{"x", "name", "note"}));
  EXPECT_EQ(std::get<std::string>(after[0].at("note")), "n");
}

TEST(QueryRowTest, NamesFindTheirColumnWhateverTheOrderOfReading) {
  const auto columns = std::make_shared<const ResultColumns>(std::vector<std::string>{"a.id", "a.name", "b.id", "id"});
  const QueryRow row(columns, {std::int64_t{1}, std::string("n"), std::int64_t{2}, std::int64_t{3}});
  std::size_t hint = 0;
  EXPECT_EQ(std::get<std::int64_t>(*row.find("b", "id", hint)), 2);
  EXPECT_EQ(hint, 3u);
  EXPECT_EQ(std::get<std::int64_t>(*row.find("a", "id", hint)), 1);  // before the hint: found all the same
  EXPECT_EQ(std::get<std::string>(*row.find("a", "name", hint)), "n");
  EXPECT_EQ(std::get<std::int64_t>(*row.find({}, "id", hint)), 3);
  EXPECT_EQ(row.find("c", "id", hint), nullptr);
  EXPECT_EQ(row.find("a", "i", hint), nullptr);

  // A repeated name means its first column, wherever the reader is.
  const QueryRow repeated(std::make_shared<const ResultColumns>(std::vector<std::string>{"id", "name", "id"}),
                          {std::int64_t{1}, std::string("n"), std::int64_t{2}});
  std::size_t after = 2;
  EXPECT_EQ(std::get<std::int64_t>(*repeated.find({}, "id", after)), 1);
  EXPECT_EQ(std::get<std::int64_t>(repeated.at("id")), 1);
}

}  // namespace
}  // namespace tarvex::sqlite
