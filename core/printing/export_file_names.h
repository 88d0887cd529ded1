// SPDX-License-Identifier: MIT
#pragma once
// The names the save dialog proposes for an export.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/printing/export_table.h"

namespace tarvex {

/// The subtitle as a file-name suffix: only ASCII letters and digits, "_",
/// white space and "-" are kept, each run of white space becomes "_" and each
/// run of "_" one "_" ("Fecha: 01/02 - 05/02" gives "Fecha_0102_-_0502").
std::string cleanedSubtitleSuffix(std::string_view subtitle);

/// base + "_" + the local date as yyyy-MM-dd, then "_" + the cleaned subtitle
/// when there is one, it differs from `noFiltersText` and something is left
/// of it; then ".pdf".
std::string pdfFileName(std::string_view base, ExportDateTime today, const std::optional<std::string>& subtitle,
                        std::string_view noFiltersText);

/// base + "_" + milliseconds since the epoch + ".xlsx" (productos_1700000000000.xlsx).
std::string xlsxFileName(std::string_view base, ExportDateTime now);
/// base + "_" + milliseconds since the epoch + ".csv".
std::string csvFileName(std::string_view base, ExportDateTime now);

/// A data set's file-name base: its label lower-cased (spaces and accents
/// kept: "Movimientos de stock" gives "movimientos de stock"); a "/" would
/// name a folder and becomes "-".
std::string dataSetFileBase(std::string_view label);

}  // namespace tarvex
