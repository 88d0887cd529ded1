// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/printing/export_table.h"

namespace tarvex {

/// A table as a one-sheet XLSX workbook: row 1 the headers in the bold black
/// "headerStyle", then one row per table row. An absent value leaves its cell
/// empty, a number is a numeric cell, a truth value the text "true" or
/// "false", a date-time a date cell (local time, short-date format 14), a text
/// a text cell (wrapped when it holds a line break). Column widths stay at the
/// sheet's default.
class XlsExporter {
 public:
  std::vector<std::uint8_t> build(const ExportTable& table, std::string_view sheetName = "Datos") const;
};

/// A name a spreadsheet accepts for a sheet: none of []:*?/\ (each becomes
/// "-"), no apostrophe at either end, at most 31 characters; "Datos" when
/// nothing is left.
std::string xlsxSheetName(std::string_view wanted);

}  // namespace tarvex
