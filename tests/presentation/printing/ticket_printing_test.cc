// SPDX-License-Identifier: MIT
// Tickets printed through the real printing plug-in channel, answered by the
// test: the printer the settings name, the roll's paper, the job names and
// the audit entries, and the ticket's own text read back from the PDF.
#include <glib.h>
#include <gtest/gtest.h>

#include "core/l10n/app_exception.h"
#include "core/printing/ticket_paper.h"
#include "presentation/printing/printing_fixture.h"
#include "presentation/printing/printing_service.h"
#include "printing/document_readers.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

using testing::FakePluginHost;
using testing::runUntilComplete;
using Json = FakePluginHost::Json;

// Runs the ticket printing functions against a fake plug-in and checks what reaches it. The
// handler set in the constructor answers the calls, setting() stores what the print code will
// read, and lastJob() and lastJobText() look at the newest PDF job while ticketEntries() shows
// what was logged. Settings therefore have to be stored before the print call. The flag accepts
// decides whether a job is taken or refused, which is how the tests show that an audit entry
// follows only an accepted job.
class TicketPrintingTest : public ::testing::Test {
 protected:
  TicketPrintingTest() {
    // The lambda holds this and reads accepts at the time of each call, so a test can flip the
    // flag between two prints without installing a new handler. Of the two printers, "Front" is
    // the default and "Kitchen" is not, which lets a test tell a configured choice from the
    // fallback. Any other method gets an error.
    f.printing = [this](const FakePluginHost::Call& call) {
      if (call.method == "capabilities")
        return FakePluginHost::Reply::value({{"directPrint", true}, {"canListPrinters", true}});
      if (call.method == "listPrinters")
        return FakePluginHost::Reply::value(
            Json::parse(R"([{"url": "Kitchen"}, {"url": "Front", "isDefault": true}])"));
      if (call.method == "printPdf") return FakePluginHost::Reply::value({{"accepted", accepts}, {"jobId", 1}});
      return FakePluginHost::Reply::error("no_method");
    };
  }

  void setting(const std::string& key, const std::string& value) {
    runUntilComplete(f.container->read(appSettingRepositoryProvider)->set(key, value));
  }
  std::string cashId() {
    for (const PaymentMethodModel& method :
         runUntilComplete(f.container->read(paymentMethodRepositoryProvider)->getAll()))
      if (method.label == "Efectivo") return method.id;
    ADD_FAILURE() << "no cash method";
    return {};
  }
  // Keeps only the ticket action, so that other entries in the log cannot disturb the counts.
  std::vector<AuditLog> ticketEntries() {
    std::vector<AuditLog> printed;
    for (AuditLog& entry : f.auditEntries())
      if (entry.action == AuditAction::printTicket) printed.push_back(std::move(entry));
    return printed;
  }
  // Searches from the newest call backwards and passes over the capability and printer list
  // queries around a job. It returns a reference into the recorded calls, not a copy, so the tests
  // ask again after each print. With no job there is nothing to refer to, hence the exception.
  const FakePluginHost::Call& lastJob() const {
    const auto& calls = f.printingPlugin.calls();
    for (auto call = calls.rbegin(); call != calls.rend(); ++call)
      if (call->method == "printPdf") return *call;
    throw std::logic_error("nothing printed");
  }
  std::string lastJobText() {
    gsize length = 0;
    // The decoded length has to come from the out parameter, as a PDF may hold zero bytes and
    // cannot be measured as a C string. The buffer belongs to the caller: it is copied into the
    // vector and then released with g_free.
    guchar* decoded = g_base64_decode(lastJob().args["pdf"].get<std::string>().c_str(), &length);
    std::vector<std::uint8_t> pdf(decoded, decoded + length);
    g_free(decoded);
    return reader.pdfText(pdf);
  }
  // The input is fixed, so two calls differ only by what the test changes in between, such as the
  // clock.
  void printPreSale() {
    runUntilComplete(printPreSaleTicket(*f.container, "Mesa 4", {{"Americano", 2, "", 5}}, {}, 5, 5));
  }

  testing::PrintingFixture f;
  bool accepts = true;
  testing::DocumentReader reader;
};

TEST_F(TicketPrintingTest, ASaleTicketGoesToTheTicketPrinterOnItsRollAndIsRecordedOncePrinted) {
  // "Kitchen" is not the default printer, so finding it in the job proves that the setting was
  // used.
  setting("printerUrl", "Kitchen");
  setting("businessName", "Café Sol");
  setting("ticketConfig", R"({"paperWidth": "w58"})");
  // This sale is handed over directly and never stored; only the payment method id is a real one,
  // because it has to resolve to a name.
  const Sale sale{.id = "sale-7", .total = 5, .paymentMethod = cashId(), .amountPaid = 10, .change = 5};
  runUntilComplete(printSaleTicket(*f.container, {}, {}, sale));

  const auto& job = lastJob();
  EXPECT_EQ(job.args["printer"], "Kitchen");
  EXPECT_EQ(job.args["jobName"], "ticket_sale-7");
  EXPECT_DOUBLE_EQ(job.args["pageFormat"]["width"].get<double>(), ticketPageFormat(TicketPaperWidth::w58).width);
  EXPECT_TRUE(job.args["pageFormat"]["height"].is_null()) << "a roll: as long as the ticket";
  const std::string text = lastJobText();
  EXPECT_NE(text.find("Café Sol"), std::string::npos) << text;
  EXPECT_NE(text.find("Pago: Efectivo"), std::string::npos) << text;
  EXPECT_EQ(text.find(sale.paymentMethod), std::string::npos) << "the stored id is never printed";

  auto entries = ticketEntries();
  // Fatal on purpose: the lines below index the first entry, which must exist.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, AuditAction::printTicket);
  EXPECT_EQ(entries[0].entityType, "sale");
  EXPECT_EQ(entries[0].entityId, "sale-7");
  EXPECT_EQ(entries[0].details, "Imprimir ticket de venta");

  // A reprint is the same job; a refused one is not recorded.
  runUntilComplete(printSaleTicket(*f.container, {}, {}, sale));
  EXPECT_EQ(lastJob().args["jobName"], "ticket_sale-7");
  // The job still reaches the plug-in, but the answer is now accepted = false and the print ends
  // in an exception. The count stays at two, one for the first print and one for the reprint.
  accepts = false;
  EXPECT_THROW(runUntilComplete(printSaleTicket(*f.container, {}, {}, sale)), std::logic_error);
  EXPECT_EQ(ticketEntries().size(), 2u);
}

TEST_F(TicketPrintingTest, APreSaleIsNamedByTheMomentItPrintsAndRecordedUnderTheCartsName) {
  // No settings stored: the default printer, the 80 mm roll, no business.
  printPreSale();
  EXPECT_EQ(lastJob().args["printer"], "Front");
  EXPECT_EQ(lastJob().args["jobName"], "pre_venta_1700000000123");
  EXPECT_DOUBLE_EQ(lastJob().args["pageFormat"]["width"].get<double>(),
                   ticketPageFormat(TicketPaperWidth::w80).width);
  EXPECT_NE(lastJobText().find("Mesa 4"), std::string::npos);
  // The number in the job name is the clock in milliseconds, so one millisecond more turns ...123
  // into ...124 and keeps the two names apart.
  f.clock->advance(std::chrono::milliseconds(1));
  printPreSale();
  EXPECT_EQ(lastJob().args["jobName"], "pre_venta_1700000000124");

  const auto entries = ticketEntries();
  ASSERT_EQ(entries.size(), 2u);
  for (const AuditLog& entry : entries) {
    EXPECT_EQ(entry.action, AuditAction::printTicket);
    EXPECT_EQ(entry.entityType, "preSale");
    EXPECT_EQ(entry.entityId, "Mesa 4");
    EXPECT_EQ(entry.details, "Imprimir ticket de pre-venta");
  }
}

TEST_F(TicketPrintingTest, AConfiguredTicketPrinterThatIsGoneIsNotReplacedByTheDefault) {
  // The plug-in lists only "Kitchen" and "Front", so this name cannot be found.
  setting("printerUrl", "Bar");
  // A try block instead of EXPECT_THROW, because the text shown to the user is checked too. An
  // exception of another type is not caught here and fails the test.
  try {
    printPreSale();
    FAIL() << "printed";
  } catch (const AppException& e) {
    EXPECT_EQ(e.message(),
              "La impresora seleccionada ya no está disponible. Elige otra o usa la predeterminada del sistema.");
  }
  EXPECT_TRUE(ticketEntries().empty());
}

TEST_F(TicketPrintingTest, WhereTheServiceCannotPrintDirectlyTheTicketGoesThroughTheSystemDialog) {
  // The configured printer cannot be chosen here: the dialog asks, nothing is sent silently.
  setting("printerUrl", "Kitchen");
  setting("ticketConfig", R"({"paperWidth": "w58"})");
  // Each case lacks one of the two abilities; lacking either one is enough to lead to the dialog.
  for (const Json& can : {Json{{"directPrint", false}, {"canListPrinters", true}},
                          Json{{"directPrint", true}, {"canListPrinters", false}}}) {
    // The plug-in's record grows over both rounds, so the start position is kept to look at this
    // round's calls alone.
    const std::size_t before = f.printingPlugin.calls().size();
    // The capabilities are captured by value, as the handler stays installed after the loop
    // variable is gone.
    f.printing = [this, can](const FakePluginHost::Call& call) {
      if (call.method == "capabilities") return FakePluginHost::Reply::value(can);
      if (call.method == "printDialog") return FakePluginHost::Reply::value({{"accepted", accepts}});
      return FakePluginHost::Reply::error("no_method");
    };
    const Sale sale{.id = "sale-9", .total = 5, .paymentMethod = cashId(), .amountPaid = 5};
    accepts = false;
    EXPECT_THROW(runUntilComplete(printSaleTicket(*f.container, {}, {}, sale)), std::logic_error) << can.dump();
    accepts = true;
    runUntilComplete(printSaleTicket(*f.container, {}, {}, sale));

    std::vector<std::string> methods;
    const auto& calls = f.printingPlugin.calls();
    for (std::size_t i = before; i < calls.size(); ++i) methods.push_back(calls[i].method);
    // The absent calls matter as much as the present ones: no listPrinters and no printPdf. The
    // repeated "capabilities" shows that the answer is asked for again with each print.
    EXPECT_EQ(methods, (std::vector<std::string>{"capabilities", "printDialog", "capabilities", "printDialog"}))
        << can.dump();
    const FakePluginHost::Call& dialog = calls.back();
    EXPECT_EQ(dialog.args["jobName"], "ticket_sale-9");
    EXPECT_DOUBLE_EQ(dialog.args["pageFormat"]["width"].get<double>(), ticketPageFormat(TicketPaperWidth::w58).width);
  }
  // Two rounds with one cancelled and one accepted dialog each give two entries.
  EXPECT_EQ(ticketEntries().size(), 2u) << "one entry per accepted dialog, none for a cancelled one";
}

}  // namespace
}  // namespace tarvex
