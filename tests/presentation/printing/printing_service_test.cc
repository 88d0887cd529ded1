// SPDX-License-Identifier: MIT
#include "presentation/printing/printing_service.h"

#include <gtest/gtest.h>

#include "core/l10n/app_exception.h"
#include "presentation/printing/printing_fixture.h"
#include "repositories/language/language_providers.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

using testing::FakePluginHost;
using testing::runUntilComplete;
using Json = FakePluginHost::Json;

// Follows a print job from the choice of printer, through the plug-in's channel, to the audit log.
// The fixture class scripts the plug-in as one that prints directly or one that only opens a
// dialog, and the tests then compare the calls it received with the outcome. A job passes through
// capabilities, the printer list and printPdf, or through capabilities and the dialog; a refusal
// in either ends as an exception, and a document or ticket is recorded only after it was accepted.
Printer printer(std::string url, bool isDefault, bool available = true) {
  return Printer{url, url, std::nullopt, std::nullopt, std::nullopt, isDefault, available};
}

// A given url is matched exactly and never replaced by the default: "Gone" yields nothing although
// Kitchen could print. Only an empty url asks for the default, and of the two defaults here the
// first listed, Kitchen, wins.
TEST(ResolvePrinterTest, OnlyAnAvailablePrinterOfExactlyThatUrlOrTheAvailableDefault) {
  const std::vector<Printer> printers{printer("Office", false, false), printer("Kitchen", true),
                                      printer("Bar", false), printer("Spare", true)};
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"Bar", "Bar"},      {"", "Kitchen"},      {"Office", std::nullopt},  // listed, not available
      {"bar", std::nullopt},  // another letter case is another printer
      {"Gone", std::nullopt},
  };
  for (const auto& [url, expected] : cases) {
    const auto chosen = resolvePrinter(printers, url);
    // Comparing urls as optionals lets one check cover both a found printer and none.
    EXPECT_EQ(chosen ? std::optional<std::string>(chosen->url) : std::nullopt, expected) << url;
  }
  // A lone printer is not taken unless it is marked as the default, and a default that is not
  // available does not count either.
  EXPECT_EQ(resolvePrinter({printer("Bar", false)}, ""), std::nullopt);
  EXPECT_EQ(resolvePrinter({printer("Bar", true, false)}, ""), std::nullopt);
}

// The two service methods only replace the plug-in's answers. Calls recorded earlier stay in the
// list, so a test that scripts twice sees both rounds in methods().
class PrintingServiceTest : public ::testing::Test {
 protected:
  // A print service that can list and print directly, with these printers;
  // printPdf answers `accepted`.
  void directService(Json printers, bool accepted = true) {
    // Captured by value, because the function is stored in the fixture and outlives these
    // parameters.
    f.printing = [printers, accepted](const FakePluginHost::Call& call) {
      if (call.method == "capabilities")
        return FakePluginHost::Reply::value({{"directPrint", true}, {"canListPrinters", true}});
      if (call.method == "listPrinters") return FakePluginHost::Reply::value(printers);
      if (call.method == "printPdf")
        return FakePluginHost::Reply::value(accepted ? Json{{"accepted", true}, {"jobId", 4}}
                                                     : Json{{"accepted", false}, {"message", "paper jam"}});
      // An unscripted method fails, so a job that takes an unexpected path cannot pass unnoticed.
      return FakePluginHost::Reply::error("no_method");
    };
  }
  // Listing is announced as possible but not answered here, so a job that asked for the printers
  // would fail instead of reaching the dialog.
  void dialogService(bool accepted) {
    f.printing = [accepted](const FakePluginHost::Call& call) {
      if (call.method == "capabilities")
        return FakePluginHost::Reply::value({{"directPrint", false}, {"canListPrinters", true}});
      if (call.method == "printDialog") return FakePluginHost::Reply::value({{"accepted", accepted}});
      return FakePluginHost::Reply::error("no_method");
    };
  }
  std::vector<std::string> methods() const {
    std::vector<std::string> names;
    for (const auto& call : f.printingPlugin.calls()) names.push_back(call.method);
    return names;
  }
  // Four bytes are enough, since the scripted plug-in does not read the document. Any failure
  // leaves this method as an exception.
  void print(std::string printerUrl, std::string jobName = "report") {
    runUntilComplete(printBytesSilently(f.container->read(printServiceProvider), {'%', 'P', 'D', 'F'},
                                        std::move(printerUrl), PageFormat::a4Document(), std::move(jobName)));
  }
  // Turns the outcome into a text to compare: message() for an AppException, what() for other
  // exceptions, and "(printed)" when nothing was thrown.
  std::string failureOf(std::string printerUrl) {
    try {
      print(std::move(printerUrl));
    } catch (const AppException& e) {
      return e.message();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "(printed)";
  }

  testing::PrintingFixture f;
};

TEST_F(PrintingServiceTest, WithoutAUsablePrinterNothingIsSentAndTheUserIsToldWhy) {
  directService(Json::parse(R"([{"url": "Office", "isDefault": false}, {"url": "Bar", "available": false},
                                {"url": "Spare", "isDefault": true, "available": false}])"));
  const std::string noneAvailable =
      "El sistema no reporta ninguna impresora disponible. Instala o enciende una impresora y vuelve a cargar.";
  const std::string configuredGone =
      "La impresora seleccionada ya no está disponible. Elige otra o usa la predeterminada del sistema.";
  // An empty url needs a default that is available: Office is available but not the default, Spare
  // is the default but not available.
  EXPECT_EQ(failureOf(""), noneAvailable);
  // An unavailable printer, another letter case and an unknown url all give the same message.
  EXPECT_EQ(failureOf("Bar"), configuredGone);
  EXPECT_EQ(failureOf("office"), configuredGone);
  EXPECT_EQ(failureOf("Elsewhere"), configuredGone);
  // The refusal has to come before the document is sent, not from the plug-in's answer to it.
  for (const std::string& method : methods()) EXPECT_NE(method, "printPdf");
}

TEST_F(PrintingServiceTest, TheChosenPrinterGetsTheJobAndARefusalIsARejectedJob) {
  directService(Json::parse(R"([{"url": "Office"}, {"url": "Kitchen", "isDefault": true}])"));
  print("Office", "report");
  print("", "ticket_9");
  const auto& calls = f.printingPlugin.calls();
  // Each job asks for the capabilities and the printers anew, three calls per job, which puts the
  // two printPdf calls at indexes 2 and 5.
  EXPECT_EQ(methods(), (std::vector<std::string>{"capabilities", "listPrinters", "printPdf", "capabilities",
                                                 "listPrinters", "printPdf"}));
  EXPECT_EQ(calls[2].args["printer"], "Office");
  EXPECT_EQ(calls[2].args["jobName"], "report");
  EXPECT_EQ(calls[5].args["printer"], "Kitchen");

  directService(Json::parse(R"([{"url": "Office"}])"), /*accepted=*/false);
  // The exception names the job; the plug-in's own message, "paper jam", is not part of it.
  EXPECT_EQ(failureOf("Office"), "Printing job \"report\" rejected");
}

// Without direct printing the configured url is not looked up: after the capabilities the dialog
// follows at once. A cancelled dialog ends like a refused job.
TEST_F(PrintingServiceTest, WhereThePrinterCannotBeChosenHereTheSystemDialogAsksAndMayBeCancelled) {
  dialogService(true);
  print("Office");
  EXPECT_EQ(methods(), (std::vector<std::string>{"capabilities", "printDialog"}));
  dialogService(false);
  EXPECT_EQ(failureOf("Office"), "Printing job \"report\" rejected");
  // A process without the plug-in can do neither: the dialog's call fails.
  f.printing = [](const FakePluginHost::Call&) { return FakePluginHost::Reply::error("no_plugin"); };
  // Only the failure itself is checked, since its text is not fixed here.
  EXPECT_NE(failureOf(""), "(printed)");
}

TEST_F(PrintingServiceTest, ADocumentGoesToTheDocumentPrinterOnA4AndIsRecordedOnlyOnceAccepted) {
  directService(Json::parse(R"([{"url": "Office"}, {"url": "Back", "isDefault": true}])"));
  // Back is the system default, so the job reaching Office shows that the stored setting decides.
  runUntilComplete(f.container->read(appSettingRepositoryProvider)->set("documentPrinterUrl", "Office"));
  const ExportTable table{{"Producto"}, {{std::string("Café")}}};
  runUntilComplete(printDocument(*f.container, "document", table, "Inventario", "Inventario", std::nullopt));

  const auto& sent = f.printingPlugin.calls().back();
  EXPECT_EQ(sent.method, "printPdf");
  EXPECT_EQ(sent.args["printer"], "Office");
  EXPECT_EQ(sent.args["jobName"], "Inventario");
  // A4 in points, 72 to the inch: 210 mm / 25.4 × 72 = 595.28 and 297 mm / 25.4 × 72 = 841.89.
  EXPECT_EQ(sent.args["pageFormat"], Json::parse(R"({"width": 595.28, "height": 841.89})"));
  // Four base64 characters carry three bytes, so this much of the text covers "%PD".
  EXPECT_EQ(sent.args["pdf"].get<std::string>().substr(0, 4), "JVBE");  // "%PDF" in base64
  auto entries = f.auditEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, AuditAction::printDocument);
  EXPECT_EQ(entries[0].entityType, "document");
  EXPECT_EQ(entries[0].details, "Imprimir documento");
  EXPECT_EQ(entries[0].entityId, std::nullopt);

  // The second job is refused, and the log must stay at one entry: recording before the answer
  // would make it two.
  directService(Json::parse(R"([{"url": "Office"}])"), /*accepted=*/false);
  EXPECT_THROW(runUntilComplete(printDocument(*f.container, "document", table, "Inventario", std::nullopt, std::nullopt)),
               std::logic_error);
  EXPECT_EQ(f.auditEntries().size(), 1u);
}

TEST_F(PrintingServiceTest, ASaleTicketIsRecordedInTheChosenLanguage) {
  directService(Json::parse(R"([{"url": "Office", "isDefault": true}])"));
  runUntilComplete(f.container->read(appSettingRepositoryProvider)->set("locale", "en"));
  // Watched, as the window watches it: the language is known when printing.
  const Subscription watching = f.container->listen(appLanguageProvider, [](const AsyncValue<AppLanguage>&) {});
  // The stored setting reaches the provider asynchronously. Printing before it arrives could
  // record the text in Spanish, the fixture's default, so the test waits for English first.
  testing::runUntil(
      [&] {
        const AsyncValue<AppLanguage> language = f.container->read(appLanguageProvider);
        return language.valueOrNull() && *language.valueOrNull() == AppLanguage::en;
      },
      testing::kDefaultTimeout, "the chosen language");
  Sale sale;
  sale.id = "s1";
  runUntilComplete(printSaleTicket(*f.container, {}, {}, sale));

  // The job name is "ticket_" followed by the sale's id.
  EXPECT_EQ(f.printingPlugin.calls().back().args["jobName"], "ticket_s1");
  const auto entries = f.auditEntries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, AuditAction::printTicket);
  EXPECT_EQ(entries[0].details, "Print sale ticket");
}

TEST_F(PrintingServiceTest, PrinterSettingsFollowTheSettingsAndTheSystemsPrintersAreListedAgainOnRequest) {
  // With nothing stored the url is empty, which resolvePrinter() takes as the system default.
  EXPECT_EQ(runUntilComplete(firstResult(*f.container, selectedDocumentPrinterUrlProvider)), "");
  auto settings = f.container->read(appSettingRepositoryProvider);
  // Tickets and documents have separate keys, and both providers give the new values without being
  // invalidated.
  runUntilComplete(settings->set("printerUrl", "Kitchen"));
  runUntilComplete(settings->set("documentPrinterUrl", "Office"));
  EXPECT_EQ(runUntilComplete(firstResult(*f.container, selectedTicketPrinterUrlProvider)), "Kitchen");
  EXPECT_EQ(runUntilComplete(firstResult(*f.container, selectedDocumentPrinterUrlProvider)), "Office");

  directService(Json::parse(R"([{"url": "Office", "name": "Office laser"}])"));
  const auto printers = runUntilComplete(firstResult(*f.container, systemPrintersProvider));
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].name, "Office laser");
  // The plug-in now reports two printers, but the provider keeps its first list of one. Only
  // invalidating it makes the next read ask again and find both.
  directService(Json::parse(R"([{"url": "Office"}, {"url": "New"}])"));
  EXPECT_EQ(runUntilComplete(firstResult(*f.container, systemPrintersProvider)).size(), 1u) << "kept until invalidated";
  f.container->invalidate(systemPrintersProvider);
  EXPECT_EQ(runUntilComplete(firstResult(*f.container, systemPrintersProvider)).size(), 2u);
}

}  // namespace
}  // namespace tarvex
