// SPDX-License-Identifier: MIT
#pragma once
// A table handed to the document exporters: one header per column and the
// rows of values, in the order they are written.
#include <chrono>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tarvex {

using ExportDateTime = std::chrono::system_clock::time_point;
/// absent, integer, real, truth value, date-time, text
using ExportValue = std::variant<std::monostate, std::int64_t, double, bool, ExportDateTime, std::string>;
using ExportRow = std::vector<ExportValue>;
struct ExportTable {
  std::vector<std::string> headers;
  std::vector<ExportRow> rows;
};

}  // namespace tarvex
