// SPDX-License-Identifier: MIT
#pragma once
// Reading exported documents back with programs no one here wrote: poppler's
// pdftotext and pdfinfo, and openpyxl (Debian's python3-openpyxl) through
// read_xlsx.py beside this file.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/platform/process_runner.h"
#include "core/printing/export_table.h"
#include "support/file_contents.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {

/// The instant of a wall-clock time in the process's local time zone.
inline ExportDateTime exportLocalInstant(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  return ExportDateTime(std::chrono::microseconds(localTime(year, month, day, hour, minute, second).microsecondsSinceEpoch()));
}

inline std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& path) {
  const std::string bytes = readFile(path);
  return {bytes.begin(), bytes.end()};
}

/// Why workbooks cannot be read back on this machine, or nothing when they can.
inline std::optional<std::string> xlsxReaderMissing() {
  SystemProcessRunner runner;
  const ProcessResult result =
      runUntilComplete(runner.run("/usr/bin/python3", {"-c", "import openpyxl"}), std::chrono::seconds(60));
  if (result.exitCode == 0) return std::nullopt;
  return "openpyxl is missing for /usr/bin/python3 (scripts/install-deps.sh installs python3-openpyxl)";
}

class DocumentReader {
 public:
  /// The text of the PDF's pages (all when `page` is 0), as pdftotext -layout lays it out.
  std::string pdfText(const std::vector<std::uint8_t>& pdf, int page = 0) {
    const auto file = store(pdf, "document.pdf");
    std::vector<std::string> args{"-layout", "-enc", "UTF-8"};
    if (page > 0) args.insert(args.end(), {"-f", std::to_string(page), "-l", std::to_string(page)});
    args.insert(args.end(), {file.string(), "-"});
    return run("pdftotext", std::move(args));
  }

  /// pdfinfo's "Pages:".
  int pdfPageCount(const std::vector<std::uint8_t>& pdf) {
    std::istringstream info(run("pdfinfo", {store(pdf, "document.pdf").string()}));
    for (std::string line; std::getline(info, line);)
      if (line.rfind("Pages:", 0) == 0) return std::stoi(line.substr(6));
    ADD_FAILURE() << "pdfinfo named no page count";
    return 0;
  }

  /// {"sheets": [names], "rows": [[cell or null]]} of the first sheet, each
  /// cell {"type", "value", "bold", "colour", "format", "wrap"} (read_xlsx.py).
  nlohmann::json xlsxCells(const std::vector<std::uint8_t>& xlsx) {
    const auto script = std::filesystem::path(__FILE__).parent_path() / "read_xlsx.py";
    return nlohmann::json::parse(run("/usr/bin/python3", {script.string(), store(xlsx, "book.xlsx").string()}));
  }

 private:
  std::filesystem::path store(const std::vector<std::uint8_t>& bytes, const char* name) {
    const auto file = folder_.path() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  static_cast<std::streamsize>(bytes.size()));
    return file;
  }

  std::string run(std::string program, std::vector<std::string> args) {
    SystemProcessRunner runner;
    const ProcessResult result = runUntilComplete(runner.run(std::move(program), std::move(args)), std::chrono::seconds(60));
    EXPECT_EQ(result.exitCode, 0) << result.standardError;
    return result.standardOutput;
  }

  TemporaryFolder folder_;
};

}  // namespace tarvex::testing
