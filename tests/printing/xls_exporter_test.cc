// SPDX-License-Identifier: MIT
#include "core/printing/xls_exporter.h"

#include <gtest/gtest.h>

#include "document_readers.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using nlohmann::json;

// Builds a workbook from a table and reads its cells back as JSON, checking type, value, number
// format and font. Texts and booleans become string cells, numbers stay numbers, and instants
// become date cells with a format of their own. Values are compared by column, so the headers and
// both data rows must stay the same length.
TEST(XlsExporterTest, HeadersInBoldBlackThenEachValueInItsCellType) {
  // Set before the table is built, so that the instants are created and exported in the same time
  // zone.
  testing::ScopedTimeZone zone("UTC-3");
  const ExportTable table{{"Producto", "Cantidad", "Precio", "Activo", "Alta", "Nota"},
                          {{std::string("Café"), std::int64_t{3}, 2.5, true,
                            testing::exportLocalInstant(2024, 3, 5, 14, 30), std::monostate{}},
                           {std::string("Té"), std::int64_t{-5}, 0.1, false,
                            testing::exportLocalInstant(1999, 12, 31), std::string("dos\nlíneas")}}};
  testing::DocumentReader reader;
  const json book = reader.xlsxCells(XlsExporter().build(table, "Inventario"));

  EXPECT_EQ(book["sheets"], json({"Inventario"}));
  const json& rows = book["rows"];
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t c = 0; c < table.headers.size(); ++c) {
    const json& header = rows[0][c];
    EXPECT_EQ(header["value"], table.headers[c]);
    EXPECT_EQ(header["type"], "s");
    EXPECT_EQ(header["bold"], true);
    EXPECT_EQ(header["colour"], "FF000000");
  }
  // type, value, number format per data cell; null for an empty cell.
  const json expected = json::parse(R"([
    [["s", "Café", 0], ["n", 3, 0], ["n", 2.5, 0], ["s", "true", 0], ["d", "2024-03-05T14:30:00", 14], null],
    [["s", "Té", 0], ["n", -5, 0], ["n", 0.1, 0], ["s", "false", 0], ["d", "1999-12-31T00:00:00", 14],
     ["s", "dos\nlíneas", 0]]
  ])");
  // Row 0 holds the headers, so data row r is found at r + 1.
  for (std::size_t r = 0; r < 2; ++r) {
    const json& row = rows[r + 1];
    ASSERT_EQ(row.size(), expected[r].size()) << row.dump();
    for (std::size_t c = 0; c < row.size(); ++c) {
      const json& want = expected[r][c];
      // The monostate value leaves its cell empty and reads back as null, which has no type or
      // format to look up.
      if (want.is_null()) {
        EXPECT_TRUE(row[c].is_null()) << row[c].dump();
        continue;
      }
      EXPECT_EQ(json::array({row[c]["type"], row[c]["value"], row[c]["format"]}), want) << r << "," << c;
      EXPECT_EQ(row[c]["bold"], false);
    }
  }
  // Only the text with a line break is wrapped; a plain one such as "Café" is not.
  EXPECT_TRUE(rows[2][5]["wrap"]);
  EXPECT_FALSE(rows[1][0]["wrap"]);
}

TEST(XlsExporterTest, WithoutRowsTheSheetHoldsRowOneAndAnAwkwardNameIsMadeAcceptable) {
  testing::DocumentReader reader;
  // Excel does not accept a slash in a sheet name, so it is replaced by a hyphen.
  const json book = reader.xlsxCells(XlsExporter().build({{"a", "b"}, {}}, "Mermas/Pérdidas"));
  EXPECT_EQ(book["sheets"], json({"Mermas-Pérdidas"}));
  // Without data rows the header row is still written.
  ASSERT_EQ(book["rows"].size(), 1u);
  EXPECT_EQ(book["rows"][0][1]["value"], "b");
  // A call without a sheet name uses "Datos".
  EXPECT_EQ(reader.xlsxCells(XlsExporter().build({{"a"}, {}}))["sheets"], json({"Datos"}));
}

}  // namespace
}  // namespace tarvex
