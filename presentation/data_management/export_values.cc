// SPDX-License-Identifier: MIT
#include "presentation/data_management/export_values.h"

namespace tarvex {

std::string exportDateText(const DateTime& time) {
  // Stored dates are whole seconds; a finer one is cut to milliseconds so the
  // text keeps its one form.
  return DateTime::fromMilliseconds(time.millisecondsSinceEpoch()).toLocal().toIso8601();
}

ExportValue exportDateCell(const std::optional<DateTime>& time) {
  return time ? ExportValue(exportDateText(*time)) : ExportValue(std::string());
}

ExportValue exportDateCell(const DateTime& time) { return exportDateText(time); }

ExportValue exportTruthCell(bool value) { return std::string(value ? "Sí" : "No"); }

ExportValue exportTextCell(const std::optional<std::string>& text) { return text.value_or(std::string()); }

ExportValue exportTextCell(std::string text) { return text; }

ExportValue exportIntegerCell(const std::optional<std::int64_t>& value) {
  return value ? ExportValue(*value) : ExportValue(std::string());
}

ExportValue exportRealCell(const std::optional<double>& value) {
  return value ? ExportValue(*value) : ExportValue(std::string());
}

}  // namespace tarvex
