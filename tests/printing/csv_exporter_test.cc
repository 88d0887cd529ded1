// SPDX-License-Identifier: MIT
#include "core/printing/csv_exporter.h"

#include <gtest/gtest.h>

#include "document_readers.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

// A table becomes one string, with a header line and then the rows, and each value is written
// according to its type. The field rules for quoting and for formula starts are checked on single
// values through csvField.
TEST(CsvExporterTest, HeaderThenRowsJoinedByCrLfWithoutATrailingLineEnd) {
  // Set before the table is built, since its instants are made from local times. The March date is
  // in winter time and the July one in summer time, so each needs its own offset.
  testing::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  const ExportTable table{{"Producto", "Cantidad", "Precio", "Activo", "Fecha", "Nota"},
                          {{std::string("Café"), std::int64_t{3}, 12.0, true,
                            testing::exportLocalInstant(2024, 3, 5, 14, 30), std::monostate{}},
                           {std::string("Té"), std::int64_t{-5}, 12.5, false,
                            testing::exportLocalInstant(2024, 7, 1, 9, 0, 7), std::string("sin azúcar")}}};
  EXPECT_EQ(CsvExporter().exportTable(table),
            "Producto,Cantidad,Precio,Activo,Fecha,Nota\r\n"
            "Café,3,12.0,true,2024-03-05 14:30:00.000,\r\n"
            "Té,-5,12.5,false,2024-07-01 09:00:07.000,sin azúcar");
}

TEST(CsvExporterTest, ATableWithoutRowsIsItsHeaderLineAlone) {
  EXPECT_EQ(CsvExporter().exportTable({{"a", "b"}, {}}), "a,b");
  // A row with one empty cell is still a row, so the line break before it appears.
  EXPECT_EQ(CsvExporter().exportTable({{"a"}, {{std::monostate{}}}}), "a\r\n");
}

TEST(CsvExporterTest, FieldsAreQuotedOnlyWhenTheyMustBeAndFormulaStartsAreDefused) {
  // The apostrophe goes in first and quoting follows, so "=1,2" ends up with it inside the quotes.
  // Only text gets one: the string "-5" does, the number -5 does not.
  const std::pair<ExportValue, const char*> cases[] = {
      {std::string("plain"), "plain"},
      {std::string("inner spaces stay bare"), "inner spaces stay bare"},
      {std::string(" leading"), "\" leading\""},
      {std::string("trailing "), "\"trailing \""},
      {std::string("a,b"), "\"a,b\""},
      {std::string("say \"hi\""), "\"say \"\"hi\"\"\""},
      {std::string("two\nlines"), "\"two\nlines\""},
      {std::string("carriage\rreturn"), "\"carriage\rreturn\""},
      {std::string("=SUM(A1:A2)"), "'=SUM(A1:A2)"},
      {std::string("+34 600"), "'+34 600"},
      {std::string("-5"), "'-5"},
      {std::string("@cmd"), "'@cmd"},
      {std::string("=1,2"), "\"'=1,2\""},
      {std::string("a=b"), "a=b"},
      {std::string(""), ""},
      {std::int64_t{-5}, "-5"},
      {-2.5, "-2.5"},
      {std::monostate{}, ""},
  };
  for (const auto& [value, expected] : cases) EXPECT_EQ(csvField(value), expected) << expected;
}

}  // namespace
}  // namespace tarvex
