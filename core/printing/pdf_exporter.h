// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/printing/export_table.h"

namespace tarvex {

/// A table as an A4 portrait PDF document (32-point margins). Every page
/// starts with the title (bold 14 pt) and the subtitle (9 pt, grey) when
/// given, then a divider; below it one table of equal columns over as many
/// pages as it needs: the header row once (bold 9 pt on light grey), then the
/// rows, each cell wrapped 6 points inside 0.5-point black borders. A row
/// taller than what is left of a page goes on the next one; one taller than
/// a whole page is cut between its lines.
class PdfExporter {
 public:
  std::vector<std::uint8_t> build(const ExportTable& table, const std::optional<std::string>& title,
                                  const std::optional<std::string>& subtitle) const;
};

/// A value as its PDF cell shows it: absent empty, a number with two
/// decimals ("5.00"), a truth value sSi or sNo of the current language, a
/// date-time as its local date ("05/03/2024"), a text as it is.
std::string pdfCellText(const ExportValue& value);

}  // namespace tarvex
