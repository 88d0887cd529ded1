// SPDX-License-Identifier: MIT
#include "engine/plugins/printing_plugin.h"

#include <gtest/gtest.h>
#include <gtk/gtkunixprint.h>

#include <nlohmann/json.hpp>

#include "ui/support/engine_harness.h"
#include "ui/support/launcher_process.h"
#include "ui/support/wait.h"

namespace tarvex::uitest {
namespace {

using Json = nlohmann::ordered_json;

std::string pdfArgs(const char* extra) {
  const char pdf[] = "%PDF-1.4\n%%EOF\n";
  g_autofree gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pdf), sizeof pdf - 1);
  return std::string("{\"jobName\":\"ticket_1\",\"pdf\":\"") + encoded + "\"" + extra + "}";
}

TEST(PrintingPluginTest, WithoutAPrintServerThePrinterListIsEmptyAndPrintingIsUnavailable) {
  TestBundle bundle(BundleImage::testImage);
  std::string calls = "printing listPrinters {}\nprinting printPdf " +
                      pdfArgs(",\"printer\":\"Receipts\",\"pageFormat\":{\"width\":161.57,\"height\":null}") + "\n";
  LauncherProcess process(bundle, {},
                          {{"CUPS_SERVER", bundle.dir() + "/no-cups.sock"}, {"TARVEX_TEST_CALLS", calls}});
  auto list = process.waitForReport("reply 1 ");
  ASSERT_TRUE(list) << process.errorOutput();
  EXPECT_EQ(*list, "reply 1 ok []");
  auto print = process.waitForReport("reply 2 ");
  ASSERT_TRUE(print) << process.errorOutput();
  EXPECT_EQ(print->rfind("reply 2 error unavailable ", 0), 0u) << *print;
}

TEST(PrintingPluginTest, ThePrinterListIsAListOfPrintersWhateverTheSystemHas) {
  TestBundle bundle(BundleImage::testImage);
  LauncherProcess process(bundle, {}, {{"TARVEX_TEST_CALLS", "printing listPrinters {}"}});
  auto reply = process.waitForReport("reply 1 ", 60s);
  ASSERT_TRUE(reply) << process.errorOutput();
  ASSERT_EQ(reply->rfind("reply 1 ok ", 0), 0u) << *reply;
  Json printers = Json::parse(reply->substr(11));
  ASSERT_TRUE(printers.is_array());
  for (const auto& printer : printers) {
    EXPECT_TRUE(printer["url"].is_string());
    EXPECT_TRUE(printer["name"].is_string());
    EXPECT_TRUE(printer["isDefault"].is_boolean());
    EXPECT_TRUE(printer["available"].is_boolean());
  }
}

GtkWidget* openPrintDialog() {
  GList* toplevels = gtk_window_list_toplevels();
  GtkWidget* found = nullptr;
  for (GList* l = toplevels; l != nullptr; l = l->next)
    if (GTK_IS_PRINT_UNIX_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
      found = GTK_WIDGET(l->data);
  g_list_free(toplevels);
  return found;
}

TEST(PrintingPluginTest, CancellingThePrintDialogAnswersNotAccepted) {
  EngineHarness engine;
  ASSERT_TRUE(engine.ready());
  PluginReply reply;
  std::string args = pdfArgs(",\"pageFormat\":{\"width\":595.28,\"height\":841.89}");
  callPlugin(engine.host(), PRINTING_PLUGIN_NAME, "printDialog", args.c_str(), &reply);
  ASSERT_TRUE(runMainLoopUntil([] { return openPrintDialog() != nullptr; }));
  EXPECT_EQ(reply.count, 0);
  gtk_dialog_response(GTK_DIALOG(openPrintDialog()), GTK_RESPONSE_CANCEL);
  ASSERT_TRUE(runMainLoopUntil([&] { return reply.count > 0; }));
  ASSERT_TRUE(reply.result) << reply.code << ": " << reply.message;
  EXPECT_EQ(Json::parse(*reply.result), (Json{{"accepted", false}}));
  EXPECT_EQ(openPrintDialog(), nullptr);
}

}  // namespace
}  // namespace tarvex::uitest
