// SPDX-License-Identifier: MIT
#include "core/printing/xls_exporter.h"

#include <xlsxwriter.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "core/platform/private_temporary_file.h"
#include "core/platform/system_library.h"
#include "core/printing/export_local_time.h"
#include "core/utils/utf16_length.h"

namespace tarvex {
namespace {

// libxlsxwriter is opened when the first workbook is made, not with the
// program: exporting is a rare act, and the library brings its own.
#define TARVEX_XLSX_FUNCTIONS(X) \
  X(workbook_new_opt) \
  X(workbook_add_worksheet) \
  X(workbook_add_format) \
  X(workbook_close) \
  X(format_set_bold) \
  X(format_set_font_color) \
  X(format_set_num_format_index) \
  X(format_set_text_wrap) \
  X(worksheet_write_string) \
  X(worksheet_write_number) \
  X(worksheet_write_datetime) \
  X(lxw_strerror)
// Turns a table into the bytes of an XLSX workbook through libxlsxwriter, whose functions are
// reached only through the pointers held here. XlsExporter::build creates a private temporary
// file, lets the library fill a workbook cell by cell, closes it and reads the file back. Closing
// must come before reading, as that is when the file is written. Sheet names and cell texts are
// first cut to the format's limits at character boundaries, and a failed write becomes an
// exception.
struct Xlsx {
  TARVEX_XLSX_FUNCTIONS(TARVEX_SYSTEM_FUNCTION)
};

// The list that declares the pointers also binds them, so a function added to
// TARVEX_XLSX_FUNCTIONS gets both.
const Xlsx& xlsx() {
  return systemFunctions<Xlsx>("libxlsxwriter.so.4", [](SystemLibrary& library, Xlsx& f) {
    TARVEX_XLSX_FUNCTIONS(TARVEX_BIND_SYSTEM_FUNCTION)
  });
}

// The most characters a spreadsheet cell holds.
constexpr std::size_t kXlsxMaxCellCharacters = 32767;
// Counted in UTF-16 units, so a character outside the basic plane, such as an emoji, takes two.
constexpr std::size_t kXlsxMaxSheetNameUnits = 31;

// The length of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t xlsxSequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return 3;
  if (lead >= 0xC2 && lead < 0xE0) return 2;
  return 1;
}

// The longest start of `text` whose characters each count no more than
// `limit` in total, as `weigh` counts one character's bytes.
template <class Weigh>
std::string_view xlsxFirstCharacters(std::string_view text, std::size_t limit, Weigh weigh) {
  std::size_t end = 0, used = 0;
  while (end < text.size()) {
    // A sequence cut short by the end of the text is clamped to the bytes left, so `end` never
    // passes the size.
    const std::size_t length = std::min(xlsxSequenceLength(static_cast<unsigned char>(text[end])), text.size() - end);
    const std::size_t weight = weigh(text.substr(end, length));
    // Stops before a character that would not fit whole: with 30 of 31 units used, an emoji of 2
    // is dropped and the result stays at 30.
    if (used + weight > limit) break;
    used += weight;
    end += length;
  }
  // The result points into `text`, so it must not outlive the caller's string.
  return text.substr(0, end);
}

void xlsxCheck(lxw_error error, const char* what) {
  if (error != LXW_NO_ERROR)
    throw std::runtime_error(std::string("The workbook could not be made (") + what +
                             "): " + xlsx().lxw_strerror(error));
}

lxw_datetime xlsxDateTime(ExportDateTime time) {
  const ExportLocalTime t = exportLocalTime(time);
  // Milliseconds travel as a fraction of the seconds: 7 s and 250 ms become 7.25.
  return lxw_datetime{t.year, t.month, t.day, t.hour, t.minute, t.second + t.millisecond / 1000.0};
}

// Owns the workbook while build can still throw; build clears the pointer before its own close, so
// the workbook is closed once.
struct XlsxWorkbook {
  lxw_workbook* workbook;
  ~XlsxWorkbook() {
    // Closing writes the file; only an unfinished build still holds one.
    if (workbook != nullptr) xlsx().workbook_close(workbook);
  }
};

}  // namespace

std::string xlsxSheetName(std::string_view wanted) {
  std::string name;
  for (const char c : wanted) {
    const bool forbidden = c == '[' || c == ']' || c == ':' || c == '*' || c == '?' || c == '/' || c == '\\';
    // Going byte by byte is sound in UTF-8: the forbidden characters are ASCII, and no byte of a
    // longer sequence is.
    name += forbidden ? '-' : c;
  }
  const auto first = name.find_first_not_of('\'');
  if (first == std::string::npos) return "Datos";
  // Trimming comes after the replacement: "'Q1/Q2'" becomes "'Q1-Q2'" and then "Q1-Q2".
  name = name.substr(first, name.find_last_not_of('\'') - first + 1);
  name = std::string(xlsxFirstCharacters(name, kXlsxMaxSheetNameUnits, utf16Length));
  // Cut at 31, a name may end in an apostrophe again.
  while (!name.empty() && name.back() == '\'') name.pop_back();
  return name.empty() ? "Datos" : name;
}

std::vector<std::uint8_t> XlsExporter::build(const ExportTable& table, std::string_view sheetName) const {
  // libxlsxwriter writes only to a file: a private one, read back and removed.
  PrivateTemporaryFile file("");
  const std::string folder = std::filesystem::path(file.path()).parent_path().string();
  lxw_workbook_options options{};
  // The library's own temporary files go to the private file's folder too. `folder` and `file` are
  // declared before `book`, so they still exist when its destructor closes the workbook.
  options.tmpdir = const_cast<char*>(folder.c_str());
  XlsxWorkbook book{xlsx().workbook_new_opt(file.path().c_str(), &options)};
  if (book.workbook == nullptr) throw std::runtime_error("The workbook could not be made");
  const std::string name = xlsxSheetName(sheetName);
  lxw_worksheet* sheet = xlsx().workbook_add_worksheet(book.workbook, name.c_str());
  if (sheet == nullptr) throw std::runtime_error("The workbook could not take the sheet name " + name);

  // Formats belong to the workbook and are freed with it.
  lxw_format* header = xlsx().workbook_add_format(book.workbook);
  xlsx().format_set_bold(header);
  xlsx().format_set_font_color(header, LXW_COLOR_BLACK);
  lxw_format* date = xlsx().workbook_add_format(book.workbook);
  xlsx().format_set_num_format_index(date, 14);
  lxw_format* wrapped = xlsx().workbook_add_format(book.workbook);
  xlsx().format_set_text_wrap(wrapped);

  auto writeText = [&](lxw_row_t row, lxw_col_t col, const std::string& text, lxw_format* format) {
    // Each character weighs 1 here, so an overlong text is shortened instead of being refused by
    // the library.
    const std::string_view kept = xlsxFirstCharacters(text, kXlsxMaxCellCharacters, [](std::string_view) { return 1; });
    xlsxCheck(xlsx().worksheet_write_string(sheet, row, col, std::string(kept).c_str(), format), "a text cell");
  };
  for (std::size_t c = 0; c < table.headers.size(); ++c)
    writeText(0, static_cast<lxw_col_t>(c), table.headers[c], header);

  for (std::size_t r = 0; r < table.rows.size(); ++r) {
    // Rows count from 0 and the headers hold row 0, so table row 0 goes to row 1.
    const auto row = static_cast<lxw_row_t>(r + 1);
    const ExportRow& values = table.rows[r];
    for (std::size_t c = 0; c < values.size(); ++c) {
      const auto col = static_cast<lxw_col_t>(c);
      const ExportValue& value = values[c];
      if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        // Numeric cells hold doubles, which are exact for integers up to 2^53.
        xlsxCheck(xlsx().worksheet_write_number(sheet, row, col, static_cast<double>(*integer), nullptr),
                  "a number cell");
      } else if (const auto* real = std::get_if<double>(&value)) {
        xlsxCheck(xlsx().worksheet_write_number(sheet, row, col, *real, nullptr), "a number cell");
      } else if (const auto* truth = std::get_if<bool>(&value)) {
        writeText(row, col, *truth ? "true" : "false", nullptr);
      } else if (const auto* time = std::get_if<ExportDateTime>(&value)) {
        lxw_datetime when = xlsxDateTime(*time);
        xlsxCheck(xlsx().worksheet_write_datetime(sheet, row, col, &when, date), "a date cell");
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        writeText(row, col, *text, text->find('\n') != std::string::npos ? wrapped : nullptr);
      }
      // An absent value leaves the cell empty.
    }
  }

  lxw_workbook* closing = book.workbook;
  // Closing frees the workbook even when it fails, so the pointer is cleared first; otherwise the
  // exception from xlsxCheck would make the destructor close it again.
  book.workbook = nullptr;
  xlsxCheck(xlsx().workbook_close(closing), "writing it");

  std::ifstream in(file.path(), std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that could not be opened yields no bytes, so the empty test covers that case as well.
  if (in.bad() || bytes.empty()) throw std::runtime_error("The workbook could not be read back");
  return bytes;
}

}  // namespace tarvex
