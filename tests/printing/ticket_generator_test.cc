// SPDX-License-Identifier: MIT
// Receipt tickets read back with poppler's pdftotext and pdfinfo.
#include "core/printing/ticket_generator.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <regex>
#include <sstream>

#include "core/l10n/app_localizations.h"
#include "printing/document_readers.h"

namespace tarvex::testing {
namespace {

using E = TicketElement;

// Renders sale and pre-sale tickets to PDF and reads them back as text lines and page sizes, so
// the tests compare what is printed. The fixture supplies one small shop, sale, item list and
// product list, and each test changes the part it is about. For sale tickets, saleLines joins the
// two halves: it generates the PDF and passes it to lines, which normalizes the blanks. Labels and
// amounts follow the AppLocalizations object passed in, while the fixture also sets the default
// locale before each test and clears it afterwards.
const std::string kWideSeparator(31, '-');
const std::string kNarrowSeparator(40, '-');

/// An item line: its text, `dots` dots, the amount.
std::string itemLine(const std::string& text, int dots, const std::string& amount) {
  // For example, "2x Americano" with 3 dots and "$5.00" gives "2x Americano... $5.00".
  return text + std::string(std::size_t(dots), '.') + " " + amount;
}

// Holds the sample data and the PDF readers. The locale is cleared in TearDown, which also runs
// after a fatal assertion, so a failing test does not pass its locale on.
class TicketGeneratorTest : public ::testing::Test {
 protected:
  void SetUp() override { setDefaultLocaleName("en"); }
  void TearDown() override { clearDefaultLocaleName(); }

  /// The ticket's lines as pdftotext lays them out, runs of blanks made one
  /// and blank lines left out.
  std::vector<std::string> lines(const std::vector<std::uint8_t>& pdf) {
    // A ticket is one page however long it is. This is a non-fatal check because the ASSERT macros
    // cannot be used in a function that returns a value.
    EXPECT_EQ(reader.pdfPageCount(pdf), 1);
    std::vector<std::string> result;
    std::istringstream text(reader.pdfText(pdf));
    for (std::string line; std::getline(text, line);) {
      // Closes the gap between a label and its right-hand amount, so "Total:    $11.60" compares
      // as "Total: $11.60".
      line = std::regex_replace(line, std::regex("\\s+"), " ");
      // After the previous step at most one blank is left at either end, so matching a single one
      // is enough.
      line = std::regex_replace(line, std::regex("^ | $"), "");
      if (!line.empty()) result.push_back(line);
    }
    return result;
  }

  /// pdfinfo's page size, width by height in points.
  std::pair<double, double> pageSize(const std::vector<std::uint8_t>& pdf) {
    TemporaryFolder folder;
    const auto file = folder.path() / "ticket.pdf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before pdfinfo opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(pdf.data()), std::streamsize(pdf.size()));
    SystemProcessRunner runner;
    const ProcessResult info = runUntilComplete(runner.run("pdfinfo", {file.string()}), std::chrono::seconds(60));
    std::smatch size;
    // The matches point into info.standardOutput, so info has to stay alive until both numbers are
    // converted.
    EXPECT_TRUE(std::regex_search(info.standardOutput, size, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")))
        << info.standardOutput;
    // Without a match the captures are empty and std::stod throws, which ends the test instead of
    // returning a made-up size.
    return {std::stod(size[1]), std::stod(size[2])};
  }

  static TicketBusiness shop() {
    return {.name = "Café Sol", .address = "Av. Central 12", .phone = "555-0101", .taxId = "J-123", .logo = {}};
  }

  static TicketSale sale() {
    // The amounts fit together: 11.60 less 1.60 tax is the 10.00 subtotal, and 20.00 paid less
    // 11.60 is the 8.40 change. A test that changes the total has to expect a new subtotal as
    // well.
    return {.id = "S-1",
            .paymentMethod = "Cash",
            .createdAt = exportLocalInstant(2024, 3, 5, 9, 7),
            .total = 11.6,
            .taxAmount = 1.6,
            .taxRate = 16,
            .amountPaid = 20,
            .change = 8.4,
            .taxBreakdown = std::vector<TicketTaxLine>{{"iva", "IVA", 16, 1.6}}};
  }

  // The amount belongs to the whole line and is not multiplied by the quantity: two Americanos
  // print $5.00, and the two lines add up to the 10.00 subtotal. Names are found in products()
  // through the id.
  static std::vector<TicketSaleItem> items() { return {{"p1", 2, 5.0}, {"p2", 1, 5.0}}; }
  static std::vector<TicketProduct> products() { return {{"p1", "Americano"}, {"p2", "Toast"}}; }

  // The default layout shows no taxes, so "iva" has to be made visible before the subtotal and tax
  // lines appear.
  static TicketConfig withTax(TicketPaperWidth width = TicketPaperWidth::w80) {
    return TicketConfig().copyWith({.visibleTaxIds = std::vector<std::string>{"iva"}, .paperWidth = width});
  }

  // shop() and items() have to be static to serve as default arguments, since no object is
  // available there.
  std::vector<std::string> saleLines(const TicketConfig& config, const TicketSale& sold,
                                     const AppLocalizations& messages, const TicketBusiness& business = shop(),
                                     const std::vector<TicketSaleItem>& sold_items = items()) {
    return lines(TicketGenerator().generateSaleTicket(business, config, sold_items, messages, products(), sold));
  }

  DocumentReader reader;
};

TEST_F(TicketGeneratorTest, ASaleTicketPrintsEveryElementInOrderWithSeparatorsBetweenGroups) {
  // Text and dots fill 30 characters on the wide roll: "2x Americano" has 12 and gets 18 dots, "1x
  // Toast" has 8 and gets 22. The thank-you line belongs to the totals group, so no separator
  // comes before it.
  EXPECT_EQ(saleLines(withTax(), sale(), AppLocalizationsEn()),
            (std::vector<std::string>{"Café Sol", "Av. Central 12", "Tel: 555-0101", "Tax ID: J-123", kWideSeparator,
                                      "Ticket #S-1", "Date: 05/03/2024 09:07", "Payment: Cash", kWideSeparator,
                                      itemLine("2x Americano", 18, "$5.00"), itemLine("1x Toast", 22, "$5.00"),
                                      kWideSeparator, "Subtotal: $10.00", "IVA (16%): $1.60", "Total: $11.60",
                                      "Received: $20.00", "Change: $8.40", "Thank you for your purchase!"}));
}

TEST_F(TicketGeneratorTest, TheNarrowRollInSpanishCutsLongNamesAndUsesItsOwnSeparator) {
  const AppLocalizationsEs es;
  TicketSale sold = sale();
  sold.paymentMethod = "Efectivo";
  // Only the total changes and the tax stays 1.60, so the subtotal must come from the sale:
  // 1,234.50 less 1.60 is 1,232.90, although the item amounts add up to 1,234.50.
  sold.total = 1234.5;
  const TicketConfig config = withTax(TicketPaperWidth::w58).copyWith({.thankYouMessage = "¡Vuelva pronto!"});
  const std::vector<std::string> printed =
      saleLines(config, sold, es, shop(), {{"p1", 2, 5.0}, {"p2", 10, 1229.5}, {"gone", 1, 0}});
  // Text and dots fill 18 characters on the narrow roll. The product id "gone" is not in
  // products(), so the localized not-available text takes the name's place; its dot count is 15
  // less that text's length because "1x " uses the other three.
  const std::vector<std::string> expected{
      "Café Sol",
      "Av. Central 12",
      es.sTelBusinessphone("555-0101"),
      es.sRucBusinesstaxid("J-123"),
      kNarrowSeparator,
      es.sTicketArg0("S-1"),
      es.sFechaArg0("05/03/2024 09:07"),
      es.sPagoArg0("Efectivo"),
      kNarrowSeparator,
      itemLine("2x Americano", 6, "$5.00"),  // 12 characters: 6 dots
      itemLine("10x Toast", 9, "$1,229.50"),
      itemLine("1x " + std::string(es.commonNa()), 15 - int(std::string(es.commonNa()).size()), "$0.00"),
      kNarrowSeparator,
      std::string(es.ticketSubtotal()) + " $1,232.90",
      "IVA (16%): $1.60",
      std::string(es.ticketTotal()) + " $1,234.50",
      std::string(es.ticketReceived()) + " $20.00",
      std::string(es.ticketChange()) + " $8.40",
      "¡Vuelva pronto!"};
  EXPECT_EQ(printed, expected);
  EXPECT_NEAR(pageSize(TicketGenerator().generateSaleTicket(shop(), config, items(), es, products(), sold)).first,
              161.57, 0.01);
}

TEST_F(TicketGeneratorTest, ItemTextsAreCutAndLedByTheRollsRule) {
  // Describes one item name and how it should look on the given roll; the quantity is fixed at
  // one.
  struct Case {
    TicketPaperWidth width;
    std::string name;  // after "1x "
    std::string text;  // as printed, before its dots
    int dots;
  };
  // The text may take 20 characters on the wide roll and 14 on the narrow. A longer one is cut to
  // that length with its closing "..." included, and dots then fill the line up to 30 or 18
  // characters.
  const Case cases[] = {
      // 25 characters on the wide roll: 17 and "...", then 10 dots.
      {TicketPaperWidth::w80, "Sandwich de pavo XL 22", "1x Sandwich de pa...", 10},
      // Exactly 20: kept whole.
      {TicketPaperWidth::w80, "Jugo de naranja 1", "1x Jugo de naranja 1", 10},
      {TicketPaperWidth::w80, "Agua", "1x Agua", 23},
      // Counted in characters, not bytes.
      {TicketPaperWidth::w80, "Ñandú ñoño áéíóú çüö", "1x Ñandú ñoño áéí...", 10},
      // 10 characters on the narrow roll: 8 dots; 14: 4 dots; 15: cut to 14.
      {TicketPaperWidth::w58, "Té frío", "1x Té frío", 8},
      {TicketPaperWidth::w58, "Pan de yuca", "1x Pan de yuca", 4},
      {TicketPaperWidth::w58, "Pan de yucas", "1x Pan de y...", 4},
  };
  for (const Case& c : cases) {
    TicketConfig config(std::vector<E>{E::items}, {}, {}, "", c.width);
    std::vector<E> off;
    for (E element : kTicketElements)
      if (element != E::items) off.push_back(element);
    // With the other elements switched off, the ticket comes down to the single item line, without
    // any separator.
    config = config.copyWith({.disabled = off});
    const auto pdf = TicketGenerator().generateSaleTicket({}, config, {{"p", 1, 2.5}}, AppLocalizationsEn(),
                                                          {{"p", c.name}}, sale());
    EXPECT_EQ(lines(pdf), (std::vector<std::string>{itemLine(c.text, c.dots, "$2.50")})) << c.name;
    // Asks for the same text without a PDF, which checks the cut text and the dots separately
    // where the printed line runs them together.
    const TicketItemText item = ticketItemText("1x " + c.name, ticketPaperMetrics(c.width));
    EXPECT_EQ(item.text, c.text);
    EXPECT_EQ(item.dots.size(), std::size_t(c.dots));
  }
}

TEST_F(TicketGeneratorTest, SeparatorsFollowTheGroupsOfThePrintedElements) {
  // Only the start of each ticket is compared, as far as firstLines reaches.
  struct Case {
    const char* name;
    TicketConfig config;
    TicketBusiness business;
    std::vector<std::string> firstLines;
  };
  // A separator is printed on each change of group between enabled elements, even if the group
  // left behind printed nothing. In the last case the logo, address, phone and tax id return to
  // the header group after the payment. The shop has only a name, so they print nothing, and the
  // separators before and after them end up next to each other.
  const Case cases[] = {
      // The header group is entered even when it prints nothing.
      {"empty header", withTax(), TicketBusiness{}, {kWideSeparator, "Ticket #S-1"}},
      // Without the sale information the header and the items are one separator apart.
      {"no sale information",
       withTax().copyWith({.disabled = std::vector<E>{E::ticketNumber, E::date, E::paymentMethod}}),
       TicketBusiness{.name = "Café Sol"},
       {"Café Sol", kWideSeparator, itemLine("2x Americano", 18, "$5.00")}},
      // A custom order: the total first, then the header, then the rest.
      {"total first",
       withTax().copyWith({.order = std::vector<E>{E::total, E::businessName, E::ticketNumber, E::date, E::paymentMethod,
                                                   E::logo, E::businessAddress, E::businessPhone, E::businessTaxId,
                                                   E::items, E::subtotal, E::taxes, E::received, E::change,
                                                   E::thankYouMessage}}),
       TicketBusiness{.name = "Café Sol"},
       {"Total: $11.60", kWideSeparator, "Café Sol", kWideSeparator, "Ticket #S-1", "Date: 05/03/2024 09:07",
        "Payment: Cash", kWideSeparator, kWideSeparator}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> printed = saleLines(c.config, sale(), AppLocalizationsEn(), c.business);
    // Fatal, because a shorter ticket would put the end of the range below past the last line.
    ASSERT_GE(printed.size(), c.firstLines.size()) << c.name;
    EXPECT_EQ(std::vector<std::string>(printed.begin(), printed.begin() + std::ptrdiff_t(c.firstLines.size())),
              c.firstLines)
        << c.name;
  }
}

TEST_F(TicketGeneratorTest, TaxRowsFollowTheVisibleTaxesAndTheBreakdown) {
  TicketSale twoTaxes = sale();
  twoTaxes.total = 12.6;
  twoTaxes.taxAmount = 2.6;
  twoTaxes.taxBreakdown = std::vector<TicketTaxLine>{{"a", "IVA", 16, 1.6}, {"b", "Servicio", 10, 1.0}};
  TicketSale noBreakdown = sale();
  // Removes the breakdown altogether, which is a different input from the empty list used further
  // down.
  noBreakdown.taxBreakdown.reset();
  // The next two sales copy noBreakdown, so they have to come after the reset.
  TicketSale emptyBreakdown = noBreakdown;
  emptyBreakdown.taxBreakdown = std::vector<TicketTaxLine>{};
  emptyBreakdown.taxRate = 10.5;
  TicketSale untaxed = noBreakdown;
  untaxed.taxAmount = 0;
  untaxed.total = 10;
  const auto visible = [](std::vector<std::string> ids) { return TicketConfig().copyWith({.visibleTaxIds = ids}); };
  struct Case {
    const char* name;
    TicketConfig config;
    TicketSale sold;
    std::vector<std::string> totals;  // the lines from the subtotal's place to the total
  };
  // The subtotal appears only together with at least one tax row. It is the total less the whole
  // tax, so with only "b" visible it is still 12.60 less 2.60. Rows follow the breakdown's order,
  // not that of the visible ids. The cases without a breakdown still name an id, "zzz", because
  // taxes are switched off when no id is visible.
  const Case cases[] = {
      {"only B visible", visible({"b"}), twoTaxes, {"Subtotal: $10.00", "Servicio (10%): $1.00", "Total: $12.60"}},
      {"both, in stored order", visible({"b", "a"}), twoTaxes,
       {"Subtotal: $10.00", "IVA (16%): $1.60", "Servicio (10%): $1.00", "Total: $12.60"}},
      {"no breakdown: one line whatever is visible", visible({"zzz"}), noBreakdown,
       {"Subtotal: $10.00", "Taxes (16%): $1.60", "Total: $11.60"}},
      {"an empty breakdown counts as none", visible({"zzz"}), emptyBreakdown,
       {"Subtotal: $10.00", "Taxes (10.5%): $1.60", "Total: $11.60"}},
      {"no tax charged", visible({"zzz"}), untaxed, {"Total: $10.00"}},
      {"nothing visible", TicketConfig(), twoTaxes, {"Total: $12.60"}},
      {"visible taxes not in the breakdown", visible({"c"}), twoTaxes, {"Total: $12.60"}},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> printed = saleLines(c.config, c.sold, AppLocalizationsEn());
    // rfind with position 0 tests the start of the line only, so "Subtotal:" is not mistaken for
    // the total.
    const auto last = std::find_if(printed.begin(), printed.end(), [](const std::string& l) { return l.rfind("Total:", 0) == 0; });
    ASSERT_NE(last, printed.end()) << c.name;
    // Searches backwards from the total for the nearest separator. base() of the reverse iterator
    // points one past it, which is the first line of the totals group.
    const auto separator = std::find(std::make_reverse_iterator(last), printed.rend(), kWideSeparator).base();
    EXPECT_EQ(std::vector<std::string>(separator, last + 1), c.totals) << c.name;
  }
}

// Rates are rounded to two decimals and lose their trailing zeros: 12.999 becomes 13, 10.5 keeps
// one decimal, and 8.05 keeps its inner zero. Dates print the day first, with every part but the
// year padded to two digits.
TEST(TicketRateTextTest, AsFewDecimalsAsTheRateNeeds) {
  for (const auto& [rate, text] : std::vector<std::pair<double, std::string>>{
           {16, "16"}, {10.5, "10.5"}, {7.25, "7.25"}, {0, "0"}, {12.999, "13"}, {8.05, "8.05"}})
    EXPECT_EQ(ticketRateText(rate), text) << rate;
  EXPECT_EQ(ticketDateText(exportLocalInstant(2024, 3, 5, 9, 7)), "05/03/2024 09:07");
  EXPECT_EQ(ticketDateText(exportLocalInstant(2025, 1, 1, 0, 0)), "01/01/2025 00:00");
}

TEST_F(TicketGeneratorTest, APreSaleTicketPrintsTheCartAndNeverThePayment) {
  const AppLocalizationsEs es;
  // The first note is printed without its surrounding blanks. The second is nothing but blanks and
  // gets no line.
  const std::vector<PreSaleTicketLine> lines_{{"Americano", 2, "  sin azúcar ", 5.0}, {"Toast", 1, "   ", 3.5}};
  const TicketConfig config = TicketConfig().copyWith({.visibleTaxIds = std::vector<std::string>{"iva"}});
  // The subtotal and total are passed in: 8.50 plus the visible 1.36 is 9.86. The "other" tax is
  // in the breakdown but not among the visible ids, so it gets no row.
  const auto pdf = TicketGenerator().generatePreSaleTicket(shop(), 8.5, 9.86, config, "Mesa 1", lines_, es,
                                                           {{"iva", "IVA", 16, 1.36}, {"other", "Otro", 5, 0.43}},
                                                           exportLocalInstant(2024, 11, 20, 18, 30));
  // The instance name takes the place of the ticket number, and the pre-sale notice closes the
  // ticket where a sale has its thank-you message. Payment method, received amount and change are
  // left out, although the layout has them enabled.
  const std::vector<std::string> expected{
      "Café Sol",
      "Av. Central 12",
      es.sTelBusinessphone("555-0101"),
      es.sRucBusinesstaxid("J-123"),
      kWideSeparator,
      es.sPreVentaInstancename("Mesa 1"),
      es.sFechaArg0("20/11/2024 18:30"),
      kWideSeparator,
      itemLine("2x Americano", 18, "$5.00"),
      std::string(es.sNota()) + ": sin azúcar",
      itemLine("1x Toast", 22, "$3.50"),
      kWideSeparator,
      std::string(es.ticketSubtotal()) + " $8.50",
      "IVA (16%): $1.36",
      std::string(es.ticketTotal()) + " $9.86",
      std::string(es.sPreVenta())};
  EXPECT_EQ(lines(pdf), expected);

  // English, German amounts; no visible tax: no subtotal.
  const auto english = TicketGenerator().generatePreSaleTicket({}, 8.5, 8.5, TicketConfig(), "Table 4", lines_,
                                                               AppLocalizationsEn(), {}, exportLocalInstant(2024, 1, 2, 3, 4));
  const std::vector<std::string> printed = lines(english);
  // An empty business prints no header lines, yet leaving the header group still prints its
  // separator.
  EXPECT_EQ(printed.front(), kWideSeparator);
  EXPECT_EQ(printed[1], "Pre-Sale - Table 4");
  EXPECT_EQ(printed.back(), "*** PRE-SALE ***");
  EXPECT_EQ(std::count(printed.begin(), printed.end(), "Total: $8.50"), 1);
  // With German messages the currency sign follows the amount, while the comma and point stay as
  // in English. The cart is empty here, and the total is still printed.
  const auto german = TicketGenerator().generatePreSaleTicket({}, 8.5, 1234.5, TicketConfig(), "Tisch", {},
                                                              AppLocalizationsDe(), {}, exportLocalInstant(2024, 1, 2));
  const std::vector<std::string> germanLines = lines(german);
  EXPECT_NE(std::find(germanLines.begin(), germanLines.end(),
                      std::string(AppLocalizationsDe().ticketTotal()) + " 1,234.50 $"),
            germanLines.end());
}

// Encodes an untouched image of the given size as PNG in memory, so the logo test needs no image
// file.
std::vector<std::uint8_t> squarePng(int width, int height) {
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  std::vector<std::uint8_t> png;
  // Cairo may deliver the PNG in several pieces, so each one is appended. The callback is a plain
  // function pointer, so the lambda cannot capture anything and receives the vector through the
  // closure argument.
  cairo_surface_write_to_png_stream(
      image,
      [](void* closure, const unsigned char* data, unsigned int length) {
        auto* bytes = static_cast<std::vector<std::uint8_t>*>(closure);
        bytes->insert(bytes->end(), data, data + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  // The surface belongs to this function and is released once the bytes have been copied out.
  cairo_surface_destroy(image);
  return png;
}

TEST_F(TicketGeneratorTest, TheLogoTakesItsBoxAndTheHeightFollowsTheContent) {
  const TicketConfig config = withTax();
  const auto withoutLogo = TicketGenerator().generateSaleTicket(shop(), config, items(), AppLocalizationsEn(),
                                                                products(), sale());
  TicketBusiness logoShop = shop();
  logoShop.logo = squarePng(300, 120);
  const auto withLogo = TicketGenerator().generateSaleTicket(logoShop, config, items(), AppLocalizationsEn(),
                                                             products(), sale());
  logoShop.logo = std::vector<std::uint8_t>{'G', 'I', 'F', '8'};  // not a PNG: no logo
  const auto badLogo = TicketGenerator().generateSaleTicket(logoShop, config, items(), AppLocalizationsEn(),
                                                            products(), sale());
  const auto [width, plainHeight] = pageSize(withoutLogo);
  EXPECT_NEAR(width, 226.77, 0.01);
  // The logo adds 80 points to the page height; the rest of the ticket keeps its size.
  EXPECT_NEAR(pageSize(withLogo).second - plainHeight, 80, 0.01);
  // Bytes that cannot be read as a PNG leave the height as it is without a logo, so no empty box
  // is reserved.
  EXPECT_NEAR(pageSize(badLogo).second, plainHeight, 0.01);
  EXPECT_EQ(lines(withLogo), lines(withoutLogo));

  // More lines make a taller single page.
  std::vector<TicketSaleItem> many(60, TicketSaleItem{"p1", 1, 2.5});
  const auto longTicket = TicketGenerator().generateSaleTicket(shop(), config, many, AppLocalizationsEn(),
                                                               products(), sale());
  EXPECT_EQ(reader.pdfPageCount(longTicket), 1);
  // Sixty item lines replace two, so there are 58 more, each expected to add over 9 points: at
  // least 522 in all.
  EXPECT_GT(pageSize(longTicket).second, plainHeight + 58 * 9);
}

}  // namespace
}  // namespace tarvex::testing
