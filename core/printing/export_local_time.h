// SPDX-License-Identifier: MIT
#pragma once
// An export's date-time as the user's clock shows it (the process's time
// zone), broken into the parts the documents print.
#include "core/printing/export_table.h"

namespace tarvex {

struct ExportLocalTime {
  int year = 0;
  int month = 0;  ///< 1-12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

ExportLocalTime exportLocalTime(ExportDateTime time);

/// "2024-03-05 14:30:00.000", local time: a date-time's text form in the CSV.
std::string exportDateTimeText(ExportDateTime time);
/// "05/03/2024", local time (the year unpadded): a date-time's cell in the PDF.
std::string exportDayMonthYear(ExportDateTime time);
/// "2024-03-05", local time: the date in a PDF's file name.
std::string exportIsoDate(ExportDateTime time);

}  // namespace tarvex
