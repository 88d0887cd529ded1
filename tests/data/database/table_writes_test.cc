// SPDX-License-Identifier: MIT
#include "data/tables/table_writes.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "data/session/database_session.h"
#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"
#include "data/tables/payment_methods.h"

namespace tarvex {
namespace {

// The writes keep their SQL text per shape: a write that differs only in
// values reuses it, one that differs in anything else must not.
class TableWritesTest : public ::testing::Test {
 protected:
  void SetUp() override { createAllTables(session.connection()); }

  static ColumnAssignment value(const char* column, sqlite::SqlValue v) {
    return {static_cast<std::size_t>(table().columnIndex(column)), std::move(v), {}};
  }
  static ColumnAssignment expression(const char* column, std::string sql) {
    return {static_cast<std::size_t>(table().columnIndex(column)), nullptr, std::move(sql)};
  }
  static const TableInfo& table() { return paymentMethodsTableInfo(); }

  std::string cell(const std::string& column, const std::string& id) {
    const sqlite::SqlValue key[] = {id};
    const auto rows = session.select("SELECT " + column + " FROM payment_methods WHERE id = ?", key);
    if (rows.empty()) return "none";
    const auto& v = rows[0].at(0);
    if (const auto* text = std::get_if<std::string>(&v)) return *text;
    return std::to_string(std::get<std::int64_t>(v));
  }

  DatabaseSession session{sqlite::Connection::openInMemory()};
};

TEST_F(TableWritesTest, OnlyValuesMayDifferBetweenWritesThatShareAText) {
  insertRow(session, table(), {value("id", "a"), value("label", "A")});
  insertRow(session, table(), {value("id", "b"), value("label", "B")});
  EXPECT_EQ(cell("label", "a") + cell("label", "b"), "AB");

  // The same columns under another conflict mode.
  EXPECT_EQ(insertRow(session, table(), {value("id", "a"), value("label", "A2")}, InsertMode::ignoreConflict), 0);
  EXPECT_EQ(cell("label", "a"), "A");
  insertRow(session, table(), {value("id", "a"), value("label", "A3")}, InsertMode::updateOnConflict);
  EXPECT_EQ(cell("label", "a"), "A3");

  // The same column given as another expression, and under another WHERE.
  const sqlite::SqlValue a[] = {std::string("a")};
  updateRows(session, table(), {expression("sort_order", "sort_order + 1")}, "id = ?", a);
  updateRows(session, table(), {expression("sort_order", "sort_order + 10")}, "id = ?", a);
  EXPECT_EQ(cell("sort_order", "a"), "11");
  const sqlite::SqlValue labelB[] = {std::string("B")};
  updateRows(session, table(), {expression("sort_order", "sort_order + 10")}, "label = ?", labelB);
  EXPECT_EQ(cell("sort_order", "b"), "10");
  updateRows(session, table(), {value("sort_order", std::int64_t{5})}, "id = ?", a);
  EXPECT_EQ(cell("sort_order", "a"), "5");

  // A replace writes the columns given and sets the other defaulted ones to their default.
  EXPECT_TRUE(replaceRow(session, table(), {value("id", "a"), value("label", "R"), value("icon_code", std::int64_t{7})}));
  EXPECT_EQ(cell("label", "a") + "/" + cell("icon_code", "a") + "/" + cell("sort_order", "a"), "R/7/0");
  EXPECT_TRUE(replaceRow(session, table(), {value("id", "a"), value("label", "S")}));
  EXPECT_EQ(cell("label", "a") + "/" + cell("icon_code", "a"), "S/58825");
  EXPECT_THROW(replaceRow(session, table(), {value("label", "no key")}), std::invalid_argument);

  // Deletes under two WHERE texts.
  EXPECT_EQ(deleteRows(session, table(), "label = ?", labelB), 1);
  EXPECT_EQ(deleteRows(session, table(), "id = ?", a), 1);
  EXPECT_EQ(cell("label", "a") + cell("label", "b"), "nonenone");
}

// Several rows to an INSERT: the text of n rows is not the text of one row
// of the same columns, and rows of different columns write nothing.
TEST_F(TableWritesTest, RowsOfOneShapeGoInTogetherAndOtherShapesAreRefused) {
  std::vector<ColumnValues> rows;
  for (const char* id : {"a", "b", "c"}) {
    rows.push_back({value("id", id), value("label", std::string(id) + "!"), expression("sort_order", "7")});
  }
  insertRows(session, table(), rows);
  insertRow(session, table(), {value("id", "d"), value("label", "d!"), expression("sort_order", "7")});
  insertRows(session, table(), std::span(rows).first(0));
  EXPECT_EQ(cell("label", "a") + cell("label", "b") + cell("label", "c") + cell("label", "d"), "a!b!c!d!");
  EXPECT_EQ(cell("sort_order", "c"), "7");

  const std::vector<ColumnValues> mixed = {{value("id", "e"), value("label", "E")}, {value("id", "f")}};
  EXPECT_THROW(insertRows(session, table(), mixed), std::invalid_argument);
  EXPECT_EQ(cell("label", "e"), "none");
}

}  // namespace
}  // namespace tarvex
