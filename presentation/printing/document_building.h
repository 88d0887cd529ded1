// SPDX-License-Identifier: MIT
#pragma once
// Building export documents off the main loop: laying out a long table takes
// long enough (about a second for 10,000 rows as PDF) that the window would
// stop answering meanwhile. One thread builds every document, in order.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/printing/export_table.h"

namespace tarvex {

Task<std::vector<std::uint8_t>> buildPdfDocument(ExportTable table, std::optional<std::string> title,
                                                 std::optional<std::string> subtitle);
Task<std::vector<std::uint8_t>> buildXlsxDocument(ExportTable table, std::string sheetName);

}  // namespace tarvex
