// SPDX-License-Identifier: MIT
// Stored sales on a real database file printed as tickets and read back with
// pdftotext: the payment method by its display name, the house account's
// figures as charged.
#include "presentation/printing/sale_ticket.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "core/l10n/app_localizations.h"
#include "data/daos/payment_methods_dao.h"
#include "data/daos/products_dao.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "printing/document_readers.h"

namespace tarvex::testing {
namespace {

// Takes a sale through a real SQLite file and out onto paper: sell() stores it, ticketLines()
// reads the sale, its items and the products back, renders the PDF and returns its text as tidy
// lines, and has() looks for whole lines among them. The payment methods loaded once in the
// constructor serve both to pick a method by label and to turn a stored id back into a printed
// name. A test sets the default locale before it renders, and the destructor clears it so that the
// choice does not leak into other tests.
class SaleTicketTest : public ::testing::Test {
 protected:
  // The turn names the user "ana" and the sales name the turn and the products, so the rows go in
  // from the referenced to the referring. No payment method is inserted here: the tests count on a
  // new database already holding "Efectivo" and "Cuenta casa".
  SaleTicketTest()
      : db(std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "shop.sqlite").string(), nullptr, false})) {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "hash", {.id = std::string("ana")})));
    runUntilComplete(db->workingTurns().insert(
        WorkingTurnsCompanion::insert("ana", DateTime::fromSeconds(1'700'000'000), 100.0, {.id = std::string("turn")})));
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Americano", {.id = std::string("p1"), .stock = 50.0})));
    runUntilComplete(db->products().insert(ProductsCompanion::insert("Tostada", {.id = std::string("p2"), .stock = 50.0})));
    for (const PaymentMethod& row : runUntilComplete(db->paymentMethodsDao().getAllPaymentMethods()))
      methods.push_back(PaymentMethodModel::fromRow(row));
  }
  ~SaleTicketTest() override {
    clearDefaultLocaleName();
    runUntilComplete(db->close());
  }

  // Ids are looked up by label because the tests do not choose them. A missing label records a
  // failure without stopping the test, as the fatal assertions cannot be used in a function that
  // returns a value; the caller then goes on with an empty id.
  std::string methodLabelled(const std::string& label) {
    for (const PaymentMethodModel& method : methods)
      if (method.label == label) return method.id;
    ADD_FAILURE() << "no method " << label;
    return {};
  }

  /// A sale of two coffees and a toast with 16 % tax, paid 20.
  std::string sell(const std::string& methodId) {
    // The figures agree with each other: 2 × 2.5 + 1 × 5 = 10, 16 % of 10 is 1.6, together 11.6,
    // and 20 − 11.6 leaves 8.4 change. Keep them in step when changing one, since the tests expect
    // the formatted amounts literally.
    NewSale sale{.workingTurnId = "turn",
                 .paymentMethod = methodId,
                 .total = 11.6,
                 .amountPaid = 20,
                 .change = 8.4,
                 .subtotal = 10,
                 .taxRate = 16,
                 .taxAmount = 1.6,
                 .taxBreakdown = SaleTaxBreakdown{{{"iva", "IVA", 16, 1.6}}},
                 .items = {{.price = 2.5, .productId = std::string("p1"), .quantity = 2, .total = 5},
                           {.price = 5, .productId = std::string("p2"), .quantity = 1, .total = 5}}};
    return runUntilComplete(db->salesDao().createSale(std::move(sale)));
  }

  /// The printed ticket's lines, blanks collapsed.
  std::vector<std::string> ticketLines(const std::string& saleId, const AppLocalizations& messages) {
    const Sale sale = runUntilComplete(db->salesDao().getSaleById(saleId)).value();
    const auto items = runUntilComplete(db->salesDao().getSaleItems(saleId));
    const auto products = runUntilComplete(db->productsDao().getAllProducts());
    // The id must equal the one in the breakdown that sell() stores, as this list selects the
    // taxes to show.
    const TicketConfig config = TicketConfig().copyWith({.visibleTaxIds = std::vector<std::string>{"iva"}});
    const auto pdf = TicketGenerator().generateSaleTicket(ticketBusinessOf({.name = "Café Sol"}), config,
                                                          ticketItemsOf(items), messages, ticketProductsOf(products),
                                                          saleTicketOf(sale, methods));
    std::vector<std::string> lines;
    std::istringstream text(reader.pdfText(pdf));
    for (std::string line; std::getline(text, line);) {
      // Runs of blanks shrink to one space first, so the second pattern has at most one to strip
      // at each end: "  Pago:   Efectivo " becomes "Pago: Efectivo". A line of blanks alone ends
      // up empty and is dropped.
      line = std::regex_replace(std::regex_replace(line, std::regex("\\s+"), " "), std::regex("^ | $"), "");
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }

  // Compares whole lines, so a label with a wrong amount, or with extra text after it, does not
  // count.
  static bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  // Declared before the database because the database's path is built from it; destruction runs
  // the other way round, so the folder outlives the database.
  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> db;
  std::vector<PaymentMethodModel> methods;
  DocumentReader reader;
};

TEST_F(SaleTicketTest, ThePaymentMethodIsPrintedByItsDisplayNameNeverItsId) {
  const std::string cash = methodLabelled("Efectivo");
  const std::string saleId = sell(cash);
  const AppLocalizationsEs es;
  const AppLocalizationsEn en;
  for (const auto& [language, messages, payment] :
       std::vector<std::tuple<const char*, const AppLocalizations*, std::string>>{
           {"es", &es, "Pago: Efectivo"}, {"en", &en, "Payment: Cash"}}) {
    // Needed besides the messages handed to the generator: saleTicketOf() receives no messages,
    // yet the method stored as "Efectivo" must come out as "Cash" in English.
    setDefaultLocaleName(language);
    const std::vector<std::string> lines = ticketLines(saleId, *messages);
    EXPECT_TRUE(has(lines, payment)) << language << ": " << ::testing::PrintToString(lines);
    // If the lookup above had failed, the empty id would be found at position 0 of each line, so
    // this check cannot pass by accident.
    for (const std::string& line : lines) EXPECT_EQ(line.find(cash), std::string::npos) << line;
    EXPECT_TRUE(has(lines, std::string(messages->ticketSubtotal()) + " $10.00")) << language;
    EXPECT_TRUE(has(lines, std::string(messages->ticketTotal()) + " $11.60")) << language;
  }
  // A stored text that names no method is printed as it is.
  EXPECT_EQ(paymentMethodDisplayName("Bitcoin", methods), "Bitcoin");
}

TEST_F(SaleTicketTest, AHouseAccountTicketShowsTheFiguresItCharged) {
  setDefaultLocaleName("es");
  const AppLocalizationsEs es;
  const std::vector<std::string> lines = ticketLines(sell(methodLabelled("Cuenta casa")), es);
  // The input is the same 11.6 sale as for cash; only the payment method differs, and that alone
  // must bring each of these amounts to zero.
  for (const std::string& expected :
       {std::string("Pago: Cuenta casa"), std::string(es.ticketSubtotal()) + " $0.00", std::string("IVA (16%): $0.00"),
        std::string(es.ticketTotal()) + " $0.00", std::string(es.ticketReceived()) + " $0.00",
        std::string(es.ticketChange()) + " $0.00"})
    EXPECT_TRUE(has(lines, expected)) << expected << " in " << ::testing::PrintToString(lines);
  for (const std::string& line : lines) EXPECT_EQ(line.find("-$"), std::string::npos) << line;

  // A sale from before the breakdown, charged nothing: no tax row, no subtotal.
  Sale old{.id = "old", .taxRate = 16, .taxAmount = 1.6, .total = 0, .paymentMethod = "gone"};
  // The stored tax of 1.6 must come out as 0 because the total is 0, even though "gone" matches no
  // known method that could mark the sale as a house account.
  const TicketSale ticket = saleTicketOf(old, methods);
  EXPECT_EQ(ticket.taxAmount, 0);
  EXPECT_EQ(ticket.paymentMethod, "gone");
}

}  // namespace
}  // namespace tarvex::testing
