// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/sqlite/connection.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/row_tap.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"

namespace tarvex::sqlite {
namespace {

// The wrapper around SQLite is exercised on a real in-memory database, new for each test.
// Statements bind values and read columns, transactions and savepoints undo their work when they
// go out of scope without being committed or released, and a tap passes rows to a callback while a
// statement runs. Several tests repeat work after a failure, because a connection and its kept
// statements must stay usable then.
class SqliteWrapperTest : public ::testing::Test {
 protected:
  // The UNIQUE name gives the error test a constraint to violate, and the nullable blob lets the
  // tap test see two storage classes in one column.
  void SetUp() override { db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, data BLOB)"); }
  std::int64_t count() {
    Statement s(db, "SELECT COUNT(*) FROM t");
    s.step();
    return s.columnInt64(0);
  }
  Connection db = Connection::openInMemory();
};

TEST_F(SqliteWrapperTest, BoundValuesAreNeverSql) {
  // A value that would break a pasted statement is stored as it is.
  const std::string hostile = "x'); DROP TABLE t; --";
  const std::vector<SqlValue> args{std::int64_t{1}, hostile, Bytes{0, 1, 2}};
  EXPECT_EQ(db.execute("INSERT INTO t (id, name, data) VALUES (?, ?, ?)", args), 1);
  Statement select(db, "SELECT name, data, id FROM t WHERE name = ?");
  // Parameters are numbered from 1 and result columns from 0, as in SQLite itself.
  select.bind(1, hostile);
  const auto rows = QueryRow::readAll(select);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(std::get<std::string>(rows[0].at("name")), hostile);
  EXPECT_EQ(std::get<Bytes>(rows[0].at("data")), (Bytes{0, 1, 2}));
  EXPECT_EQ(rows[0].find("missing"), nullptr);
  Statement nulls(db, "SELECT ?, ?, ?");
  // An empty optional binds NULL, the same as nullptr, whereas an empty blob is a value of its
  // own.
  nulls.bind(1, std::optional<std::string>());
  nulls.bind(2, nullptr);
  nulls.bind(3, Bytes{});  // an empty blob, not NULL
  nulls.step();
  EXPECT_TRUE(nulls.isNull(0));
  EXPECT_TRUE(nulls.isNull(1));
  EXPECT_FALSE(nulls.isNull(2));
}

TEST_F(SqliteWrapperTest, ErrorsCarryCodesAndTheExpandedSql) {
  db.execute("INSERT INTO t (name) VALUES (?)", std::vector<SqlValue>{std::string("a")});
  try {
    db.execute("INSERT INTO t (name) VALUES (?)", std::vector<SqlValue>{std::string("a")});
    FAIL();
  } catch (const Exception& e) {
    EXPECT_EQ(e.code(), SQLITE_CONSTRAINT);
    EXPECT_EQ(e.extendedCode(), SQLITE_CONSTRAINT_UNIQUE);
    // The failed statement is reported with the bound value filled in, so the text shows 'a' and
    // not the question mark.
    EXPECT_EQ(e.expandedSql(), "INSERT INTO t (name) VALUES ('a')");
    EXPECT_NE(std::string(e.what()).find("UNIQUE constraint failed: t.name"), std::string::npos);
  }
  EXPECT_THROW(Statement(db, "SELEC 1"), Exception);
  // The create mode can make a missing file but not the missing folder above it.
  EXPECT_THROW(Connection("/nonexistent/folder/file.sqlite", OpenMode::readWriteCreate), Exception);
  EXPECT_NE(db.tryExec("SELEC 1"), SQLITE_OK);  // the noexcept twin
}

// Leaving a scope without commit or release undoes its work. In the second block b is rolled back
// by hand and d by its abandoned savepoint, while the outer transaction stays open and commits a
// and c.
TEST_F(SqliteWrapperTest, TransactionsRollBackUnlessCommitted) {
  {
    Transaction transaction(db);
    db.exec("INSERT INTO t (name) VALUES ('a')");
  }
  EXPECT_EQ(count(), 0);
  {
    Transaction transaction(db);
    db.exec("INSERT INTO t (name) VALUES ('a')");
    {
      Savepoint inner(db, "inner");
      db.exec("INSERT INTO t (name) VALUES ('b')");
      inner.rollback();
    }
    {
      Savepoint inner(db, "inner");
      db.exec("INSERT INTO t (name) VALUES ('c')");
      inner.release();
    }
    { Savepoint abandoned(db, "abandoned"); db.exec("INSERT INTO t (name) VALUES ('d')"); }
    transaction.commit();
    // A second commit is reported as misuse of the object, by a logic_error and not by the
    // database exception.
    EXPECT_THROW(transaction.commit(), std::logic_error);
  }
  EXPECT_EQ(count(), 2);  // a and c
  EXPECT_TRUE(db.autocommit());
}

// BEGIN, COMMIT and the savepoints' statements are prepared once per
// connection and stay right through schema changes, failures and texts
// beyond the kept ones.
TEST_F(SqliteWrapperTest, TransactionStatementsArePreparedOnceAndStayUsable) {
  const auto openStatements = [this] {
    std::size_t n = 0;
    // SQLite itself lists the statements still prepared on the connection, so the count includes
    // those the wrapper keeps internally.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db.handle(), nullptr); s; s = sqlite3_next_stmt(db.handle(), s)) ++n;
    return n;
  };
  for (int i = 0; i < 50; ++i) {
    Transaction transaction(db);
    Savepoint step(db, "step");
    db.exec("INSERT INTO t (name) VALUES ('" + std::to_string(i) + "')");
    step.release();
    // A schema change makes SQLite prepare existing statements afresh at their next use, so the
    // COMMIT that follows and the later rounds must survive it.
    if (i == 25) db.exec("CREATE TABLE later (x); DROP TABLE later");
    transaction.commit();
  }
  EXPECT_EQ(count(), 50);
  // Fifty rounds leave four statements and not two hundred. No ROLLBACK is among them because
  // nothing was rolled back so far.
  EXPECT_EQ(openStatements(), 4u);  // BEGIN, SAVEPOINT "step", RELEASE "step", COMMIT

  // The kept COMMIT fails here as no transaction is open; the transactions further down show that
  // the connection still works.
  EXPECT_THROW(db.execKept("COMMIT"), Exception);  // none open
  EXPECT_NE(db.tryExecKept("ROLLBACK"), SQLITE_OK);
  {
    Transaction transaction(db);
    db.exec("DELETE FROM t");
  }  // rolled back by the kept ROLLBACK
  EXPECT_EQ(count(), 50);

  // A hundred names make a hundred different SAVEPOINT texts and as many RELEASE texts, so the
  // number kept must be bounded by the limit and not grow with the names.
  for (int i = 0; i < 100; ++i) {
    Savepoint named(db, "name " + std::to_string(i));
    db.exec("INSERT INTO t (name) VALUES ('named " + std::to_string(i) + "')");
    named.release();
  }
  EXPECT_EQ(count(), 150);
  EXPECT_LE(openStatements(), Connection::keptStatementLimit);

  // A text with two statements must run to its end, not stop after the first: 150 rows become 152.
  db.execKept("INSERT INTO t (name) VALUES ('x'); INSERT INTO t (name) VALUES ('y')");  // both run
  EXPECT_EQ(count(), 152);
}

TEST_F(SqliteWrapperTest, ATapHandsEveryRowOverInPlaceAndLetsAFailureThrough) {
  db.exec("INSERT INTO t (id, name, data) VALUES (1, 'a', NULL), (2, 'b', x'00'), (3, 'c', NULL)");
  // COUNT makes SQLite evaluate the tap function for each row while the statement itself returns a
  // single result row. The constant 2.5 adds a real value to the classes checked.
  Statement tapped(db, "SELECT COUNT(" + std::string(kTapFunction) + "(id, name, data, 2.5)) FROM t");
  std::vector<std::pair<std::int64_t, StorageClass>> seen;
  runTapped(tapped, [&](const TapValues& row) {
    EXPECT_EQ(row.storageClass(1), StorageClass::text);
    EXPECT_EQ(row.storageClass(3), StorageClass::real);
    EXPECT_EQ(row.real(3), 2.5);
    seen.emplace_back(row.int64(0), row.storageClass(2));
  });
  EXPECT_EQ(seen, (std::vector<std::pair<std::int64_t, StorageClass>>{
                      {1, StorageClass::null}, {2, StorageClass::blob}, {3, StorageClass::null}}));

  // The callback's own exception stops the statement, which runs again after.
  tapped.reset();
  struct Stop {};
  int calls = 0;
  // The exception leaves on the second of three rows with its own type, and the third row is not
  // handed over.
  EXPECT_THROW(runTapped(tapped, [&](const TapValues&) { if (++calls == 2) throw Stop{}; }), Stop);
  EXPECT_EQ(calls, 2);
  calls = 0;
  // A full run after the aborted one must see all three rows again, so nothing of the stopped run
  // may remain.
  runTapped(tapped, [&](const TapValues&) { ++calls; });
  EXPECT_EQ(calls, 3);

  // Outside a tapped run the function is only NULL, and no trigger may call it.
  Statement plain(db, "SELECT " + std::string(kTapFunction) + "(1)");
  ASSERT_TRUE(plain.step());
  EXPECT_TRUE(plain.isNull(0));
  db.exec("CREATE TABLE log (n INTEGER)");
  // Creating the trigger succeeds; the refusal comes when the insert below fires it.
  db.exec("CREATE TRIGGER tapping AFTER INSERT ON log BEGIN SELECT " + std::string(kTapFunction) + "(NEW.n); END");
  EXPECT_THROW(db.exec("INSERT INTO log VALUES (1)"), Exception);
}

}  // namespace
}  // namespace tarvex::sqlite
