// SPDX-License-Identifier: MIT
// The payroll document saved through the save dialog and read back with
// pdftotext: its proposed name, title, subtitle, rows and total; an existing
// file the user agreed to replace is replaced whole; a cancelled dialog
// writes nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "presentation/payroll/payroll_document.h"
#include "presentation/printing/printing_fixture.h"
#include "printing/document_readers.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::localTime;
using testing::runUntilComplete;

PayrollItem payrollPdfLine(std::string id, PayrollConcept concept_, double amount, bool suggested) {
  PayrollItem item;
  item.id = std::move(id);
  item.runId = "0a1b2c3d4e5f";
  item.concept_ = concept_;
  item.amount = amount;
  item.suggested = suggested;
  return item;
}

TEST(PayrollPdf, TheSavedDocumentReadsBackWithItsLinesAndTheirTotal) {
  testing::ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
  testing::PrintingFixture f;
  PayrollRun run;
  run.id = "0a1b2c3d4e5f";
  run.userId = "u1";
  run.periodStart = localTime(2026, 5, 1);
  run.periodEnd = localTime(2026, 5, 31);
  run.status = PayrollStatus::paid;
  const std::vector<PayrollItem> lines{payrollPdfLine("l1", PayrollConcept::fixedSalary, 1500, true),
                                       payrollPdfLine("l2", PayrollConcept::bonus, 250.5, false),
                                       payrollPdfLine("l3", PayrollConcept::deduction, 50, false)};
  const fs::path chosen = f.folder.path() / "nomina.pdf";
  std::ofstream(chosen) << "an older document the user agreed to replace";
  f.dialog->answer = chosen;

  EXPECT_TRUE(runUntilComplete(downloadPayrollPdf(*f.container, "Ana", lines, run)));
  ASSERT_EQ(f.dialog->requests.size(), 1u);
  // The fixture's clock reads 14 November 2023.
  EXPECT_EQ(f.dialog->requests[0].suggestedName, "nomina_0a1b2c3d_2023-11-14_01052026_31052026_Pagado.pdf");
  testing::DocumentReader reader;
  const std::string text = reader.pdfText(testing::readFileBytes(chosen));
  for (const char* expected : {"Nómina - Ana", "01/05/2026 → 31/05/2026", "Pagado", "Concepto", "Tipo", "Monto",
                               "Salario fijo", "Automáticas", "1500.00", "Bono", "Manuales", "250.50", "Deducción",
                               "50.00", "Total", "1800.50"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  EXPECT_EQ(text.find("an older document"), std::string::npos);

  // Cancelled: nothing written, nothing else asked.
  f.dialog->answer = std::nullopt;
  const auto before = fs::last_write_time(chosen);
  EXPECT_FALSE(runUntilComplete(downloadPayrollPdf(*f.container, "Ana", {}, run)));
  EXPECT_EQ(fs::last_write_time(chosen), before);
}

}  // namespace
}  // namespace tarvex
