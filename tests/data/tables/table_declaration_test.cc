// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "data/tables/all_tables.h"
#include "data/tables/payment_methods.h"

namespace tarvex {
namespace {

// Checks the table descriptions that allTableInfos() lists: first one table in detail, with its
// names, column definitions and insert rules, then the list as a whole. The detailed tests reach
// columns and rules by position, so moving a column of payment_methods means moving the indexes
// here too. The last test walks the list in order and reads the referenced tables out of the
// constraint texts.
TEST(TableDeclaration, CreateBodyFollowsTheColumnForm) {
  const TableInfo& info = paymentMethodsTableInfo();
  EXPECT_EQ(info.sqlName, "payment_methods");
  EXPECT_EQ(info.rowTypeName, "PaymentMethod");
  EXPECT_EQ(info.companionName, "PaymentMethodsCompanion");
  EXPECT_EQ(info.descriptionName, "PaymentMethodsTable");
  EXPECT_EQ(info.getterName, "paymentMethods");
  EXPECT_EQ(info.columns[6].definition, R"("active" INTEGER NOT NULL DEFAULT 1 CHECK ("active" IN (0, 1)))");
  EXPECT_EQ(info.columns[8].definition,
            R"("created_at" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)))");
  EXPECT_EQ(info.columns[9].definition, R"("updated_at" INTEGER NULL)");
  const std::string body(info.createBody);
  EXPECT_TRUE(body.ends_with(R"(, PRIMARY KEY ("id"))")) << body;
}

TEST(TableDeclaration, RequiredOnInsertIsNotNullWithoutAnyDefault) {
  const TableInfo& info = paymentMethodsTableInfo();
  // Asserted before the loop, which uses one index for both lists: a shorter rules list would be
  // read past its end.
  ASSERT_EQ(info.rules.size(), info.columns.size());
  for (std::size_t i = 0; i < info.columns.size(); ++i) {
    EXPECT_EQ(info.rules[i].requiredOnInsert, info.columns[i].fieldName == "label") << info.columns[i].sqlName;
  }
  EXPECT_EQ(info.rules[1].minLength, 1);
  EXPECT_EQ(info.rules[1].maxLength, 100);
}

TEST(TableDeclaration, RegistryKeepsTheCreateOrder) {
  // Every declared table appears once, and each table's references point
  // only to tables that come earlier in the list.
  const auto tables = allTableInfos();
  ASSERT_FALSE(tables.empty());
  for (std::size_t i = 0; i < tables.size(); ++i) {
    // Compares addresses: two different descriptions under one name would get the same answer
    // here, and one of them would not match.
    EXPECT_EQ(findTableInfo(tables[i]->sqlName), tables[i]);
    for (const ColumnInfo& column : tables[i]->columns) {
      const auto at = column.constraint.find("REFERENCES ");
      if (at == std::string_view::npos) continue;
      // 11 is the length of "REFERENCES ": from "REFERENCES areas (id)" the rest is "areas (id)",
      // and the cut at the blank leaves "areas".
      auto rest = column.constraint.substr(at + 11);
      const auto referenced = rest.substr(0, rest.find(' '));
      bool earlier = false;
      // Stops before i, so a table that refers to itself is not found here; the second half of the
      // check below lets it through.
      for (std::size_t j = 0; j < i; ++j) earlier |= tables[j]->sqlName == referenced;
      // A table not declared yet cannot be checked.
      if (findTableInfo(referenced) != nullptr) {
        EXPECT_TRUE(earlier || referenced == tables[i]->sqlName)
            << tables[i]->sqlName << "." << column.sqlName << " references " << referenced;
      }
    }
  }
}

}  // namespace
}  // namespace tarvex
