// SPDX-License-Identifier: MIT
#include "core/printing/pdf_exporter.h"

#include <gtest/gtest.h>

#include <regex>

#include "core/l10n/app_localizations.h"
#include "document_readers.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

// Tables are built into PDF bytes and read back as text with an outside program, so the tests
// judge what a reader of the page would see. The helpers reduce that text to row labels, to words
// with single spaces, or to a count of some phrase. Page by page reading shows where titles and
// headers stand, and joining the pages' rows shows whether any were lost. The default locale is
// set before each test and cleared afterwards, so one test's language does not reach the next.
class PdfExporterTest : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultLocaleName("en"); }
  void TearDown() override { clearDefaultLocaleName(); }

  // The row labels ("row-007") in the order the text shows them.
  static std::vector<std::string> rowLabels(const std::string& text) {
    std::vector<std::string> labels;
    // Exactly three digits are matched, so labels have to be padded with zeros, as "row-007" is.
    const std::regex label("row-[0-9]{3}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), label); it != std::sregex_iterator(); ++it)
      labels.push_back(it->str());
    return labels;
  }

  // The words of the text with single spaces between them.
  static std::string flatText(const std::string& text) {
    // The reader program pads columns with spaces to keep the layout. Collapsing them lets a test
    // compare neighbouring cells without knowing column widths.
    std::string flat = std::regex_replace(text, std::regex("\\s+"), " ");
    if (!flat.empty() && flat.front() == ' ') flat.erase(0, 1);
    if (!flat.empty() && flat.back() == ' ') flat.pop_back();
    return flat;
  }

  static int occurrences(const std::string& text, const std::string& part) {
    int count = 0;
    // The search resumes one character after each hit, so overlapping matches would count as well.
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
  }

  testing::DocumentReader reader;
};

TEST_F(PdfExporterTest, ALongTableRunsOverPagesWithTheTitleOnEachAndTheHeaderRowOnTheFirst) {
  ExportTable table{{"Label", "Quantity", "Stocked"}, {}};
  for (int i = 1; i <= 200; ++i) {
    char label[16];
    std::snprintf(label, sizeof label, "row-%03d", i);
    table.rows.push_back({std::string(label), std::int64_t{i}, i % 2 == 0});
  }
  const auto pdf = PdfExporter().build(table, "Inventory count", "Warehouse: north");

  const int pages = reader.pdfPageCount(pdf);
  ASSERT_GE(pages, 4);
  std::vector<std::string> labels;
  for (int page = 1; page <= pages; ++page) {
    const std::string text = reader.pdfText(pdf, page);
    EXPECT_EQ(occurrences(text, "Inventory count"), 1) << "page " << page;
    EXPECT_LT(text.find("Inventory count"), text.find("Warehouse: north")) << "page " << page;
    // The header row is not repeated on later pages, unlike the title and the subtitle.
    EXPECT_EQ(occurrences(text, "Quantity"), page == 1 ? 1 : 0) << "page " << page;
    const auto onPage = rowLabels(text);
    EXPECT_FALSE(onPage.empty()) << "page " << page;
    EXPECT_LT(text.find("Warehouse: north"), text.find(onPage.front())) << "page " << page;
    labels.insert(labels.end(), onPage.begin(), onPage.end());
  }
  std::vector<std::string> expected;
  for (const ExportRow& row : table.rows) expected.push_back(std::get<std::string>(row[0]));
  // Comparing the joined labels of all pages with the table's own order catches a row that is
  // lost, doubled or moved at a page break.
  EXPECT_EQ(labels, expected);
}

TEST_F(PdfExporterTest, CellsShowTwoDecimalsYesOrNoAndTheLocalDate) {
  // This zone is five hours behind UTC, so 23:30 on 5 March is already 04:30 on 6 March in UTC. A
  // date formatted in UTC would show the wrong day.
  testing::ScopedTimeZone zone("UTC+5");
  const ExportTable table{{"Item", "Count", "Price", "Taxed", "Since", "Note"},
                          {{std::string("coffee"), std::int64_t{3}, 2.5, true,
                            testing::exportLocalInstant(2024, 3, 5, 23, 30), std::monostate{}},
                           {std::string("tea"), std::int64_t{-4}, 1.126, false,
                            testing::exportLocalInstant(2024, 12, 31), std::string("loose leaf")}}};
  const std::string text = reader.pdfText(PdfExporter().build(table, std::nullopt, std::nullopt));
  const std::string flat = flatText(text);
  // Whole numbers get two decimals as well, so the count 3 prints as 3.00, and 1.126 is rounded to
  // 1.13. The empty note adds no text.
  EXPECT_NE(flat.find("coffee 3.00 2.50 Yes 05/03/2024"), std::string::npos) << text;
  EXPECT_NE(flat.find("tea -4.00 1.13 No 31/12/2024 loose leaf"), std::string::npos) << text;

  // The same table is built again, so the word for true has to come from the locale in force at
  // build time.
  setDefaultLocaleName("es");
  const std::string spanish = reader.pdfText(PdfExporter().build(table, std::nullopt, std::nullopt));
  EXPECT_NE(spanish.find("Sí"), std::string::npos) << spanish;
}

TEST_F(PdfExporterTest, WithoutRowsThereIsTheHeaderBlockAndTheHeaderRowOnOnePage) {
  const auto pdf = PdfExporter().build({{"Name", "Total"}, {}}, "Sales", std::nullopt);
  EXPECT_EQ(reader.pdfPageCount(pdf), 1);
  EXPECT_EQ(flatText(reader.pdfText(pdf)), "Sales Name Total");
}

TEST_F(PdfExporterTest, ARowTallerThanAPageIsCutBetweenItsLinesAndLosesNone) {
  std::string note;
  // The numbers run from 1001 to 1500, so each word has the four digits the pattern below expects
  // and its place in the note can be checked.
  for (int i = 1; i <= 500; ++i) note += "word" + std::to_string(1000 + i) + " ";
  const ExportTable table{{"Before", "Note", "After"},
                          {{std::string("row-001"), std::string("short"), std::string("x")},
                           {std::string("row-002"), note, std::string("y")},
                           {std::string("row-003"), std::string("short"), std::string("z")}}};
  const auto pdf = PdfExporter().build(table, "Notes", std::nullopt);
  const int pages = reader.pdfPageCount(pdf);
  ASSERT_GE(pages, 2);
  std::vector<int> words;
  for (int page = 1; page <= pages; ++page) {
    const std::string text = reader.pdfText(pdf, page);
    // The column is headed "Note", without an s, so only the title can match here.
    EXPECT_EQ(occurrences(text, "Notes"), 1) << "page " << page;
    const std::regex word("word([0-9]{4})");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), word); it != std::sregex_iterator(); ++it)
      words.push_back(std::stoi((*it)[1].str()));
  }
  // The count is asserted first because the loop below indexes all 500 entries.
  ASSERT_EQ(words.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(words[i], 1001 + i);
  // The label of the cut row appears once in the whole document, so its continuation on the next
  // page does not repeat that cell.
  EXPECT_EQ(rowLabels(reader.pdfText(pdf)), (std::vector<std::string>{"row-001", "row-002", "row-003"}));
}

}  // namespace
}  // namespace tarvex
