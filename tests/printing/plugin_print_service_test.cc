// SPDX-License-Identifier: MIT
#include "core/printing/plugin_print_service.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "core/platform/platform_errors.h"
#include "support/fake_plugin_host.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::FakePluginHost;
using testing::runUntilComplete;
using Json = FakePluginHost::Json;

// Drives the print service through a fake plugin host whose lambda answers each call, then checks
// the parsed result and the calls the host recorded. Results arrive through the main loop, so
// runUntilComplete has to finish before calls() is inspected. Error replies go two ways:
// "unavailable" gives an empty printer list and "no_plugin" gives default capabilities, while a
// "failed" listing, or a print job answered with "unavailable", throws PlatformError.
TEST(PluginPrintServiceTest, PrintersAreReadWithTheirDefaultsAndAMissingServerListsNone) {
  FakePluginHost plugin([](const FakePluginHost::Call&) {
    return FakePluginHost::Reply::value(Json::parse(R"([
      {"url": "Office", "name": "Office laser", "model": "LaserJet", "location": "Desk", "comment": null,
       "isDefault": true, "available": false},
      {"url": "Kitchen/receipts"},
      {"name": "no url"}
    ])"));
  });
  auto service = pluginPrintService(plugin.host());
  const auto printers = runUntilComplete(service->listPrinters());
  // The third entry has no url and is dropped, so three entries give two printers. The assertion
  // is fatal because printers[1] is indexed below.
  ASSERT_EQ(printers.size(), 2u);
  EXPECT_EQ(printers[0], (Printer{"Office", "Office laser", "LaserJet", "Desk", std::nullopt, true, false}));
  // Only the url was sent: the name falls back to it, the three texts stay unset, isDefault
  // becomes false and available becomes true.
  EXPECT_EQ(printers[1], (Printer{"Kitchen/receipts", "Kitchen/receipts", std::nullopt, std::nullopt, std::nullopt,
                                  false, true}));
  EXPECT_EQ(plugin.calls()[0].plugin, "printing");
  EXPECT_EQ(plugin.calls()[0].method, "listPrinters");

  FakePluginHost noServer([](const FakePluginHost::Call&) { return FakePluginHost::Reply::error("unavailable"); });
  EXPECT_TRUE(runUntilComplete(pluginPrintService(noServer.host())->listPrinters()).empty());
  FakePluginHost broken([](const FakePluginHost::Call&) { return FakePluginHost::Reply::error("failed", "cups down"); });
  EXPECT_THROW(runUntilComplete(pluginPrintService(broken.host())->listPrinters()), PlatformError);
}

TEST(PluginPrintServiceTest, CapabilitiesCountAsNoneWhenTheServiceCannotBeAsked) {
  FakePluginHost plugin([](const FakePluginHost::Call&) {
    return FakePluginHost::Reply::value({{"directPrint", true}, {"canListPrinters", false}});
  });
  EXPECT_EQ(runUntilComplete(pluginPrintService(plugin.host())->capabilities()), (PrintCapabilities{true, false}));
  FakePluginHost absent([](const FakePluginHost::Call&) { return FakePluginHost::Reply::error("no_plugin"); });
  EXPECT_EQ(runUntilComplete(pluginPrintService(absent.host())->capabilities()), PrintCapabilities{});
}

TEST(PluginPrintServiceTest, AJobSendsTheDocumentInBase64WithItsPaperAndReadsTheAnswer) {
  FakePluginHost plugin([](const FakePluginHost::Call& call) {
    if (call.method == "printPdf") return FakePluginHost::Reply::value({{"accepted", true}, {"jobId", 12}});
    return FakePluginHost::Reply::value({{"accepted", false}});
  });
  auto service = pluginPrintService(plugin.host());
  // The zero byte would end a C string early and 255 is not valid UTF-8, so these bytes come back
  // whole only if the document is encoded by its length.
  const std::vector<std::uint8_t> pdf{'%', 'P', 'D', 'F', 0, 255};
  const PrintJobOutcome direct = runUntilComplete(service->printPdf("Office", "report", pdf, PageFormat::a4Document()));
  EXPECT_TRUE(direct.accepted);
  const PrintJobOutcome dialog =
      runUntilComplete(service->printWithDialog("ticket_7", pdf, PageFormat{226.77, std::nullopt, 0}));
  EXPECT_FALSE(dialog.accepted);

  ASSERT_EQ(plugin.calls().size(), 2u);
  const Json& sent = plugin.calls()[0].args;
  EXPECT_EQ(sent["printer"], "Office");
  EXPECT_EQ(sent["jobName"], "report");
  gsize length = 0;
  // g_base64_decode returns a buffer the caller owns, which is why it is copied by length into a
  // vector and then released with g_free.
  guchar* decoded = g_base64_decode(sent["pdf"].get<std::string>().c_str(), &length);
  EXPECT_EQ(std::vector<std::uint8_t>(decoded, decoded + length), pdf);
  g_free(decoded);
  EXPECT_EQ(sent["pageFormat"], Json::parse(R"({"width": 595.28, "height": 841.89})"));
  EXPECT_EQ(plugin.calls()[1].method, "printDialog");
  // A format without a height still sends the key, as null, and the margin is not among the keys
  // sent.
  EXPECT_EQ(plugin.calls()[1].args["pageFormat"], Json::parse(R"({"width": 226.77, "height": null})"));

  FakePluginHost noServer([](const FakePluginHost::Call&) { return FakePluginHost::Reply::error("unavailable"); });
  EXPECT_THROW(runUntilComplete(pluginPrintService(noServer.host())->printPdf("Office", "report", pdf,
                                                                                PageFormat::a4Document())),
               PlatformError);
}

}  // namespace
}  // namespace tarvex
