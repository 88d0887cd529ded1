// SPDX-License-Identifier: MIT
#pragma once
// The cell values of the exported data sets.
#include <cstdint>
#include <optional>
#include <string>

#include "core/printing/export_table.h"
#include "data/types/date_time.h"

namespace tarvex {

/// "2024-03-05T14:07:09.000": local time, milliseconds, no zone.
std::string exportDateText(const DateTime& time);
/// exportDateText, or an empty text.
ExportValue exportDateCell(const std::optional<DateTime>& time);
ExportValue exportDateCell(const DateTime& time);
/// "Sí" or "No", the same in every language.
ExportValue exportTruthCell(bool value);
/// The text, or an empty text.
ExportValue exportTextCell(const std::optional<std::string>& text);
ExportValue exportTextCell(std::string text);
/// The integer, or an empty text.
ExportValue exportIntegerCell(const std::optional<std::int64_t>& value);
/// The number, or an empty text.
ExportValue exportRealCell(const std::optional<double>& value);

}  // namespace tarvex
