// SPDX-License-Identifier: MIT
#include "presentation/payroll/payroll_document.h"

#include "core/l10n/app_localizations.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/payroll/payroll_rules.h"
#include "presentation/printing/document_export.h"

namespace tarvex {

// Lays a run and its lines out as plain texts and a table, then passes the result to the PDF
// exporter. payrollDocument only formats: it touches no storage, and labels come from the
// localization it is given. downloadPayrollPdf calls it with the current language, moves the
// pieces into the export and answers the export's own result.
PayrollDocument payrollDocument(const std::string& employeeName, const std::vector<PayrollItem>& lines,
                                const PayrollRun& run, const AppLocalizations& l10n) {
  PayrollDocument document;
  document.fileNameBase = "nomina_" + payrollRunShortId(run.id);
  document.title = std::string(l10n.sNomina()) + " - " + employeeName;
  document.subtitle = formatShortDate(run.periodStart) + " → " + formatShortDate(run.periodEnd) + "  •  " +
                      payrollStatusLabel(run.status, l10n);
  document.table.headers = {std::string(l10n.sConcepto()), std::string(l10n.sTipo()), std::string(l10n.sMonto())};
  for (const PayrollItem& line : lines) {
    document.table.rows.push_back(
        {payrollConceptLabel(line.concept_, l10n),
         std::string(line.suggested ? l10n.sLineasAutomaticas() : l10n.sLineasManuales()), line.amount});
  }
  // The type cell stays empty because the total belongs to no type; with no lines this is the only
  // row and shows 0.
  document.table.rows.push_back({std::string(l10n.sTotalNomina()), std::monostate{}, payrollLinesTotal(lines)});
  return document;
}

Task<bool> downloadPayrollPdf(ProviderContainer& container, std::string employeeName, std::vector<PayrollItem> lines,
                              PayrollRun run) {
  const auto l10n = currentL10n();
  PayrollDocument document = payrollDocument(employeeName, lines, run, *l10n);
  auto saving = exportPdfAndSave(container, std::move(document.fileNameBase), std::move(document.table),
                                 std::move(document.title), std::move(document.subtitle));
  // A failure in the export is not caught here and reaches the caller.
  co_return co_await std::move(saving);
}

}  // namespace tarvex
