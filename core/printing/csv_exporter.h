// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "core/printing/export_table.h"

namespace tarvex {

/// A table as CSV text: the header line, then one line per row; fields
/// separated by ",", lines by CR LF, no line end after the last and no
/// byte-order mark. Stateless: one is shared (csvExporterProvider).
class CsvExporter {
 public:
  std::string exportTable(const ExportTable& table) const;
};

/// One field as it is written: an absent value empty, an integer without
/// decimals, a real in its shortest exact form with a decimal (12.0), a truth
/// value true or false, a date-time in local time ("2024-03-05 14:30:00.000").
/// A text beginning with "=", "+", "-" or "@" gets a leading apostrophe, so a
/// spreadsheet never runs it as a formula. A field holding a comma, CR, LF or
/// double quote, or beginning or ending with a space, is quoted, its quotes
/// doubled.
std::string csvField(const ExportValue& value);

}  // namespace tarvex
