// SPDX-License-Identifier: MIT
#include "core/printing/csv_exporter.h"

#include "core/printing/export_local_time.h"
#include "core/values/format_real.h"

namespace tarvex {
namespace {

// Turns a table into CSV text. Each value goes through a visitor that gives its plain text, then
// through quoting, and is joined to its line with commas. The formula guard runs before quoting,
// which puts the apostrophe inside the quotes: =A1,B1 becomes "'=A1,B1".
bool csvStartsLikeFormula(const std::string& text) {
  if (text.empty()) return false;
  const char first = text.front();
  return first == '=' || first == '+' || first == '-' || first == '@';
}

std::string csvQuoted(std::string text) {
  const bool needsQuotes = text.find_first_of(",\r\n\"") != std::string::npos ||
                           (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!needsQuotes) return text;
  std::string quoted = "\"";
  quoted.reserve(text.size() + 2);
  for (const char c : text) {
    // Doubling the inner quotes turns a"b into "a""b".
    if (c == '"') quoted += '"';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

struct CsvFieldText {
  std::string operator()(std::monostate) const { return {}; }
  std::string operator()(std::int64_t value) const { return std::to_string(value); }
  std::string operator()(double value) const { return formatReal(value); }
  std::string operator()(bool value) const { return value ? "true" : "false"; }
  std::string operator()(ExportDateTime value) const { return exportDateTimeText(value); }
  // The guard covers texts alone: the integer -5 stays -5, while the text -5 becomes '-5.
  std::string operator()(const std::string& value) const {
    return csvStartsLikeFormula(value) ? "'" + value : value;
  }
};

void appendCsvLine(std::string& out, const auto& fields) {
  bool first = true;
  for (const auto& field : fields) {
    if (!first) out += ',';
    first = false;
    out += csvField(field);
  }
}

}  // namespace

std::string csvField(const ExportValue& value) { return csvQuoted(std::visit(CsvFieldText{}, value)); }

std::string CsvExporter::exportTable(const ExportTable& table) const {
  std::string out;
  // Headers become text values, so they get the same guard and quoting as cells.
  std::vector<ExportValue> headers(table.headers.begin(), table.headers.end());
  appendCsvLine(out, headers);
  for (const ExportRow& row : table.rows) {
    // Written before each row, which leaves no line end after the last one.
    out += "\r\n";
    appendCsvLine(out, row);
  }
  return out;
}

}  // namespace tarvex
