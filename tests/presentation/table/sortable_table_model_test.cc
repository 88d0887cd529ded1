// SPDX-License-Identifier: MIT
#include "presentation/table/sortable_table_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/utils/utf16_compare.h"

namespace tarvex::table_model_test {
// Checks the sortable table model, which keeps a screen's list as given and shows it through a
// separate sorted order. A ledger line with text, decimal, integer and date fields supplies one
// column for each kind of value. The tests compare sort values directly, then pass rows and
// columns through setData, click headers and read rows back with itemAt or rowValuesInOrder. A
// counter of the sorts made shows when the model reuses an order instead of sorting again, which
// it decides from a fingerprint of the content.
struct LedgerLine {
  std::string name;
  double amount = 0;
  std::int64_t quantity = 0;
  DateTime when;
  bool operator==(const LedgerLine&) const = default;
};
}  // namespace tarvex::table_model_test

// The ledger line's own hash, which the table's fingerprint then uses.
template <>
struct std::hash<tarvex::table_model_test::LedgerLine> {
  // Each field's hash is shifted by a different amount before the XOR, so equal hashes in two
  // fields do not simply cancel out. Lines with equal content give equal hashes, which the test on
  // repeated sorts relies on.
  std::size_t operator()(const tarvex::table_model_test::LedgerLine& l) const noexcept {
    return std::hash<std::string>{}(l.name) ^ (std::hash<double>{}(l.amount) << 1) ^
           (std::hash<std::int64_t>{}(l.when.microsecondsSinceEpoch()) << 2);
  }
};

namespace tarvex {
namespace {

using table_model_test::LedgerLine;

// Tests refer to these columns by position, 0 to 3. Column 2 has a sort value but is marked as not
// sortable, so it can serve as an initial sort while clicks on it are ignored.
std::vector<SortableColumn<LedgerLine>> ledgerColumns() {
  return {
      {.label = "Nombre", .sortValue = [](const LedgerLine& l) { return TableSortValue(l.name); }},
      {.label = "Importe", .sortValue = [](const LedgerLine& l) { return TableSortValue(l.amount); }, .numeric = true},
      {.label = "Cantidad",
       .sortValue = [](const LedgerLine& l) { return TableSortValue(l.quantity); },
       .numeric = true,
       .sortable = false},
      {.label = "Fecha", .sortValue = [](const LedgerLine& l) { return TableSortValue(l.when); }},
  };
}

// This order matches none of the sorted orders the tests expect, so a model that did not sort
// would be noticed.
std::vector<LedgerLine> ledgerLines() {
  return {
      {"banana", 12.5, 3, DateTime::fromSeconds(3000)},
      {"Zanahoria", -4, 10, DateTime::fromSeconds(1000)},
      {"ñame", 100, 1, DateTime::fromSeconds(2000)},
      {"apio", 0.25, 7, DateTime::fromSeconds(4000)},
  };
}

// items() is the list as given and supplies just the row count here; itemAt(row) goes through the
// sorted order.
std::vector<std::string> shownNames(SortableTableModel<LedgerLine>& model) {
  std::vector<std::string> names;
  for (std::size_t row = 0; row < model.items().size(); ++row) names.push_back(model.itemAt(row).name);
  return names;
}

TEST(TableSortValues, OrderTextsByUtf16UnitsNumbersNumericallyAndDatesInTime) {
  struct Case {
    TableSortValue a;
    TableSortValue b;
    int sign;
  };
  // Units, not code points, decide the order: surrogates lie between 0xD800 and 0xDFFF, below
  // 0xFFFD, although the character they encode has the higher code point. An integer and a decimal
  // also compare by value, as in 2.5 against 2.
  const Case cases[] = {
      {std::string("Zeta"), std::string("alfa"), -1},      // upper case before lower case
      {std::string("zeta"), std::string("ábaco"), -1},     // accented letters after z
      {std::string("Éclair"), std::string("éclair"), -1},  // É (U+00C9) before é (U+00E9)
      {std::string("ab"), std::string("abc"), -1},         // a prefix first
      {std::string("\xF0\x9F\x98\x80"), std::string("\xEF\xBF\xBD"), -1},  // a surrogate pair before U+FFFD
      {std::string("igual"), std::string("igual"), 0},
      {std::int64_t{9}, std::int64_t{10}, -1},  // not as texts
      {2.5, std::int64_t{2}, 1},
      {-1.0, 0.5, -1},
      {DateTime::fromSeconds(10), DateTime::fromSeconds(9), 1},
  };
  for (const Case& c : cases) {
    const int got = compareTableSortValues(c.a, c.b);
    // Just the sign of the result matters, so it is reduced to -1, 0 or 1: a result of -7 would
    // give 0 - 1 = -1.
    EXPECT_EQ((got > 0) - (got < 0), c.sign) << tableSortValueText(c.a) << " vs " << tableSortValueText(c.b);
    // Swapping the sides must flip the sign, since a sort needs a consistent order.
    const int back = compareTableSortValues(c.b, c.a);
    EXPECT_EQ((back > 0) - (back < 0), -c.sign);
  }
  EXPECT_LT(compareUtf16("a\xC3", "a\xC3\xA1"), 0);  // a cut sequence reads as its lead byte
}

TEST(SortableTable, SortsEveryKindOfColumnBothWaysWithoutReorderingTheScreensList) {
  struct Case {
    std::size_t column;
    bool ascending;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {0, true, {"Zanahoria", "apio", "banana", "ñame"}},
      {0, false, {"ñame", "banana", "apio", "Zanahoria"}},
      {1, true, {"Zanahoria", "apio", "banana", "ñame"}},
      {1, false, {"ñame", "banana", "apio", "Zanahoria"}},
      {2, true, {"ñame", "banana", "apio", "Zanahoria"}},  // not sortable, yet the initial sort holds
      {3, true, {"Zanahoria", "ñame", "banana", "apio"}},
      {3, false, {"apio", "banana", "ñame", "Zanahoria"}},
  };
  for (const Case& c : cases) {
    SortableTableModel<LedgerLine> model(c.column, c.ascending);
    model.setData(ledgerLines(), ledgerColumns());
    EXPECT_EQ(shownNames(model), c.names) << "column " << c.column << (c.ascending ? " up" : " down");
    // The model's own list still begins with banana, whatever the sort: the rows are ordered
    // without moving the items.
    EXPECT_EQ(model.items().front().name, "banana");
  }
}

TEST(SortableTable, HeaderClicksFlipTheSortColumnStartOthersAscendingAndIgnoreUnsortableOnes) {
  struct Case {
    const char* name;
    std::vector<std::size_t> clicks;
    std::size_t column;
    bool ascending;
  };
  // The last case, traced from column 0 ascending: the first click on 1 sorts it ascending, the
  // second flips it to descending, and the click on 0 starts that column ascending again. The
  // earlier direction of a column is not remembered.
  const Case cases[] = {
      {"sort column once", {0}, 0, false},
      {"sort column twice", {0, 0}, 0, true},
      {"another column", {1}, 1, true},
      {"another column after a flip", {0, 3}, 3, true},
      {"not sortable", {2}, 0, true},
      {"back to the first", {1, 1, 0}, 0, true},
  };
  for (const Case& c : cases) {
    SortableTableModel<LedgerLine> model(0, true);
    model.setData(ledgerLines(), ledgerColumns());
    for (std::size_t column : c.clicks) model.headerClicked(column);
    EXPECT_EQ(model.sort().column(), c.column) << c.name;
    EXPECT_EQ(model.sort().ascending(), c.ascending) << c.name;
  }
  SortableTableModel<LedgerLine> model(0, true);
  model.setData(ledgerLines(), ledgerColumns());
  // The return value tells whether the click was accepted.
  EXPECT_FALSE(model.headerClicked(2));
  EXPECT_TRUE(model.headerClicked(1));
}

TEST(SortableTable, AnEmptyListHasNoRowsAndStillSorts) {
  SortableTableModel<LedgerLine> model(0, true);
  model.setData({}, ledgerColumns());
  EXPECT_TRUE(model.order().empty());
  // The click counts even without rows: the direction flips and would apply to data set later.
  EXPECT_TRUE(model.headerClicked(0));
  EXPECT_TRUE(model.order().empty());
  EXPECT_FALSE(model.sort().ascending());
}

TEST(SortableTable, ExportsGetTheLabelsAndTheRawValuesInTheOrderOnScreen) {
  // Amounts in descending order put ñame first with 100 and Zanahoria last with -4.
  SortableTableModel<LedgerLine> model(1, false);
  model.setData(ledgerLines(), ledgerColumns());
  EXPECT_EQ(model.labels(), (std::vector<std::string>{"Nombre", "Importe", "Cantidad", "Fecha"}));
  const auto rows = model.rowValuesInOrder();
  ASSERT_EQ(rows.size(), 4u);
  // The values keep their types, a decimal, an integer and a date, instead of being turned into
  // display texts.
  EXPECT_EQ(rows[0], (std::vector<TableSortValue>{std::string("ñame"), 100.0, std::int64_t{1}, DateTime::fromSeconds(2000)}));
  EXPECT_EQ(std::get<std::string>(rows[3][0]), "Zanahoria");

  model.setData({}, ledgerColumns());
  EXPECT_TRUE(model.rowValuesInOrder().empty());
  // Labels come from the columns, so an empty list still exports its headings.
  EXPECT_EQ(model.labels().size(), 4u);
}

TEST(SortableTable, SortsOnlyWhenTheColumnTheDirectionOrTheContentChanges) {
  SortableTableModel<LedgerLine> model(0, true);
  model.setData(ledgerLines(), ledgerColumns());
  model.order();
  // The second call reuses the order already made, so the count stays at 1.
  model.order();
  EXPECT_EQ(model.sort().sortsMade(), 1u);

  model.setData(ledgerLines(), ledgerColumns());  // a new list of equal content
  model.order();
  EXPECT_EQ(model.sort().sortsMade(), 1u);

  auto changed = ledgerLines();
  // An upper-case A sorts before the Z of Zanahoria and before lower-case letters, so the changed
  // line must come first. An order reused by mistake would show another name.
  changed[0].name = "Aceituna";
  model.setData(changed, ledgerColumns());
  EXPECT_EQ(shownNames(model).front(), "Aceituna");
  EXPECT_EQ(model.sort().sortsMade(), 2u);

  model.headerClicked(0);
  // The flipped direction costs one more sort, although the content is the same.
  model.order();
  EXPECT_EQ(model.sort().sortsMade(), 3u);
}

// A row type without std::hash: its fingerprint comes from its sort values.
struct UnhashedRow {
  std::string code;
};

TEST(SortableTable, ItemsWithoutTheirOwnHashAreFingerprintedByTheirSortValues) {
  std::vector<SortableColumn<UnhashedRow>> columns{
      {.label = "Código", .sortValue = [](const UnhashedRow& r) { return TableSortValue(r.code); }}};
  SortableTableModel<UnhashedRow> model(0, true);
  model.setData({{"b"}, {"a"}}, columns);
  EXPECT_EQ(model.itemAt(0).code, "a");
  // Separate rows with the same codes give the same fingerprint, so no second sort is made.
  model.setData({{"b"}, {"a"}}, columns);
  model.order();
  EXPECT_EQ(model.sort().sortsMade(), 1u);
  // One code changes while the number of rows stays at two, so the fingerprint has to notice the
  // value itself. Digits sort before letters, which puts "0" ahead of "b".
  model.setData({{"b"}, {"0"}}, columns);
  EXPECT_EQ(model.itemAt(0).code, "0");
  EXPECT_EQ(model.sort().sortsMade(), 2u);
}

}  // namespace
}  // namespace tarvex

