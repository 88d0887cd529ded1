// SPDX-License-Identifier: MIT
#include "presentation/printing/document_export.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/platform/platform_errors.h"
#include "presentation/printing/export_helper.h"
#include "presentation/printing/printing_fixture.h"
#include "printing/document_readers.h"
#include "support/file_contents.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::runUntilComplete;

using testing::readFile;

// Runs the exports against a real temporary folder and reads the results back. Each test scripts
// the save dialog's answer first, waits for the export to finish, then checks three traces: what
// the dialog was asked, what the saved document contains and, for data sets, what was shared and
// written to the audit log. The zone is declared before the fixture, so it is in force while the
// fixture is built and until it is gone.
class DocumentExportTest : public ::testing::Test {
 protected:
  // POSIX zone names count hours west of UTC as positive, so "UTC+3" is three hours behind, not
  // ahead.
  testing::ScopedTimeZone zone{"UTC+3"};  // the clock's 22:13 UTC is 19:13 on 14 November
  testing::PrintingFixture f;
  // A whole number and a fraction share a column to show how each format writes them: the PDF pads
  // 3 to "3.00", the CSV keeps "3" and "1.5".
  const ExportTable table{{"Producto", "Cantidad"}, {{std::string("Café"), std::int64_t{3}}, {std::string("Té"), 1.5}}};
};

// The name is built from the base name, the local date and the subtitle, with colons and slashes
// dropped and spaces turned into underscores: "Fecha: 01/02 - 05/02" becomes "Fecha_0102_-_0502".
// Inside the document the subtitle stays as given.
TEST_F(DocumentExportTest, APdfIsProposedByDateAndFilterAndReplacesTheFileTheUserChose) {
  const fs::path chosen = f.folder.path() / "ventas.pdf";
  // The temporary stream closes at the end of this statement, so the old text is on disk before
  // the export starts.
  std::ofstream(chosen) << "an older document the user agreed to overwrite";
  f.dialog->answer = chosen;

  EXPECT_TRUE(runUntilComplete(exportPdfAndSave(*f.container, "ventas", table, "Ventas", "Fecha: 01/02 - 05/02")));

  ASSERT_EQ(f.dialog->requests.size(), 1u);
  const SaveFileRequest& asked = f.dialog->requests[0];
  EXPECT_EQ(asked.title, "Guardar archivo PDF");
  EXPECT_EQ(asked.suggestedName, "ventas_2023-11-14_Fecha_0102_-_0502.pdf");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].patterns, std::vector<std::string>{"*.pdf"});
  testing::DocumentReader reader;
  const std::string text = reader.pdfText(testing::readFileBytes(chosen));
  EXPECT_NE(text.find("Fecha: 01/02 - 05/02"), std::string::npos) << text;
  EXPECT_NE(text.find("3.00"), std::string::npos) << text;
  // Listing the folder shows that saving leaves no helper file behind. Names starting with
  // "my_database" are skipped because the fixture keeps its database here.
  std::vector<std::string> files;  // beside the database's own
  for (const auto& entry : fs::directory_iterator(f.folder.path()))
    if (entry.path().filename().string().rfind("my_database", 0) != 0) files.push_back(entry.path().filename());
  EXPECT_EQ(files, std::vector<std::string>{"ventas.pdf"});

  // The subtitle that says there is no filter adds nothing to the name.
  runUntilComplete(exportPdfAndSave(*f.container, "ventas", table, std::nullopt, "Sin filtros aplicados"));
  EXPECT_EQ(f.dialog->requests.back().suggestedName, "ventas_2023-11-14.pdf");
}

TEST_F(DocumentExportTest, ACancelledDialogWritesNothingAndAFailedWriteReachesTheCaller) {
  f.dialog->answer = std::nullopt;
  EXPECT_FALSE(runUntilComplete(exportPdfAndSave(*f.container, "ventas", table, "Ventas", std::nullopt)));
  EXPECT_FALSE(runUntilComplete(exportXlsAndSave(*f.container, "ventas", table)));

  // The parent folder does not exist, so writing fails. That must surface as an exception, since
  // false already means that the user cancelled, and the folder must not be created on the way.
  f.dialog->answer = f.folder.path() / "no such folder" / "ventas.xlsx";
  EXPECT_THROW(runUntilComplete(exportXlsAndSave(*f.container, "ventas", table)), std::runtime_error);
  EXPECT_FALSE(fs::exists(f.folder.path() / "no such folder"));
}

TEST_F(DocumentExportTest, AWorkbookIsProposedByTheEpochMillisecondsWithItsSheet) {
  const fs::path chosen = f.folder.path() / "productos.xlsx";
  f.dialog->answer = chosen;
  EXPECT_TRUE(runUntilComplete(exportXlsAndSave(*f.container, "productos", table, "Inventario")));
  EXPECT_EQ(f.dialog->requests[0].title, "Guardar archivo Excel");
  EXPECT_EQ(f.dialog->requests[0].suggestedName, "productos_1700000000123.xlsx");
  EXPECT_EQ(f.dialog->requests[0].filters[0].patterns, std::vector<std::string>{"*.xlsx"});
  testing::DocumentReader reader;
  const auto book = reader.xlsxCells(testing::readFileBytes(chosen));
  EXPECT_EQ(book["sheets"], nlohmann::json({"Inventario"}));
  // Row 0 holds the headers, so row 2 is "Té" and column 1 its quantity, stored as a number and
  // not as text.
  EXPECT_EQ(book["rows"][2][1]["value"], 1.5);
}

class DataSetExportTest : public DocumentExportTest {};

// The label "Productos" supplies the file name in lower case and the audit text, while "products"
// is recorded as the entity type.
TEST_F(DataSetExportTest, CsvIsSavedAsTheLabelSaysThenHandedToTheDesktopAndRecorded) {
  const fs::path chosen = f.folder.path() / "export.csv";
  f.dialog->answer = chosen;
  const DataSetExport shown =
      runUntilComplete(exportDataSet(*f.container, "products", table, DataExportFormat::csv, "Productos"));
  EXPECT_TRUE(shown.written);
  EXPECT_EQ(shown.folderNotShown, std::nullopt) << "the desktop showed the folder";

  EXPECT_EQ(f.dialog->requests[0].title, "Guardar archivo CSV");
  EXPECT_EQ(f.dialog->requests[0].suggestedName, "productos_1700000000123.csv");
  // The exact comparison fixes the format: CRLF between records, none after the last, and no byte
  // order mark at the start.
  EXPECT_EQ(readFile(chosen), "Producto,Cantidad\r\nCafé,3\r\nTé,1.5");
  EXPECT_EQ(f.sharer->shared, std::vector<fs::path>{chosen});
  const auto entries = f.auditEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, AuditAction::exportData);
  EXPECT_EQ(entries[0].entityType, "products");
  // The count covers the data rows only; the header is not included.
  EXPECT_EQ(entries[0].details, "Productos exportados: 2");
}

// Only the letter case changes for the file name; its spaces stay, unlike those of a PDF subtitle.
TEST_F(DataSetExportTest, XlsKeepsTheLabelAsItsSheetAndItsLowerCaseAsTheName) {
  const fs::path chosen = f.folder.path() / "movimientos.xlsx";
  f.dialog->answer = chosen;
  EXPECT_TRUE(runUntilComplete(
      exportDataSet(*f.container, "stock_movements", table, DataExportFormat::xls, "Movimientos de Stock")));
  EXPECT_EQ(f.dialog->requests[0].suggestedName, "movimientos de stock_1700000000123.xlsx");
  testing::DocumentReader reader;
  EXPECT_EQ(reader.xlsxCells(testing::readFileBytes(chosen))["sheets"], nlohmann::json({"Movimientos de Stock"}));
  // A workbook is saved and recorded but not handed to the desktop, as the CSV is.
  EXPECT_TRUE(f.sharer->shared.empty());
  ASSERT_EQ(f.auditEntries().size(), 1u);
  EXPECT_EQ(f.auditEntries()[0].details, "Movimientos de Stock exportados: 2");
}

TEST_F(DataSetExportTest, ACancelledSaveRecordsNothingAndADesktopThatCannotShowTheFileUndoesNothing) {
  for (const DataExportFormat format : {DataExportFormat::csv, DataExportFormat::xls}) {
    f.dialog->answer = std::nullopt;
    EXPECT_FALSE(runUntilComplete(exportDataSet(*f.container, "products", table, format, "Productos")));
  }
  EXPECT_TRUE(f.auditEntries().empty());
  EXPECT_TRUE(f.sharer->shared.empty());

  std::vector<std::string> reported;
  // The handler writes to a local vector by reference, so the previous one has to be put back
  // before this test ends.
  auto previous = setPlatformErrorHandler([&](std::exception_ptr error) {
    try {
      // An exception_ptr gives no access to its text, so it is thrown again here to read what().
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      reported.push_back(e.what());
    }
  });
  f.sharer->fails = true;
  f.dialog->answer = f.folder.path() / "export.csv";
  const DataSetExport unshown =
      runUntilComplete(exportDataSet(*f.container, "products", table, DataExportFormat::csv, "Productos"));
  setPlatformErrorHandler(previous);
  EXPECT_TRUE(unshown.written);
  EXPECT_EQ(unshown.folderNotShown, f.folder.path() / "export.csv") << "the user is told where the file is";
  EXPECT_TRUE(reported.empty()) << "the success stands: no error is shown after it";
  EXPECT_EQ(readFile(f.folder.path() / "export.csv"), "Producto,Cantidad\r\nCafé,3\r\nTé,1.5");
  // Sharing fails after the save, and the export is still recorded once.
  EXPECT_EQ(f.auditEntries().size(), 1u);
}

}  // namespace
}  // namespace tarvex
