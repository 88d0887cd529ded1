// SPDX-License-Identifier: MIT
#pragma once
// The payroll document of one run: a title, a subtitle and a table of its
// lines with a closing total equal to the run's total, saved as a PDF.
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/printing/export_table.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"

namespace tarvex {

class AppLocalizations;
class ProviderContainer;

struct PayrollDocument {
  std::string fileNameBase;  ///< "nomina_" and the run's short id
  std::string title;         ///< sNomina " - " the employee
  std::string subtitle;      ///< start " → " end "  •  " status
  ExportTable table;         ///< concept, type, amount; one row per line, then the total
};

/// The lines in the order given; the total row is their plain sum.
PayrollDocument payrollDocument(const std::string& employeeName, const std::vector<PayrollItem>& lines,
                                const PayrollRun& run, const AppLocalizations& l10n);

/// Builds the document and offers it through the save dialog; true when a
/// file was written, false when the dialog was cancelled (nothing written).
Task<bool> downloadPayrollPdf(ProviderContainer& container, std::string employeeName, std::vector<PayrollItem> lines,
                              PayrollRun run);

}  // namespace tarvex
