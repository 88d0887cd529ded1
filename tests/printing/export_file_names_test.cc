// SPDX-License-Identifier: MIT
#include "core/printing/export_file_names.h"

#include <gtest/gtest.h>

#include "core/printing/xls_exporter.h"
#include "document_readers.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

// File and sheet names are built from a base name, a moment and optional text, and each kind has
// its own cleaning rules. The moments are fixed, so the expected names are exact.
TEST(ExportFileNamesTest, PdfNamesCarryTheLocalDateAndTheCleanedSubtitle) {
  // In this zone notation the sign is reversed, so UTC-14 lies 14 hours ahead of UTC.
  testing::ScopedTimeZone zone("UTC-14");
  // 12:00 UTC on 1 January is already 2 January at UTC+14.
  const ExportDateTime today = std::chrono::system_clock::from_time_t(1767268800);
  // A subtitle equal to the last argument counts as none. Otherwise accented letters and
  // punctuation such as colons and slashes are dropped, and runs of spaces and underscores shrink
  // to one underscore. When nothing is left, as with "::/()", the separating underscore goes too.
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {std::nullopt, "ventas_2026-01-02.pdf"},
      {"No filters applied", "ventas_2026-01-02.pdf"},
      {"Fecha: 01/02 - 05/02", "ventas_2026-01-02_Fecha_0102_-_0502.pdf"},
      {"Categoría:   Bebidas\tfrías", "ventas_2026-01-02_Categora_Bebidas_fras.pdf"},
      {"a __ b", "ventas_2026-01-02_a_b.pdf"},
      {"::/()", "ventas_2026-01-02.pdf"},
      {"", "ventas_2026-01-02.pdf"},
  };
  for (const auto& [subtitle, expected] : cases)
    EXPECT_EQ(pdfFileName("ventas", today, subtitle, "No filters applied"), expected) << subtitle.value_or("(none)");
}

TEST(ExportFileNamesTest, SpreadsheetAndCsvNamesCarryTheEpochMilliseconds) {
  const ExportDateTime now{std::chrono::milliseconds(1700000000123)};
  EXPECT_EQ(xlsxFileName("productos", now), "productos_1700000000123.xlsx");
  EXPECT_EQ(csvFileName("productos", now), "productos_1700000000123.csv");
  EXPECT_EQ(dataSetFileBase("Movimientos de Stock"), "movimientos de stock");
  EXPECT_EQ(dataSetFileBase("ÁREAS"), "áreas");
  EXPECT_EQ(dataSetFileBase("Mermas/Pérdidas"), "mermas-pérdidas");
}

TEST(ExportFileNamesTest, SheetNamesAreOnesASpreadsheetAccepts) {
  // Each forbidden character becomes one hyphen. The long name is cut to 31 characters, not bytes,
  // as its "í" takes two bytes in UTF-8.
  const std::pair<const char*, const char*> cases[] = {
      {"Datos", "Datos"},
      {"Movimientos de inventario", "Movimientos de inventario"},
      {"Mermas/Pérdidas [2024]: *?\\", "Mermas-Pérdidas -2024-- ---"},
      {"Categorías de gastos fijos recurrentes", "Categorías de gastos fijos recu"},
      {"'citado'", "citado"},
      {"''", "Datos"},
      {"", "Datos"},
  };
  for (const auto& [wanted, expected] : cases) EXPECT_EQ(xlsxSheetName(wanted), expected) << wanted;
}

}  // namespace
}  // namespace tarvex
