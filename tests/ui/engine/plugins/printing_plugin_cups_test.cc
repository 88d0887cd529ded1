// SPDX-License-Identifier: MIT
// A ticket through the printing plug-in to a real CUPS scheduler of the
// test's own: its own configuration, spool and socket in a temporary folder,
// one raw queue writing to a file. Skipped, saying why, where no scheduler
// can start.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/plugins/printing_plugin.h"
#include "ui/support/engine_harness.h"
#include "ui/support/wait.h"
#include "support/file_contents.h"

namespace tarvex::uitest {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

class PrivateScheduler {
 public:
  PrivateScheduler() {
    g_autofree gchar* made = g_dir_make_tmp("tarvex-cups-XXXXXX", nullptr);
    root_ = made;
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    for (const char* dir : {"spool", "cache", "state", "log", "temp", "out"}) fs::create_directory(root_ / dir);
    fs::permissions(root_ / "out", fs::perms::all);
    socket_ = (root_ / "cups.sock").string();
    std::ofstream(root_ / "cupsd.conf") << "Listen " << socket_ << "\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                        << "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                        << "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                        << "</Policy>\n";
    std::ofstream(root_ / "cups-files.conf")
        << "ServerRoot " << root_.string() << "\nRequestRoot " << (root_ / "spool").string() << "\nCacheDir "
        << (root_ / "cache").string() << "\nStateDir " << (root_ / "state").string() << "\nTempDir "
        << (root_ / "temp").string() << "\nErrorLog " << (root_ / "log/error_log").string() << "\nAccessLog "
        << (root_ / "log/access_log").string() << "\nPageLog " << (root_ / "log/page_log").string()
        << "\nFileDevice Yes\nSandboxing Relaxed\n";

    g_autofree gchar* cupsd = g_find_program_in_path("cupsd");
    if (cupsd == nullptr && fs::exists("/usr/sbin/cupsd")) cupsd = g_strdup("/usr/sbin/cupsd");
    g_autofree gchar* lpadmin = g_find_program_in_path("lpadmin");
    if (cupsd == nullptr || lpadmin == nullptr) {
      why_ = "cupsd or lpadmin is not installed (Debian: cups-daemon, cups-client)";
      return;
    }
    const std::string config = (root_ / "cupsd.conf").string(), files = (root_ / "cups-files.conf").string();
    GError* error = nullptr;
    scheduler_ = g_subprocess_new(G_SUBPROCESS_FLAGS_STDOUT_SILENCE, &error, cupsd, "-f", "-c", config.c_str(), "-s",
                                  files.c_str(), nullptr);
    if (scheduler_ == nullptr) {
      why_ = std::string("cupsd does not start: ") + error->message;
      g_error_free(error);
      return;
    }
    const bool opened = pollUntil([&] { return fs::exists(socket_); });
    if (!opened) {
      why_ = "cupsd did not open its socket: " + errorLog();
      return;
    }
    const std::string device = "file://" + (root_ / "out/receipts.prn").string();
    gint status = 0;
    g_autofree gchar* output = nullptr;
    const gchar* argv[] = {lpadmin, "-h", socket_.c_str(), "-p", "Receipts", "-E", "-v", device.c_str(), nullptr};
    if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDERR_TO_DEV_NULL, nullptr, nullptr,
                      &output, nullptr, &status, nullptr) ||
        !g_spawn_check_wait_status(status, nullptr)) {
      why_ = "lpadmin could not add a queue: " + errorLog();
      return;
    }
    ready_ = true;
  }
  ~PrivateScheduler() {
    if (scheduler_ != nullptr) {
      g_subprocess_send_signal(scheduler_, SIGTERM);
      g_subprocess_wait(scheduler_, nullptr, nullptr);
      g_object_unref(scheduler_);
    }
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  bool ready() const { return ready_; }
  const std::string& why() const { return why_; }
  const std::string& socket() const { return socket_; }

 private:
  std::string errorLog() const { return testing::readFile(root_ / "log/error_log"); }

  fs::path root_;
  std::string socket_;
  GSubprocess* scheduler_ = nullptr;
  bool ready_ = false;
  std::string why_;
};

TEST(PrintingPluginCupsTest, ATicketIsAcceptedByTheSchedulersQueue) {
  PrivateScheduler cups;
  if (!cups.ready()) GTEST_SKIP() << cups.why();
  // The plug-in asks CUPS on worker threads, which read the server from here.
  g_setenv("CUPS_SERVER", cups.socket().c_str(), TRUE);
  EngineHarness engine;
  ASSERT_TRUE(engine.ready());

  PluginReply listed;
  callPlugin(engine.host(), PRINTING_PLUGIN_NAME, "listPrinters", "{}", &listed);
  ASSERT_TRUE(runMainLoopUntil([&] { return listed.count > 0; }));
  ASSERT_TRUE(listed.result) << listed.code << ": " << listed.message;
  const Json printers = Json::parse(*listed.result);
  ASSERT_EQ(printers.size(), 1u) << printers.dump();
  EXPECT_EQ(printers[0]["url"], "Receipts");
  EXPECT_EQ(printers[0]["available"], true);

  const char pdf[] = "%PDF-1.4\n1 0 obj<</Type/Catalog>>endobj\n%%EOF\n";
  g_autofree gchar* encoded = g_base64_encode(reinterpret_cast<const guchar*>(pdf), sizeof pdf - 1);
  const Json args{{"printer", "Receipts"},
                  {"jobName", "ticket_42"},
                  {"pdf", encoded},
                  {"pageFormat", {{"width", 161.57}, {"height", nullptr}}}};
  PluginReply printed;
  callPlugin(engine.host(), PRINTING_PLUGIN_NAME, "printPdf", args.dump().c_str(), &printed);
  ASSERT_TRUE(runMainLoopUntil([&] { return printed.count > 0; }));
  ASSERT_TRUE(printed.result) << printed.code << ": " << printed.message;
  const Json answer = Json::parse(*printed.result);
  EXPECT_EQ(answer["accepted"], true) << answer.dump();
  EXPECT_GT(answer["jobId"].get<int>(), 0);
  g_unsetenv("CUPS_SERVER");
}

}  // namespace
}  // namespace tarvex::uitest
